#pragma once

// One font request of the text engine, as callers build it from the CSS font
// properties of a text element, and the variation axes a typeface reports.

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/text/font_values.h"

namespace svgscene {

struct TextFont {
  // The CSS family list as written: comma-separated names, generic names
  // allowed; resolved whole by the font manager.
  std::string family = "Sans";
  double size = 24;  // pixels
  // CSS weight: below 1 means 400, above 1000 means 1000.
  std::int32_t weight = 400;
  // 0 upright, 1 italic, 2 oblique; anything else is upright.
  std::int32_t slant = 0;
  double letter_spacing = 0;  // pixels after every grapheme (measuring)
  double word_spacing = 0;    // pixels after every space (measuring)
  bool kerning = true;        // false turns the OpenType kern feature off
  std::int32_t width = 5;     // CSS width class, clamped to 1..9
  double stretch = 100;       // font-stretch as a percentage
  std::vector<FontVariation> variations;  // explicit axis coordinates, in order written
  double scale_x = 1;         // scales applied to laid-out text
  double scale_y = 1;
  std::uint8_t bidi_level = 0;  // paragraph direction: 0 left to right, 1 right to left
  std::int32_t digits = 0;      // 0 as written, 1 Arabic-Indic, 2 extended Arabic-Indic
  bool ligatures = true;        // false turns liga off
  bool discretionary_ligatures = false;  // true turns dlig on
};

struct VariationAxis {
  AxisTag tag = 0;
  double min = 0;
  double def = 0;
  double max = 0;
  bool hidden = false;
};

}  // namespace svgscene
