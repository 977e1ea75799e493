#include "platform/numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace platform {

namespace {

std::string special_text(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

}  // namespace

namespace {

// One text of a candidate sequence: printed with the given precision and
// read back. Returns the text length when it reads back to `value` exactly,
// else 0.
std::size_t print_exact(double value, std::chars_format form, int precision, char* buf, std::size_t size) {
  auto [end, ec] = std::to_chars(buf, buf + size, value, form, precision);
  if (ec != std::errc()) return 0;
  double back = 0;
  const char* stop = parse_double_prefix(buf, end, &back);
  if (stop != end || back != value) return 0;
  return static_cast<std::size_t>(end - buf);
}

// Significant digits of the shortest round-trip text. No smaller precision
// can read back, so a "%g" search starts there.
int shortest_digits(double value) {
  char buf[48];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (ec != std::errc()) return 1;
  int count = 0;
  for (const char* p = buf; p != end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') ++count;
  }
  return count > 0 ? count : 1;
}

std::string shortest_general(double value) {
  char buf[48];
  for (int p = shortest_digits(value); p <= 17; ++p) {
    if (std::size_t n = print_exact(value, std::chars_format::general, p, buf, sizeof buf)) return std::string(buf, n);
  }
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 17);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

// A scientific text of to_chars ("-1.25e-07") in plain decimal notation with
// the same digits: no exponent, trailing zeros after the point dropped.
std::string plain_from_scientific(const char* first, const char* last) {
  std::string out;
  if (first != last && *first == '-') {
    out += '-';
    ++first;
  }
  char digits[24];
  std::size_t count = 0;
  const char* p = first;
  for (; p != last && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9' && count < sizeof digits) digits[count++] = *p;
  }
  int exponent = 0;
  if (p != last) {
    ++p;
    if (p != last && *p == '+') ++p;
    std::from_chars(p, last, exponent);
  }
  while (count > 1 && digits[count - 1] == '0') --count;
  if (count == 0) digits[count++] = '0';
  // Digits before the point; at most 309 for a double, and the smallest
  // subnormal has 323 zeros after it.
  const long whole = static_cast<long>(exponent) + 1;
  if (whole <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-whole), '0');
    out.append(digits, count);
  } else if (static_cast<std::size_t>(whole) >= count) {
    out.append(digits, count);
    out.append(static_cast<std::size_t>(whole) - count, '0');
  } else {
    out.append(digits, static_cast<std::size_t>(whole));
    out += '.';
    out.append(digits + whole, count - static_cast<std::size_t>(whole));
  }
  return out;
}

std::string shortest_fixed(double value) {
  // The shortest digits that read back, whatever the magnitude; readers of
  // CSS numbers take no exponent.
  char buf[48];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  return ec == std::errc() ? plain_from_scientific(buf, end) : std::string();
}

}  // namespace

std::string format_shortest(double value, ShortestForm form) {
  if (!std::isfinite(value)) return special_text(value);
  switch (form) {
    case ShortestForm::Fixed: return shortest_fixed(value);
    case ShortestForm::General: return shortest_general(value);
    case ShortestForm::Any: break;
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::string format_fixed(double value, int decimals) {
  if (!std::isfinite(value)) return special_text(value);
  if (decimals < 0) decimals = 0;
  if (decimals > 17) decimals = 17;
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::string format_trimmed(double value, int decimals) {
  std::string text = format_fixed(value, decimals);
  if (!std::isfinite(value)) return text;
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

std::string format_general(double value, int significant) {
  if (!std::isfinite(value)) return special_text(value);
  if (significant < 1) significant = 1;
  if (significant > 17) significant = 17;
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, significant);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

std::string format_significant(double value, int significant) {
  if (!std::isfinite(value)) return special_text(value);
  if (significant < 1) significant = 1;
  if (significant > 17) significant = 17;
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, significant - 1);
  return ec == std::errc() ? plain_from_scientific(buf, end) : std::string();
}

const char* parse_double_prefix(const char* first, const char* last, double* out) {
  if (first == last) return nullptr;
  const char* p = first;
  if (*p == '+') {
    ++p;
    if (p == last || *p == '-' || *p == '+') return nullptr;
  }
  // from_chars would take "inf"/"nan"; numbers in our texts never spell those.
  const char* q = (p != last && *p == '-') ? p + 1 : p;
  if (q == last || !((*q >= '0' && *q <= '9') || *q == '.')) return nullptr;
  double value = 0;
  auto [end, ec] = std::from_chars(p, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Keep the overflowed magnitude rather than refusing the text.
    value = (*p == '-') ? -HUGE_VAL : HUGE_VAL;
    if (std::abs(value) == HUGE_VAL) {
      // from_chars reports underflow the same way; tell the two apart by the exponent sign.
      for (const char* s = p; s != end; ++s) {
        if ((*s == 'e' || *s == 'E') && s + 1 != end && s[1] == '-') {
          value = (*p == '-') ? -0.0 : 0.0;
          break;
        }
      }
    }
  } else if (ec != std::errc()) {
    return nullptr;
  }
  if (out) *out = value;
  return end;
}

bool parse_double(std::string_view text, double* out) {
  const char* first = text.data();
  const char* last = first + text.size();
  double value = 0;
  const char* end = parse_double_prefix(first, last, &value);
  if (end != last || end == nullptr) return false;
  if (out) *out = value;
  return true;
}

bool parse_int(std::string_view text, long long* out) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  long long value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last) return false;
  if (out) *out = value;
  return true;
}

std::string format_byte_count(std::uint64_t bytes) {
  if (bytes == 0) return "Zero KB";
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = static_cast<double>(bytes) / 1000.0;
  int unit = 0;
  while (value >= 999.5 && unit < 4) {
    value /= 1000.0;
    ++unit;
  }
  // Whole kilobytes; one decimal for megabytes; two from gigabytes up.
  const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
  return format_trimmed(value, decimals) + " " + kUnits[unit];
}

}  // namespace platform
