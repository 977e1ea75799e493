// What the brush well shows of the brush: dot size and edge, tooltip and value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Brenlow/models/brushes/brush_well_face.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// The size is 3 + 5 * log10(diameter), with the diameter held between 1 and 1000: 10 gives 8, 100
// gives 13, and 999 gives 17.9978, which is why the comparison needs a tolerance. A diameter that
// is not a number takes the smallest dot.
TEST(BrushWellFace, the_dot_grows_with_the_log_of_the_diameter_between_3_and_18_points) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double diameter;
    double size;
  };
  for (const Case& c : {Case{-5, 3}, Case{0, 3}, Case{1, 3}, Case{10, 8}, Case{100, 13}, Case{999, 17.9978},
                        Case{1000, 18}, Case{50000, 18}, Case{nan, 3}}) {
    SCOPED_TRACE(c.diameter);
    EXPECT_NEAR((WexoBrushPreviewDot{c.diameter, 100}.size()), c.size, 1e-3);
  }
}

// Hardness is compared unrounded: 98.99 would round to 99 but still gets a soft edge. Values
// outside 0 to 100 simply fall on their side of the limit.
TEST(BrushWellFace, the_dot_is_solid_from_99_percent_hardness) {
  struct Case {
    double hardness;
    bool solid;
  };
  for (const Case& c : {Case{100, true}, Case{99, true}, Case{98.99, false}, Case{98, false}, Case{0, false},
                        Case{-20, false}, Case{400, true}}) {
    SCOPED_TRACE(c.hardness);
    EXPECT_EQ((WexoBrushPreviewDot{13, c.hardness}.solid()), c.solid);
  }
}

TEST(BrushWellFace, tooltip_and_value_show_whole_numbers_of_the_stored_options) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoToolOptionsModel options{defaults, nullptr};
  // The defaults file is new, so these are the model's initial values.
  EXPECT_EQ(WexoBrushWellValues::read(options).tooltip(), "Brush: 13 px, hardness 100 %, spacing 25 %");
  EXPECT_EQ(WexoBrushWellValues::read(options).accessibilityValue(), "13 px");
  options.set_brushDiameter(40);
  options.set_brushHardness(37);
  options.set_brushSpacing(120);
  EXPECT_EQ(WexoBrushWellValues::read(options).tooltip(), "Brush: 40 px, hardness 37 %, spacing 120 %");
  EXPECT_EQ(WexoBrushWellValues::read(options).accessibilityValue(), "40 px");
  // A fraction the model let through is cut, not rounded.
  EXPECT_EQ((WexoBrushWellValues{12.9, 99.99, 25.5}.tooltip()), "Brush: 12 px, hardness 99 %, spacing 25 %");
  // Converting NaN to an integer is undefined in C++, so it has to be caught before the cut and
  // shown as 0.
  EXPECT_EQ((WexoBrushWellValues{std::nan(""), 0, 1}.accessibilityValue()), "0 px");
}

}  // namespace
}  // namespace brenlow
