/*
 * Turns doubles, matrices and strings into document text. The number formatters differ in how they
 * round, but each maps non-finite input to "0" and drops the sign of a negative zero. The matrix
 * writers share one helper that takes the separator and the number formatter.
 */
#include "vector-engine/geometry/number_format.h"

#include <cmath>

#include "platform/numbers.h"
#include "vector-engine/scene/number_text.h"

namespace svgscene {

namespace {

// "matrix(" and the six entries in SVG order, then ")".
std::string matrix_text(const Mat3& m, char separator, std::string (*format)(double)) {
  std::string out = "matrix(";
  for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    // The text ends in "(" only before the first entry, so separators fall strictly between
    // numbers.
    if (out.back() != '(') out += separator;
    out += format(v);
  }
  out += ')';
  return out;
}

}  // namespace

std::string format_number(double x) {
  if (x == 0 || !std::isfinite(x)) return "0";
  return platform::format_shortest(x, platform::ShortestForm::Fixed);
}

// fma rounds once, so the product's own error cannot push a value over a half. Halves go up:
// 0.0625 becomes 0.063 and -0.0625 becomes -0.062. NaN fails the comparison and passes through to
// become "0".
std::string format_coord(double x) {
  // From 1e15 on doubles are coarser than thousandths and the product would
  // only add its own rounding error.
  return format_plain_number(std::fabs(x) < 1e15 ? std::floor(std::fma(x, 1000, 0.5)) / 1000 : x);
}

std::string format_plain_number(double x) {
  if (!std::isfinite(x) || x == 0) return "0";
  if (std::fabs(x) < 1e21 && x == std::floor(x)) return platform::format_fixed(x, 0);
  return format_number(x);
}

std::string format_attr_number(double x) {
  if (!std::isfinite(x)) return "0";
  // Negative zero passes both tests, so it is replaced by plain 0.0 before formatting to keep a
  // minus sign out of the text.
  if (std::fabs(x) < 1e15 && x == std::floor(x)) return platform::format_fixed(x == 0 ? 0.0 : x, 0);
  // Eight significant digits turn 1234.56789 into 1234.5679.
  return platform::format_significant(x, 8);
}

std::string format_matrix(const Mat3& m) { return matrix_text(m, ',', format_number); }

std::string format_matrix_g(const Mat3& m) { return matrix_text(m, ' ', format_number_g); }

std::string json_escape(const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() + 16);
  for (char ch : s) {
    // Where char is signed, UTF-8 bytes would be negative and pass the test for control characters
    // below; the unsigned copy prevents that.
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
