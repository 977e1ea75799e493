#pragma once

// The RGB colour spaces the program ships as ICC profiles, each made by
// Little CMS from its published primaries, white and transfer curve: sRGB,
// Display P3, an Adobe RGB (1998) compatible space, Rec. 709, Rec. 2020 and
// ROMM RGB. The file name is the stored id of the Color Proof's colour-space
// preset after "sys:".

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace photodoc::color {

struct StandardRgbSpace {
  std::string_view file_name;    // without ".icc"
  std::string_view description;  // the "desc" text
  double white[2];               // CIE xy
  double primaries[3][2];        // red, green, blue, CIE xy
  // ICC parametric curve type 4: Y = (a·X + b)^g for X ≥ d, else c·X.
  double g, a, b, c, d;
};

std::span<const StandardRgbSpace> standard_rgb_spaces();
// Null for a name that is not one of them.
const StandardRgbSpace* standard_rgb_space(std::string_view file_name);
// The profile's ICC bytes (version 4, D50 adapted by Bradford), the same on
// every run; empty when Little CMS cannot make it.
std::vector<std::uint8_t> standard_rgb_profile(const StandardRgbSpace& space);

}  // namespace photodoc::color
