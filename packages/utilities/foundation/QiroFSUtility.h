#pragma once

// File operations of the utility package. Failures return false or none with
// a sentence.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace utilities {

class QiroFSUtility {
 public:
  // Copies the file to `freeName(location)` and returns the new location.
  // No location: "missing url".
  static std::optional<std::filesystem::path> copyToFreeName(const std::optional<std::filesystem::path>& location,
                                                             std::string* err = nullptr);
  // The location itself when nothing is there, else the first free one of
  // "<name>_1.<ext>", "<name>_2.<ext>", … in the same folder.
  static std::filesystem::path freeName(const std::filesystem::path& location);
  // Removes the file when one is there.
  static bool removeIfPresent(const std::filesystem::path& location, std::string* err = nullptr);
  // Gives the file a new name in its folder; `name` must be a plain file name.
  static bool rename(const std::filesystem::path& location, std::string_view name, std::string* err = nullptr);
};

}  // namespace utilities
