#pragma once

// Colour texts of the palettes' paint state ("#RRGGBB") read as colours.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brenlow {

// "#RRGGBB" (blanks around it and the number sign optional, six hexadecimal
// digits) as 0xRRGGBB; black or white for any other text.
std::uint32_t hex_to_rgb_default_black(std::string_view text);
std::uint32_t hex_to_rgb_default_white(std::string_view text);

// "#" and six hexadecimal digits, blanks around it trimmed, letter case
// kept; none for anything else (no sign, no other length).
std::optional<std::string> normalized_hex_color(std::string_view text);

// A paint value the native commands can apply as a colour: three, six or
// eight hexadecimal digits after at most one "#".
bool isHexColor(std::string_view text);

struct WexoRgb {
  double r = 0, g = 0, b = 0;
  bool operator==(const WexoRgb&) const = default;
};

// A colour text read leniently: blanks trimmed, one number sign dropped, the
// rest one hexadecimal number; 3 digits give one digit a channel (÷ 15), 8
// digits red, green and blue from the first six, any other length the low 24
// bits. Text that is no hexadecimal number reads as black.
WexoRgb rgbFromHex(std::string_view text);

// The display colour of a paint or colour text, sRGB components in 0…1.
struct WexoDisplayColor {
  double r = 0, g = 0, b = 0, a = 1;
  bool operator==(const WexoDisplayColor&) const = default;
};

// Spaces and tabs trimmed and one "#" dropped: "none" (any case) and the
// empty text are clear; "mixed" (any case) an opaque grey of 0.85; anything
// else the hexadecimal number the text starts with (white space skipped,
// "0x" allowed, 0 without digits) read by the text's length: 8 characters
// rrggbbaa (alpha ignored), 3 rgb, any other rrggbb (higher bits ignored).
// Always opaque but for clear.
WexoDisplayColor colorFromHex(std::string_view text);
// "none" or "transparent" in any case, spaces and tabs around it ignored.
bool paintIsNone(std::string_view text);

// "#RRGGBB" of a packed 0xRRGGBB (higher bits ignored), upper case.
std::string hex_of_rgb(std::uint32_t rgb);

}  // namespace brenlow
