/*
 * Turns a length string into user units: read_length splits off the leading number, lets the
 * trimmed, lower-cased rest pick a scale factor and multiplies the two. length_attr puts that
 * behind an attribute lookup and answers a failed read with the caller's fallback.
 */
#include "vector-engine/geometry/svg_lengths.h"

#include <cmath>

#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene {

bool read_length(std::string_view text, LengthAxis axis, const LengthFrame& frame, double* out) {
  double v = 0;
  std::size_t used = 0;
  if (!parse_leading_number(text, &v, &used) || used == 0) return false;
  const std::string unit = trim_lower(text.substr(used));
  double scale = 1;
  if (unit.empty() || unit == "px") {
    scale = 1;
  } else if (unit == "pt") {
    scale = 96.0 / 72.0;
  } else if (unit == "pc") {
    scale = 16;
  } else if (unit == "in") {
    scale = 96;
  } else if (unit == "cm") {
    scale = 96 / 2.54;
  } else if (unit == "mm") {
    scale = 96 / 25.4;
  } else if (unit == "em") {
    scale = frame.font_size;
  } else if (unit == "ex") {
    scale = frame.font_size / 2;
  } else if (unit == "%") {
    // In a 300 by 400 frame the third case gives sqrt((90000 + 160000) / 2), about 353.6, so 10%
    // comes to about 35.36.
    const double side = axis == LengthAxis::x   ? frame.width
                        : axis == LengthAxis::y ? frame.height
                                                : std::sqrt((frame.width * frame.width + frame.height * frame.height) / 2);
    scale = side / 100;
  } else {
    return false;
  }
  *out = v * scale;
  // An overflowing product has already been written to *out when this returns false, so callers
  // must go by the result, as length_attr does.
  return std::isfinite(*out);
}

double length_attr(const Node& element, std::string_view name, LengthAxis axis, const LengthFrame& frame,
                   double fallback) {
  const Attr* attr = element.find_attr(name);
  if (attr == nullptr || !attr->has_value) return fallback;
  double v = 0;
  return read_length(attr->value, axis, frame, &v) ? v : fallback;
}

}  // namespace svgscene
