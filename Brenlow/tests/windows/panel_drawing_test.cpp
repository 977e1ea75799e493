// The drawing kit: surface sizes at any scale, per-corner radii, the blurred
// shadow, text measuring and the checkerboard.

#include <gtest/gtest.h>

#include "Brenlow/views/panel_drawing.h"

namespace brenlow {
namespace {

// Draws into small in-memory surfaces and checks single pixels, mostly by their alpha in the top
// byte, so no window is needed. Sizes and shapes are given in points while pixel() takes device
// pixels, so coordinates must be multiplied by the surface's scale.
TEST(PanelDrawing, surfaces_are_sized_in_points_times_scale_and_never_empty) {
  struct Case {
    double w, h, scale;
    int pw, ph;
  };
  // Pixel sizes round up (10.2 at scale 1 gives 11), an empty size still gives 1 by 1, and a scale
  // of 0 counts as 1, so 4 by 4 stays 4 by 4.
  const Case cases[] = {{10, 5, 2, 20, 10}, {0, 0, 2, 1, 1}, {10.2, 3, 1, 11, 3}, {4, 4, 0, 4, 4}};
  for (const Case& c : cases) {
    PanelSurface s(c.w, c.h, c.scale);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.pixel_width(), c.pw);
    EXPECT_EQ(s.pixel_height(), c.ph);
  }
  EXPECT_FALSE(PanelSurface(1e9, 10, 2).ok());
  EXPECT_EQ(panel_backing_scale(false, 0), 2);
  EXPECT_EQ(panel_backing_scale(true, 0), 1);
  EXPECT_EQ(panel_backing_scale(true, 1.5), 1.5);
}

TEST(PanelDrawing, top_radii_round_only_the_top_corners) {
  PanelSurface s(40, 20, 1);
  rounded_rect_path(s.cr(), {0, 0, 40, 20}, CornerRadii::top(6, 6));
  set_source_argb(s.cr(), 0xFF000000);
  cairo_fill(s.cr());
  // The arc's centre is (6, 6), and even the nearest point of this pixel, (1, 1), is about 7.07
  // away, beyond the radius of 6, so its alpha is exactly 0.
  EXPECT_EQ(s.pixel(0, 0) >> 24, 0u);
  EXPECT_EQ(s.pixel(39, 0) >> 24, 0u);
  EXPECT_EQ(s.pixel(0, 19) >> 24, 0xFFu);
  EXPECT_EQ(s.pixel(39, 19) >> 24, 0xFFu);
  EXPECT_EQ(s.pixel(20, 10) >> 24, 0xFFu);
}

TEST(PanelDrawing, blurred_shadow_fades_beyond_the_shape) {
  PanelSurface s(60, 60, 2);
  fill_blurred_rounded_rect(s.cr(), {20, 20, 20, 20}, CornerRadii::all(0), 0xFF000000, 3);
  // At scale 2, pixel 60 is point 30, the square's centre; 40 is its left edge at point 20, where
  // the blur leaves about half the alpha; 34 is 3 points outside and 4 is 18 points outside.
  std::uint32_t centre = s.pixel(60, 60) >> 24, edge = s.pixel(40, 60) >> 24, near = s.pixel(34, 60) >> 24,
                far = s.pixel(4, 60) >> 24;
  EXPECT_GT(centre, 0xF0u);
  EXPECT_GT(edge, 0x60u);
  EXPECT_LT(edge, 0xA0u);
  EXPECT_GT(near, 0u);
  EXPECT_EQ(far, 0u);
}

TEST(PanelDrawing, text_widths_grow_with_the_text_and_the_weight) {
  PanelFont regular{12, PanelWeight::regular, false};
  PanelFont bold{12, PanelWeight::semibold, false};
  EXPECT_EQ(measure_text_width(regular, ""), 0);
  double a = measure_text_width(regular, "Layer 1");
  EXPECT_GT(a, 20);
  EXPECT_GT(measure_text_width(regular, "Layer 1 copy"), a);
  EXPECT_GE(measure_text_width(bold, "Layer 1"), a);
  PanelFontMetrics m = panel_font_metrics(regular);
  EXPECT_GT(m.ascent, 6);
  EXPECT_GT(m.descent, 1);
  PanelSurface s(100, 20, 1);
  draw_text(s.cr(), regular, "Hg", 2, centred_baseline(regular, 10), 0xFF000000);
  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) inked += (s.pixel(x, y) >> 24) > 0x80;
  EXPECT_GT(inked, 10);
}

TEST(PanelDrawing, checkerboard_starts_grey_at_the_top_left) {
  PanelSurface s(16, 8, 1);
  draw_checkerboard(s.cr(), {0, 0, 16, 8});
  // The first and third probes lie in diagonal cells and share the grey; the second lies in the
  // white cell between them.
  EXPECT_EQ(s.pixel(1, 1), 0xFFCCCCCCu);
  EXPECT_EQ(s.pixel(5, 1), 0xFFFFFFFFu);
  EXPECT_EQ(s.pixel(5, 5), 0xFFCCCCCCu);
}

}  // namespace
}  // namespace brenlow
