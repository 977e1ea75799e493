// Page furniture in device pixels: grid spacing limits, the margin, guides,
// the pixel grid threshold and the checkerboard's phase.
#include <gtest/gtest.h>

#include <cstdint>

#include "SkiaBridge/page_furniture.h"
#include "vector-engine/render/cairo_objects.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace skiabridge {

namespace {

// Draws page furniture through cairo on a small surface and checks counts of changed pixels,
// single sampled pixels or computed grid positions. frame_at builds the shared frame: a 500 by 300
// page at the given scale and offset, shown in a 200 by 120 view. marked_pixels runs one paint
// callback on a fresh white surface, so results of separate calls can be compared directly.
FurnitureFrame frame_at(double scale, double x0 = 0, double y0 = 0) {
  FurnitureFrame f;
  cairo_matrix_init(&f.m, scale, 0, 0, scale, x0, y0);
  f.width = 200;
  f.height = 120;
  f.wx = 0;
  f.wy = 0;
  f.ww = 500;
  f.wh = 300;
  return f;
}

// Draws with `paint` on a white 200 × 120 surface and counts the pixels
// that are no longer white.
template <typename Paint>
int marked_pixels(Paint paint, std::uint32_t* sample = nullptr, int sx = 0, int sy = 0) {
  const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 120));
  cairo_surface_t* surface = owned.get();
  {
    // The context lives in its own block so that it is released before the pixels are read.
    const svgscene::cairo::Context cr(cairo_create(surface));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    paint(cr.get());
  }
  // Cairo may hold back drawing; flushing is required before its image data is read directly.
  cairo_surface_flush(surface);
  int count = 0;
  for (int y = 0; y < 120; ++y) {
    // Rows are stepped by the stride in bytes, which need not equal width times four.
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                                             y * cairo_image_surface_get_stride(surface));
    for (int x = 0; x < 200; ++x) count += row[x] != 0xFFFFFFFFu;
    if (sample && y == sy) *sample = row[sx];
  }
  return count;
}

}  // namespace

TEST(PageFurniture, grid_levels_below_two_pixels_are_skipped) {
  WexoGridConfig grid;
  EXPECT_TRUE(grid_major_xs(frame_at(0.15), grid).empty()) << "1.5 pixels apart";
  // Lines are 10 units apart by default. At 0.2 that is 2 pixels, and the 500-unit page covers
  // 100, so both ends included there are 100 / 2 + 1 = 51 lines.
  EXPECT_EQ(grid_major_xs(frame_at(0.2), grid).size(), 51u) << "every 2 pixels over 100";
  grid.origin_margin = true;
  grid.margin = 36;
  const std::vector<double> xs = grid_major_xs(frame_at(1), grid);
  ASSERT_FALSE(xs.empty());
  // Stepping back from 36 by 10 gives 26, 16 and 6, the first line on the page.
  EXPECT_DOUBLE_EQ(xs.front(), 6) << "lines pass through the margin at 36";
  // Subdivisions whose spacing falls below 2 pixels leave the major lines.
  grid.origin_margin = false;
  // Four parts make 2.5 units each: 2.5 pixels at scale 1, which are drawn, and 1.5 at scale 0.6,
  // which are not. The coarse drawing must then equal the one without subdivisions.
  grid.subdiv_x = grid.subdiv_y = 4;
  const int with_minor = marked_pixels([&](cairo_t* cr) { drawGrid(cr, frame_at(1), grid); });
  const int coarse = marked_pixels([&](cairo_t* cr) { drawGrid(cr, frame_at(0.6), grid); });
  WexoGridConfig plain;
  EXPECT_EQ(coarse, marked_pixels([&](cairo_t* cr) { drawGrid(cr, frame_at(0.6), plain); }));
  EXPECT_GT(with_minor, marked_pixels([&](cairo_t* cr) { drawGrid(cr, frame_at(1), plain); }));
}

TEST(PageFurniture, margin_needs_room_and_guides_follow_a_drag) {
  // At 0.4 the page fills the view exactly, 200 by 120 pixels.
  FurnitureFrame f = frame_at(0.4);
  EXPECT_EQ(marked_pixels([&](cairo_t* cr) { drawPageMargin(cr, f, 300); }), 0) << "500 - 600 is no rectangle";
  EXPECT_GT(marked_pixels([&](cairo_t* cr) { drawPageMargin(cr, f, 36); }), 0);
  svgscene::Scene scene(svgscene::parse_svg(
      "<svg><g id='wexo_guides_layer'><line id='g1' data-wexo-guide='v' x1='100' y1='0' x2='100' y2='300'/></g></svg>"));
  const svgscene::Node& layer = scene.svg_root()->children.front();
  // A one-pixel line without smoothing on the pixel left of the exact edge.
  std::uint32_t at = 0;
  // The guide at 100 falls on 40 device pixels, hence the sample at 39. Dragged to 200 it falls on
  // 80 and is sampled at 79, although the line element still says 100.
  marked_pixels([&](cairo_t* cr) { drawGuides(cr, f, layer, svgscene::Mat3{}, {}); }, &at, 39, 50);
  EXPECT_EQ(at, 0xFF00D0FFu);
  marked_pixels([&](cairo_t* cr) { drawGuides(cr, f, layer, svgscene::Mat3{}, {true, "g1", "v", 200}); }, &at, 79, 50);
  EXPECT_EQ(at, 0xFF00D0FFu) << "drawn at the dragged coordinate";
}

TEST(PageFurniture, pixel_grid_from_800_percent_and_a_checker_that_pans) {
  // One unit is 8 pixels wide here, the smallest size that shows the grid; 7.99 already hides it.
  FurnitureFrame f = frame_at(8);
  EXPECT_GT(marked_pixels([&](cairo_t* cr) { drawPixelGrid(cr, f); }), 0);
  f = frame_at(7.99);
  EXPECT_EQ(marked_pixels([&](cairo_t* cr) { drawPixelGrid(cr, f); }), 0);
  std::uint32_t first = 0, moved = 0;
  marked_pixels([&](cairo_t* cr) { drawTransparencyChecker(cr, frame_at(1)); }, &first, 2, 2);
  // The offset of 8 pixels equals one cell, so the sampled pixel moves from a grey cell to the
  // white one beside it.
  marked_pixels([&](cairo_t* cr) { drawTransparencyChecker(cr, frame_at(3, 8, 0)); }, &moved, 2, 2);
  EXPECT_EQ(first, 0xFFCCCCCCu);
  EXPECT_EQ(moved, 0xFFFFFFFFu) << "panned by one cell, whatever the zoom";
}

}  // namespace skiabridge
