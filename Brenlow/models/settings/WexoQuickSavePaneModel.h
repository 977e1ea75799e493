#pragma once

// Settings ▸ Quick Save: the format, the JPEG quality, the ask-for-folder
// switch, the fixed folder and the File ▸ Quick Save chord, each written
// through at once so the next Quick Save sees it. The chord recorder listens
// while `recording()`: the interface hands it every key press and swallows
// those it says so. A chord needs Ctrl with Alt, Shift or Meta, so it cannot
// take Ctrl+S, Ctrl+W or Ctrl+Q; Escape stops listening. Main thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Brenlow/models/settings/quick_save_settings.h"
#include "platform/observer_list.h"

namespace brenlow {

class WexoQuickSavePaneModel {
 public:
  enum class Key { swallowed, passed };

  WexoQuickSavePaneModel();

  WexoQuickSaveFormat format() const { return quick_save_format(); }
  void setFormat(WexoQuickSaveFormat format);
  bool showsQuality() const { return format() == WexoQuickSaveFormat::jpeg; }
  int quality() const { return quick_save_jpeg_quality(); }
  // The slider's value, rounded to the nearest integer in 0 … 100.
  void setQuality(double value);

  bool askForFolder() const { return quick_save_ask_for_folder(); }
  void setAskForFolder(bool on);
  // The Folder row is usable only while Quick Save does not ask.
  bool folderRowEnabled() const { return !askForFolder(); }
  const std::optional<std::string>& folderPath() const { return folder_path_; }
  // The folder with the home folder as "~", or the default's description.
  std::string folderText() const;
  std::string folderHelp() const;
  bool canUseDefault() const { return folderRowEnabled() && folder_path_.has_value(); }
  void folderChosen(const std::string& path);
  void useDefault();

  const std::string& shortcut() const { return shortcut_; }
  bool recording() const { return recording_; }
  // Record… / Cancel.
  void toggleRecording();
  void stop();
  // A key press while recording. `characters` ignores the modifiers (empty
  // for a dead key or a modifier alone); `modifiers` are the stored chord's
  // bits (Ctrl the command bit, Alt the option bit, Meta the control bit).
  Key key(bool escape, const std::string& characters, std::uint32_t modifiers);
  void reset();
  void clear();

  std::uint64_t addObserver(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void removeObserver(std::uint64_t id) { observers_.remove(id); }

 private:
  void changed() const { observers_.notify(); }

  std::optional<std::string> folder_path_;
  std::string shortcut_;
  bool recording_ = false;
  platform::ObserverList<> observers_;
};

}  // namespace brenlow
