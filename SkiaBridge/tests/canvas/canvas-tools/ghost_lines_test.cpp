// Thin lines through one coverage mask: as much ink as cairo's own stroke
// lays down, where it lays it, inside the clip only, and joins not drawn
// twice.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SkiaBridge/canvas-tools/ghost_lines.h"

namespace skiabridge {

namespace {

struct Surface {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
  cairo_t* cr = cairo_create(s);
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  // The blue channel of a pixel, 0 to 255, over black.
  int blue(int x, int y) {
    cairo_surface_flush(s);
    const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    return row[x * 4];
  }
  double ink() {
    double sum = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) sum += blue(x, y) / 255.0;
    }
    return sum;
  }
};

struct Line {
  svgscene::Point a, b;
};

}  // namespace

TEST(GhostLines, lay_as_much_ink_as_cairo_strokes_where_it_strokes) {
  const Line cases[] = {{{4, 10.5}, {60, 10.5}}, {{4, 10}, {60, 10}}, {{6, 4}, {50, 58}}, {{30.3, 2}, {30.3, 60}}};
  for (double width : {1.0, 2.0}) {
    for (const Line& l : cases) {
      Surface ours, theirs;
      GhostLines lines(width);
      lines.moveTo(l.a);
      lines.lineTo(l.b);
      lines.paint(ours.cr, 0, 0, 1);
      cairo_set_source_rgb(theirs.cr, 0, 0, 1);
      cairo_set_line_width(theirs.cr, width);
      cairo_move_to(theirs.cr, l.a.x, l.a.y);
      cairo_line_to(theirs.cr, l.b.x, l.b.y);
      cairo_stroke(theirs.cr);
      const double expected = theirs.ink();
      EXPECT_NEAR(ours.ink(), expected, 0.04 * expected) << width << " wide from " << l.a.x << "," << l.a.y;
      // Mid-line, the same pixels carry the ink.
      const int mx = static_cast<int>((l.a.x + l.b.x) / 2), my = static_cast<int>((l.a.y + l.b.y) / 2);
      for (int dy = -2; dy <= 2; ++dy) {
        EXPECT_NEAR(ours.blue(mx, my + dy), theirs.blue(mx, my + dy), 40) << "row " << my + dy;
      }
    }
  }
}

TEST(GhostLines, paint_only_inside_the_clip_and_take_the_greater_coverage_at_joins) {
  Surface s;
  GhostLines lines(1);
  // A square whose corners are joins of two segments each.
  lines.moveTo({10.5, 10.5});
  lines.lineTo({40.5, 10.5});
  lines.lineTo({40.5, 40.5});
  lines.lineTo({10.5, 40.5});
  lines.closePath();
  EXPECT_EQ(lines.segmentCount(), 4u);
  cairo_rectangle(s.cr, 0, 0, 32, 64);
  cairo_clip(s.cr);
  lines.paint(s.cr, 0, 0, 1);
  EXPECT_EQ(s.blue(20, 10), 255);
  EXPECT_EQ(s.blue(10, 10), 255) << "a corner is covered once, not blended twice";
  EXPECT_EQ(s.blue(20, 12), 0);
  EXPECT_EQ(s.blue(40, 20), 0) << "the right side lies outside the clip";
  EXPECT_EQ(s.blue(36, 10), 0);

  // Painted again over the same clip, the kept mask gives the same pixels.
  cairo_reset_clip(s.cr);
  cairo_set_source_rgb(s.cr, 0, 0, 0);
  cairo_paint(s.cr);
  cairo_rectangle(s.cr, 0, 0, 32, 64);
  cairo_clip(s.cr);
  lines.paint(s.cr, 0, 0, 1);
  EXPECT_EQ(s.blue(10, 10), 255);
  EXPECT_EQ(s.blue(40, 20), 0);
}

TEST(GhostLines, non_finite_points_and_empty_lines_draw_nothing) {
  Surface s;
  GhostLines lines(1);
  lines.moveTo({5, 5});
  lines.lineTo({NAN, 9});
  lines.lineTo({20, INFINITY});
  EXPECT_TRUE(lines.empty());
  lines.paint(s.cr, 0, 0, 1);
  EXPECT_EQ(s.ink(), 0);
}

}  // namespace skiabridge
