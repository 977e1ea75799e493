// New Document's units against GNU units: points per unit and the
// pixel counts of typed lengths through the resolution.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Brenlow/models/window-controller/WexoNewDivuzDocument.h"
#include "platform/numbers.h"
#include "testing/programs.h"

namespace brenlow {
namespace {

// Asks GNU units for the expected values and holds our unit table and pixel counts against them.
// units_says runs one conversion in terse mode, strips the trailing line end and parses the
// number; a failed run or parse is recorded as a test failure without stopping the caller. The
// test first compares points per unit, then whole pixel counts, then the step from centimetres to
// inches.
double units_says(const std::string& from, const std::string& to) {
  std::string output, error;
  EXPECT_TRUE(korvi::testing::run_program_output({"units", "-t", from, to}, &output, {}, &error)) << error;
  // NAN rather than 0, since EXPECT_NEAR fails on NAN whatever it is compared with.
  double value = NAN;
  while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
  EXPECT_TRUE(platform::parse_double(output, &value)) << from << " → " << to << ": " << output;
  return value;
}

TEST(NewDivuzUnitsOutsideCheck, units_and_conversions_match_gnu_units) {
  if (!korvi::testing::program_on_path("units")) GTEST_SKIP() << "GNU units is not installed";
  // GNU units' "point" and "pica" are the printer's; ours are PostScript's.
  const std::pair<WexoNewDivuzUnit, const char*> names[] = {{WexoNewDivuzUnit::inches, "in"},
                                                            {WexoNewDivuzUnit::centimeters, "cm"},
                                                            {WexoNewDivuzUnit::millimeters, "mm"},
                                                            {WexoNewDivuzUnit::points, "postscriptpoint"},
                                                            {WexoNewDivuzUnit::picas, "computerpica"}};
  for (const auto& [unit, name] : names) {
    EXPECT_NEAR(points_per_unit(unit), units_says(std::string("1 ") + name, "postscriptpoint"), 1e-6) << name;
  }
  struct Case {
    WexoNewDivuzUnit unit;
    const char* name;
    double value;
    double ppi;
  };
  // 8.5 in at 300 gives 2550 pixels; 51 picas are 612 points or 8.5 in, so 816 at 96. 21 cm at 150
  // comes to 1240.16 and must round to 1240.
  const Case cases[] = {{WexoNewDivuzUnit::inches, "in", 8.5, 300},     {WexoNewDivuzUnit::centimeters, "cm", 21, 150},
                        {WexoNewDivuzUnit::millimeters, "mm", 297, 72}, {WexoNewDivuzUnit::picas, "computerpica", 51, 96},
                        {WexoNewDivuzUnit::points, "postscriptpoint", 612, 240}};
  for (const Case& c : cases) {
    const double inches = units_says(platform::format_shortest(c.value) + " " + c.name, "in");
    EXPECT_EQ(pixel_count(c.unit, c.value, c.ppi), static_cast<std::int64_t>(std::llround(inches * c.ppi)))
        << c.value << " " << c.name << " at " << c.ppi;
  }
  // One pixel is cm / 118.11 wide; its reciprocal in inches is 299.9994 pixels per inch.
  EXPECT_NEAR(118.11 * 2.54, 1 / units_says("cm / 118.11", "in"), 1e-6) << "pixels per centimetre to per inch";
}

}  // namespace
}  // namespace brenlow
