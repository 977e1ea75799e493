#pragma once

// The Settings window's state: the selected section and the section a caller
// asked for before the window could show it. "WexoSettingsSelectSection",
// whose payload is a section's raw value, selects that section while the view
// exists; any other payload changes nothing. Main thread only.

#include <optional>
#include <string>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/settings/WexoSettingsSection.h"
#include "platform/notification_center.h"

namespace brenlow {

class WexoSettingsView : public WexoObservableObject {
 public:
  static constexpr const char* kSelectSectionNotification = "WexoSettingsSelectSection";

  // Starts on the pending section when it names one, else General.
  WexoSettingsView();

  WexoSettingsSection section() const { return section_; }
  // Logs "[Settings] section <old> → <new>" at the debug level on a change.
  void select(WexoSettingsSection section);
  // The view came on screen: a pending section is applied, then cleared.
  void on_appear();

  // The process-wide request of the last opening not applied yet.
  static std::optional<std::string>& pending_section();

 private:
  WexoSettingsSection section_ = WexoSettingsSection::general;
  platform::ObserverToken select_observer_;
};

}  // namespace brenlow
