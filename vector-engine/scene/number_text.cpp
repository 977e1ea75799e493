/*
 * Converts doubles to attribute text and back, leaving the digits to the platform layer and
 * settling zero, non-finite values, white space and separators here. List reading is built on the
 * single number reader, whose byte count tells it where to resume.
 */
#include "vector-engine/scene/number_text.h"

#include <cmath>

#include "platform/numbers.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

std::string format_number_fixed4(double value) {
  if (!std::isfinite(value)) return "0";
  double rounded = std::round(value * 10000.0) / 10000.0;
  // Catches tiny negatives too: -0.00004 rounds to -0.0, which equals 0, so no sign is written.
  if (rounded == 0) return "0";
  return platform::format_trimmed(rounded, 4);
}

std::string format_number_g(double value) {
  if (value == 0) return "0";
  return platform::format_shortest(value, platform::ShortestForm::General);
}

bool parse_leading_number(std::string_view text, double* out, std::size_t* consumed) {
  std::size_t i = 0;
  while (i < text.size() && is_ascii_space(text[i])) ++i;
  const char* first = text.data() + i;
  const char* end = platform::parse_double_prefix(first, text.data() + text.size(), out);
  if (end == nullptr) return false;
  if (consumed) *consumed = static_cast<std::size_t>(end - text.data());
  return true;
}

double leading_number(std::string_view text, std::size_t* consumed) {
  double value = 0;
  if (!parse_leading_number(text, &value, consumed)) {
    if (consumed) *consumed = 0;
    return 0;
  }
  return value;
}

std::vector<double> parse_number_list(std::string_view text) {
  std::vector<double> numbers;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (is_ascii_space(text[i]) || text[i] == ',')) ++i;
    if (i >= text.size()) break;
    double value = 0;
    std::size_t used = 0;
    // A read of no bytes must end the loop, or i would never advance. "1,,2 x 3" gives 1 and 2:
    // separators run together, and x stops the list.
    if (!parse_leading_number(text.substr(i), &value, &used) || used == 0) break;
    numbers.push_back(value);
    i += used;
  }
  return numbers;
}

}  // namespace svgscene
