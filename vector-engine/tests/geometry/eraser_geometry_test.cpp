#include "vector-engine/effects/eraser_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/tests/outline_measures.h"

namespace svgscene {
namespace {

int moves(const PathData& p) {
  int n = 0;
  for (const PathSegment& s : p.segments) n += s.kind == SegmentKind::move ? 1 : 0;
  return n;
}

TEST(EraserGeometry, width_rule) {
  const ErasePlan zero = erase_stroke_plan(0, 1.5);
  EXPECT_EQ(zero.width, 20);
  EXPECT_EQ(zero.default_width, 20);
  EXPECT_EQ(zero.minimum, 20);
  EXPECT_EQ(erase_stroke_plan(-3, 4).width, 40);
  EXPECT_EQ(erase_stroke_plan(7, 1.5).width, 7);
}

TEST(EraserGeometry, click_is_a_disc_and_a_drag_a_round_ended_band) {
  const PathData click = erase_stroke_paths({{10, 20}, {10, 20}}, 10);
  ASSERT_EQ(click.segments.size(), 6u);
  EXPECT_EQ(click.segments[0].p0.x, 20);
  EXPECT_EQ(click.segments[0].p0.y, 20);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(click.segments[i].kind, SegmentKind::cubic);
  EXPECT_NEAR(testing::exact_area(click), std::numbers::pi * 100, 0.5);

  std::vector<Point> drag;
  for (int i = 0; i <= 50; ++i) drag.push_back({i * 2.0, 0});
  const PathData band = erase_stroke_paths(drag, 5);
  EXPECT_NEAR(testing::exact_area(band), 100 * 10 + std::numbers::pi * 25, 2);
  EXPECT_TRUE(erase_stroke_paths(drag, 0).segments.empty());
  EXPECT_TRUE(erase_stroke_paths({}, 5).segments.empty());
  EXPECT_EQ(smooth_stroke_path({{3, 4}}, 5).segments.size(), 1u);
}

TEST(EraserGeometry, cut_verdicts) {
  const PathData rect = rounded_rect_path(0, 0, 100, 40, 0, 0);
  std::vector<Point> across;
  for (int y = -20; y <= 60; y += 4) across.push_back({50, double(y)});
  const PathData stroke = erase_stroke_paths(across, 5);

  const EraseOutcome split = erase_stroke_apply(rect, stroke, false, 5);
  ASSERT_EQ(split.kind, EraseOutcome::changed);
  EXPECT_EQ(moves(split.rest), 2);
  EXPECT_NEAR(testing::exact_area(split.rest), 100 * 40 - 10 * 40, 1);

  // Touching only the bounding box of a triangle's empty corner.
  const PathData triangle = parse_path_data("M0 0 L100 0 L0 100 Z");
  EXPECT_EQ(erase_stroke_apply(triangle, erase_stroke_paths({{95, 95}}, 5), false, 5).kind, EraseOutcome::untouched);
  EXPECT_EQ(erase_stroke_apply(rect, rounded_rect_path(-10, -10, 200, 200, 0, 0), false, 5).kind,
            EraseOutcome::erased);
  EXPECT_EQ(erase_stroke_apply(rect, {}, false, 5).kind, EraseOutcome::untouched);

  // Only slivers thinner than size² / 1000 left on both sides: erased.
  const PathData nearly = rounded_rect_path(0.0004, -10, 99.9992, 60, 0, 0);
  EXPECT_EQ(erase_stroke_apply(rect, nearly, false, 10).kind, EraseOutcome::erased);
}

TEST(EraserGeometry, small_subpaths_are_dropped) {
  const PathData two = parse_path_data("M0 0 H10 V10 H0 Z M20 0 H20.1 V0.1 H20 Z");
  const PathData kept = drop_small_subpaths(two, 1);
  EXPECT_EQ(moves(kept), 1);
  EXPECT_NEAR(testing::exact_area(kept), 100, 1e-9);
  EXPECT_EQ(drop_small_subpaths(two, 0).segments.size(), two.segments.size());
  const PathData one = parse_path_data("M20 0 H20.1 V0.1 H20 Z");
  EXPECT_EQ(drop_small_subpaths(one, 1).segments.size(), one.segments.size());
}

}  // namespace
}  // namespace svgscene
