/*
 * Checks the number formatters, XML escaping, reference decoding and canvas caret stops. The
 * number tables run under a decimal-comma locale, to show that the output keeps its point whatever
 * the locale, while the random comparison runs without it because its printf reference follows the
 * locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "vector-engine/tests/comma_locale.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_preparation.h"

namespace svgscene {
namespace {

using testing::CommaLocale;

// The printf rule the forms are defined by, valid only under the C locale.
std::string printf_trimmed(double x, int decimals) {
  // The largest double has 309 digits before the point, so a sign, a point and six decimals still
  // fit.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
  std::string text = buf;
  // Zeros are cut only after a point; otherwise 100 would shrink to 1.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

TEST(TextCodecs, two_decimal_numbers_round_halves_away_from_zero_and_drop_zeros) {
  // 0.125 is an exact tie that printf would round to the even 0.12, whereas the expected form is
  // 0.13. NaN is written as 0.
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {12, "12"},     {12.5, "12.5"}, {0.125, "0.13"},   {3.999, "4"},  {-0.001, "0"},  {2.50, "2.5"},
      {-3.456, "-3.46"}, {7, "7"},    {-0.005, "-0.01"}, {-0.0, "0"},   {1e20, "100000000000000000000"},
      {NAN, "0"},
  };
  CommaLocale locale;
  ASSERT_TRUE(locale.active()) << "the de_DE.UTF-8 locale is missing";
  for (const Case& c : cases) EXPECT_EQ(format_2dp(c.x), c.text) << c.x;
}

TEST(TextCodecs, six_decimal_numbers_never_write_minus_zero) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {1.5, "1.5"},       {2, "2"},          {0.0000004, "0"},        {-0.0000001, "0"},   {-0.0, "0"},
      {NAN, "0"},         {0.1, "0.1"},      {-12.3456789, "-12.345679"}, {1e-6, "0.000001"}, {125, "125"},
  };
  CommaLocale locale;
  ASSERT_TRUE(locale.active()) << "the de_DE.UTF-8 locale is missing";
  for (const Case& c : cases) EXPECT_EQ(format_6dp(c.x), c.text) << c.x;
}

// Outside the table, both forms agree with printf over many values.
TEST(TextCodecs, number_forms_match_printf_over_random_values) {
  // A fixed seed makes a failure repeatable.
  std::mt19937_64 random(26);
  std::uniform_real_distribution<double> spread(-5000, 5000);
  for (int k = 0; k < 20000; ++k) {
    const double x = spread(random) / ((k % 7) + 1);
    // Rounded beforehand because std::round takes halves away from zero, as format_2dp does, and
    // printf alone does not.
    const double hundredths = std::round(x * 100.0) / 100.0;
    ASSERT_EQ(format_2dp(x), printf_trimmed(hundredths, 2)) << x;
    ASSERT_EQ(format_6dp(x), printf_trimmed(x, 6)) << x;
  }
}

TEST(TextCodecs, xml_escaping_leaves_quotes_alone) {
  EXPECT_EQ(xml_escape("a<b>&c \"d\" 'e'"), "a&lt;b&gt;&amp;c \"d\" 'e'");
  EXPECT_EQ(xml_escape("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(xml_escape(""), "");
}

// The editor and canvas decode character data with the engine's reader.
TEST(TextCodecs, references_in_character_data_decode_or_stay) {
  // A reference that cannot be decoded stays as written, whether its number is zero, missing or
  // out of range, or its name is unknown.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"&lt;b&gt;", "<b>"},
      {"&#65;&#x41;", "AA"},
      {"&#0;", "&#0;"},
      {"&#x;", "&#x;"},
      {"&nbsp;", "&nbsp;"},
      {"&abcdefghijkl;", "&abcdefghijkl;"},
      {"&#1114112;", "&#1114112;"},  // beyond U+10FFFF
      {"&#xD800;", "&#xD800;"},      // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(decode_char_refs(c.in), c.out) << c.in;
}

TEST(TextCodecs, canvas_lines_put_a_stop_after_each_advance) {
  const CanvasTextLine line = text_layout_for_canvas({10, 2.5, 0}, 100, -12, 16);
  EXPECT_EQ(line.top, -12);
  EXPECT_EQ(line.height, 16);
  // Three advances give four stops, beginning at the start 100; the zero advance repeats 112.5.
  // With no advances the start alone remains.
  EXPECT_EQ(line.stops, (std::vector<double>{100, 110, 112.5, 112.5}));
  EXPECT_EQ(text_layout_for_canvas({}, 3, 0, 1).stops, std::vector<double>{3});
}

}  // namespace
}  // namespace svgscene
