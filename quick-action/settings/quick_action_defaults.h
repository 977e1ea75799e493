#pragma once

// The Quick Action's own settings: one JSON object in
// $XDG_CONFIG_HOME/Korvi-QuickAction/defaults.json (default ~/.config).

#include <filesystem>
#include <optional>
#include <string>

namespace quickaction {

// The name of the profile the user last converted to.
inline constexpr const char* kLastProfileKey = "KorviQuickActionLastProfile";

class QuickActionDefaults {
 public:
  explicit QuickActionDefaults(std::filesystem::path file = standardFile());

  static std::filesystem::path standardFile();

  // The string under `key`; nothing when absent, not a string, or the file
  // is missing or damaged.
  std::optional<std::string> string(const std::string& key) const;

  // Stores the string, keeping every other entry; the file is replaced
  // whole, so a failed write leaves the previous one.
  bool setString(const std::string& key, const std::string& value, std::string* err = nullptr);

 private:
  std::filesystem::path file_;
};

}  // namespace quickaction
