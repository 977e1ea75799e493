#include "vector-engine/geometry/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/numbers.h"

namespace svgscene {

namespace {

// One text of the candidate sequence: printed with the given precision and
// read back. Returns the text length when it reads back to x exactly, else 0.
std::size_t print_exact(double x, std::chars_format form, int precision, char* buf, std::size_t size) {
  auto [end, ec] = std::to_chars(buf, buf + size, x, form, precision);
  if (ec != std::errc()) return 0;
  double back = 0;
  const char* stop = platform::parse_double_prefix(buf, end, &back);
  if (stop != end || back != x) return 0;
  return static_cast<std::size_t>(end - buf);
}

// Significant digits and decimal exponent of the shortest round-trip text.
// No shorter precision can read back, so the searches below start there.
void shortest_digits(double x, int* digits, int* exponent) {
  char buf[48];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  *digits = 1;
  *exponent = 0;
  if (ec != std::errc()) return;
  const char* e = buf;
  while (e != end && *e != 'e') ++e;
  int count = 0;
  for (const char* p = buf; p != e; ++p) {
    if (*p >= '0' && *p <= '9') ++count;
  }
  long long exp10 = 0;
  if (e != end) {
    const char* q = e + 1;
    if (q != end && *q == '+') ++q;
    platform::parse_int(std::string_view(q, static_cast<std::size_t>(end - q)), &exp10);
  }
  *digits = count > 0 ? count : 1;
  *exponent = static_cast<int>(exp10);
}

}  // namespace

std::string format_number(double x) {
  if (x == 0 || !std::isfinite(x)) return "0";
  char buf[48];
  int digits = 1;
  int exponent = 0;
  shortest_digits(x, &digits, &exponent);
  const double magnitude = std::fabs(x);
  if (magnitude >= 1e-6 && magnitude < 1e16) {
    int first = digits - 1 - exponent;
    if (first < 0) first = 0;
    for (int p = first; p <= 17; ++p) {
      if (std::size_t n = print_exact(x, std::chars_format::fixed, p, buf, sizeof buf)) return std::string(buf, n);
    }
  }
  for (int p = digits; p <= 17; ++p) {
    if (std::size_t n = print_exact(x, std::chars_format::general, p, buf, sizeof buf)) return std::string(buf, n);
  }
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 17);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string json_escape(const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() + 16);
  for (char ch : s) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += ch;
        }
    }
  }
  return out;
}

}  // namespace svgscene
