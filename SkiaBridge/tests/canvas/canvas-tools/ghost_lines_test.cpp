// Thin lines through one coverage mask: as much ink as cairo's own stroke
// lays down, where it lays it, inside the clip only, and joins not drawn
// twice.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "SkiaBridge/canvas-tools/ghost_lines.h"
#include "platform/worker_pool.h"

namespace skiabridge {

namespace {

// The surface is made before the context that draws on it, and they are released the other way
// round.
struct Surface {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 64);
  cairo_t* cr = cairo_create(s);
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  // The blue channel of a pixel, 0 to 255, over black.
  int blue(int x, int y) {
    // Flushing makes pending drawing visible in the raw bytes. Blue is the first byte of an ARGB32
    // pixel on a little-endian machine, and since colours are stored premultiplied, pure blue over
    // an empty surface gives the coverage directly.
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
  // The cases cover different alignments with the pixel grid: at y = 10.5 a 1 wide line fills a
  // single row, at y = 10 it is split over two, and the others are a slanted line and a vertical
  // one off the pixel centre.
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
      // The total may differ by 4 percent. A total alone would also accept a line in the wrong
      // place, so the rows around the middle are compared one by one afterwards.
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
  // With half-pixel coordinates and a width of 1 each side fills exactly one row or column, so
  // full coverage reads as 255. Closing the path adds the fourth side.
  lines.lineTo({40.5, 10.5});
  lines.lineTo({40.5, 40.5});
  lines.lineTo({10.5, 40.5});
  lines.closePath();
  EXPECT_EQ(lines.segmentCount(), 4u);
  // The clip ends at x = 32, which cuts the top side before x = 36 and leaves out the whole right
  // side at x = 40.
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
  // The clip is lifted first so that the black reaches the whole surface; otherwise ink left
  // outside the clip could pass for output of the second paint.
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
  // Both segments have at least one end that isn't finite, so neither is kept and the set counts
  // as empty.
  lines.moveTo({5, 5});
  lines.lineTo({NAN, 9});
  lines.lineTo({20, INFINITY});
  EXPECT_TRUE(lines.empty());
  lines.paint(s.cr, 0, 0, 1);
  EXPECT_EQ(s.ink(), 0);
}

namespace {

// A grey half-transparent ground, so the blend's arithmetic shows.
struct Ground {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 260);
  cairo_t* cr = cairo_create(s);
  Ground() {
    cairo_set_source_rgba(cr, 0.5, 0.4, 0.3, 0.6);
    cairo_paint(cr);
  }
  ~Ground() {
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  std::vector<std::uint8_t> bytes() {
    cairo_surface_flush(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    // Copies whole rows by the stride, so two surfaces of this size can be compared byte for byte.
    return {d, d + static_cast<std::ptrdiff_t>(cairo_image_surface_get_stride(s)) * 260};
  }
};

// Closed random polylines over the ground, and one broken by a NaN.
std::vector<std::vector<svgscene::Point>> scribbles() {
  // The fixed seed gives the same lines on every run. The ranges reach 20 beyond each edge of the
  // 300 by 260 ground, so lines crossing the border are tested too.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> x(-20, 320), y(-20, 280);
  std::vector<std::vector<svgscene::Point>> lines;
  for (int i = 0; i < 120; ++i) {
    std::vector<svgscene::Point>& line = lines.emplace_back();
    for (int k = 0; k < 6; ++k) line.push_back({x(rng), y(rng)});
    line.push_back(line.front());
  }
  // Two of the three segments here touch the NaN; the one from (40,40) to (80,45) has finite ends.
  lines.push_back({{10, 10}, {NAN, 20}, {40, 40}, {80, 45}});
  return lines;
}

// The plain way to build the same lines, mapping each point and adding it singly, as a reference
// for addPolylines. Each polyline needs at least one point, because the first is read without a
// check.
GhostLines traced(const std::vector<std::vector<svgscene::Point>>& lines, const svgscene::Mat3& m) {
  GhostLines out(1.5);
  for (const std::vector<svgscene::Point>& line : lines) {
    out.moveTo(m.apply(line[0]));
    for (std::size_t i = 1; i < line.size(); ++i) out.lineTo(m.apply(line[i]));
  }
  return out;
}

}  // namespace

// Draws one set of lines in four ways over equal grounds. The first three have to agree to the
// byte, while cairo's own compositing may differ by one step in a channel.
TEST(GhostLines, banded_blending_onto_the_target_matches_cairos_composite) {
  const std::vector<std::vector<svgscene::Point>> lines = scribbles();
  const svgscene::Mat3 m{1.1, 0.1, -0.05, 0.9, 3, -2};
  GhostLines mapped(1.5);
  mapped.addPolylines(lines, m);
  const GhostLines plain = traced(lines, m);
  EXPECT_EQ(mapped.segmentCount(), plain.segmentCount()) << "the same segments, the broken ones left out";

  Ground banded, mapped_ground, one_band, through_cairo;
  plain.paint(banded.cr, 0.3, 0.5, 1);
  mapped.paint(mapped_ground.cr, 0.3, 0.5, 1);
  {
    // The serial scope covers only this block, and the budget is set to 0 again before the cairo
    // drawing below.
    platform::SerialBandsScope serial;
    platform::set_band_budget(1);
    traced(lines, m).paint(one_band.cr, 0.3, 0.5, 1);
    platform::set_band_budget(0);
  }
  // Inside a group cairo composites the mask itself.
  cairo_push_group(through_cairo.cr);
  // SOURCE copies the ground into the group unchanged, so the lines then blend over the same
  // pixels as in the other drawings.
  cairo_set_operator(through_cairo.cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(through_cairo.cr, through_cairo.s, 0, 0);
  cairo_paint(through_cairo.cr);
  cairo_set_operator(through_cairo.cr, CAIRO_OPERATOR_OVER);
  traced(lines, m).paint(through_cairo.cr, 0.3, 0.5, 1);
  cairo_pop_group_to_source(through_cairo.cr);
  // The group already contains the ground, so it has to replace the target; with OVER the
  // half-transparent ground would be blended a second time.
  cairo_set_operator(through_cairo.cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(through_cairo.cr);

  const std::vector<std::uint8_t> ours = banded.bytes();
  EXPECT_EQ(ours, mapped_ground.bytes()) << "mapped on the pool as traced one point at a time";
  EXPECT_EQ(ours, one_band.bytes()) << "the bands change nothing";
  const std::vector<std::uint8_t> theirs = through_cairo.bytes();
  ASSERT_EQ(ours.size(), theirs.size());
  int worst = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
  EXPECT_LE(worst, 1) << "cairo's rounding, no more";
  // Guards against a hollow pass, since four drawings without any lines would also be equal.
  EXPECT_NE(ours, Ground().bytes()) << "the lines drew";
}

}  // namespace skiabridge
