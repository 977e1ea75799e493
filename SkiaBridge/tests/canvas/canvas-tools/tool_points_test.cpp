// Grid snapping and the 45 degree constraint the tools share.
#include <gtest/gtest.h>

#include <cmath>

#include "SkiaBridge/canvas-tools/tool_points.h"

namespace skiabridge {

TEST(ToolPoints, grid_snap_rounds_halves_away_from_the_grid_origin) {
  const WexoSnapConfig snap{true, 10, 3};
  struct Case {
    WexoPoint in;
    WexoPoint out;
  };
  // With origin 3 and step 10, 8 is (8 - 3) / 10 = 0.5 steps out and goes to 13, while -2 is -0.5
  // steps and goes to -7. Rounding with floor(v + 0.5) would send -2 to 3 instead.
  const Case cases[] = {
      {{7.9, 8}, {3, 13}},     // a half step above the origin goes up
      {{-2, -2.1}, {-7, -7}},  // and a half step below goes down
      {{14.9, 3}, {13, 3}},
      {{3, 3}, {3, 3}},
  };
  for (const Case& c : cases) {
    const WexoPoint got = grid_snap(snap, c.in);
    EXPECT_DOUBLE_EQ(got.x, c.out.x) << c.in.x;
    EXPECT_DOUBLE_EQ(got.y, c.out.y) << c.in.y;
  }
  // Compared exactly, since the point must come back untouched.
  EXPECT_EQ(grid_snap({false, 10, 3}, {7.9, 8}), (WexoPoint{7.9, 8})) << "snapping off";
  EXPECT_EQ(grid_snap({true, 0, 3}, {7.9, 8}), (WexoPoint{7.9, 8})) << "no step, no grid";
}

TEST(ToolPoints, the_45_degree_constraint_keeps_the_distance) {
  const WexoPoint o{10, 10};
  struct Case {
    WexoPoint in;
    double degrees;
  };
  const Case cases[] = {{{20, 11}, 0}, {{20, 18}, 45}, {{11, 20}, 90}, {{0, 19}, 135}, {{4, 4}, -135}};
  for (const Case& c : cases) {
    const WexoPoint got = constrained_to_45(o, c.in);
    const double r = std::hypot(c.in.x - o.x, c.in.y - o.y);
    // The point is rotated, not projected: (20, 11) must land near (20.05, 10), because a
    // projection onto the axis would shorten it to (20, 10).
    EXPECT_NEAR(std::hypot(got.x - o.x, got.y - o.y), r, 1e-9);
    // atan2 returns -180 to 180, so the expected angle for (4, 4) is -135, not 225.
    EXPECT_NEAR(std::atan2(got.y - o.y, got.x - o.x) * 180 / M_PI, c.degrees, 1e-9) << c.in.x << "," << c.in.y;
  }
}

}  // namespace skiabridge
