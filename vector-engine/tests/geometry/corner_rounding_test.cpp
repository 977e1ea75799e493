#include "vector-engine/geometry/corner_rounding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace svgscene {
namespace {

struct FilletCase {
  const char* d;
  std::vector<int> indices;
  double radius;
  const char* expected;
  std::vector<int> anchors;
};

TEST(FilletCorners, selected_corners_become_quadratics_through_the_corner) {
  const FilletCase cases[] = {
      {"M0,0L10,0L10,10", {1}, 2, "M0,0L8,0Q10,0 10,2L10,10", {1, 2}},
      // The radius shrinks to half of the shorter side.
      {"M0,0L4,0L4,10", {1}, 5, "M0,0L2,0Q4,0 4,2L4,10", {1, 2}},
      // Open ends are never rounded.
      {"M0,0L10,0L10,10", {0, 2}, 2, "", {}},
      // A closed square's first anchor takes the closing line as its incoming side.
      {"M0,0L10,0L10,10L0,10Z", {0}, 2, "M2,0L10,0L10,10L0,10L0,2Q0,0 2,0z", {0, 4, 5}},
      // The same corner selected twice, or through its M and its closing
      // command, is rounded once.
      {"M0,0L10,0L10,10", {1, 1}, 2, "M0,0L8,0Q10,0 10,2L10,10", {1, 2}},
      {"M0,0L10,0L10,10L0,10L0,0Z", {0, 4}, 2, "M2,0L10,0L10,10L0,10L0,2Q0,0 2,0z", {0, 4, 5}},
      // Two corners: later indices move past the inserted curves.
      {"M0,0L10,0L10,10L20,10", {1, 2}, 2, "M0,0L8,0Q10,0 10,2L10,8Q10,10 12,10L20,10", {1, 2, 3, 4}},
      {"M0,0L10,0L10,10", {1}, 0, "", {}},
      {"M0,0L10,0L10,10", {1}, -1, "", {}},
      {"M0,0L10,0L10,10", {}, 2, "", {}},
      {"M0,0L10,0L10,10", {9}, 2, "", {}},
  };
  for (const FilletCase& c : cases) {
    std::vector<int> anchors{42};
    EXPECT_EQ(fillet_corners(c.d, c.indices, &anchors, c.radius), c.expected) << c.d;
    EXPECT_EQ(anchors, c.anchors) << c.d;
  }
}

TEST(FilletCorners, a_curve_beside_the_corner_keeps_its_shape_near_it) {
  std::vector<int> anchors;
  // The cubic's start handle moves with its start point.
  EXPECT_EQ(fillet_corners("M0,0L10,0C10,5 15,10 20,10", {1}, &anchors, 2),
            "M0,0L8,0Q10,0 10,2C10,7 15,10 20,10");
  EXPECT_EQ(anchors, (std::vector<int>{1, 2}));
  // A curve right after a Z starts at the subpath's start point (9, -9),
  // whose nearness limits the cut to half the distance.
  EXPECT_EQ(fillet_corners("M9,-9L20,0L20,10ZC9,-9 10,-9 10,-10L20,-10", {4}, &anchors, 2),
            "M9,-9L20,0L20,10zC9,-9 10,-8.29289 10,-9.29289Q10,-10 10.70711,-10L20,-10");
}

TEST(RoundPolygonCorners, rounds_closed_polygons_with_three_decimals) {
  const std::string square_rounded =
      "M0.000,2.000Q0.000,0.000 2.000,0.000L8.000,0.000Q10.000,0.000 10.000,2.000L10.000,8.000Q10.000,10.000 "
      "8.000,10.000L2.000,10.000Q0.000,10.000 0.000,8.000Z";
  struct Case {
    const char* d;
    double radius;
    std::string expected;
  } cases[] = {
      {"M0,0L10,0L10,10L0,10Z", 2, square_rounded},
      {"M0,0L10,0L10,10L0,10L0,0Z", 2, square_rounded},
      {"M0,0 h10 v10 h-10 z", 2, square_rounded},  // H and V read as lines
      {"M0,0L4,0L4,10L0,10Z", 5,
       "M0.000,2.000Q0.000,0.000 2.000,0.000L2.000,0.000Q4.000,0.000 4.000,2.000L4.000,8.000Q4.000,10.000 "
       "2.000,10.000L2.000,10.000Q0.000,10.000 0.000,8.000Z"},
      {"M0,0L10,0L10,10", 2, ""},
      {"M0,0L10,0Z", 2, ""},
      {"M0,0C1,1 2,2 3,3L5,5Z", 2, ""},
      {"M0,0L5,5A1,1 0 0 1 6,6Z", 2, ""},
      {"M0,0L10,0L10,10L0,10Z", 0, ""},
      {"M0,0L10,0L10,10L0,10ZM20,0.5L30,0.25", 2, square_rounded + "M20,0.5L30,0.25"},
      // A closed subpath of two distinct points is written back, not lost.
      {"M0,0L10,0L10,10L0,10ZM20,0L30,0L20,0Z", 2, square_rounded + "M20,0L30,0L20,0Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_polygon_corners(c.d, c.radius), c.expected) << c.d;
}

TEST(RoundPolygonCorners, three_decimals_ignore_a_comma_decimal_locale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous != nullptr ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 locale is not installed";
  EXPECT_EQ(round_polygon_corners("M0,0L1,0L1,1Z", 0.25).substr(0, 12), "M0.177,0.177");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace svgscene
