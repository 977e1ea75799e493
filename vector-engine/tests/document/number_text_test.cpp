/*
 * Checks how numbers, colours and a few text attributes are read from and written to SVG text. The
 * tests are tables of inputs and expected results, and those that depend on a decimal point run
 * under a comma locale to show that it has no effect. The colour readers differ on purpose in what
 * they accept and in how they report failure: one hands unreadable text back, one answers with no
 * value and one with an empty key. Code that swaps one for another changes behaviour.
 */
#include "vector-engine/scene/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <array>
#include <limits>
#include <optional>

#include "vector-engine/scene/colour_text.h"
#include "vector-engine/tests/comma_locale.h"
#include "vector-engine/text/text_attributes.h"

namespace svgscene {
namespace {

using testing::CommaLocale;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Writes at most four decimals and drops trailing zeros. 0.00005 and -0.00005 both move away from
// zero, while -0.00004 rounds to zero and loses its sign. Infinity and NaN become "0".
TEST(NumberText, fixed4_rounds_halves_away_from_zero) {
  CommaLocale locale;
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.1 + 0.2, "0.3"}, {123.456789, "123.4568"}, {1.00004, "1"},  {1.99996, "2"},
      {12, "12"},         {-7, "-7"},               {0.00005, "0.0001"}, {-0.00005, "-0.0001"},
      {-0.00004, "0"},    {-0.0, "0"},              {1e15, "1000000000000000"}, {-2.5, "-2.5"},
      {kInf, "0"},        {kNaN, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_number_fixed4(c.value), c.text) << c.value;
}

// Takes the fewest significant digits that read back, and %g turns to an exponent when the number
// has more whole digits than that. So 10 needs one digit and gives "1e+01", while 123 needs three
// and stays plain. Infinity stays "inf" here, unlike in the four-decimal form.
TEST(NumberText, g_is_the_shortest_printf_text_that_reads_back) {
  CommaLocale locale;
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0.5, "0.5"},         {0.1, "0.1"},       {1.0 / 3, "0.3333333333333333"},
      {123, "123"},         {10, "1e+01"},      {100, "1e+02"},
      {120, "1.2e+02"},     {1e-7, "1e-07"},    {std::sqrt(2.0), "1.4142135623730951"},
      {kInf, "inf"},        {-0.0, "0"},        {-1.5, "-1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_number_g(c.value), c.text) << c.value;
  // The C library may add more after "nan", so only the start is fixed.
  EXPECT_EQ(format_number_g(kNaN).find("nan"), 0u);
}

TEST(NumberText, leading_numbers_read_like_the_c_library) {
  CommaLocale locale;
  double v = 0;
  std::size_t used = 0;
  EXPECT_TRUE(parse_leading_number(" \t12.5px", &v, &used));
  EXPECT_EQ(v, 12.5);
  // The count includes the skipped blanks: a space, a tab and the four characters of "12.5".
  EXPECT_EQ(used, 6u);
  // The count may be left out. The comma ends the number even where the locale uses it as the
  // decimal mark.
  EXPECT_TRUE(parse_leading_number("-1e3,", &v));
  EXPECT_EQ(v, -1000);
  EXPECT_FALSE(parse_leading_number("px", &v));
  EXPECT_FALSE(parse_leading_number("", &v));
}

// Blanks round the text are trimmed, short hex is doubled and channels are clamped, so "RGB(300,
// 20, 5)" gives ff, 14, 05. Text it cannot read, colour names included, comes back unchanged, and
// blank text becomes black.
TEST(ColourText, normalising_colour_texts) {
  CommaLocale locale;
  struct Case {
    const char* text;
    const char* hex;
  } cases[] = {
      {" #ABC\n", "#aabbcc"}, {"#AbCdEf", "#abcdef"},    {"RGB(300, 20, 5)", "#ff1405"},
      {"rgba(1,2,3,0.5)", "#010203"}, {"rgb(1,2)", "rgb(1,2)"}, {"rgb(1,2)3", "rgb(1,2)3"},
      {"Red", "Red"},         {"", "#000000"},           {" \t", "#000000"},
      {"#abz", "#abz"},       {"rgb(", "rgb("},          {"rgb(99999999999999999999,0,0)", "#ff0000"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_color_hex(c.text), c.hex) << c.text;
}

TEST(ColourText, channels_to_and_from_hex) {
  RGB orange = parse_hex_rgb("#ff8000");
  EXPECT_EQ(orange.red, 255);
  EXPECT_EQ(orange.green, 128);
  EXPECT_EQ(orange.blue, 0);
  // Digits are taken in pairs: hex 12 is 18, hex 34 is 52, and the missing third pair counts as 0.
  RGB short_text = parse_hex_rgb("#1234");
  EXPECT_EQ(short_text.red, 18);
  EXPECT_EQ(short_text.green, 52);
  EXPECT_EQ(short_text.blue, 0);
  EXPECT_EQ(parse_hex_rgb("rgb(1,2,3)").blue, 3);
  // Values are clamped and rounded to the nearest whole: 255.5 stays at ff, -3 becomes 00 and
  // 127.49 gives 7f. NaN counts as 0 and infinity as ff.
  EXPECT_EQ(rgb_hex(255.5, -3, 127.49), "#ff007f");
  EXPECT_EQ(rgb_hex(kNaN, 0.5, kInf), "#0001ff");
}

// Channels are not clamped here: 300 stays 300, and a run of digits too long to hold stops at 1e9.
// Alpha is dropped, so "transparent" reads as black. Hex needs three or six digits, and a missing
// closing bracket is accepted.
TEST(ColourText, paint_texts_read_as_colours_or_nothing) {
  CommaLocale locale;
  struct Case {
    const char* text;
    std::optional<std::array<double, 3>> rgb;
  } cases[] = {
      {" RED ", std::array<double, 3>{255, 0, 0}},   {"Red", std::array<double, 3>{255, 0, 0}},
      {"#FFF", std::array<double, 3>{255, 255, 255}}, {"#f80", std::array<double, 3>{255, 136, 0}},
      {"#0a0B0c", std::array<double, 3>{10, 11, 12}}, {"#ffff", std::nullopt},
      {"#ff00ff80", std::nullopt},                     {"#12345g", std::nullopt},
      {"rgb(10,20,30)", std::array<double, 3>{10, 20, 30}}, {"rgb( 10 , 20 , 30 )", std::array<double, 3>{10, 20, 30}},
      {"rgba(10, 20, 30, 0.5)", std::array<double, 3>{10, 20, 30}}, {"rgb(10,20,30", std::array<double, 3>{10, 20, 30}},
      {"rgb(300,0,0)", std::array<double, 3>{300, 0, 0}}, {"rgb(10,20)", std::nullopt},
      {"rgb(-10,20,30)", std::nullopt},                {"rgb(10.5,20,30)", std::nullopt},
      {"rgb (10,20,30)", std::nullopt},                {"rgb(10%,20%,30%)", std::nullopt},
      {"transparent", std::array<double, 3>{0, 0, 0}}, {"rebeccapurple", std::array<double, 3>{102, 51, 153}},
      {"none", std::nullopt},                          {"url(#g)", std::nullopt},
      {"currentColor", std::nullopt},                  {"", std::nullopt},
      {"rgb(99999999999999999999,0,0)", std::array<double, 3>{1e9, 0, 0}},
  };
  for (const Case& c : cases) {
    const std::optional<RGB> got = parse_color(c.text);
    // Must come before the reads below: once both sides agree on having a value, the continue
    // covers the empty case and *c.rgb can be read.
    ASSERT_EQ(got.has_value(), c.rgb.has_value()) << c.text;
    if (!got) continue;
    EXPECT_EQ(got->red, (*c.rgb)[0]) << c.text;
    EXPECT_EQ(got->green, (*c.rgb)[1]) << c.text;
    EXPECT_EQ(got->blue, (*c.rgb)[2]) << c.text;
  }
  // Pins the number of named colours, so gaining or losing a name shows even if no row above uses
  // it.
  EXPECT_EQ(css_named_color_count(), 148);
}

// 127.5 goes up to 128, hex 80, while 127.49 stays at 127, hex 7F; 254.5 reaches FF by rounding
// and 1000 by clamping.
TEST(ColourText, upper_case_hex_rounds_halves_up_and_clamps) {
  EXPECT_EQ(rgb_hex_upper({255.6, -3, 16}), "#FF0010");
  EXPECT_EQ(rgb_hex_upper({127.5, 127.49, 0.49}), "#807F00");
  EXPECT_EQ(rgb_hex_upper({0.5, 254.5, 1000}), "#01FFFF");
}

// An empty key means the text is no swatch colour. Names, rgba and fractional or negative channels
// are refused, but 300 is clamped to FF. Case and blanks make no difference, so "#f80" and "RGB(
// 255 , 136 , 0 )" share a key.
TEST(ColourText, swatch_colour_keys) {
  CommaLocale locale;
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"#f80", "#FF8800"},          {" #Ff8800\t", "#FF8800"},  {"RGB( 255 , 136 , 0 )", "#FF8800"},
      {"rgb(300,0,0)", "#FF0000"},  {"rgb(0,0,0)", "#000000"},   {"rgb(-1,0,0)", ""},
      {"rgb(1.5,0,0)", ""},         {"rgb(1,2)", ""},            {"rgb(1,2,3,4)", ""},
      {"rgba(1,2,3)", ""},          {"red", ""},                 {"#ff88", ""},
      {"none", ""},                 {"rgb (1,2,3)", ""},         {"rgb(1,,3)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_hex_color(c.text), c.key) << c.text;
}

// Case and surrounding blanks are ignored. The Arabic-Indic names give 1, the Persian ones 2, and
// "latin" or an empty value 0.
TEST(TextAttributes, digit_styles_and_ligature_switches) {
  struct DigitCase {
    const char* value;
    int style;
  } digits[] = {{" Hindi ", 1}, {"arab", 1}, {"arabic-indic", 1}, {"1", 1}, {"FARSI", 2}, {"persian", 2},
                {"extended-arabic-indic", 2}, {"2", 2}, {"latin", 0}, {"", 0}};
  for (const DigitCase& c : digits) EXPECT_EQ(parse_digit_style(c.value), c.style) << c.value;

  struct LigatureCase {
    const char* value;
    bool recognised;
    bool common;
    bool discretionary;
  } ligatures[] = {
      {"none", true, false, false},
      {" Normal ", true, true, false},
      {"no-common-ligatures", true, false, true},
      {"common-ligatures discretionary-ligatures", true, true, true},
      {"no-discretionary-ligatures", true, true, false},
      {"historical-ligatures", false, true, true},
      {"", false, true, true},
  };
  for (const LigatureCase& c : ligatures) {
    // Both switches start on for each case, so the table shows what the parser changes.
    // "no-common-ligatures" turns off only the common one, "normal" only the discretionary one,
    // and an unrecognised value returns false and leaves both as they were.
    bool common = true;
    bool discretionary = true;
    EXPECT_EQ(parse_ligatures(c.value, common, discretionary), c.recognised) << c.value;
    EXPECT_EQ(common, c.common) << c.value;
    EXPECT_EQ(discretionary, c.discretionary) << c.value;
  }
}

}  // namespace
}  // namespace svgscene
