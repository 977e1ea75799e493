#pragma once

// The RGB colour profiles installed on this system: the files of the XDG ICC
// folders (the user's, then each data folder's) and the application's own,
// named by their description.

#include <functional>
#include <string>
#include <vector>

namespace skiabridge {

struct WexoDivuzICCProfileInfo {
  std::string name;
  std::string path;
  bool user = false;  // from the user's own folders
};

// Orders two profile names; the interface passes the file browser's order.
using ProfileNameLess = std::function<bool(const std::string&, const std::string&)>;

// Every RGB ".icc" or ".icm" file (any case) directly inside
// $XDG_DATA_HOME/icc, ~/.color/icc and each $XDG_DATA_DIRS folder's
// "color/icc", then the application's ".icc" resources in
// "resourcex/profiles", sorted by name, the first of several of one name
// kept. Unreadable folders and files are skipped.
std::vector<WexoDivuzICCProfileInfo> installed_rgb_profiles(const ProfileNameLess& less);

}  // namespace skiabridge
