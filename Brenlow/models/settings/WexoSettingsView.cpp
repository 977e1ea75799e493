/*
 * Holds the selected settings section, fed by a process-wide pending title, applied at
 * construction and again on appearing, and by a notification carrying a title. Both go through the
 * exact-title lookup, so an unknown title leaves the selection as it was.
 */
#include "Brenlow/models/settings/WexoSettingsView.h"

#include "packages/utilities/logging/QiroLogger.h"

namespace brenlow {

WexoSettingsView::WexoSettingsView() {
  if (pending_section()) {
    if (auto named = wexo_settings_section_from_raw(*pending_section())) section_ = *named;
  }
  select_observer_ = platform::NotificationCenter::shared().add_observer(
      kSelectSectionNotification, [this](const platform::Notification& note) {
        if (!note.payload.is_string()) return;
        if (auto named = wexo_settings_section_from_raw(note.payload.get<std::string>())) select(*named);
      });
}

void WexoSettingsView::select(WexoSettingsSection section) {
  if (section == section_) return;
  const WexoSettingsSection old = section_;
  // Called before section_ is assigned; reselecting the current section has already returned, so
  // it neither announces nor logs.
  will_change();
  section_ = section;
  utilities::QiroLogger::shared().log("[Settings] section " + std::string(wexo_settings_section_raw(old)) + " \u2192 " +
                               std::string(wexo_settings_section_raw(section)),
                           utilities::qirolog_level::Debug);
}

void WexoSettingsView::on_appear() {
  if (pending_section()) {
    if (auto named = wexo_settings_section_from_raw(*pending_section())) select(*named);
  }
  // Cleared even when the title named no section, so the request is not tried again at the next
  // appearance.
  pending_section().reset();
}

std::optional<std::string>& WexoSettingsView::pending_section() {
  static std::optional<std::string> pending;
  return pending;
}

}  // namespace brenlow
