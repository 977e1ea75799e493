#pragma once

// Readers of the font properties that computed style keeps for the text
// engine: font-stretch and font-variation-settings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// One "font-variation-settings" entry: a four-letter axis tag and its value.
struct FontVariation {
  std::string tag;
  double value = 0;

  bool operator==(const FontVariation&) const = default;
};

// A CSS keyword ("condensed", ...) or a positive percentage; sets the width
// class (1..9) and the percentage. False, both unchanged, for anything else.
bool parse_font_stretch(std::string_view text, std::int32_t& width_class, double& percent);

// A comma-separated list of quoted four-letter tags, each followed by a
// number. "normal", "none", "initial", "inherit", "unset" and unreadable
// entries give no settings.
std::vector<FontVariation> parse_font_variation_settings(std::string_view text);

}  // namespace svgscene
