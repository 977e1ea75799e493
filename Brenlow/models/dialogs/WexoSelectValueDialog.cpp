/*
 * Holds the field as raw text and parses it on each query, so okEnabled() and commit() agree on
 * what is readable.
 */
#include "Brenlow/models/dialogs/WexoSelectValueDialog.h"

#include <algorithm>
#include <cmath>

#include "platform/numbers.h"

namespace brenlow {

std::optional<double> WexoSelectValueDialog::value() const {
  std::string t = text;
  // std::isspace is undefined for negative values, so bytes above 127 must arrive as unsigned
  // char.
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!t.empty() && blank(static_cast<unsigned char>(t.back()))) t.pop_back();
  std::size_t first = 0;
  while (first < t.size() && blank(static_cast<unsigned char>(t[first]))) ++first;
  t.erase(0, first);
  // The comma is a decimal sign, not a thousands separator: "1,5" becomes "1.5".
  std::replace(t.begin(), t.end(), ',', '.');
  double v = 0;
  if (!platform::parse_double(t, &v) || !std::isfinite(v)) return std::nullopt;
  return v;
}

void WexoSelectValueDialog::commit() const {
  const std::optional<double> v = value();
  if (!v || !onOK) return;
  // Needs lower <= upper. With a range of 1 to 200, a typed 250 commits 200.
  onOK(std::clamp(*v, lower, upper));
}

std::string WexoSelectValueDialog::rangeText() const {
  return "Range: " + select_dialog_number(lower) + " \u2013 " + select_dialog_number(upper) + " " + unit;
}

std::string select_dialog_number(double value) {
  if (value == std::trunc(value)) return platform::format_fixed(value, 0);
  return platform::format_fixed(value, 1);
}

}  // namespace brenlow
