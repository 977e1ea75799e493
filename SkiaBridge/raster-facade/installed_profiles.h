#pragma once

// The RGB colour profiles installed on this system: the files of the XDG ICC
// folders (the user's, then each data folder's), named by their description.

#include <string>
#include <vector>

namespace skiabridge {

struct WexoDivuzICCProfileInfo {
  std::string name;
  std::string path;
  bool user = false;  // from the user's own folders
};

// Every RGB ".icc" or ".icm" file directly inside $XDG_DATA_HOME/icc,
// ~/.color/icc and each $XDG_DATA_DIRS folder's "color/icc", sorted by name,
// the first of several of one name kept. Unreadable folders are skipped.
std::vector<WexoDivuzICCProfileInfo> installed_rgb_profiles();

}  // namespace skiabridge
