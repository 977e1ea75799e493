/*
 * Converts between dialog text and numbers without consulting the locale, keeping no state between
 * calls. Text is meant to pass through trimmed_blanks first, since read_whole_integer refuses even
 * one surrounding blank. The readers answer nullopt for text they cannot take in full, while the
 * two formatters produce text for any value.
 */
#include "Brenlow/models/dialogs/image_dialog_numbers.h"

#include <array>
#include <charconv>
#include <cmath>

#include "platform/numbers.h"

namespace brenlow {

namespace {

// UTF-8 of the space separators other than the plain space.
constexpr std::array<std::string_view, 17> kSpaceSeparators = {
    "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000", "\t"};

// Gives the byte length of one leading separator, so the trimming loop below can drop it whole: 1
// for a space, 2 for U+00A0, 3 for U+2003. A result of 0 ends that loop.
std::size_t blank_prefix(std::string_view text, bool all_spaces) {
  if (text.empty()) return 0;
  if (text.front() == ' ' || text.front() == '\t') return 1;
  if (!all_spaces) return 0;
  for (std::string_view space : kSpaceSeparators) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t blank_suffix(std::string_view text, bool all_spaces) {
  if (text.empty()) return 0;
  if (text.back() == ' ' || text.back() == '\t') return 1;
  if (!all_spaces) return 0;
  for (std::string_view space : kSpaceSeparators) {
    if (text.ends_with(space)) return space.size();
  }
  return 0;
}

}  // namespace

std::string_view trimmed_blanks(std::string_view text, bool all_spaces) {
  while (std::size_t n = blank_prefix(text, all_spaces)) text.remove_prefix(n);
  while (std::size_t n = blank_suffix(text, all_spaces)) text.remove_suffix(n);
  return text;
}

std::optional<std::int64_t> read_whole_integer(std::string_view text) {
  // std::from_chars accepts a leading "-" but no "+", so the plus is removed by hand. The second
  // sign test is needed because "+-5" would otherwise be read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('+') || text.starts_with('-')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Stopping before the end refuses "12a"; the error code refuses an empty match such as "-" and
  // values past 64 bits such as 9223372036854775808.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> read_finite_number(std::string_view text) {
  double value = 0;
  std::string_view body = text;
  bool negative = false;
  if (body.starts_with('+') || body.starts_with('-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  // The hex format of std::from_chars takes no "0x", so the prefix is skipped and the sign applied
  // afterwards: "-0x1.8p1" gives -3. A sign after the prefix is kept out of this branch because
  // from_chars would accept the "-" in "0x-1".
  if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X') && body[2] != '-' && body[2] != '+') {
    const char* first = body.data() + 2;
    const char* last = body.data() + body.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::hex);
    if (ec != std::errc() || end != last) return std::nullopt;
    if (negative) value = -value;
  } else if (!platform::parse_double(text, &value)) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string formatNumber3(double value) {
  const double rounded = std::round(value);
  // The bound lies just under 2^63, which keeps the cast to long long defined. NaN fails the
  // equality and infinity fails the bound, so both go to the general format.
  if (rounded == value && std::abs(value) < 9.2e18) {
    return std::to_string(static_cast<long long>(rounded));
  }
  return platform::format_general(value, 3);
}

std::string formatByteSize(std::uint64_t bytes) {
  const double k = static_cast<double>(bytes) / 1024.0;
  // The unit changes at 1000 although each step divides by 1024, so 1,024,000 bytes is exactly
  // 1000 kilobytes and already shows in megabytes, as 0.98 rounded to one decimal.
  if (k < 1000) return platform::format_fixed(k, 1) + "K";
  const double m = k / 1024.0;
  if (m < 1000) return platform::format_fixed(m, 1) + "M";
  return platform::format_fixed(m / 1024.0, 2) + "G";
}

}  // namespace brenlow
