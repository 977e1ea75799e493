#pragma once

// The application's data folder and well-known user folders, prepared at
// launch; a file name that overwrites nothing; a colour's hexadecimal text.
// Main thread.

#include <filesystem>
#include <optional>
#include <string>

namespace brenlow {

struct WexoURLUtility {
  // The user's Documents and Downloads folders (XDG user dirs, else the home
  // folder's "Documents" and "Downloads"); none without a home folder.
  static std::optional<std::filesystem::path> documents_url();
  static std::optional<std::filesystem::path> downloads_url();
  // Application Support with `component` appended.
  static std::optional<std::filesystem::path> app_support_url(const std::string& component);
  // Makes the data folder "WexoData" and its "EditorPref", and copies the
  // bundled sample into Documents once (never replacing an item there).
  // Stops at the first failing step with `error` set.
  static bool create_urls(std::string* error = nullptr);
};

struct HexFSUtility {
  // The wanted path when nothing is there, else "name_1.ext", "name_2.ext", …
  static std::filesystem::path unique_file_url(const std::filesystem::path& wanted);
};

// "#RRGGBB" of components 0…1, each times 255 rounded half away from zero;
// "#FFFFFF" for a colour that is not a device RGB colour (a component
// outside 0…1 or not a number).
std::string hex_rgb_string(double red, double green, double blue);

}  // namespace brenlow
