/*
 * Tests how a typed length such as "10mm" is read and converted. The result is in the default unit
 * passed to the call, whatever the function's name suggests. A leading sign adds the amount to the
 * current value, and text that cannot be used gives nothing. The last test compares the
 * conversions with GNU units where that is installed.
 */
#include "packages/utilities/units/length_entry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/numbers.h"
#include "testing/programs.h"

namespace utilities {

namespace {

struct Case {
  const char* text;
  const char* default_unit;
  double current;
  std::optional<double> expected;
};

TEST(LengthEntry, suffixed_lengths_convert_into_the_default_unit) {
  // 10mm in points is 10 * 72 / 25.4, about 28.35. The 72pt row has a current value of 3 that must
  // not matter, since its text has no sign. Units are matched without regard to case, px counts as
  // one point, and a comma works as the decimal mark.
  const Case cases[] = {
      {"10mm", "pt", 0, 28.34645669291339},
      {"1in", "mm", 0, 25.4},
      {"72pt", "in", 3, 1},
      {"10 MM", "pt", 0, 28.34645669291339},
      {"3px", "pt", 0, 3},
      {"1,5cm", "cm", 0, 1.4999999999999998},
      {"  2.5in\t", "pt", 0, 180},
      {"1e1mm", "mm", 0, 10},
      {"10mm", "PT", 0, 28.34645669291339},
  };
  for (const Case& c : cases) {
    std::optional<double> got = parseLengthToPoints(c.text, c.default_unit, c.current);
    ASSERT_TRUE(got.has_value()) << c.text;
    // An exact comparison on purpose: 1,5cm yields 1.4999999999999998, so a change in the order of
    // multiplying and dividing shows up here.
    EXPECT_EQ(*got, *c.expected) << c.text << " / " << c.default_unit;
  }
}

TEST(LengthEntry, a_sign_makes_the_entry_relative_to_the_current_value) {
  // The amount is converted before it is added: +1in with 10 mm gives 25.4 + 10 = 35.4. Blanks may
  // follow the sign, and a result below zero, such as 2 - 5 = -3, is passed on.
  const Case cases[] = {
      {"+1in", "mm", 10, 35.4},
      {"-5 pt", "pt", 20, 15},
      {"+ 2cm", "cm", 1, 3},
      {"-5mm", "mm", 2, -3},
      {"+2mm", "pt", 100, 100 + 2 * 2.834645669291339},
  };
  for (const Case& c : cases) {
    std::optional<double> got = parseLengthToPoints(c.text, c.default_unit, c.current);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text;
  }
}

TEST(LengthEntry, texts_without_a_usable_suffix_or_number_give_nothing) {
  // A bare number gives nothing although a default unit is known, and "2*3" is not worked out.
  // 1e400 overflows while being read. In the last row 1e308 itself fits, but times 72 it exceeds
  // the largest double.
  const Case cases[] = {
      {"10", "pt", 0, std::nullopt},     {"", "pt", 0, std::nullopt},        {"   ", "pt", 0, std::nullopt},
      {"3px", "pc", 0, std::nullopt},    {"3px", "%", 0, std::nullopt},      {"1e400mm", "pt", 0, std::nullopt},
      {"abcmm", "pt", 0, std::nullopt},  {"2*3mm", "pt", 0, std::nullopt},   {"mm", "pt", 0, std::nullopt},
      {"10pc", "pt", 0, std::nullopt},   {"1.2.3mm", "pt", 0, std::nullopt}, {"+mm", "mm", 0, std::nullopt},
      {"+1e308in", "pt", 1e308, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_FALSE(parseLengthToPoints(c.text, c.default_unit, c.current)) << c.text;
}

// Conversions between the typed units checked against GNU units.
TEST(LengthEntry, conversions_agree_with_gnu_units) {
  if (!korvi::testing::program_on_path("units")) GTEST_SKIP() << "GNU units is not installed";
  // Pairs a suffix with its name in GNU units. postscriptpoint is 1/72 inch, the same size as the
  // points used here.
  struct Unit {
    const char* suffix;
    const char* gnu;
  } units[] = {{"pt", "postscriptpoint"}, {"in", "inch"}, {"mm", "mm"}, {"cm", "cm"}};
  for (const Unit& from : units) {
    for (const Unit& to : units) {
      const std::string amount = "12.7";
      std::optional<double> ours = parseLengthToPoints(amount + from.suffix, to.suffix, 0);
      ASSERT_TRUE(ours.has_value());
      std::string out;
      ASSERT_TRUE(korvi::testing::run_program_output(
          {"units", "-t", "-d", "15", amount + " " + from.gnu, to.gnu}, &out));
      while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
      double reference = 0;
      ASSERT_TRUE(platform::parse_double(out, &reference)) << out;
      // The tolerance is relative, because the results run from about 0.18 for points in inches to
      // 914.4 for inches in points.
      EXPECT_NEAR(*ours, reference, 1e-12 * reference) << from.suffix << " to " << to.suffix;
    }
  }
}

}  // namespace

}  // namespace utilities
