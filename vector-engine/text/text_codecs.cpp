/*
 * Formats numbers and escapes text for markup, and turns glyph advances into caret stops for a
 * canvas line.
 */
#include "vector-engine/text/text_codecs.h"

#include <cmath>

#include "platform/numbers.h"

namespace svgscene {

std::string format_2dp(double x) {
  if (std::isnan(x)) return "0";
  return platform::format_trimmed(std::round(x * 100.0) / 100.0, 2);
}

// Zero is caught first, so negative zero also gives "0".
std::string format_6dp(double x) {
  if (x == 0 || std::isnan(x)) return "0";
  return platform::format_trimmed(x, 6);
}

// Quotes are left as they are, so this suits character data.
std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += c; break;
    }
  }
  return out;
}

CanvasTextLine text_layout_for_canvas(const std::vector<double>& advances, double x, double top, double height) {
  CanvasTextLine line{top, height, {}};
  // One stop more than advances: x 10 with advances 5 and 7 gives 10, 15, 22.
  line.stops.reserve(advances.size() + 1);
  line.stops.push_back(x);
  double sum = 0;
  for (double advance : advances) {
    sum += advance;
    line.stops.push_back(x + sum);
  }
  return line;
}

}  // namespace svgscene
