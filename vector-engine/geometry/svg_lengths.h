#pragma once

// SVG lengths in user units: absolute units at 96 user units per inch, em and
// ex against a font size, percentages against a side of the viewport that
// the element sits in.

#include <string_view>

#include "vector-engine/scene/node.h"

namespace svgscene {

// Which side of the viewport a percentage measures: widths and x against the
// width, heights and y against the height, anything else (radii, stroke
// widths) against the diagonal divided by the square root of 2.
enum class LengthAxis { x, y, other };

struct LengthFrame {
  double width = 0;   // of the nearest viewport, user units
  double height = 0;
  double font_size = 16;
};

// px (or no unit), pt, pc, in, cm, mm, em, ex and %; white space around the
// number and the unit is allowed. False when no number leads the text or the
// unit is unknown.
bool read_length(std::string_view text, LengthAxis axis, const LengthFrame& frame, double* out);

// The attribute (matched by local name) read as a length; `fallback` when it
// is absent, empty or not a length.
double length_attr(const Node& element, std::string_view name, LengthAxis axis, const LengthFrame& frame,
                   double fallback);

}  // namespace svgscene
