/*
 * Reads and writes the Quick Save preferences in the shared user defaults and builds the file name
 * a save may take. Getters go to the defaults at each call, so a setter needs no refresh step
 * after it. The chord has three stored states: no key entry means the default, an empty key means
 * no shortcut, and anything else is the shortcut itself. For naming, quick_save_unique_url cleans
 * the base once, then walks the numbered candidates looking for a free one.
 */
#include "Brenlow/models/settings/quick_save_settings.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

constexpr const char* kKeyKey = "WexoQuickSaveShortcutKey";
constexpr const char* kModifiersKey = "WexoQuickSaveShortcutModifiers";

}  // namespace

std::string quick_save_raw_value(WexoQuickSaveFormat format) {
  return format == WexoQuickSaveFormat::jpeg ? "jpeg" : "png";
}

std::string quick_save_display_name(WexoQuickSaveFormat format) {
  return format == WexoQuickSaveFormat::jpeg ? "JPEG" : "PNG";
}

std::string quick_save_type_identifier(WexoQuickSaveFormat format) {
  return format == WexoQuickSaveFormat::jpeg ? "public.jpeg" : "public.png";
}

std::string quick_save_file_extension(WexoQuickSaveFormat format) {
  if (const auto* row = skiabridge::WexoDivuzSaveFormat::lookup(quick_save_type_identifier(format))) return row->ext;
  return format == WexoQuickSaveFormat::jpeg ? "jpg" : "png";
}

WexoQuickSaveFormat quick_save_format() {
  return defaults().get_string("WexoQuickSaveFormat", "png") == "jpeg" ? WexoQuickSaveFormat::jpeg
                                                                        : WexoQuickSaveFormat::png;
}

int quick_save_jpeg_quality() {
  return static_cast<int>(std::clamp<std::int64_t>(defaults().get_int("WexoQuickSaveJPEGQuality", 85), 0, 100));
}

bool quick_save_ask_for_folder() { return defaults().get_bool("WexoQuickSaveAskForFolder", false); }

std::optional<std::string> quick_save_fixed_folder_path() {
  std::string path = defaults().get_string(kQuickSaveFixedFolder.path, "");
  if (path.empty()) return std::nullopt;
  return path;
}

// Only an empty path counts as unset; whether the folder still exists is not checked here.
std::optional<std::filesystem::path> resolve_quick_save_folder(const WexoQuickSaveFolderKeys& keys) {
  const std::string path = defaults().get_string(keys.path, "");
  if (path.empty()) return std::nullopt;
  return std::filesystem::path(path);
}

void store_quick_save_folder(const std::filesystem::path& folder, const WexoQuickSaveFolderKeys& keys) {
  defaults().set(keys.path, folder.string());
  // No security-scoped bookmarks exist here: the path is the folder.
  defaults().remove(keys.bookmark);
}

std::pair<std::string, std::uint32_t> quick_save_chord() {
  // Presence of the entry decides, not its content: the empty string written by
  // clear_quick_save_chord must come back as no shortcut, not as the default.
  if (!defaults().contains(kKeyKey)) return {"s", kQuickSaveDefaultModifiers};
  const std::int64_t stored = defaults().get_int(kModifiersKey, 0);
  // A negative number reads as no modifiers; otherwise bits outside the mask are dropped, so
  // 0x1a0001 becomes 0x1a0000, the default set.
  const std::uint32_t modifiers = stored < 0 ? 0 : static_cast<std::uint32_t>(stored) & kQuickSaveModifierMask;
  return {defaults().get_string(kKeyKey, ""), modifiers};
}

std::string quick_save_chord_label() {
  const auto [key, modifiers] = quick_save_chord();
  if (key.empty()) return "None";
  // Command is Ctrl, option Alt and control Meta on this system.
  std::string label;
  // Appended in a fixed order, whatever the order of the bits: the default 0x1a0000 holds command,
  // option and shift and gives "Ctrl+Alt+Shift+" before the key.
  if (modifiers & kQuickSaveCommand) label += "Ctrl+";
  if (modifiers & kQuickSaveControl) label += "Meta+";
  if (modifiers & kQuickSaveOption) label += "Alt+";
  if (modifiers & kQuickSaveShift) label += "Shift+";
  std::string upper = key;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return label + upper;
}

void set_quick_save_chord(const std::string& key, std::int64_t modifiers) {
  std::string lower = key;
  // The cast to unsigned char is needed because tolower is undefined for negative char values,
  // which the bytes of non-ASCII text can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  defaults().set(kKeyKey, lower);
  defaults().set(kModifiersKey, static_cast<std::int64_t>(modifiers & kQuickSaveModifierMask));
  utilities::QiroLogger::shared().debug("NE-3442: Quick Save shortcut is now " + quick_save_chord_label());
}

void reset_quick_save_chord() {
  defaults().remove(kKeyKey);
  defaults().remove(kModifiersKey);
  utilities::QiroLogger::shared().debug("NE-3442: Quick Save shortcut reset to the default " +
                                        quick_save_chord_label());
}

void clear_quick_save_chord() {
  defaults().set(kKeyKey, "");
  defaults().set(kModifiersKey, 0);
  utilities::QiroLogger::shared().debug("NE-3442: Quick Save has no keyboard shortcut any more");
}

std::string quick_save_clean_base(const std::string& base) {
  std::string cleaned = base;
  // Has to happen before the name is joined to a folder: a "/" left in would act as a directory
  // separator, so "a/b" becomes "a-b".
  std::replace(cleaned.begin(), cleaned.end(), '/', '-');
  std::replace(cleaned.begin(), cleaned.end(), ':', '-');
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!cleaned.empty() && space(cleaned.back())) cleaned.pop_back();
  std::size_t first = 0;
  while (first < cleaned.size() && space(cleaned[first])) ++first;
  cleaned.erase(0, first);
  return cleaned.empty() ? std::string("Untitled") : cleaned;
}

std::string quick_save_candidate_name(const std::string& cleanBase, const std::string& extension, int n) {
  if (n <= 0) return cleanBase + "." + extension;
  if (n < kQuickSaveLastTry) return cleanBase + "-" + std::to_string(n) + "." + extension;
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return cleanBase + "-" + std::to_string(seconds) + "." + extension;
}

std::filesystem::path quick_save_unique_url(const std::filesystem::path& folder, const std::string& base,
                                            const std::string& extension) {
  const std::string clean = quick_save_clean_base(base);
  for (int n = 0; n < kQuickSaveLastTry; ++n) {
    std::filesystem::path candidate = folder / quick_save_candidate_name(clean, extension, n);
    std::error_code ec;
    // symlink_status does not follow links, so a dangling symlink still counts as a taken name.
    // The error_code form reports a failed query through its result instead of throwing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) return candidate;
  }
  // Reached only when base.ext and base-1 through base-9999 are all taken; passing the limit
  // itself makes the candidate use the current time.
  return folder / quick_save_candidate_name(clean, extension, kQuickSaveLastTry);
}

std::string quick_save_panel_message(const std::optional<std::filesystem::path>& folder) {
  if (!folder) return "Choose a folder for Quick Save.";
  return "Korvi cannot write to " + folder->string() + ". Choose a folder for Quick Save.";
}

}  // namespace brenlow
