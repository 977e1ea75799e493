/*
 * Checks how a selection becomes an outline, first as closed contours of pixel corners, then as
 * path data for drawing, with a cache in front, and as SVG path text with a tolerance for dropping
 * corners. Coverage of 128 or more counts as inside. Small masks are compared with corners worked
 * out by hand. Larger ones are traced, filled again by cairo or rsvg-convert, and compared with
 * the mask pixel by pixel, so the tracing is judged by an independent renderer.
 */
#include "raster-engine/selection/selection_outlines.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace photodoc {
namespace {

// Turns '#' into 255 and any other character into 0. There must be at least one row, and none
// longer than the first, because the first sets the width.
Plane8 plane_of(const std::vector<std::string>& rows) {
  Plane8 p = Plane8::allocate(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows[0].size()));
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x) p.row(static_cast<std::int32_t>(y))[x] = rows[y][x] == '#' ? 255 : 0;
  return p;
}

// Twice the signed area in screen coordinates (y down): positive clockwise.
long long twice_area(const OutlineContour& c) {
  long long sum = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const OutlineCorner& a = c[i];
    // The index wraps so that the last corner joins the first.
    const OutlineCorner& b = c[(i + 1) % c.size()];
    // Widened before multiplying so that large coordinates cannot overflow. The unit square (0,0),
    // (1,0), (1,1), (0,1) adds up 0 + 1 + 1 + 0 = 2, twice its area.
    sum += static_cast<long long>(a.x) * b.y - static_cast<long long>(b.x) * a.y;
  }
  return sum;
}

// True when `got` is `want` rotated.
bool same_cycle(const OutlineContour& got, const OutlineContour& want) {
  if (got.size() != want.size()) return false;
  // Tracing may start at any corner, so each start is tried. Only the start may differ, not the
  // direction, so a match also confirms which way the contour runs.
  for (std::size_t shift = 0; shift < got.size(); ++shift) {
    bool all = true;
    for (std::size_t i = 0; i < got.size() && all; ++i) all = got[(i + shift) % got.size()] == want[i];
    if (all) return true;
  }
  return false;
}

// The contours filled even-odd, without anti-aliasing, as an inside/outside grid.
std::vector<std::uint8_t> fill_even_odd(const std::vector<OutlineContour>& contours, std::int32_t rows,
                                        std::int32_t cols) {
  const svgscene::cairo::Surface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, cols, rows));
  const svgscene::cairo::Context context(cairo_create(surface.get()));
  // s and cr are borrowed from the two wrappers, which own the cairo objects until the function
  // returns.
  cairo_surface_t* s = surface.get();
  cairo_t* cr = context.get();
  // Corners lie on whole coordinates, so without smoothing a pixel is either fully covered or not
  // at all.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // All contours go into one path before the single fill. Filled one by one, a hole would be
  // painted over instead of left open.
  for (const OutlineContour& c : contours) {
    cairo_move_to(cr, c[0].x, c[0].y);
    for (std::size_t i = 1; i < c.size(); ++i) cairo_line_to(cr, c[i].x, c[i].y);
    cairo_close_path(cr);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  // Cairo requires a flush before its pixel memory is read directly.
  cairo_surface_flush(s);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(rows) * cols);
  // Cairo's rows may be padded beyond cols, so they are addressed by its stride and copied into a
  // grid without gaps.
  for (std::int32_t y = 0; y < rows; ++y)
    for (std::int32_t x = 0; x < cols; ++x)
      out[static_cast<std::size_t>(y) * cols + x] = cairo_image_surface_get_data(s)[y * cairo_image_surface_get_stride(s) + x] >= 128;
  return out;
}

TEST(SelectionOutlines, threshold_is_128) {
  // One below the threshold gives no contour at all, and exactly 128 selects the whole plane. The
  // plane is 6 rows by 9 columns, while corners are x before y, so the far corner is (9, 6).
  Plane8 p = Plane8::allocate(6, 9, 127);
  EXPECT_TRUE(trace_mask_outline(p, 0, 0).empty());
  p.fill(128);
  const auto contours = trace_mask_outline(p, 0, 0);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_TRUE(same_cycle(contours[0], {{0, 0}, {9, 0}, {9, 6}, {0, 6}}));
}

TEST(SelectionOutlines, single_pixel_is_circled_clockwise_in_document_coordinates) {
  // The two offsets are x, then y, and are added to each corner, so the pixel at row 0, column 0
  // starts at (20, 10).
  const auto contours = trace_mask_outline(plane_of({"#.", ".."}), 20, 10);
  ASSERT_EQ(contours.size(), 1u);
  EXPECT_TRUE(same_cycle(contours[0], {{20, 10}, {21, 10}, {21, 11}, {20, 11}}));
}

TEST(SelectionOutlines, diagonal_neighbours_share_one_contour) {
  // Both diagonals are tried. Either way the contour passes the shared corner twice, which makes 4
  // + 4 = 8 corners instead of two contours of four.
  for (const auto& rows : {std::vector<std::string>{"#.", ".#"}, std::vector<std::string>{".#", "#."}}) {
    const auto contours = trace_mask_outline(plane_of(rows), 0, 0);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours[0].size(), 8u);
  }
}

TEST(SelectionOutlines, hole_runs_against_its_ring) {
  const auto contours = trace_mask_outline(plane_of({"####", "#..#", "#..#", "####"}), 0, 0);
  ASSERT_EQ(contours.size(), 2u);
  // The sum and the minimum do not depend on which contour comes first. The minimum below then
  // shows that one of the two runs the other way.
  EXPECT_EQ(twice_area(contours[0]) + twice_area(contours[1]), 2 * (16 - 4)) << "outer +16, hole -4";
  EXPECT_LT(std::min(twice_area(contours[0]), twice_area(contours[1])), 0);
}

TEST(SelectionOutlines, traced_outlines_fill_back_to_the_mask) {
  // A fixed seed repeats the same masks from run to run, so a failing trial can be reproduced.
  std::mt19937 random(7);
  for (int trial = 0; trial < 6; ++trial) {
    // Sizes run from 37 by 53 to 92 by 88, and the share of selected pixels below from 0.2 to 0.8.
    const std::int32_t rows = 37 + trial * 11, cols = 53 + trial * 7;
    Plane8 p = Plane8::allocate(rows, cols);
    // Blobs of different densities, single pixels and corner contacts included.
    std::bernoulli_distribution inside(0.2 + 0.12 * trial);
    for (std::int32_t y = 0; y < rows; ++y)
      for (std::int32_t x = 0; x < cols; ++x) p.row(y)[x] = inside(random) ? 200 : 60;
    const auto contours = trace_mask_outline(p, 0, 0);
    for (const auto& c : contours) {
      ASSERT_GE(c.size(), 4u);
      for (std::size_t i = 0; i < c.size(); ++i) {
        // Adding the size before subtracting 1 keeps the unsigned index from dropping below zero
        // at i = 0.
        const OutlineCorner& a = c[(i + c.size() - 1) % c.size()];
        const OutlineCorner& b = c[i];
        const OutlineCorner& n = c[(i + 1) % c.size()];
        // Three neighbours with the same x or the same y lie on one straight edge, so the middle
        // one would be a superfluous point.
        EXPECT_FALSE((a.x == b.x && b.x == n.x) || (a.y == b.y && b.y == n.y)) << "only true corners";
      }
    }
    const std::vector<std::uint8_t> filled = fill_even_odd(contours, rows, cols);
    for (std::int32_t y = 0; y < rows; ++y)
      for (std::int32_t x = 0; x < cols; ++x)
        ASSERT_EQ(filled[static_cast<std::size_t>(y) * cols + x], p.row(y)[x] >= 128) << "trial " << trial << " at " << x << "," << y;
  }
}

TEST(SelectionOutlines, outline_path_of_plain_rectangle_and_empty_selection) {
  Selection none;
  EXPECT_TRUE(selection_outline_path(none).segments.empty());
  Selection rect;
  rect.bounds = {2, 1, 5, 4};
  const svgscene::PathData path = selection_outline_path(rect);
  // Four corners and a closing segment. Bounds are top and left first while points are x and y, so
  // {2, 1, 5, 4} starts at (1, 2) and has its opposite corner at (4, 5).
  ASSERT_EQ(path.segments.size(), 5u);
  EXPECT_EQ(path.segments[0].p0.x, 1);
  EXPECT_EQ(path.segments[0].p0.y, 2);
  EXPECT_EQ(path.segments[2].p0.x, 4);
  EXPECT_EQ(path.segments[2].p0.y, 5);
  EXPECT_EQ(path.segments[4].kind, svgscene::SegmentKind::close);
}

TEST(SelectionOutlines, cache_traces_again_only_after_a_change) {
  SelectionOutlineCache cache;
  Selection s;
  s.bounds = {0, 0, 2, 2};
  s.mask = plane_of({"#.", ".."});
  EXPECT_EQ(cache.outline(s).segments.size(), 5u);
  s.mask->row(1)[1] = 255;  // changed in place: the old outline stays until told
  EXPECT_EQ(cache.outline(s).segments.size(), 5u);
  // Needed after writing into the mask in place, because the cache does not notice such a write by
  // itself.
  cache.invalidate();
  EXPECT_EQ(cache.outline(s).segments.size(), 9u) << "two pixels touching at a corner: one contour of eight";
  s.bounds = {5, 7, 6, 8};
  s.mask = plane_of({"#"});
  // No invalidate this time: with new bounds and a new mask the cache traces again by itself. The
  // path then starts at x = 7, the new left edge.
  const svgscene::PathData& moved = cache.outline(s);
  ASSERT_EQ(moved.segments.size(), 5u);
  EXPECT_EQ(moved.segments[0].p0.x, 7);
}

TEST(SelectionWorkPath, rectangle_without_plane_writes_four_corners) {
  Selection s;
  s.bounds = {2, 1, 5, 4};
  // Each pair is x, then y. The tolerance of 2.0 does not cost the 3 by 3 rectangle any of its
  // corners.
  EXPECT_EQ(selection_to_work_path(s, 2.0), "M1 2L4 2L4 5L1 5Z");
  EXPECT_EQ(selection_to_work_path(Selection{}, 2.0), "");
}

TEST(SelectionWorkPath, tolerance_decides_which_corners_stay) {
  Selection s;
  s.bounds = {0, 0, 3, 3};
  s.mask = plane_of({"##.", "###", "###"});
  // The first corner is written with M, so six corners show up as five L commands.
  const std::string all = selection_to_work_path(s, 0);
  // Six true corners of the notched square, each written.
  EXPECT_EQ(std::count(all.begin(), all.end(), 'L'), 5) << all;
  EXPECT_EQ(all.back(), 'Z');
  // No corner of a 3 by 3 shape lies 100 away from any chord, so nothing between the two anchor
  // corners survives, and two points enclose no area.
  EXPECT_EQ(selection_to_work_path(s, 100), "") << "two corners left: dropped";
}

TEST(SelectionWorkPath, simplify_keeps_only_corners_beyond_tolerance) {
  // A shallow staircase with one far corner.
  const OutlineContour line{{0, 0}, {10, 1}, {20, 0}, {30, 12}, {40, 0}};
  std::vector<std::uint8_t> keep(line.size(), 0);
  // Against the chord from (0, 0) to (40, 0), corner 3 is farthest at 12 and stays. Against the
  // chord to (30, 12), corner 2 stays at 7.4. Corner 1 is then 1 off the line to (20, 0), so 2.0
  // drops it and 0.5 keeps it. The end corners are not marked here; that is left to the caller.
  simplify_polyline(line, 0, 4, keep, 2.0);
  EXPECT_EQ(keep, (std::vector<std::uint8_t>{0, 0, 1, 1, 0})) << "(20, 0) lies 7.4 off the chord to (30, 12)";
  // Cleared so that marks from the first run cannot pass for results of the second.
  std::fill(keep.begin(), keep.end(), 0);
  simplify_polyline(line, 0, 4, keep, 0.5);
  EXPECT_EQ(keep, (std::vector<std::uint8_t>{0, 1, 1, 1, 0}));
  // A degenerate chord measures to its first corner.
  const OutlineContour loop{{0, 0}, {3, 4}, {0, 0}};
  std::vector<std::uint8_t> k2(3, 0);
  // Start and end coincide, so the chord has no direction to measure against. (3, 4) is 5 away
  // from the point, just over 4.9.
  simplify_polyline(loop, 0, 2, k2, 4.9);
  EXPECT_EQ(k2[1], 1);
}

// The work path as SVG rendered by librsvg lands on the mask's pixels, except
// within the simplification tolerance of the outline.
TEST(SelectionWorkPath, rsvg_renders_the_work_path_onto_the_mask) {
  if (!korvi::testing::program_on_path("rsvg-convert") || !korvi::testing::program_on_path("convert")) {
    GTEST_SKIP() << "rsvg-convert or ImageMagick's convert is not installed";
  }
  const std::int32_t rows = 90, cols = 120;
  Selection s;
  s.bounds = {0, 0, rows, cols};
  s.mask = Plane8::allocate(rows, cols);
  for (std::int32_t y = 0; y < rows; ++y)
    for (std::int32_t x = 0; x < cols; ++x) {
      // Measured from the pixel's centre. The disc of radius 38 around x = 60, y = 45 stays clear
      // of all four borders.
      const double dx = x + 0.5 - 60, dy = y + 0.5 - 45;
      const bool disc = dx * dx + dy * dy < 38 * 38;
      // A rectangle 18 wide and 24 high, off the disc's centre but wholly inside it, so the path
      // needs a second contour.
      const bool hole = std::abs(dx - 5) < 9 && std::abs(dy + 4) < 12;
      s.mask->row(y)[x] = disc && !hole ? 255 : 0;
    }
  const double tolerance = 1.0;
  const std::string d = selection_to_work_path(s, tolerance);
  ASSERT_FALSE(d.empty());
  korvi::testing::TempDir dir;
  {
    // The stream lives in its own block so that the file is closed and fully written before
    // rsvg-convert reads it.
    std::ofstream svg(dir / "path.svg");
    // The picture has the mask's size, so one path unit is one pixel. White on black makes
    // brightness stand for coverage, and the even-odd rule keeps the hole open.
    svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << cols << "' height='" << rows
        << "'><rect width='100%' height='100%' fill='black'/><path fill='white' fill-rule='evenodd' d='" << d
        << "'/></svg>";
  }
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", (dir / "path.png").string(), (dir / "path.svg").string()}, {}, &error)) << error;
  // Reduced to 8-bit grey so that each pixel is one value to hold against 128.
  ASSERT_TRUE(korvi::testing::run_program({"convert", (dir / "path.png").string(), "-colorspace", "gray", "-depth", "8", (dir / "path.pgm").string()}, {}, &error)) << error;
  const testing::PnmImage image = testing::read_pnm(dir / "path.pgm");
  // The size has to match first, because the loop below indexes the pixels with the mask's rows
  // and cols.
  ASSERT_EQ(image.width, cols);
  ASSERT_EQ(image.height, rows);
  // A pixel may differ only next to the outline (within the tolerance plus
  // half a pixel of anti-aliasing).
  const auto contours = trace_mask_outline(*s.mask, 0, 0);
  int differing = 0, far = 0;
  for (std::int32_t y = 0; y < rows; ++y)
    for (std::int32_t x = 0; x < cols; ++x) {
      const bool want = s.mask->row(y)[x] >= 128;
      const bool got = image.pixels[static_cast<std::size_t>(y) * cols + x] >= 128;
      if (want == got) continue;
      ++differing;
      double nearest = 1e9;
      for (const auto& c : contours)
        for (std::size_t i = 0; i < c.size(); ++i) {
          const OutlineCorner& a = c[i];
          const OutlineCorner& b = c[(i + 1) % c.size()];
          const double px = x + 0.5, py = y + 0.5;
          const double vx = b.x - a.x, vy = b.y - a.y;
          // Projects the pixel's centre onto the edge. Clamping to 0…1 keeps the foot between the
          // two corners, so the distance is to the edge itself and not to its endless line.
          const double t = std::clamp(((px - a.x) * vx + (py - a.y) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
          nearest = std::min(nearest, std::hypot(px - a.x - t * vx, py - a.y - t * vy));
        }
      // With a tolerance of 1.0 the limit is 1.75 pixels from the traced outline.
      if (nearest > tolerance + 0.75) ++far;
    }
  EXPECT_EQ(far, 0);
  // Even differences close to the outline are limited, to fewer than 200 of the 10,800 pixels, so
  // a path that is slightly off all the way round does not pass.
  EXPECT_LT(differing, 200) << "a simplified disc differs only along its rim";
}

}  // namespace
}  // namespace photodoc
