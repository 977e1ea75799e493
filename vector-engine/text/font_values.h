#pragma once

// The CSS font values that the text engine reads beside the family and size:
// font-stretch and font-variation-settings, and OpenType axis tags.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// Four tag characters packed big-endian (the first in the top byte); 0 is no
// tag.
using AxisTag = std::uint32_t;

constexpr AxisTag make_axis_tag(char a, char b, char c, char d) {
  return (AxisTag(std::uint8_t(a)) << 24) | (AxisTag(std::uint8_t(b)) << 16) | (AxisTag(std::uint8_t(c)) << 8) |
         AxisTag(std::uint8_t(d));
}

// One variation setting: an axis and its coordinate.
struct FontVariation {
  AxisTag tag = 0;
  float value = 0;

  bool operator==(const FontVariation&) const = default;
};

// The four characters of a tag; empty for 0.
std::string axis_tag_string(AxisTag tag);

// A keyword ("condensed", ...) or a percentage above 0 ("56.25%"), white space
// removed and case ignored: sets the width class (1..9) and the percentage,
// the class being the one whose percentage is nearest (a tie keeps the lower).
// False, both outputs untouched, for anything else.
bool parse_font_stretch(std::string_view value, std::int32_t& width_class, double& percent);

// Items "tag number" separated by commas, in the order written; a tag is
// quoted (either quote) or runs to white space or a comma, and must have four
// printable characters. A repeated tag replaces the earlier value in place.
// Malformed items are dropped; "normal", "none", "initial", "inherit", "unset"
// and "revert" give no settings.
std::vector<FontVariation> parse_font_variation_settings(std::string_view value);

}  // namespace svgscene
