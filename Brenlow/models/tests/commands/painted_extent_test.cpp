// The scale and pivot behind typed W and H: the painted box gets exactly
// the typed size, with fixed or scaled strokes, about the reference point.
#include "Brenlow/models/engine/painted_extent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brenlow {

namespace {

// The painted width after scaling the geometry by s: fixed strokes keep
// their halo, scaled ones grow it by √s on one axis.
double painted_after(bool scale_strokes, double s, double current, double halo) {
  // halo is the total of both sides, so current - halo is the width of the bare geometry.
  return (current - halo) * s + halo * (scale_strokes ? std::sqrt(s) : 1);
}

TEST(PaintedExtent, a_stroke_of_ten_on_a_hundred_reaches_the_typed_painted_width) {
  struct Case {
    bool scale_strokes;
    double target;
  };
  // 11 is barely more than the halo of 10: with scaled strokes 90s + 10√s = 11 gives s of about
  // 0.089. For 150 the scaled answer is about 1.529, against 140 / 90 = 1.556 with fixed strokes.
  const Case cases[] = {{false, 150}, {false, 60}, {true, 150}, {true, 60}, {true, 11}, {false, 100.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const double s = scaleForPaintedExtent(c.scale_strokes, c.target, 100, 10);
    if (!c.scale_strokes) EXPECT_DOUBLE_EQ(s, (c.target - 10) / 90);
    EXPECT_NEAR(painted_after(c.scale_strokes, s, 100, 10), c.target, 1e-9);
  }
  // Without a halo the stroke setting makes no difference and the scale is the plain ratio 50 /
  // 100.
  EXPECT_DOUBLE_EQ(scaleForPaintedExtent(true, 50, 100, 0), 0.5);
  // NaN is the answer when no scale exists. Here the halo alone is 10 wide, so a target of 0 would
  // need (0 - 10) / 90, a negative scale.
  EXPECT_TRUE(std::isnan(scaleForPaintedExtent(false, 0, 100, 10)));
  EXPECT_TRUE(std::isnan(scaleForPaintedExtent(false, 10, -1, 0)));
}

TEST(PaintedExtent, the_reference_point_of_the_painted_box_stays_put) {
  const WexoPaintedBox box{0, 0, 100, 40};
  const WexoInkHalo halo{5, 5, 5, 5};
  for (bool scale_strokes : {false, true}) {
    // Top left, centre and bottom right of the 3 by 3 reference grid; index % 3 is the column.
    for (std::int64_t index : {0, 4, 8}) {
      SCOPED_TRACE(std::to_string(index) + (scale_strokes ? " scaled" : " fixed"));
      std::optional<WexoResizePlan> plan = planOneAxisResize("width", 150, box, halo, scale_strokes, index);
      ASSERT_TRUE(plan);
      const double s = plan->sx_percent / 100;
      EXPECT_EQ(plan->sy_percent, 100);
      // The painted box after the scale about the pivot.
      const double halo_after = scale_strokes ? 5 * std::sqrt(s) : 5;
      // box.x + 5 is the geometry's left edge. It moves with the scale about the pivot, then the
      // halo is added outward at its new width.
      const double left = plan->pivot_x + (box.x + 5 - plan->pivot_x) * s - halo_after;
      const double right = plan->pivot_x + (box.x + box.w - 5 - plan->pivot_x) * s + halo_after;
      EXPECT_NEAR(right - left, 150, 1e-9);
      const double fx = (index % 3) * 0.5;
      // With fixed strokes and index 8, the geometry's right edge at 95 must stay at 95 so that
      // the painted edge stays at 100.
      EXPECT_NEAR(left + fx * (right - left), box.x + fx * box.w, 1e-9);
    }
  }
}

TEST(PaintedExtent, sizes_that_change_nothing_or_cannot_be_made_are_refused) {
  const WexoPaintedBox box{10, 10, 100, 50};
  const WexoInkHalo none{};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double value : {0.0, -5.0, nan, std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(planOneAxisResize("width", value, box, none, false, 0));
    EXPECT_FALSE(planUniformResize("height", value, box, none, false, 0, nullptr));
  }
  // The box is already 100 wide, so there is nothing to plan.
  EXPECT_FALSE(planOneAxisResize("width", 100, box, none, false, 0));
  EXPECT_FALSE(planOneAxisResize("depth", 40, box, none, false, 0));
  // A box without height cannot be scaled to 40 by any factor.
  EXPECT_FALSE(planOneAxisResize("height", 40, WexoPaintedBox{0, 0, 10, 0}, none, false, 0));
  // Both outcomes return no plan; this flag tells an unchanged size from an impossible one.
  // Callers that don't need it may pass null, as above.
  bool unchanged = false;
  EXPECT_FALSE(planUniformResize("height", 50, box, none, true, 4, &unchanged));
  EXPECT_TRUE(unchanged);
}

TEST(PaintedExtent, a_uniform_resize_scales_both_axes_about_the_reference_point) {
  const WexoPaintedBox box{0, 0, 100, 50};
  const WexoInkHalo halo{5, 5, 5, 5};
  // Fixed strokes: (190 - 10) / 90 = 2, and the same factor is applied to the height.
  std::optional<WexoResizePlan> fixed = planUniformResize("width", 190, box, halo, false, 8, nullptr);
  ASSERT_TRUE(fixed);
  EXPECT_DOUBLE_EQ(fixed->sx_percent, 200);
  EXPECT_DOUBLE_EQ(fixed->sy_percent, 200);
  EXPECT_DOUBLE_EQ(fixed->pivot_x, 95);  // the geometric box's bottom right
  EXPECT_DOUBLE_EQ(fixed->pivot_y, 45);
  // When both axes scale by s the stroke grows by s as well, not by √s, so the factor is simply
  // 200 / 100.
  std::optional<WexoResizePlan> scaled = planUniformResize("width", 200, box, halo, true, 4, nullptr);
  ASSERT_TRUE(scaled);
  EXPECT_DOUBLE_EQ(scaled->sx_percent, 200);
  EXPECT_DOUBLE_EQ(scaled->pivot_x, 50);  // the painted box's centre
  EXPECT_DOUBLE_EQ(scaled->pivot_y, 25);
}

}  // namespace

}  // namespace brenlow
