// Single-channel Levels parameters become a valid band; band Levels applies
// its four bands in one step.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "raster-engine/adjustments/levels.h"
#include "raster-engine/tests/adjustment_fixtures.h"

namespace photodoc::pixel_ops {
namespace {

TEST(Levels, parameters_become_a_valid_band) {
  struct Case {
    LevelsParams params;
    LevelsBand band;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Gamma is stored in hundredths and held to 10…9999, with NaN read as 1.0. The second band field
  // is the input midtone, 255 · 0.5^gamma for the full range: 127.5 gives 128, and 0.05 raised to
  // 0.1 gives 238. It needs room on both sides, so black 100 pushes white to 102, and black 300
  // drops to 253.
  const Case cases[] = {
      {{0, 255, 1.0, 0, 255, -1}, {0, 128, 255, 0, 255, 100}},
      {{0, 255, 0.05, 0, 255, -1}, {0, 238, 255, 0, 255, 10}},
      {{0, 255, 150.0, 0, 255, -1}, {0, 1, 255, 0, 255, 9999}},
      {{0, 255, nan, 0, 255, -1}, {0, 128, 255, 0, 255, 100}},
      {{100, 50, 1.0, 0, 255, -1}, {100, 101, 102, 0, 255, 100}},  // white below black
      {{300, 400, 1.0, 0, 255, -1}, {253, 254, 255, 0, 255, 100}},
      {{0, 255, 1.0, 200, 100, -1}, {0, 128, 255, 200, 200, 100}},  // output range inverted
      {{0, 255, 1.0, -5, 999, -1}, {0, 128, 255, 0, 255, 100}},
  };
  for (const Case& c : cases) {
    const LevelsBand band = levels_band_from_params(c.params);
    EXPECT_EQ(band, c.band) << c.params.in_black << " " << c.params.in_white << " " << c.params.gamma;
    EXPECT_TRUE(levels_band_valid(band));
  }
}

TEST(Levels, band_levels_apply_the_master_first_and_refuse_invalid_bands) {
  testing::AdjustScene s(Mode::RGB, 8, 2, 2);
  for (Plane8& p : s.layer().planes) p.fill(100);
  // The master maps its midtone 100 to 128, then red scales 128 / 255 to an output range of 100,
  // giving 50. Green has a default band and stays at 128.
  const LevelsBand bands[4] = {{0, 100, 200, 0, 255, 100}, {0, 128, 255, 0, 100, 100}, {}, {}};
  ASSERT_TRUE(levels_bands_apply(*s.doc, s.history, s.id, bands));
  EXPECT_EQ(s.layer().planes[0].row(0)[0], 50);   // 100 -> 128 -> 50
  EXPECT_EQ(s.layer().planes[1].row(0)[0], 128);
  EXPECT_EQ(s.history.undo_label(), "Levels");

  // The midtone equals black here, which leaves no room between them.
  const LevelsBand bad[4] = {{}, {}, {5, 5, 6, 0, 255, 100}, {}};
  std::string err;
  EXPECT_FALSE(levels_bands_apply(*s.doc, s.history, s.id, bad, &err));
  EXPECT_EQ(err, "the Levels bands are not valid");
  TableSet untouched;
  // The 7 is a marker: a refused set must leave the caller's tables as they were.
  untouched.r[0] = 7;
  EXPECT_FALSE(levels_tables(bad, &untouched));
  EXPECT_EQ(untouched.r[0], 7);
  std::uint8_t t[256];
  EXPECT_FALSE(levels_band_table(nullptr, t));
}

}  // namespace
}  // namespace photodoc::pixel_ops
