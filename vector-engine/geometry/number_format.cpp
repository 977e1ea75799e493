#include "vector-engine/geometry/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "platform/numbers.h"
#include "vector-engine/scene/number_text.h"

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

// Significant digits of the shortest round-trip text. No smaller precision
// can read back, so the "%g" search starts there.
int shortest_digits(double x) {
  char buf[48];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  if (ec != std::errc()) return 1;
  int count = 0;
  for (const char* p = buf; p != end && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') ++count;
  }
  return count > 0 ? count : 1;
}

// "matrix(" and the six entries in SVG order, then ")".
std::string matrix_text(const Mat3& m, char separator, std::string (*format)(double)) {
  std::string out = "matrix(";
  for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    if (out.back() != '(') out += separator;
    out += format(v);
  }
  out += ')';
  return out;
}

}  // namespace

std::string format_number(double x) {
  if (x == 0 || !std::isfinite(x)) return "0";
  char buf[48];
  const double magnitude = std::fabs(x);
  if (magnitude >= 1e-6 && magnitude < 1e16) {
    // The shortest fixed text that reads back has the fewest decimals any
    // text can have; when "%.*f" with that many decimals prints the same
    // text, it is the answer without further rounds.
    char shortest[48];
    auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, x, std::chars_format::fixed);
    if (ec == std::errc()) {
      const char* point = shortest;
      while (point != end && *point != '.') ++point;
      const int decimals = point == end ? 0 : static_cast<int>(end - point - 1);
      auto [fixed_end, fixed_ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
      const std::string_view fast(shortest, static_cast<std::size_t>(end - shortest));
      const std::string_view printed(buf, static_cast<std::size_t>(fixed_end - buf));
      if (decimals <= 17 && fixed_ec == std::errc() && fast == printed) return std::string(fast);
      for (int p = decimals + 1; p <= 17; ++p) {
        if (std::size_t n = print_exact(x, std::chars_format::fixed, p, buf, sizeof buf)) return std::string(buf, n);
      }
    }
  }
  for (int p = shortest_digits(x); p <= 17; ++p) {
    if (std::size_t n = print_exact(x, std::chars_format::general, p, buf, sizeof buf)) return std::string(buf, n);
  }
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 17);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string format_coord(double x) {
  // From 1e15 on doubles are coarser than thousandths and the product would
  // only add its own rounding error.
  return format_plain_number(std::fabs(x) < 1e15 ? std::floor(std::fma(x, 1000, 0.5)) / 1000 : x);
}

std::string format_plain_number(double x) {
  if (!std::isfinite(x) || x == 0) return "0";
  if (std::fabs(x) < 1e21 && x == std::floor(x)) return platform::format_fixed(x, 0);
  return format_number_g(x);
}

std::string format_attr_number(double x) {
  if (!std::isfinite(x)) return "0";
  if (std::fabs(x) < 1e15 && x == std::floor(x)) return platform::format_fixed(x == 0 ? 0.0 : x, 0);
  char buf[48];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 8);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string format_matrix(const Mat3& m) { return matrix_text(m, ',', format_number); }

std::string format_matrix_g(const Mat3& m) { return matrix_text(m, ' ', format_number_g); }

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
