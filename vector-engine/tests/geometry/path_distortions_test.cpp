/*
 * Checks five distortions of path outlines: moving the middles of sides, twirling around the
 * centre, mapping the bounding box to four moved corners, adding ridges, and seeded random shifts.
 * Results are compared as path text where they must be identical, and as cubic subpaths where
 * anchors, handles or curve points are worked out by hand. Upper limits are tested by passing a
 * value beyond the limit and expecting the same text as for the limit itself.
 */
#include "vector-engine/geometry/path_distortions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vector-engine/geometry/cubic_subpaths.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_path_text.h"

namespace svgscene {
namespace {

PathData rect() { return parse_path_data("M0 0 L100 0 L100 50 L0 50 Z"); }

TEST(PunkBloat, moves_each_middle_and_keeps_the_corners) {
  for (double amount : {50.0, -50.0, 500.0}) {
    // The amount is a percentage that stops at 200, so 500 gives a = 2.
    const double a = std::min(amount, 200.0) / 100;
    const auto sub = to_cubic_subpaths(punk_bloat_path(rect(), amount));
    ASSERT_EQ(sub.size(), 1u);
    ASSERT_EQ(sub[0].cubics.size(), 4u) << "every side is a curve";
    const Point corners[] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    const Point middles[] = {{50, 0}, {100, 25}, {50, 50}, {0, 25}};
    for (int i = 0; i < 4; ++i) {
      const Cubic& c = sub[0].cubics[i];
      EXPECT_NEAR(c.start.x, corners[i].x, 1e-9);
      EXPECT_NEAR(c.start.y, corners[i].y, 1e-9);
      const Point m = cubic_point(c, 0.5);
      // Each middle moves along the ray from the box centre 50,25 by the factor 1 + a. At amount
      // 50 the right middle goes from x = 100 to 50 + 1.5 * 50 = 125, and at -50 it goes to 75.
      EXPECT_NEAR(m.x, 50 + (1 + a) * (middles[i].x - 50), 1e-9) << amount;
      EXPECT_NEAR(m.y, 25 + (1 + a) * (middles[i].y - 25), 1e-9) << amount;
    }
  }
  EXPECT_EQ(path_data_text(punk_bloat_path(rect(), 500)), path_data_text(punk_bloat_path(rect(), 200)));
  // A lone move has no side to bend, so the result has no segments.
  EXPECT_TRUE(punk_bloat_path(parse_path_data("M5 5"), 50).segments.empty());
}

TEST(Twirl, keeps_the_centre_and_everything_beyond_half_the_diagonal) {
  // The centre (50, 25) is an anchor of the path; the corners lie at half the diagonal.
  const PathData path = parse_path_data("M0 0 L50 25 L100 50");
  const auto sub = to_cubic_subpaths(twirl_path(path, 90));
  ASSERT_EQ(sub.size(), 1u);
  // The ends lie exactly at the radius where the turning fades out, so they must stay in place at
  // any angle.
  EXPECT_NEAR(sub[0].cubics.front().start.x, 0, 1e-9);
  EXPECT_NEAR(sub[0].cubics.back().end.x, 100, 1e-9);
  EXPECT_NEAR(sub[0].cubics.back().end.y, 50, 1e-9);
  bool centre = false;
  // The path is split into more pieces than it had, so the centre anchor is searched for among all
  // the piece ends.
  for (const Cubic& c : sub[0].cubics) centre |= std::fabs(c.end.x - 50) < 1e-9 && std::fabs(c.end.y - 25) < 1e-9;
  EXPECT_TRUE(centre);
  EXPECT_GT(sub[0].cubics.size(), 2u) << "straight lines are subdivided and bent";
  // Angles stop at 3600 degrees, ten full turns.
  EXPECT_EQ(path_data_text(twirl_path(path, 5000)), path_data_text(twirl_path(path, 3600)));
  // A horizontal line has a flat box but still a diagonal: it bends.
  EXPECT_FALSE(twirl_path(parse_path_data("M0 0 L10 0"), 45).segments.empty());
}

TEST(FreeDistort, maps_the_box_corners_and_refuses_folds) {
  // Half the width to the right on every corner: a plain move.
  FreeDistortOffsets shift{0.5, 0, 0.5, 0, 0.5, 0, 0.5, 0};
  const PathData moved = free_distort_path(rect(), shift);
  const Rect box = path_bounds(moved);
  EXPECT_NEAR(box.x0, 50, 1e-9);
  EXPECT_NEAR(box.x1, 150, 1e-9);
  EXPECT_NEAR(box.y1, 50, 1e-9);
  for (const PathSegment& s : moved.segments) {
    if (s.kind == SegmentKind::cubic) ADD_FAILURE() << "a parallel move keeps straight sides straight";
  }
  // A trapezoid: the corners land on the targets.
  FreeDistortOffsets trapezoid{0.1, 0.2, -0.1, 0, 0.2, 0.1, 0, -0.3};
  const auto sub = to_cubic_subpaths(free_distort_path(rect(), trapezoid));
  ASSERT_EQ(sub.size(), 1u);
  const Point expected[] = {{10, 10}, {90, 0}, {120, 55}, {0, 35}};
  int found = 0;
  for (const Cubic& c : sub[0].cubics) {
    for (const Point& e : expected) found += std::fabs(c.start.x - e.x) < 1e-9 && std::fabs(c.start.y - e.y) < 1e-9;
  }
  // Exactly four means that each target is the start of one piece; the pieces may start at another
  // corner or run in the other order.
  EXPECT_EQ(found, 4);
  // The bottom-right corner on the line between its neighbours: no map.
  FreeDistortOffsets fold{0, 0, 0, 0, -0.5, -0.5, 0, 0};
  EXPECT_TRUE(free_distort_path(rect(), fold).segments.empty());
  EXPECT_TRUE(free_distort_path(parse_path_data("M0 0 L10 0"), shift).segments.empty()) << "flat box";
}

TEST(ZigZag, ridges_alternate_sides_and_anchors_stay) {
  // Two ridges cut the line into three equal parts, so the peaks stand at x = 10 and 20, first 5
  // to one side and then 5 to the other.
  EXPECT_EQ(path_data_text(zigzag_path(parse_path_data("M0 0 L30 0"), 5, 2, false)), "M0,0L10,5L20,-5L30,0");
  const std::string closed = path_data_text(zigzag_path(parse_path_data("M0 0 L30 0 L30 30 Z"), 2, 1, false));
  EXPECT_EQ(closed.substr(0, 4), "M0,0");
  EXPECT_EQ(closed.back(), 'Z');
  // Three sides with one ridge each and three anchors make six points, hence six pieces. A start
  // point repeated at the end would add a seventh.
  EXPECT_EQ(to_cubic_subpaths(parse_path_data(closed))[0].cubics.size(), 6u) << "start point not doubled";
  // The number of ridges for each side stops at 100.
  EXPECT_EQ(path_data_text(zigzag_path(parse_path_data("M0 0 L30 0"), 5, 250, false)),
            path_data_text(zigzag_path(parse_path_data("M0 0 L30 0"), 5, 100, false)));
  // Smooth, open: the end controls lie a sixth of the way to their neighbours.
  const auto smooth = to_cubic_subpaths(zigzag_path(parse_path_data("M0 0 L30 0"), 5, 2, true));
  ASSERT_EQ(smooth.size(), 1u);
  ASSERT_EQ(smooth[0].cubics.size(), 3u);
  EXPECT_NEAR(smooth[0].cubics[0].c1.x, 10.0 / 6, 1e-9);
  EXPECT_NEAR(smooth[0].cubics[0].c1.y, 5.0 / 6, 1e-9);
  EXPECT_NEAR(smooth[0].cubics[2].c2.x, 30 - 10.0 / 6, 1e-9);
  EXPECT_NEAR(smooth[0].cubics[2].c2.y, -5.0 / 6, 1e-9);
}

TEST(Tweak, is_seeded_and_moves_only_what_it_is_asked_to) {
  const PathData path = rect();
  // The fields are the horizontal and vertical amount, whether anchors move, whether each of the
  // two handles moves, and the seed.
  TweakOptions all{10, 10, true, true, true, 7};
  EXPECT_EQ(path_data_text(tweak_path(path, all)), path_data_text(tweak_path(path, all)));
  TweakOptions zero = all, golden = all;
  // Seed 0 is replaced by 2654435769, so both give the same path, while seed 7 gives another.
  zero.seed = 0;
  golden.seed = 2654435769u;
  EXPECT_EQ(path_data_text(tweak_path(path, zero)), path_data_text(tweak_path(path, golden)));
  EXPECT_NE(path_data_text(tweak_path(path, all)), path_data_text(tweak_path(path, zero)));

  TweakOptions handles{10, 10, false, true, true, 3};
  const auto bent = to_cubic_subpaths(tweak_path(path, handles));
  const auto before = to_cubic_subpaths(path);
  ASSERT_EQ(bent[0].cubics.size(), 4u);
  // With anchors switched off the starts must match exactly, so the check allows no tolerance
  // beyond floating-point rounding.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(bent[0].cubics[i].start.x, before[0].cubics[i].start.x);
    EXPECT_DOUBLE_EQ(bent[0].cubics[i].start.y, before[0].cubics[i].start.y);
  }
  // Moving the handles bends the straight sides, so they can no longer be written as lines.
  EXPECT_NE(path_data_text(tweak_path(path, handles)).find('C'), std::string::npos);

  // A horizontal amount of 0 must keep every x even though the anchors may move.
  TweakOptions vertical{0, 10, true, false, false, 3};
  const auto moved = to_cubic_subpaths(tweak_path(path, vertical));
  for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(moved[0].cubics[i].start.x, before[0].cubics[i].start.x);
}

}  // namespace
}  // namespace svgscene
