/*
 * Backs two profile dialogs with the same flow: the constructor turns remembered defaults and the
 * profile list into an opening state, each setter changes that state and sends a fresh preview,
 * and OK stores the choice before handing it to the callback. Both resolve their state through
 * selection(), so preview and OK agree on the result. The defaults object is held by reference and
 * must outlive the dialog.
 */
#include "Brenlow/models/dialogs/WexoProfileDialogs.h"

#include <nlohmann/json.hpp>

#include "platform/user_defaults.h"

namespace brenlow {

// The result points into the caller's vector, so it is valid only while that vector lives
// unchanged. When paths repeat, the earliest entry wins.
const WexoProfileDialogEntry* profile_entry_with_path(const std::vector<WexoProfileDialogEntry>& profiles,
                                                      const std::string& path) {
  for (const auto& entry : profiles)
    if (entry.path == path) return &entry;
  return nullptr;
}

// ---- Assign Profile ----

WexoAssignProfileDialog::WexoAssignProfileDialog(std::string currentProfileName, std::string workingName,
                                                 std::vector<WexoProfileDialogEntry> profiles, Callbacks callbacks,
                                                 platform::UserDefaults& defaults)
    : working_name_(std::move(workingName)),
      profiles_(std::move(profiles)),
      callbacks_(std::move(callbacks)),
      defaults_(defaults) {
  const nlohmann::json remembered = defaults_.get_json(kLastPathKey);
  // A remembered path counts only while it is still listed; otherwise the first entry is
  // preselected, and with an empty list the path stays empty.
  if (remembered.is_string() && profile_entry_with_path(profiles_, remembered.get<std::string>()))
    profile_path_ = remembered.get<std::string>();
  else if (!profiles_.empty())
    profile_path_ = profiles_.front().path;
  // Compares against the member because the parameter was already moved from in the initializer
  // list.
  if (currentProfileName.empty()) {
    choice_ = Choice::dontManage;
  } else if (currentProfileName == working_name_) {
    choice_ = Choice::working;
  } else {
    choice_ = Choice::dontManage;
    // Matching is by name, and a match replaces the remembered path. With /b remembered and a
    // document profile named like the entry at /a, the dialog opens on /a; without a match it
    // opens on dontManage and keeps /b ready.
    for (const auto& entry : profiles_)
      if (entry.name == currentProfileName) {
        choice_ = Choice::profile;
        profile_path_ = entry.path;
        break;
      }
  }
}

WexoProfileDialogSelection WexoAssignProfileDialog::selection() const {
  switch (choice_) {
    case Choice::dontManage:
      return WexoProfileDialogSelection::dontColorManage();
    case Choice::working:
      return WexoProfileDialogSelection::workingRGB();
    case Choice::profile:
      break;
  }
  // Guards the front() fallback below, which needs at least one entry.
  if (profiles_.empty()) return WexoProfileDialogSelection::dontColorManage();
  const WexoProfileDialogEntry* entry = profile_entry_with_path(profiles_, profile_path_);
  if (!entry) entry = &profiles_.front();
  return WexoProfileDialogSelection::profile(entry->name, entry->path);
}

// With preview off the callback still runs, carrying nullopt, so the receiver learns that there is
// no selection to show.
void WexoAssignProfileDialog::updatePreview() {
  if (!callbacks_.onPreview) return;
  callbacks_.onPreview(preview_ ? std::optional(selection()) : std::nullopt);
}

void WexoAssignProfileDialog::rememberProfilePath() {
  if (!profile_path_.empty() && profile_entry_with_path(profiles_, profile_path_))
    defaults_.set(kLastPathKey, profile_path_);
}

void WexoAssignProfileDialog::chooseRadio(Choice choice) {
  choice_ = choice;
  updatePreview();
}

// Picking a path also switches the radio to profile, and a listed path is remembered at once, even
// if the dialog is later cancelled.
void WexoAssignProfileDialog::chooseProfilePath(const std::string& path) {
  profile_path_ = path;
  choice_ = Choice::profile;
  rememberProfilePath();
  updatePreview();
}

void WexoAssignProfileDialog::setPreview(bool on) {
  preview_ = on;
  updatePreview();
}

void WexoAssignProfileDialog::ok() {
  const WexoProfileDialogSelection chosen = selection();
  // Stores the resolved path, which can differ from profile_path_ when selection() fell back to
  // the first entry. The other two choices leave the remembered path alone.
  if (chosen.kind == WexoProfileDialogSelection::Kind::profile) defaults_.set(kLastPathKey, chosen.path);
  if (callbacks_.onOK) callbacks_.onOK(chosen);
}

void WexoAssignProfileDialog::cancel() {
  if (callbacks_.onCancel) callbacks_.onCancel();
}

// ---- Convert to Profile ----

const std::vector<std::pair<std::int64_t, std::string>>& WexoConvertProfileDialog::intents() {
  // Built once on first use, so the returned reference stays valid. The constructor's 0 to 3 check
  // must follow any change to these values.
  static const std::vector<std::pair<std::int64_t, std::string>> list = {
      {0, "Perceptual"}, {1, "Saturation"}, {2, "Relative Colorimetric"}, {3, "Absolute Colorimetric"}};
  return list;
}

WexoConvertProfileDialog::WexoConvertProfileDialog(std::string sourceName, std::string workingName,
                                                   std::vector<WexoProfileDialogEntry> profiles, Callbacks callbacks,
                                                   platform::UserDefaults& defaults)
    : source_name_(std::move(sourceName)),
      working_name_(std::move(workingName)),
      profiles_(std::move(profiles)),
      callbacks_(std::move(callbacks)),
      defaults_(defaults) {
  // The type is tested before get(), which throws on a mismatched JSON type. An unlisted path
  // leaves the destination empty, meaning working RGB.
  const nlohmann::json dest = defaults_.get_json(kDestKey);
  if (dest.is_string() && !dest.get<std::string>().empty() && profile_entry_with_path(profiles_, dest.get<std::string>()))
    dest_path_ = dest.get<std::string>();
  const nlohmann::json intent = defaults_.get_json(kIntentKey);
  // A stored 7 or a non-integer keeps the default of 2, Relative Colorimetric.
  if (intent.is_number_integer() && intent.get<std::int64_t>() >= 0 && intent.get<std::int64_t>() <= 3)
    intent_ = intent.get<std::int64_t>();
}

std::string WexoConvertProfileDialog::sourceText() const {
  return source_name_.empty() ? "Untagged RGB (" + working_name_ + ")" : source_name_;
}

// A path missing from the list resolves to working RGB, not to the first entry as in the Assign
// dialog.
WexoProfileDialogSelection WexoConvertProfileDialog::selection() const {
  if (dest_path_.empty()) return WexoProfileDialogSelection::workingRGB();
  const WexoProfileDialogEntry* entry = profile_entry_with_path(profiles_, dest_path_);
  return entry ? WexoProfileDialogSelection::profile(entry->name, entry->path) : WexoProfileDialogSelection::workingRGB();
}

void WexoConvertProfileDialog::updatePreview() {
  if (!callbacks_.onPreview) return;
  callbacks_.onPreview(preview_ ? std::optional(selection()) : std::nullopt, intent_);
}

void WexoConvertProfileDialog::setDestPath(const std::string& path) {
  dest_path_ = path;
  updatePreview();
}

void WexoConvertProfileDialog::setIntent(std::int64_t intent) {
  intent_ = intent;
  updatePreview();
}

void WexoConvertProfileDialog::setPreview(bool on) {
  preview_ = on;
  updatePreview();
}

void WexoConvertProfileDialog::ok() {
  // Destination and intent are remembered only here, so cancelling keeps the earlier ones. An
  // empty path is stored too, which makes working RGB the next opening choice.
  defaults_.set(kDestKey, dest_path_);
  defaults_.set(kIntentKey, intent_);
  if (callbacks_.onOK) callbacks_.onOK(selection(), intent_);
}

void WexoConvertProfileDialog::cancel() {
  if (callbacks_.onCancel) callbacks_.onCancel();
}

}  // namespace brenlow
