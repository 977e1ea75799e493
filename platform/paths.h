#pragma once

// Where Korvi keeps its files. Each folder follows the XDG variables so tests
// and packagers can move them.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// "Application Support": $XDG_DATA_HOME/Korvi, default ~/.local/share/Korvi.
std::filesystem::path application_support_dir();
// $XDG_CONFIG_HOME/Korvi, default ~/.config/Korvi.
std::filesystem::path config_dir();
// The user defaults file inside config_dir().
std::filesystem::path user_defaults_file();
// $XDG_CACHE_HOME/Korvi, default ~/.cache/Korvi.
std::filesystem::path caches_dir();

// The folder of the running program; empty when it cannot be told.
std::filesystem::path program_dir();

// The program's read-only resources (lens database and the like): the
// "share/korvi" folder beside the installed program's "bin" folder when it
// exists, otherwise the build tree's "resources" folder.
std::filesystem::path resources_dir();

// Creates a fresh folder only this user can enter (mode 0700) under
// $TMPDIR (default the system temp folder), named from `prefix`.
bool make_private_temp_dir(std::string_view prefix, std::filesystem::path* out, std::string* err = nullptr);

// Creates `dir` and its parents with mode 0700 where they are missing.
bool ensure_private_dir(const std::filesystem::path& dir, std::string* err = nullptr);

}  // namespace platform
