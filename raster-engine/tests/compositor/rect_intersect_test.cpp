/*
 * Checks that intersecting two rectangles gives their common part, and that touching, disjoint or
 * empty inputs give the all-zero rectangle rather than one with crossed edges.
 */
#include "raster-engine/compositor/rect_intersect.h"

#include <gtest/gtest.h>

namespace photodoc {
namespace {

TEST(Intersect, overlap_or_the_all_zero_rectangle) {
  struct Case {
    IRect a, b, expected;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 2, 20, 8}, {5, 2, 10, 8}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {}},        // touching edges
      {{-5, -5, 5, 5}, {-10, -10, -5, 0}, {}},      // disjoint
      {{3, 4, 3, 9}, {0, 0, 10, 10}, {}},           // empty input
      {{-8, -8, 8, 8}, {-2, -3, 2, 3}, {-2, -3, 2, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(intersect(c.a, c.b), c.expected);
    // The order of the arguments must not matter.
    EXPECT_EQ(intersect(c.b, c.a), c.expected);
  }
}

}  // namespace
}  // namespace photodoc
