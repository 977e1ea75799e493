#pragma once

// Colour texts in the "#rrggbb" form, channels on a 0..255 scale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace svgscene {

struct RGB {
  double red = 0;
  double green = 0;
  double blue = 0;
};

// "#rgb", "#rrggbb" (either case) and "rgb(...)"/"rgba(...)" become lower-case
// "#rrggbb"; anything else comes back trimmed, or "#000000" when blank.
std::string normalize_color_hex(std::string_view text);

// The channels of the normalised text, each two hexadecimal digits read from
// positions 1, 3 and 5 (0 where none are).
RGB parse_hex_rgb(std::string_view text);

// Channels rounded half up and clamped to 0..255 (NaN gives 0).
std::string rgb_hex(double r, double g, double b);

// The same in upper case: the form colour commands write ("#FF0010").
std::string rgb_hex_upper(const RGB& colour);

// The colour a paint text stands for, trimmed and in any case: "#rgb",
// "#rrggbb", "rgb(r,g,b" or "rgba(r,g,b" with three unsigned integers taken
// as they are (the rest after the third is not read), a CSS keyword, or
// "transparent" as black. Nothing for "none", "url(...)", "currentColor" and
// anything else.
std::optional<RGB> parse_color(std::string_view text);

// The key by which swatches compare colours: "#rgb" and "#rrggbb" (either
// case) and "rgb(r,g,b)" of plain decimal integers (clamped to 0..255) as
// upper-case "#RRGGBB"; empty for anything else (names, "rgba(", "none").
std::string normalize_hex_color(std::string_view text);

// The 0xRRGGBB value of a CSS Color 4 keyword given in lower case; false for
// any other text ("transparent" included).
bool css_named_color(std::string_view lower, std::uint32_t* rgb);
int css_named_color_count();

}  // namespace svgscene
