/*
 * Converts opacity between percent and byte, and percent to and from field text. Whole percents
 * survive the trip to a byte and back, because byte steps are finer than percent steps; bytes may
 * not, as 1 becomes 0 percent and then 0.
 */
#include "Brenlow/models/dialogs/layer_dialog_numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace brenlow {

std::int64_t opacityByteFromPercent(double percent) {
  // Positive infinity becomes 100; negative infinity and NaN, which fails the comparison, become
  // 0.
  if (!std::isfinite(percent)) percent = percent > 0 ? 100 : 0;
  return static_cast<std::int64_t>(std::round(std::clamp(percent, 0.0, 100.0) * 255.0 / 100.0));
}

std::int64_t opacityPercentFromByte(std::int64_t byte) {
  const double percent = static_cast<double>(std::clamp<std::int64_t>(byte, 0, 255)) * 100.0 / 255.0;
  return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::round(percent)), 0, 100);
}

// No clamping happens here: 150 is shown as "150".
std::string percentFieldText(double percent) {
  if (!std::isfinite(percent)) percent = 0;
  return std::to_string(static_cast<std::int64_t>(std::round(percent)));
}

std::optional<double> parsePercentFieldText(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // Long digit runs are far outside the range either way.
  if (text.size() > 9) return negative ? 0.0 : 100.0;
  // At most nine digits are left, so from_chars cannot overflow and its result needs no check.
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return static_cast<double>(std::clamp<std::int64_t>(negative ? -value : value, 0, 100));
}

}  // namespace brenlow
