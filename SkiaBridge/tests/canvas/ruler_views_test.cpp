// The ruler and ghost views drawn into an image: label spacing and text,
// tick places, the corner and the ghost's lines.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <limits>

#include "SkiaBridge/WexoSkiaGhostView.h"
#include "SkiaBridge/WexoSkiaRulerView.h"

namespace skiabridge {
namespace {

// Draws the views through cairo into small in-memory images and compares single pixels with the
// views' colour constants, so no window is needed. A Picture owns a surface and its drawing
// context for one rendering and starts fully transparent. The tests set a view's state, call
// render with the context, then read pixels back through at, whose coordinates must lie inside the
// image. Repaint requests are counted through the onNeedsRender callback.
struct Picture {
  Picture(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), cr(cairo_create(surface)) {}
  ~Picture() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  std::uint32_t at(int x, int y) {
    // Cairo may hold back drawing, so a flush must come before the memory is read. The stride is
    // in bytes and can exceed four times the width, hence the byte arithmetic before the cast.
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
  // Must stay declared before cr: members are initialised in declaration order, and the context is
  // created from the surface.
  cairo_surface_t* surface;
  cairo_t* cr;
};

TEST(RulerViews, label_steps_keep_labels_fifty_points_apart) {
  // At 4 points per unit a step of 10 gives just 40 points, so 20 is taken, giving 80. The range
  // ends at 50000 and 0.1: at 0.0001 the labels are only 5 points apart.
  const std::pair<double, double> cases[] = {
      {1, 50}, {4, 20}, {0.001, 50000}, {0.0001, 50000}, {72, 1}, {100, 0.5}, {1000, 0.1}, {10000, 0.1}};
  for (const auto& [ppu, step] : cases) EXPECT_EQ(WexoSkiaRulerView::labelStep(ppu), step) << ppu;
}

TEST(RulerViews, label_texts) {
  // Thousands are shortened only at a step of 1000, so 1500 at step 500 stays in full. Rounding
  // noise and the sign of a negative zero must not reach the label.
  const std::tuple<double, double, const char*> cases[] = {
      {2000, 1000, "2K"}, {1000, 1000, "1000"}, {1500, 500, "1500"}, {-1000, 1000, "-1K"},
      {0.30000000000000004, 0.1, "0.3"}, {-0.0, 0.1, "0"}, {150, 50, "150"}, {0, 50, "0"}, {2.5, 0.5, "2.5"}};
  for (const auto& [value, step, text] : cases) EXPECT_EQ(WexoSkiaRulerView::labelText(value, step), text) << value;
}

TEST(RulerViews, ticks_fall_on_the_labelled_values) {
  WexoSkiaRulerView ruler;
  ruler.setHorizontal(true);
  int renders = 0;
  ruler.onNeedsRender = [&renders] { ++renders; };
  // Base 10 at zoom 1 puts value 0 at x = 10, so labelled ticks fall on 10, 60, 110 and 160.
  ruler.updateWithBase(10, 1);
  ruler.setUnitScale(1);  // unchanged: no repaint
  EXPECT_EQ(renders, 1);
  Picture p(300, 16);
  ruler.render(p.cr, 300, 16);
  // Labelled ticks every 50 points from the base, the full height; minor
  // ticks every 5 points at the bottom edge only.
  for (int x : {10, 60, 110, 160}) EXPECT_EQ(p.at(x, 1), WexoSkiaRulerView::kTickColour) << x;
  // x = 35 is 25 points past the base, a minor tick; 37 lies between the ticks at 35 and 40.
  EXPECT_EQ(p.at(35, 14), WexoSkiaRulerView::kTickColour);
  EXPECT_EQ(p.at(35, 5), WexoSkiaRulerView::kBackground);
  EXPECT_EQ(p.at(37, 1), WexoSkiaRulerView::kBackground);

  // Unit scale 72 at zoom 1: one inch is 72 points, labelled every inch.
  ruler.setUnitScale(72);
  ruler.updateWithBase(0, 1);
  Picture q(300, 16);
  ruler.render(q.cr, 300, 16);
  // 144 is two units of 72. 36 is half a unit, so it has a tick at the bottom edge but none at
  // full height.
  EXPECT_EQ(q.at(144, 1), WexoSkiaRulerView::kTickColour);
  EXPECT_EQ(q.at(36, 1), WexoSkiaRulerView::kBackground);
  EXPECT_EQ(q.at(36, 14), WexoSkiaRulerView::kTickColour);

  // Unusable unit scales count as 1.
  for (double bad : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
    // With a scale of 1 the step is 50, which puts a labelled tick at x = 100.
    ruler.setUnitScale(bad);
    ruler.updateWithBase(0, 1);
    Picture r(120, 16);
    ruler.render(r.cr, 120, 16);
    EXPECT_EQ(r.at(100, 1), WexoSkiaRulerView::kTickColour) << bad;
  }
}

TEST(RulerViews, vertical_labels_stack_and_the_corner_is_plain) {
  WexoSkiaRulerView ruler;
  // setHorizontal is not called, so this also pins vertical as the default.
  ruler.updateWithBase(0, 1);
  Picture p(16, 200);
  ruler.render(p.cr, 16, 200);
  EXPECT_EQ(p.at(1, 150), WexoSkiaRulerView::kTickColour);
  // "150" reads downwards: ink in the three character cells below the tick.
  auto ink = [&p](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 8; ++x)
        if (p.at(x, y) != WexoSkiaRulerView::kBackground) return true;
    return false;
  };
  // The cells follow each other every 9 pixels and start below the tick row at 150, so that tick
  // cannot count as ink.
  EXPECT_TRUE(ink(152, 159));
  EXPECT_TRUE(ink(161, 168));
  EXPECT_TRUE(ink(170, 177));

  WexoSkiaRulerView corner;
  corner.setCornerOnly(true);
  Picture c(16, 16);
  corner.render(c.cr, 16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(c.at(x, y), WexoSkiaRulerView::kBackground);
}

TEST(RulerViews, ghost_draws_the_dragged_guide_or_the_origin_cross) {
  WexoSkiaGhostView ghost;
  int renders = 0;
  ghost.onNeedsRender = [&renders] { ++renders; };
  // Hiding when nothing is shown must not ask for a repaint.
  ghost.hideGuide();
  EXPECT_EQ(renders, 0);
  const WexoSkiaGhostView::Rect span{16, 16, 100, 100};
  struct Case {
    const char* kind;
    bool cross;
    bool horizontal_line, vertical_line;
  } cases[] = {{"h", false, true, false}, {"v", false, false, true}, {"x", false, false, true}, {"", true, true, true}};
  for (const Case& c : cases) {
    // Positions are rounded to whole pixels: 40.4 draws at column 40 and 60.6 at row 61. The
    // probes at 90 stay clear of the crossing point, so each sees one line only.
    if (c.cross) ghost.showCrossAt(40.4, 60.6, span);
    else ghost.showGuideKind(c.kind, 40.4, 60.6, span);
    Picture p(130, 130);
    ghost.render(p.cr);
    EXPECT_EQ(p.at(90, 61) == 0xFF00D0FF, c.horizontal_line) << c.kind;
    EXPECT_EQ(p.at(40, 90) == 0xFF00D0FF, c.vertical_line) << c.kind;
    EXPECT_EQ(p.at(5, 61), 0u) << "outside the span";
  }
  ghost.hideGuide();
  Picture p(130, 130);
  ghost.render(p.cr);
  EXPECT_EQ(p.at(90, 61), 0u);
}

}  // namespace
}  // namespace skiabridge
