#pragma once

// The small number and text forms the text editor writes into attributes and
// records: lengths with at most two decimals, record values with at most six,
// XML-escaped character data, and the caret stops of one canvas line.
// Base64 is platform/base64.h, JSON string bodies json_escape
// (geometry/number_format.h), references in character data decode_char_refs
// (text_preparation.h).

#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// Rounded to hundredths (halves away from zero), without trailing zeros or a
// bare point: 12, 12.5, 0.13 for 0.125, 4 for 3.999, 0 for -0.001. Locale-free;
// "0" for NaN.
std::string format_2dp(double x);

// At most six decimals, without trailing zeros or a bare point; "0" for zero,
// NaN and anything that rounds to zero of either sign (never "-0").
std::string format_6dp(double x);

// '<', '>' and '&' as entity references; quotes and every other byte as they are.
std::string xml_escape(std::string_view text);

// One line of the canvas's text metrics: `stops` are the caret positions
// along the line, its start first and one more after each advance.
struct CanvasTextLine {
  double top = 0;
  double height = 0;
  std::vector<double> stops;
};

// stops = x, then x plus the running sum of the advances.
CanvasTextLine text_layout_for_canvas(const std::vector<double>& advances, double x, double top, double height);

}  // namespace svgscene
