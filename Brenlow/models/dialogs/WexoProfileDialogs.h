#pragma once

// The rules of the Assign Profile and Convert to Profile dialogs: the list
// entry and the result they share, each dialog's opening state from the
// document's profile name and the remembered settings, the current
// selection, and the callbacks each event sends. The dialogs never close
// their window nor end a preview; the command does. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class UserDefaults;
}

namespace brenlow {

struct WexoProfileDialogEntry {
  std::string name;
  std::string path;
  bool operator==(const WexoProfileDialogEntry&) const = default;
};

struct WexoProfileDialogSelection {
  enum class Kind { profile, dontColorManage, workingRGB };
  Kind kind = Kind::dontColorManage;
  std::string name;  // profile only
  std::string path;  // profile only

  static WexoProfileDialogSelection profile(std::string name, std::string path) {
    return {Kind::profile, std::move(name), std::move(path)};
  }
  static WexoProfileDialogSelection dontColorManage() { return {Kind::dontColorManage, {}, {}}; }
  static WexoProfileDialogSelection workingRGB() { return {Kind::workingRGB, {}, {}}; }
  bool operator==(const WexoProfileDialogSelection& other) const {
    return kind == other.kind && (kind != Kind::profile || (name == other.name && path == other.path));
  }
};

// The first entry with exactly this path, or none.
const WexoProfileDialogEntry* profile_entry_with_path(const std::vector<WexoProfileDialogEntry>& profiles,
                                                      const std::string& path);

class WexoAssignProfileDialog {
 public:
  enum class Choice { dontManage, working, profile };
  static constexpr const char* kLastPathKey = "wexo.assignprofile.lastProfilePath";

  struct Callbacks {
    std::function<void(const std::optional<WexoProfileDialogSelection>&)> onPreview;
    std::function<void(const WexoProfileDialogSelection&)> onOK;
    std::function<void()> onCancel;
  };

  WexoAssignProfileDialog(std::string currentProfileName, std::string workingName,
                          std::vector<WexoProfileDialogEntry> profiles, Callbacks callbacks,
                          platform::UserDefaults& defaults);

  const std::string& workingName() const { return working_name_; }
  const std::vector<WexoProfileDialogEntry>& profiles() const { return profiles_; }
  Choice choice() const { return choice_; }
  const std::string& profilePath() const { return profile_path_; }
  bool preview() const { return preview_; }
  WexoProfileDialogSelection selection() const;

  void appeared() { updatePreview(); }
  // Also for the button that is on already.
  void chooseRadio(Choice choice);
  void chooseProfilePath(const std::string& path);
  void setPreview(bool on);
  void ok();
  void cancel();

 private:
  void updatePreview();
  void rememberProfilePath();

  std::string working_name_;
  std::vector<WexoProfileDialogEntry> profiles_;
  Callbacks callbacks_;
  platform::UserDefaults& defaults_;
  Choice choice_ = Choice::dontManage;
  std::string profile_path_;
  bool preview_ = true;
};

class WexoConvertProfileDialog {
 public:
  static constexpr const char* kDestKey = "bq.edit.convertprofile.dest";
  static constexpr const char* kIntentKey = "bq.edit.convertprofile.intent";
  // (value, title) in the order shown; the values are the facade's.
  static const std::vector<std::pair<std::int64_t, std::string>>& intents();

  struct Callbacks {
    std::function<void(const WexoProfileDialogSelection&, std::int64_t intent)> onOK;
    std::function<void()> onCancel;
    std::function<void(const std::optional<WexoProfileDialogSelection>&, std::int64_t intent)> onPreview;
  };

  WexoConvertProfileDialog(std::string sourceName, std::string workingName,
                           std::vector<WexoProfileDialogEntry> profiles, Callbacks callbacks,
                           platform::UserDefaults& defaults);

  // The source row: the embedded profile's name, or the working one's.
  std::string sourceText() const;
  const std::string& workingName() const { return working_name_; }
  const std::vector<WexoProfileDialogEntry>& profiles() const { return profiles_; }
  // Empty: the working RGB profile.
  const std::string& destPath() const { return dest_path_; }
  std::int64_t intent() const { return intent_; }
  bool preview() const { return preview_; }
  WexoProfileDialogSelection selection() const;

  void appeared() { updatePreview(); }
  void setDestPath(const std::string& path);
  void setIntent(std::int64_t intent);
  void setPreview(bool on);
  void ok();
  void cancel();

 private:
  void updatePreview();

  std::string source_name_;
  std::string working_name_;
  std::vector<WexoProfileDialogEntry> profiles_;
  Callbacks callbacks_;
  platform::UserDefaults& defaults_;
  std::string dest_path_;
  std::int64_t intent_ = 2;
  bool preview_ = true;
};

}  // namespace brenlow
