/*
 * Checks the functions that turn numbers and matrices into text, along with JSON escaping, against
 * tables of expected strings. format_number is also compared with a slow reference built on printf
 * and strtod, over random values and a few fixed bit patterns. That reference reads and writes
 * with the process locale, so it must run under the C locale. The tests that switch to a decimal
 * comma therefore use fixed texts, and the guard object returns to the C locale when it goes out
 * of scope.
 */
#include "vector-engine/geometry/number_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <limits>
#include <system_error>
#include <random>
#include <string>

namespace {

// Switches the whole process to a locale with a decimal comma for as long as the object lives.
// setlocale returns null when that locale is not installed, and active() then answers false. The
// destructor sets "C" rather than the locale found before.
class CommaLocale {
 public:
  CommaLocale() { set_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
  ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
  bool active() const { return set_; }

 private:
  bool set_ = false;
};

// The printf rule written out with the C library, valid only under the C
// locale; outside 1e-6 <= |x| < 1e16 it answers in exponent form, which
// format_number writes out in plain decimals.
std::string reference_format(double x) {
  // The comparison with zero also catches -0.0, so no minus sign gets through.
  if (x == 0 || !std::isfinite(x)) return "0";
  // The longest fixed text has a sign, 16 digits, a point and 17 decimals; with the closing null
  // that makes 36 characters.
  char buf[48];
  const double m = std::fabs(x);
  if (m >= 1e-6 && m < 1e16) {
    // Tries the fewest decimals first, so the first text that reads back exactly is the shortest:
    // 12.5 fails with none and passes with one.
    for (int p = 0; p <= 17; ++p) {
      std::snprintf(buf, sizeof buf, "%.*f", p, x);
      if (std::strtod(buf, nullptr) == x) return buf;
    }
  }
  // Also reached from inside the plain range when 17 decimals are too few: 1.234567890123e-6 needs
  // 18, so it comes out here with 13 significant digits and an exponent.
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, x);
    if (std::strtod(buf, nullptr) == x) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.17g", x);
  return buf;
}

// The significant digits of a number text, without sign, point, exponent
// and the zeros that only place the point.
std::string significant_digits(const std::string& text) {
  std::string digits;
  // Cuts the text at the exponent so that its digits are not counted; without one, find_first_of
  // gives npos and substr keeps everything.
  for (char c : text.substr(0, text.find_first_of("eE"))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // Text made of zeros alone gives npos, which min turns into the full length, so nothing is left.
  // "0.000000999" becomes "999".
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

// format_number gives the printf rule's text where that is plain, and
// otherwise the same digits in plain decimals that read back exactly.
void expect_printf_rule(double x) {
  const std::string reference = reference_format(x);
  const std::string text = svgscene::format_number(x);
  // Without an exponent the reference is already plain, and the texts must match character for
  // character.
  if (reference.find('e') == std::string::npos) {
    ASSERT_EQ(text, reference) << x;
    return;
  }
  ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
  double back = 0;
  // from_chars ignores the locale, and the check on ptr makes sure the whole text was read, not
  // just a valid beginning.
  const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
  ASSERT_TRUE(read.ec == std::errc{} && read.ptr == text.data() + text.size()) << text;
  ASSERT_EQ(back, x) << text;
  // Reading back is not enough, since a text with needless extra digits would pass that too.
  ASSERT_EQ(significant_digits(text), significant_digits(reference)) << text << " " << reference;
}

TEST(NumberFormat, format_number_writes_shortest_exact_text) {
  const double inf = std::numeric_limits<double>::infinity();
  // Both zeros, NaN and the infinities give "0". The smallest positive double is about 4.94e-324,
  // but the single digit 5 already reads back to it, hence 323 zeros and a 5.
  struct Case {
    double value;
    std::string text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {std::nan(""), "0"},
      {inf, "0"},
      {-inf, "0"},
      {1, "1"},
      {100, "100"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {12.5, "12.5"},
      {1.0 / 3.0, "0.3333333333333333"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-6, "0.000001"},
      {9.99e-7, "0.000000999"},
      {1e15, "1000000000000000"},
      {1e16, "10000000000000000"},
      {1e20, "100000000000000000000"},
      {std::numeric_limits<double>::denorm_min(), "0." + std::string(323, '0') + "5"},
      {1.234567890123e-6, "0.000001234567890123"},
      {1.234567890123e-7, "0.0000001234567890123"},
      {-123456.75, "-123456.75"},
  };
  for (const Case& c : cases) EXPECT_EQ(svgscene::format_number(c.value), c.text) << c.value;
}

TEST(NumberFormat, format_number_matches_the_printf_rule_everywhere) {
  // The fixed seed repeats the same values on each run, so a failing index can be found again.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  // Powers from -12 to 20 cross both ends of the plain range, 1e-6 and 1e16.
  std::uniform_int_distribution<int> exponent(-12, 20);
  std::uniform_int_distribution<int> decimals(0, 8);
  for (int i = 0; i < 20000; ++i) {
    double x = mantissa(rng) * std::pow(10.0, exponent(rng));
    if (i % 2 == 0) {
      // Values with few decimals, as coordinates usually are.
      const double scale = std::pow(10.0, decimals(rng));
      x = std::round(x * scale) / scale;
    }
    // A failed ASSERT only leaves the helper it stands in; this wrapper stops the test at the
    // first bad value and prints its index.
    ASSERT_NO_FATAL_FAILURE(expect_printf_rule(x)) << i;
  }
  for (std::uint64_t bits : {0x3eb0c6f7a0b5ed8dULL, 0x4341c37937e08000ULL, 0x000fffffffffffffULL, 0x7fefffffffffffffULL}) {
    double x = 0;
    // Copies the bits as they are; a cast would convert the integer's value instead.
    std::memcpy(&x, &bits, sizeof x);
    expect_printf_rule(x);
  }
}

TEST(NumberFormat, format_number_ignores_a_comma_locale) {
  CommaLocale locale;
  // Without the locale the checks below would pass without ever meeting a decimal comma, so its
  // absence is a failure.
  ASSERT_TRUE(locale.active()) << "the de_DE.UTF-8 locale is missing";
  EXPECT_EQ(svgscene::format_number(-1.5), "-1.5");
  EXPECT_EQ(svgscene::format_number(9.99e-7), "0.000000999");
  EXPECT_EQ(svgscene::format_number(0.30000000000000004), "0.30000000000000004");
}

TEST(NumberFormat, json_escape_escapes_quotes_backslashes_and_controls) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"a\"b\\c\td\x01", "a\\\"b\\\\c\\td\\u0001"},
      {"\n\r\b\f\x1f", "\\n\\r\\u0008\\u000c\\u001f"},
      {"/\x7f", "/\x7f"},
      {"gr\xc3\xbc\xc3\x9f \xe2\x82\xac", "gr\xc3\xbc\xc3\x9f \xe2\x82\xac"},
  };
  for (const Case& c : cases) EXPECT_EQ(svgscene::json_escape(c.in), c.out);
}

}  // namespace

namespace {

// The attribute form uses commas and plain decimals. The preview form uses spaces and printf's %g
// style, where 100 needs one digit and so becomes "1e+02". Negative zero loses its sign in both.
TEST(NumberFormat, matrices_in_attribute_and_preview_forms) {
  EXPECT_EQ(svgscene::format_matrix(svgscene::Mat3{}), "matrix(1,0,0,1,0,0)");
  EXPECT_EQ(svgscene::format_matrix_g(svgscene::Mat3{}), "matrix(1 0 0 1 0 0)");
  const svgscene::Mat3 m{0.5, -0.0, 1.0 / 3.0, 2, 100, -12.5};
  EXPECT_EQ(svgscene::format_matrix(m), "matrix(0.5,0,0.3333333333333333,2,100,-12.5)");
  EXPECT_EQ(svgscene::format_matrix_g(m), "matrix(0.5 0 0.3333333333333333 2 1e+02 -12.5)");
}

// A small negative such as -0.0004 rounds to zero and must drop its minus sign too.
TEST(NumberFormat, format_coord_rounds_to_thousandths_then_writes_the_shortest_text) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {2.0004, "2"},
      {2.0005, "2.001"},
      {-0.0001, "0"},
      {-0.0004, "0"},
      {0.0125, "0.013"},  // halves round up
      {-1.2346, "-1.235"},
      {0.1, "0.1"},
      {123456789.123, "123456789.123"},
      {1e20, "100000000000000000000"},  // beyond 1e15 nothing is left to round
      {1e21, "1000000000000000000000"},
      {-3e22, "-30000000000000000000000"},
      {std::nan(""), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  // Where this locale is installed, a formatter that relied on printf would write "2,001" for
  // 2.0005.
  CommaLocale locale;
  for (const Case& c : cases) EXPECT_EQ(svgscene::format_coord(c.value), c.text) << c.value;
}

// The limit is eight significant digits, not decimals: 123456789.5 becomes 123456790. Whole
// numbers are exempt, so 999999999999999 keeps all fifteen digits.
TEST(NumberFormat, format_attr_number_writes_whole_numbers_plainly_and_others_with_eight_digits) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {4, "4"},
      {-0.0, "0"},
      {2.5, "2.5"},
      {0.3333333333, "0.33333333"},
      {123456789.5, "123456790"},
      {1e15, "1000000000000000"},
      {1.5e-9, "0.0000000015"},
      {999999999999999, "999999999999999"},
      {std::nan(""), "0"},
  };
  CommaLocale locale;
  for (const Case& c : cases) EXPECT_EQ(svgscene::format_attr_number(c.value), c.text) << c.value;
}

// Unlike format_attr_number this cuts no digits: 0.123456789 keeps all nine.
TEST(NumberFormat, format_plain_number_writes_whole_numbers_plainly_and_others_shortest) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {2, "2"}, {0.1, "0.1"}, {1e21, "1000000000000000000000"}, {2.5e-8, "0.000000025"}, {1e20, "100000000000000000000"}, {-0.0, "0"},
      {0.123456789, "0.123456789"}, {-2.5, "-2.5"}, {std::nan(""), "0"}, {HUGE_VAL, "0"},
  };
  CommaLocale locale;
  for (const Case& c : cases) EXPECT_EQ(svgscene::format_plain_number(c.value), c.text) << c.value;
}

}  // namespace
