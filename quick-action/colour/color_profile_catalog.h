#pragma once

// The profiles the user may convert to: the built-in named spaces, and the
// RGB and gray ICC profiles installed in the system's and the user's colour
// folders, each under a name no other one has.

#include <filesystem>
#include <string>
#include <vector>

#include "quick-action/colour/color_space.h"

namespace quickaction {

struct KorviColorProfile {
  std::string name;  // shown in the chooser and remembered as the last choice
  ColorSpaceRef space;
};

class KorviColorProfileCatalog {
 public:
  KorviColorProfileCatalog() = delete;

  // sRGB, Display P3, Adobe RGB (1998), ROMM RGB, Rec. 2020, DCI-P3, Linear
  // sRGB and Generic Gray Gamma 2.2, in that order.
  static std::vector<KorviColorProfile> builtIn();

  // The usable profiles of the standard colour folders, sorted by name.
  static std::vector<KorviColorProfile> installed();
  static std::vector<KorviColorProfile> installed(const std::vector<std::filesystem::path>& folders);

  // Where profiles are installed, the user's folders first:
  // $XDG_DATA_HOME/icc, ~/.color/icc, then <dir>/color/icc of each
  // $XDG_DATA_DIRS entry.
  static std::vector<std::filesystem::path> profileFolders();
};

}  // namespace quickaction
