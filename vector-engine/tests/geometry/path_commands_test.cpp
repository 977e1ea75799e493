/*
 * Checks the path-command layer as a chain of conversions: tokenizing splits path text into
 * letters with numbers, parsing makes the commands absolute, and the writers turn paths back into
 * compact text. Command lists are compared through a helper that prints them as short strings,
 * while written forms are compared directly. Coordinate formatting is checked apart, on fixed
 * values and against printf over random magnitudes. One test switches the process-wide C locale
 * and sets it to "C" at its end, because the setting would otherwise carry over to later tests.
 */
#include "vector-engine/geometry/path_commands.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "vector-engine/geometry/number_format.h"

namespace {

using svgscene::PathCmd;
using svgscene::PathCmds;

// "M10,20 L30,40" style dump: letter and numbers as the shortest texts.
std::string dump(const PathCmds& cmds) {
  // "%g" keeps six significant digits, so 1E-1 dumps as 0.1, and numbers that differ only beyond
  // the sixth digit compare equal here.
  std::string out;
  for (const PathCmd& c : cmds) {
    // The space goes only between commands, so an empty list dumps as "", the expectation for text
    // that holds no usable command.
    if (!out.empty()) out += ' ';
    out += c.cmd;
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      if (i) out += ',';
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", c.args[i]);
      out += buf;
    }
  }
  return out;
}

TEST(PathCommands, tokenize_keeps_letters_and_reads_implicit_repeats) {
  // Surplus numbers start another command of the same letter, except that M repeats as L and m as
  // l. An arc flag takes exactly one character, so in "A25 25 0 1150 50" the run "1150" reads as
  // flag 1, flag 1 and x 50, with y 50 after it. Z takes no numbers, so the "5 5" behind it is
  // dropped, and a command short of numbers is dropped whole.
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"M10,20,30,40", "M10,20 L30,40"},
      {"m1 2 3 4", "m1,2 l3,4"},
      {"M0 0 L", "M0,0"},
      {"M0 0 L10", "M0,0"},
      {"M0 0 Z 5 5 L1 1", "M0,0 Z L1,1"},
      {"10 20", ""},
      {"", ""},
      {"A25 25 0 1150 50", "A25,25,0,1,1,50,50"},
      {"A5 5 0 1110,10", "A5,5,0,1,1,10,10"},
      {"M10-5.5.5", "M10,-5.5"},  // the unfinished line ".5" is dropped
      {"M0,0h10v-10H0V5z", "M0,0 h10 v-10 H0 V5 z"},
      {"M1e2 1E-1l.5.5", "M100,0.1 l0.5,0.5"},
      {"M0 0 X9 L1 1", "M0,0 L1,1"},                 // unknown letter and the character after it skipped
      {"  , 7 M1 1", "M1,1"},                        // numbers before the first letter skipped
      {"M0 0 A 5 5 0 0.0 1 9 9", "M0,0"},  // a lone 0 is the flag, ".0" is no sweep flag
      {"M0 0 c1 2 3 4 5 6 7 8 9 10 11 12", "M0,0 c1,2,3,4,5,6 c7,8,9,10,11,12"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(svgscene::tokenize_path_cmds(c.text)), c.tokens) << c.text;
}

TEST(PathCommands, parse_resolves_relative_and_shorthand_commands) {
  // H and V become L, while S and T keep their letters and only get absolute points. Z moves the
  // current point back to the start of the subpath: in "M10 10 l5 0 z m2 2 l1 0" the m counts from
  // 10,10 and not from 15,10, which gives M12,12 and then L13,12. For an arc only the end point is
  // shifted; radii, rotation and flags pass through.
  struct Case {
    const char* text;
    const char* parsed;
  } cases[] = {
      {"m10 20 h5 V25 z", "M10,20 L15,20 L15,25 Z"},
      {"M10 10 l5 0 z m2 2 l1 0", "M10,10 L15,10 Z M12,12 L13,12"},
      {"m5 5 l1 1", "M5,5 L6,6"},
      {"M1 1 c1 1 2 2 3 3 s1 1 2 2", "M1,1 C2,2,3,3,4,4 S5,5,6,6"},
      {"M1 1 q1 0 2 2 t3 3", "M1,1 Q2,1,3,3 T6,6"},
      {"M0 0 a5 5 30 1 0 10 0", "M0,0 A5,5,30,1,0,10,0"},
      {"l5 5 z l1 1", "L5,5 Z L6,6"},  // no move seen: Z leaves the current point
      {"M0 0 Z 5 5 L1 1", "M0,0 Z L1,1"},
      {"10 20", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(svgscene::parse_path_cmds(c.text)), c.parsed) << c.text;
}

TEST(PathCommands, normalize_and_relative_forms) {
  // Both writers round coordinates to five decimals and never use an exponent, so 1e20 is written
  // out in full. The arc rotation is not rounded: 0.1234567 keeps its seven decimals. In the
  // relative form a move after z is measured from the subpath start, so M12,12 after a path begun
  // at 10,10 becomes m2,2.
  struct Case {
    const char* text;
    const char* normal;
    const char* relative;
  } cases[] = {
      {"m10 20 h5 V25 z", "M10,20L15,20L15,25z", "m10,20l5,0l0,5z"},
      {"M0 0 a5 5 30 1 0 10 0", "M0,0A5,5 30 1 0 10,0", "m0,0a5,5 30 1 0 10,0"},
      {"M0 0 H10 V10 H0 Z", "M0,0L10,0L10,10L0,10z", "m0,0l10,0l0,10l-10,0z"},
      {"M1 1 C2 2 3 3 4 4 S5 5 6 6 Q7 7 8 8 T9 9", "M1,1C2,2 3,3 4,4S5,5 6,6Q7,7 8,8T9,9",
       "m1,1c1,1 2,2 3,3s1,1 2,2q1,1 2,2t1,1"},
      {"M10 10 L20 10 Z M12 12 L13 12", "M10,10L20,10zM12,12L13,12", "m10,10l10,0zm2,2l1,0"},
      {"M1e20 0", "M100000000000000000000,0", "m100000000000000000000,0"},
      {"M1.234567 0.000004L-0.000004 2.0", "M1.23457,0L0,2", "m1.23457,0l-1.23457,2"},
      {"M0 0A5 5 0.1234567 0 1 1 1", "M0,0A5,5 0.1234567 0 1 1,1", "m0,0a5,5 0.1234567 0 1 1,1"},
      {"M0 0A5 5 0 0 7 1 1", "M0,0", "m0,0"},  // a flag is "0" or "1": the path ends before the arc
      {"no path", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(svgscene::normalize_path_data(c.text), c.normal) << c.text;
    EXPECT_EQ(svgscene::relative_path_data(c.text), c.relative) << c.text;
  }
}

// A flag that is not the character 0 or 1 is an error: the path keeps what
// came before it, and nothing after it is read as a repaired flag.
TEST(PathCommands, an_invalid_arc_flag_ends_the_path_where_it_stands) {
  // Signs, fractions and the digit 2 all end the path, even where the value would equal 0 or 1, as
  // with "-0" and "+1". The last case shows that "01" is no error: it is flag 0 followed by flag
  // 1.
  struct Case {
    const char* text;
    const char* relative;
  } cases[] = {
      {"m0 0 l5 5 a 25 25 0 -1 0 25 -25 l1 1", "m0,0l5,5"},
      {"M0 0 A25 25 0 1 -0 25 25", "m0,0"},
      {"M0 0 A25 25 0 .5 0 25 25", "m0,0"},
      {"M0 0 A25 25 0 1 2 25 25", "m0,0"},
      {"M0 0 A25 25 0 +1 0 25 25", "m0,0"},
      {"M0 0 a 25 25 0 1 0 25 -25", "m0,0a25,25 0 1 0 25,-25"},
      {"M0 0 a25,25,0,01,25,-25", "m0,0a25,25 0 0 1 25,-25"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(svgscene::relative_path_data(c.text), c.relative) << c.text;
    const svgscene::PathCmds tokens = svgscene::tokenize_path_cmds(c.text);
    // The flags sit at positions 3 and 4, after two radii and the rotation. Only the last two
    // cases still hold an arc here; in the others the loop finds none to check.
    for (const svgscene::PathCmd& cmd : tokens) {
      if (cmd.cmd != 'a' && cmd.cmd != 'A') continue;
      EXPECT_TRUE(cmd.args[3] == 0 || cmd.args[3] == 1) << c.text;
      EXPECT_TRUE(cmd.args[4] == 0 || cmd.args[4] == 1) << c.text;
    }
  }
}

TEST(PathCommands, relative_form_reads_back_to_the_same_path) {
  const char* paths[] = {
      "M10.5 20.25 C30 40 50 60 70 80 S90 100 110 120 Q130 140 150 160 T170 180 A10 20 30 1 0 200 210 Z "
      "m5 5 h10 v10 l-3 4 z",
      "m1 1 2 2 3 3 z m4 4 l1 1",
  };
  for (const char* p : paths) {
    // Both sides are normalized, so only positions count and not the letters used. A relative
    // writer that lost the subpath start after z would shift everything behind it and fail here.
    EXPECT_EQ(svgscene::normalize_path_data(svgscene::relative_path_data(p)), svgscene::normalize_path_data(p)) << p;
  }
}

TEST(PathCommands, coordinates_round_to_five_decimals_without_locale) {
  // German text uses a decimal comma, so a formatter that follows the C locale would give
  // "1,23457". Where this locale is not installed, setlocale returns null and leaves the current
  // one in place.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  const double inf = std::numeric_limits<double>::infinity();
  // Small negatives and negative zero must come out as "0" without a sign, and NaN and infinity
  // are written as "0" too, so the output stays readable as path data.
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {1.234567, "1.23457"}, {2.0, "2"},   {0.000004, "0"},  {-0.000004, "0"}, {-0.0, "0"},
      {std::nan(""), "0"},   {inf, "0"},   {1e20, "100000000000000000000"},  {-12.5, "-12.5"}, {0.000005, "0.00001"},
  };
  for (const Case& c : cases) EXPECT_EQ(svgscene::format_coord5(c.v), c.text) << c.v;
  EXPECT_EQ(svgscene::format_point5(1.5, -2.000001), "1.5,-2");
  std::setlocale(LC_ALL, "C");
}

TEST(PathCommands, write_reads_missing_numbers_as_zero_and_skips_unknown_letters) {
  // M has only its x, so y is written as 0. The lower-case l is skipped just like X, so relative
  // commands have to be made absolute before they are written.
  PathCmds cmds{{'M', {1}}, {'X', {5, 5}}, {'l', {5, 5}}, {'L', {2, 3}}, {'Z', {}}};
  EXPECT_EQ(svgscene::write_path_cmds(cmds), "M1,0L2,3z");
  EXPECT_EQ(svgscene::write_path_cmds({}), "");
}

}  // namespace

namespace {

TEST(PathCommands, coordinates_match_the_printf_rounding_rule) {
  // The fixed seed repeats the same values on each run; the exponents cover numbers that round to
  // zero as well as ones near 1e18.
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-8, 17);
  for (int i = 0; i < 20000; ++i) {
    const double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    char buf[400];
    // The expected text is made by letting printf round to five decimals, reading that back and
    // printing it in its shortest form. Scaling by 100000 and rounding could differ from this in
    // the last digit, because the product is itself rounded.
    std::snprintf(buf, sizeof buf, "%.5f", v);
    ASSERT_EQ(svgscene::format_coord5(v), svgscene::format_number(std::strtod(buf, nullptr))) << buf;
  }
}

}  // namespace
