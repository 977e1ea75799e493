#pragma once

// How a span's glyphs are filled or stroked: a colour or a Cairo pattern, and
// for strokes the line style.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace svgscene {

// A shared Cairo pattern.
using PatternRef = std::shared_ptr<cairo_pattern_t>;

struct TextPaint {
  // ARGB, non-premultiplied. With a shader it only gives the decorations'
  // colour, as a paint's colour does.
  std::uint32_t color = 0xFF000000;
  PatternRef shader;  // drawn instead of the colour when set
  bool antialias = true;
  bool stroke = false;  // stroke style; fill otherwise
  double stroke_width = 1;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
  double miter_limit = 4;
  std::vector<double> dashes;  // empty: solid
  double dash_offset = 0;
};

// Sets the context's source, antialiasing and, for a stroke paint, its line
// style.
void apply_text_paint(cairo_t* cr, const TextPaint& paint);

}  // namespace svgscene
