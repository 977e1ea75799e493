#pragma once

// What File ▸ Quick Save keeps between launches, read from the user
// defaults each time it is needed: the format and JPEG quality, the fixed
// and the last chosen folder, the ask-for-folder switch and the menu chord;
// and the file names a Quick Save may take. Main thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace brenlow {

enum class WexoQuickSaveFormat { png, jpeg };

// The stored chord's modifier bits (the design's values).
inline constexpr std::uint32_t kQuickSaveShift = 0x20000;
inline constexpr std::uint32_t kQuickSaveControl = 0x40000;
inline constexpr std::uint32_t kQuickSaveOption = 0x80000;
inline constexpr std::uint32_t kQuickSaveCommand = 0x100000;
inline constexpr std::uint32_t kQuickSaveModifierMask = 0x1e0000;
inline constexpr std::uint32_t kQuickSaveDefaultModifiers = kQuickSaveShift | kQuickSaveOption | kQuickSaveCommand;

// A folder is stored as a bookmark key and a path key; on this system only
// the path is ever written.
struct WexoQuickSaveFolderKeys {
  const char* bookmark;
  const char* path;
};
inline constexpr WexoQuickSaveFolderKeys kQuickSaveFixedFolder{"WexoQuickSaveFolderBookmark", "WexoQuickSaveFolderPath"};
inline constexpr WexoQuickSaveFolderKeys kQuickSaveLastFolder{"WexoQuickSaveLastFolderBookmark",
                                                              "WexoQuickSaveLastFolderPath"};

// "png" or "jpeg"; "PNG" or "JPEG"; "public.png" or "public.jpeg".
std::string quick_save_raw_value(WexoQuickSaveFormat format);
std::string quick_save_display_name(WexoQuickSaveFormat format);
std::string quick_save_type_identifier(WexoQuickSaveFormat format);
// The save-format table's extension ("png", "jpg"), else the same fallback.
std::string quick_save_file_extension(WexoQuickSaveFormat format);

// Any stored value but exactly "jpeg" reads as PNG.
WexoQuickSaveFormat quick_save_format();
// 85 when absent, else clamped to 0 to 100.
int quick_save_jpeg_quality();
bool quick_save_ask_for_folder();
std::optional<std::string> quick_save_fixed_folder_path();
std::optional<std::filesystem::path> resolve_quick_save_folder(const WexoQuickSaveFolderKeys& keys);
void store_quick_save_folder(const std::filesystem::path& folder, const WexoQuickSaveFolderKeys& keys);

// The chord: the stored key (lower case, "" for none) and its modifier bits
// masked; "s" with shift, option and command while no key is stored.
std::pair<std::string, std::uint32_t> quick_save_chord();
// As the menus show it: "Ctrl+Alt+Shift+S"; "None" without a chord.
std::string quick_save_chord_label();
void set_quick_save_chord(const std::string& key, std::int64_t modifiers);
void reset_quick_save_chord();
void clear_quick_save_chord();

// The base name with "/" and ":" made "-" and white space trimmed;
// "Untitled" when nothing is left.
std::string quick_save_clean_base(const std::string& base);
// Try `n` of a name: 0 is base.ext, 1 to 9999 base-n.ext, 10000 base-<Unix time>.ext.
std::string quick_save_candidate_name(const std::string& cleanBase, const std::string& extension, int n);
inline constexpr int kQuickSaveLastTry = 10000;
// The first candidate with nothing at its path.
std::filesystem::path quick_save_unique_url(const std::filesystem::path& folder, const std::string& base,
                                            const std::string& extension);
// "Choose a folder for Quick Save." or "Korvi cannot write to <path>. …".
std::string quick_save_panel_message(const std::optional<std::filesystem::path>& folder);

}  // namespace brenlow
