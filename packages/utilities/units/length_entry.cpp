/*
 * Normalizes the typed text, matches a suffix at its end, splits off a leading sign and parses
 * what remains as a number. The typed unit and the default unit are looked up in the same table,
 * so the conversion goes through points. Whatever step fails, the caller gets no value rather than
 * a partial reading.
 */
#include "packages/utilities/units/length_entry.h"

#include <array>
#include <cmath>
#include <string>

#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/units/WexoSetupUnits.h"
#include "platform/numbers.h"

namespace utilities {

namespace {

struct Suffix {
  std::string_view text;
  double points_per_unit;
};

// Typed suffixes: the unit table's units without picas, and pixels as points.
const std::array<Suffix, 5>& suffixes() {
  static const std::array<Suffix, 5> table = {{
      {"px", 1},
      {"pt", wexo_setup_unit(WexoSetupUnits::points).points_per_unit},
      {"in", wexo_setup_unit(WexoSetupUnits::inches).points_per_unit},
      {"mm", wexo_setup_unit(WexoSetupUnits::millimeters).points_per_unit},
      {"cm", wexo_setup_unit(WexoSetupUnits::centimeters).points_per_unit},
  }};
  return table;
}

const Suffix* find_suffix(std::string_view unit) {
  for (const Suffix& s : suffixes())
    if (s.text == unit) return &s;
  return nullptr;
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

std::optional<double> parseLengthToPoints(std::string_view text, std::string_view default_unit, double current) {
  std::string normalized(text);
  // Every comma is replaced, so one meant to group thousands is a decimal point too: "1,000mm"
  // becomes "1.000mm".
  for (char& c : normalized)
    if (c == ',') c = '.';
  normalized = lower_ascii(trimmed(normalized));
  if (normalized.empty()) return std::nullopt;

  const Suffix* base = find_suffix(lower_ascii(default_unit));
  if (!base) return std::nullopt;

  std::string_view rest = normalized;
  const Suffix* typed = nullptr;
  for (const Suffix& s : suffixes()) {
    // No suffix is the ending of another, so the table's order cannot change the match.
    if (rest.size() >= s.text.size() && rest.substr(rest.size() - s.text.size()) == s.text) {
      typed = &s;
      break;
    }
  }
  if (!typed) return std::nullopt;
  std::string number_text = trimmed(rest.substr(0, rest.size() - typed->text.size()));

  // Zero means that no sign was typed and the entry is absolute.
  double sign = 0;
  if (!number_text.empty() && (number_text.front() == '+' || number_text.front() == '-')) {
    sign = number_text.front() == '+' ? 1 : -1;
    number_text = trimmed(std::string_view(number_text).substr(1));
  }
  double number = 0;
  if (!platform::parse_double(number_text, &number) || !std::isfinite(number)) return std::nullopt;
  // "-10mm" with default "cm" and current 3: the length is 1, the result 2.
  const double length = typed->points_per_unit * number / base->points_per_unit;
  const double result = sign != 0 ? current + sign * length : length;
  // A finite number can still overflow in the conversion or the sum.
  if (!std::isfinite(result)) return std::nullopt;
  return result;
}

}  // namespace utilities
