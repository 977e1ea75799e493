#pragma once

// Colour texts in the "#rrggbb" form, channels on a 0..255 scale.

#include <string>
#include <string_view>

namespace svgscene {

struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

// "#rgb", "#rrggbb" (either case) and "rgb(...)"/"rgba(...)" become lower-case
// "#rrggbb"; anything else comes back trimmed, or "#000000" when blank.
std::string normalize_color_hex(std::string_view text);

// The channels of the normalised text, each two hexadecimal digits read from
// positions 1, 3 and 5 (0 where none are).
Rgb parse_hex_rgb(std::string_view text);

// Channels rounded half up and clamped to 0..255 (NaN gives 0).
std::string rgb_hex(double r, double g, double b);

}  // namespace svgscene
