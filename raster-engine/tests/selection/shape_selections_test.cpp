/*
 * Rasterises ellipses, rectangles and lassos onto a small canvas and reads the resulting coverage
 * back through selection_value_at. Hand-checked pixels cover the aliased and anti-aliased paths,
 * and the rest covers clipping, feathering, winding and unusable points. Lasso points are x, y,
 * while coverage is read by row, column.
 */
#include "raster-engine/selection/shape_selections.h"

#include <gtest/gtest.h>

#include <limits>

#include "raster-engine/selection/selection_state.h"

namespace photodoc {
namespace {

const IRect kCanvas{0, 0, 20, 30};

TEST(EllipseSelection, aliased_selects_pixel_centres_inside_the_circle) {
  // The circle has centre (2, 2) and radius 2. A corner pixel's centre is sqrt(1.5² + 1.5²) = 2.12
  // away and falls outside; the other 12 centres are at most 1.58 away.
  const Selection s = ellipse_selection({0, 0, 4, 4}, kCanvas, false, nullptr, 0);
  ASSERT_EQ(s.bounds, (IRect{0, 0, 4, 4}));
  int selected = 0;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) selected += selection_value_at(s, r, c) == 255;
  EXPECT_EQ(selected, 12);
  EXPECT_EQ(selection_value_at(s, 0, 0), 0);
  EXPECT_EQ(selection_value_at(s, 3, 3), 0);
}

TEST(EllipseSelection, anti_aliased_corners_are_partial) {
  const Selection s = ellipse_selection({0, 0, 4, 4}, kCanvas, true, nullptr, 0);
  // The circle covers about 0.32 of each corner pixel, near 80 of 255, so the corners are partial
  // but below half.
  for (auto [r, c] : {std::pair{0, 0}, {0, 3}, {3, 0}, {3, 3}}) {
    EXPECT_GT(selection_value_at(s, r, c), 0);
    EXPECT_LT(selection_value_at(s, r, c), 128);
  }
  EXPECT_EQ(selection_value_at(s, 1, 1), 255);
  EXPECT_EQ(selection_value_at(s, 2, 2), 255);
  // No feather leaves the raster exactly as it is.
  const Selection unfeathered = ellipse_selection({0, 0, 4, 4}, kCanvas, true, nullptr, 0.0f);
  EXPECT_TRUE(selections_equal(s, unfeathered));
}

TEST(RectSelection, clips_to_the_canvas_and_feathers_on_request) {
  EXPECT_EQ(rect_selection({-5, -5, 5, 5}, kCanvas, nullptr, 0).bounds, (IRect{0, 0, 5, 5}));
  std::string error;
  EXPECT_TRUE(rect_selection({50, 50, 60, 60}, kCanvas, &error, 0).bounds.empty());
  EXPECT_TRUE(error.empty());
  const Selection soft = rect_selection({5, 5, 15, 25}, kCanvas, nullptr, 2.0f);
  ASSERT_TRUE(soft.mask);
  EXPECT_LT(selection_value_at(soft, 5, 10), 255);
}

TEST(PolygonSelection, degenerate_lassos_select_nothing_without_a_sentence) {
  // Two points, a flat line and non-finite coordinates enclose no usable area. That counts as an
  // empty result rather than a failure, so the error text stays empty.
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::vector<SelectionPoint>> cases = {
      {{1, 1}, {5, 5}},
      {{1, 2}, {5, 2}, {9, 2}},
      {{1, 1}, {inf, 5}, {3, 9}},
      {{1, 1}, {std::numeric_limits<float>::quiet_NaN(), 5}, {3, 9}},
  };
  for (const auto& points : cases) {
    std::string error;
    EXPECT_TRUE(polygon_selection(points, kCanvas, true, &error, 0).bounds.empty());
    EXPECT_TRUE(error.empty());
  }
}

TEST(PolygonSelection, selects_both_loops_of_a_figure_eight_and_a_doubled_path_once) {
  // The loops meet at (6, 6) and wind in opposite directions, so the signed area cancels to 0
  // although both loops must be selected.
  const std::vector<SelectionPoint> eight = {{2, 2}, {10, 10}, {10, 2}, {2, 10}};  // bow tie
  const Selection s = polygon_selection(eight, kCanvas, false, nullptr, 0);
  EXPECT_EQ(selection_value_at(s, 6, 3), 255);
  EXPECT_EQ(selection_value_at(s, 6, 9), 255);
  EXPECT_EQ(selection_value_at(s, 3, 6), 0);
  // The square is wound twice. An even-odd rule would leave it empty; a non-zero rule selects it
  // once.
  const std::vector<SelectionPoint> twice = {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {2, 2}, {12, 2}, {12, 12}, {2, 12}};
  const Selection once = polygon_selection(twice, kCanvas, true, nullptr, 0);
  EXPECT_EQ(once.bounds, (IRect{2, 2, 12, 12}));
  EXPECT_FALSE(once.mask);  // every pixel exactly 255, never more
}

// Points far outside the canvas (or near the float limits) only reach as
// far as the canvas, so their integer conversion never overflows.
TEST(PolygonSelection, huge_coordinates_are_clamped_before_they_become_integers) {
  // The width of 6e38 exceeds the largest float, about 3.4e38, so even a difference of two
  // coordinates overflows.
  const std::vector<SelectionPoint> points = {{-3e38f, -3e38f}, {3e38f, -3e38f}, {3e38f, 3e38f}, {-3e38f, 3e38f}};
  const Selection s = polygon_selection(points, kCanvas, false, nullptr, 0);
  EXPECT_EQ(s.bounds, kCanvas);
  const std::vector<SelectionPoint> far = {{1e9f, 1e9f}, {2e9f, 1e9f}, {2e9f, 2e9f}};
  EXPECT_TRUE(polygon_selection(far, kCanvas, true, nullptr, 0).bounds.empty());
}

}  // namespace
}  // namespace photodoc
