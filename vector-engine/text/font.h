#pragma once

// A typeface at a size: what shaping, measuring, drawing and outlining take.
// Fonts are unhinted with linear metrics and subpixel positions; only the
// edging changes with the display quality.

#include <cairo.h>

#include <cstdint>

#include "vector-engine/geometry/path_data.h"
#include "vector-engine/text/typeface.h"

namespace svgscene {

enum class Edging : std::uint8_t { alias, antialias };

// Pixels at the font's size, y down from the baseline. A position or
// thickness the font does not give has its flag false and is 0.
struct FontMetrics {
  double ascent = 0;   // negative: above the baseline
  double descent = 0;  // positive: below
  double underline_position = 0;  // top of the underline
  double underline_thickness = 0;
  double strikeout_position = 0;  // bottom of the strikeout stroke
  double strikeout_thickness = 0;
  bool underline_position_valid = false;
  bool underline_thickness_valid = false;
  bool strikeout_position_valid = false;
  bool strikeout_thickness_valid = false;
  double superscript_offset = 0;  // positive: above the baseline
  double subscript_offset = 0;    // positive: below the baseline
  bool superscript_offset_valid = false;
  bool subscript_offset_valid = false;
  double x_height = 0;    // positive
  double cap_height = 0;  // positive
};

class Font {
 public:
  Font() = default;
  Font(TypefaceRef typeface, double size, Edging edging)
      : typeface_(std::move(typeface)), size_(size), edging_(edging) {}

  // Null only when no font could be found at all; such a font has zero
  // metrics and no glyphs.
  const TypefaceRef& typeface() const { return typeface_; }
  double size() const { return size_; }
  Edging edging() const { return edging_; }
  void set_size(double size) { size_ = size; }

  FontMetrics metrics() const;
  // Pixels per shaping unit of the typeface's HarfBuzz font.
  double shape_scale() const;
  // The glyph's outline moved to `origin`; false when it has none.
  bool append_glyph_path(std::uint16_t glyph, Point origin, PathData* out) const;

  // Makes this the context's font: face, size (leant for a synthetic
  // oblique), edging, no hinting. False when there is nothing to draw with.
  bool select_into(cairo_t* cr) const;
  // How far along the line a synthetic bold's second strike lies; 0 for a
  // face without one.
  double bold_strike_offset() const;

 private:
  TypefaceRef typeface_;
  double size_ = 12;
  Edging edging_ = Edging::antialias;
};

}  // namespace svgscene
