/*
 * Writes each Quick Save choice straight to the user defaults and then calls changed(). The folder
 * path and shortcut label are kept as copies taken at construction, so every method that alters
 * the stored value must refresh its copy before that call. Recording a shortcut is a small state
 * machine: toggleRecording starts it, key() consumes presses while it runs, and stop() ends it.
 */
#include "Brenlow/models/settings/WexoQuickSavePaneModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "packages/utilities/logging/QiroLogger.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

platform::UserDefaults& store() { return platform::UserDefaults::shared(); }

std::string with_tilde(const std::string& path) {
  const char* home = std::getenv("HOME");
  // A home of one character, such as "/", is not worth shortening and would match wrongly.
  if (!home || std::string_view(home).size() < 2) return path;
  const std::string h = home;
  if (path == h) return "~";
  // The next character must be a slash: with a home of /home/u, /home/u/Pictures becomes
  // ~/Pictures, but /home/u2/Pictures stays whole.
  if (path.size() > h.size() && path.compare(0, h.size(), h) == 0 && path[h.size()] == '/')
    return "~" + path.substr(h.size());
  return path;
}

}  // namespace

WexoQuickSavePaneModel::WexoQuickSavePaneModel()
    : folder_path_(quick_save_fixed_folder_path()), shortcut_(quick_save_chord_label()) {}

void WexoQuickSavePaneModel::setFormat(WexoQuickSaveFormat format) {
  store().set("WexoQuickSaveFormat", quick_save_raw_value(format));
  changed();
}

void WexoQuickSavePaneModel::setQuality(double value) {
  // NaN would pass through clamp and has no defined rounding; infinities are ignored too, not
  // clamped.
  if (!std::isfinite(value)) return;
  // 87.5 is stored as 88, and 130 as 100.
  const auto rounded = static_cast<std::int64_t>(std::lround(std::clamp(value, 0.0, 100.0)));
  store().set("WexoQuickSaveJPEGQuality", rounded);
  changed();
}

void WexoQuickSavePaneModel::setAskForFolder(bool on) {
  store().set("WexoQuickSaveAskForFolder", on);
  changed();
}

std::string WexoQuickSavePaneModel::folderText() const {
  return folder_path_ ? with_tilde(*folder_path_) : "The document's folder, or Pictures";
}

std::string WexoQuickSavePaneModel::folderHelp() const {
  return folder_path_ ? *folder_path_ : "The document's own folder, or your Pictures folder.";
}

void WexoQuickSavePaneModel::folderChosen(const std::string& path) {
  if (path.empty()) return;
  store_quick_save_folder(path, kQuickSaveFixedFolder);
  folder_path_ = path;
  utilities::QiroLogger::shared().debug("NE-3442: the Quick Save folder is now " + path);
  changed();
}

void WexoQuickSavePaneModel::useDefault() {
  // The folder is kept under two keys, so both go; one left behind would still describe the old
  // folder.
  store().remove(kQuickSaveFixedFolder.bookmark);
  store().remove(kQuickSaveFixedFolder.path);
  folder_path_.reset();
  changed();
}

void WexoQuickSavePaneModel::toggleRecording() {
  if (recording_) {
    stop();
    return;
  }
  recording_ = true;
  changed();
}

void WexoQuickSavePaneModel::stop() {
  if (!recording_) return;
  recording_ = false;
  changed();
}

// Passed leaves the press to others, swallowed consumes it. Outside recording everything passes.
WexoQuickSavePaneModel::Key WexoQuickSavePaneModel::key(bool escape, const std::string& characters,
                                                        std::uint32_t modifiers) {
  if (!recording_) return Key::passed;
  if (escape) {
    stop();
    return Key::swallowed;
  }
  if (characters.empty()) return Key::passed;
  std::string lower = characters;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // One character: one byte, or one UTF-8 sequence.
  const auto lead = static_cast<unsigned char>(lower[0]);
  // The first byte gives the length of the sequence: "é" starts with 0xC3, so 2 bytes are expected
  // and found. "ab" expects 1 byte but has 2, so it is passed on.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lower.size() != length) return Key::passed;
  const std::uint32_t bits = modifiers & kQuickSaveModifierMask;
  // Command is required with at least one of Shift, Option or Control. Command with S alone is
  // swallowed, and recording goes on waiting.
  const bool accepted =
      (bits & kQuickSaveCommand) && (bits & (kQuickSaveShift | kQuickSaveOption | kQuickSaveControl));
  if (accepted) {
    set_quick_save_chord(lower, bits);
    // Refreshed before stop(), whose changed() is the only one on this path.
    shortcut_ = quick_save_chord_label();
    stop();
  }
  return Key::swallowed;
}

// The label is read back after the chord is reset, so it shows what is now in force; a running
// recording is not ended.
void WexoQuickSavePaneModel::reset() {
  reset_quick_save_chord();
  shortcut_ = quick_save_chord_label();
  changed();
}

void WexoQuickSavePaneModel::clear() {
  clear_quick_save_chord();
  shortcut_ = quick_save_chord_label();
  changed();
}

}  // namespace brenlow
