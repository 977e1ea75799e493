/*
 * Checks the table of page setup units, their lookup by abbreviation and their size in points,
 * first against fixed values and then against the GNU units program where it is installed.
 */
#include "packages/utilities/units/WexoSetupUnits.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/numbers.h"
#include "testing/programs.h"

namespace utilities {

namespace {

TEST(WexoSetupUnits, table_holds_the_five_units_in_index_order_with_exact_factors) {
  struct Row {
    const char* label;
    const char* abbreviation;
    double points;
  } expected[] = {{"Points", "pt", 1},
                  {"Picas", "pc", 12},
                  {"Inches", "in", 72},
                  {"Millimeters", "mm", 2.834645669291339},
                  {"Centimeters", "cm", 28.346456692913385}};
  for (int i = 0; i < 5; ++i) {
    const WexoSetupUnitRow& row = wexo_setup_unit(i);
    // A unit's enum value is also its table index, so reordering either one alone breaks the
    // lookup.
    EXPECT_EQ(static_cast<int>(row.unit), i);
    EXPECT_EQ(row.label, expected[i].label);
    EXPECT_EQ(row.abbreviation, expected[i].abbreviation);
    // Compared exactly, without a tolerance: a millimeter is 72 / 25.4 points and a centimeter ten
    // times that, each as the nearest double.
    EXPECT_EQ(row.points_per_unit, expected[i].points) << row.abbreviation;
    // Stored abbreviations map back to their unit.
    EXPECT_EQ(unitIndex(row.abbreviation), row.unit);
  }
  // An index past the end gives the last row and does not read outside the table.
  EXPECT_EQ(wexo_setup_unit(9).unit, WexoSetupUnits::centimeters);
}

// Matching is exact, with no case folding or trimming: "MM" and "mm " are both unknown and fall
// back to points, whose factor is 1.
TEST(WexoSetupUnits, any_other_abbreviation_is_points) {
  for (const char* text : {"pt", "px", "", "MM", "Cm", "mm ", "%", "inch"})
    EXPECT_EQ(unitIndex(text), WexoSetupUnits::points) << text;
}

// GNU units' "point" is the TeX point; the 1/72-inch point is "postscriptpoint".
TEST(WexoSetupUnits, factors_agree_with_gnu_units) {
  if (!korvi::testing::program_on_path("units")) GTEST_SKIP() << "GNU units is not installed";
  struct Case {
    WexoSetupUnits unit;
    const char* definition;
  } cases[] = {{WexoSetupUnits::points, "postscriptpoint"},
               {WexoSetupUnits::picas, "1|6 inch"},
               {WexoSetupUnits::inches, "inch"},
               {WexoSetupUnits::millimeters, "mm"},
               {WexoSetupUnits::centimeters, "cm"}};
  for (const Case& c : cases) {
    std::string out;
    // Asks for the bare number with 15 digits. "1|6 inch" is a fraction in that program's syntax,
    // and a sixth of 72 points gives the 12 of a pica.
    ASSERT_TRUE(korvi::testing::run_program_output({"units", "-t", "-d", "15", c.definition, "postscriptpoint"}, &out))
        << c.definition;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    double reference = 0;
    ASSERT_TRUE(platform::parse_double(out, &reference)) << out;
    // The tolerance is relative because the reference is rounded to 15 digits; for an inch it is
    // 72 * 1e-13, or 7.2e-12 points.
    EXPECT_NEAR(wexo_setup_unit(c.unit).points_per_unit, reference, 1e-13 * reference) << c.definition;
  }
}

}  // namespace

}  // namespace utilities
