#pragma once

// The layers of colour glyphs from a face's OpenType COLR (version 0) and
// CPAL tables, palette 0. The tables are copied once per typeface into a
// process-wide cache, safe from any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/text/typeface.h"

namespace svgscene {

struct ColourLayer {
  std::uint16_t glyph = 0;
  std::string fill;          // "#rrggbb", or empty: the text's own colour
  std::string fill_opacity;  // the alpha when below 1 ("0.502"), else empty
};

// In layer order; empty when the glyph is no colour glyph or the tables are
// missing or damaged.
std::vector<ColourLayer> colour_glyph_layers(const TypefaceRef& typeface, std::uint16_t glyph);

}  // namespace svgscene
