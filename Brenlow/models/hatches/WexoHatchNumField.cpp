/*
 * Formats the field's number and turns submitted text into a clamped value together with the text
 * to show next.
 */
#include "Brenlow/models/hatches/WexoHatchNumField.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace brenlow::WexoHatchNumField {

std::string text(double value) { return platform::format_general(value, 6); }

Submit submit(std::string_view entered, double value, double lo, double hi) {
  std::string dotted(entered);
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  // Blanks around the number are forgiven, as the field's own trimming does.
  const auto first = dotted.find_first_not_of(" \t");
  const auto last = dotted.find_last_not_of(" \t");
  dotted = first == std::string::npos ? std::string() : dotted.substr(first, last - first + 1);
  double read = 0;
  // The finite test precedes the clamp, which would pass NaN through. With limits 6 and 400, "500"
  // commits 400 and shows that; blank text commits nothing.
  if (dotted.empty() || !platform::parse_double(dotted, &read) || !std::isfinite(read)) return {std::nullopt, text(value)};
  const double clamped = std::clamp(read, lo, hi);
  return {clamped, text(clamped)};
}

}  // namespace brenlow::WexoHatchNumField
