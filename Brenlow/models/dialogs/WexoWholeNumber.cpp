/*
 * Turns typed text into a signed 64-bit integer, or no value when any byte does not fit the form.
 * Two helpers measure one space in bytes at either end of the UTF-8 text, and the reader calls
 * them until both answer 0. One sign is then taken off and the digits are gathered.
 */
#include "Brenlow/models/dialogs/WexoWholeNumber.h"

#include <limits>

namespace brenlow {
namespace {

bool is_space_separator(char32_t c) {
  return c == U'\t' || c == U' ' || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Byte length of the space at the start of `s`, 0 when none.
std::size_t leading_space(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (b(0) < 0x80) return is_space_separator(b(0)) ? 1 : 0;
  if ((b(0) & 0xE0) == 0xC0 && s.size() >= 2)
    return is_space_separator(static_cast<char32_t>((b(0) & 0x1F) << 6 | (b(1) & 0x3F))) ? 2 : 0;
  if ((b(0) & 0xF0) == 0xE0 && s.size() >= 3)
    return is_space_separator(static_cast<char32_t>((b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F))) ? 3
                                                                                                              : 0;
  return 0;
}

// Byte length of the space at the end of `s`, 0 when none.
std::size_t trailing_space(std::string_view s) {
  for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n) {
    const std::string_view tail = s.substr(s.size() - n);
    // A tail must start at a character boundary and be one space in full. For the bytes C2 A0
    // (U+00A0), n = 1 sees a lone continuation byte and fails; n = 2 matches.
    if ((n == 1 || (static_cast<unsigned char>(tail[0]) & 0xC0) != 0x80) && leading_space(tail) == n) return n;
  }
  return 0;
}

}  // namespace

std::optional<std::int64_t> readWholeNumber(std::string_view text) {
  while (std::size_t n = leading_space(text)) text.remove_prefix(n);
  while (std::size_t n = trailing_space(text)) text.remove_suffix(n);
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulated as a negative number so that the lowest value fits.
  std::int64_t value = 0;
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tests before multiplying, since signed overflow is undefined. At value -922337203685477580 a
    // digit 8 still fits, while 9 makes the bound -922337203685477579 and is refused.
    if (value < (kLowest + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (!negative) {
    // The lowest value has no positive counterpart, so 9223372036854775808 without a minus gives
    // no value.
    if (value == kLowest) return std::nullopt;
    return -value;
  }
  return value;
}

}  // namespace brenlow
