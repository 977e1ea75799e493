// The selection's ants found in device pixels: the edge follows the camera
// and in-place changes, a view that cuts the selection draws no false edge,
// the dash marches with the phase, and a rotated camera still draws.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>

#include "SkiaBridge/canvas-tools/raster_view_ants.h"
#include "raster-engine/document/plane8.h"
#include "raster-engine/document/selection.h"

namespace skiabridge {

namespace {

constexpr std::uint32_t kBase = 0x80808080u;
constexpr std::uint32_t kDash = 0xC0404040u;

// A 10 x 8 selection at document (4, 3) with a one-pixel hole at (7, 5).
photodoc::Selection holed_selection() {
  photodoc::Selection selection;
  selection.bounds = {3, 4, 11, 14};
  selection.mask = photodoc::Plane8::allocate(8, 10, 255);
  selection.mask->row(2)[3] = 0;
  return selection;
}

struct Surface {
  explicit Surface(int size) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size)) {
    cr = cairo_create(surface);
  }
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  void clear() {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  std::uint32_t at(int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, data + y * cairo_image_surface_get_stride(surface) + x * 4, 4);
    return pixel;
  }
  int painted() {
    int count = 0;
    const int size = cairo_image_surface_get_width(surface);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) count += at(x, y) != 0 ? 1 : 0;
    }
    return count;
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

cairo_matrix_t camera(double scale, double x0, double y0) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, scale, 0, 0, scale, x0, y0);
  return m;
}

TEST(RasterViewAnts, edge_follows_camera_and_in_place_changes) {
  photodoc::Selection selection = holed_selection();
  RasterViewAnts ants;
  Surface s(64);
  ants.draw(s.cr, selection, camera(1, 0, 0), 1, 0);
  // The ring of the rectangle and the four pixels around the hole.
  EXPECT_EQ(s.painted(), 2 * 10 + 2 * 6 + 4);
  for (const auto [x, y] : {std::pair{4, 3}, {13, 10}, {7, 4}, {6, 5}, {8, 5}, {7, 6}}) {
    const std::uint32_t pixel = s.at(x, y);
    EXPECT_TRUE(pixel == kBase || pixel == kDash) << x << "," << y << " " << std::hex << pixel;
  }
  EXPECT_EQ(s.at(7, 5), 0u);   // the hole
  EXPECT_EQ(s.at(5, 4), 0u);   // inside, off the edge
  EXPECT_EQ(s.at(3, 3), 0u);   // outside

  // Zoomed by 3 and moved: the edge is one device pixel inside each border,
  // and nothing stays where the last camera had it.
  s.clear();
  ants.draw(s.cr, selection, camera(3, 2, 1), 1, 0);
  EXPECT_NE(s.at(2 + 12, 1 + 9), 0u);
  EXPECT_EQ(s.at(2 + 13, 1 + 10), 0u);
  EXPECT_NE(s.at(2 + 20, 1 + 16), 0u);  // the hole's left neighbour, by the hole
  EXPECT_EQ(s.at(2 + 19, 1 + 16), 0u);
  EXPECT_EQ(s.at(4, 3), 0u);
  EXPECT_EQ(s.painted(), 2 * 30 + 2 * 22 + 4 * 3);

  // The mask changed in place: same bounds, same block.
  selection.mask->row(2)[3] = 255;
  ants.invalidate();
  s.clear();
  ants.draw(s.cr, selection, camera(1, 0, 0), 1, 0);
  EXPECT_EQ(s.painted(), 2 * 10 + 2 * 6);
}

TEST(RasterViewAnts, view_cutting_the_selection_draws_no_edge_there) {
  photodoc::Selection selection;
  selection.bounds = {0, 0, 100, 100};  // a plain rectangle
  RasterViewAnts ants;
  Surface s(32);
  ants.draw(s.cr, selection, camera(1, -20, -20), 1, 0);
  EXPECT_EQ(s.painted(), 0);
  // A clip smaller than the surface bounds the paint, not the edge.
  cairo_rectangle(s.cr, 0, 0, 16, 32);
  cairo_clip(s.cr);
  ants.draw(s.cr, selection, camera(1, 10, 10), 1, 0);
  EXPECT_NE(s.at(10, 20), 0u);
  EXPECT_EQ(s.at(20, 10), 0u);
  cairo_reset_clip(s.cr);
  ants.draw(s.cr, selection, camera(1, 10, 10), 1, 0);
  EXPECT_NE(s.at(20, 10), 0u);
}

TEST(RasterViewAnts, dash_marches_with_the_phase_and_backing_scale) {
  const photodoc::Selection selection = holed_selection();
  RasterViewAnts ants;
  Surface s(64);
  ants.draw(s.cr, selection, camera(1, 0, 0), 1, 0);
  const std::uint32_t before = s.at(8, 3);
  s.clear();
  ants.draw(s.cr, selection, camera(1, 0, 0), 1, 4);
  EXPECT_NE(s.at(8, 3), before);
  EXPECT_TRUE(before == kBase || before == kDash);
  // Backing scale 2: the edge is two device pixels wide.
  s.clear();
  ants.draw(s.cr, selection, camera(2, 0, 0), 2, 0);
  EXPECT_NE(s.at(10, 7), 0u);
  EXPECT_EQ(s.at(10, 8), 0u);
}

TEST(RasterViewAnts, rotated_camera_strokes_the_outline) {
  const photodoc::Selection selection = holed_selection();
  RasterViewAnts ants;
  Surface s(64);
  cairo_matrix_t m;
  cairo_matrix_init_rotate(&m, 0.5);
  cairo_matrix_translate(&m, 20, 0);
  ants.draw(s.cr, selection, m, 1, 0);
  EXPECT_GT(s.painted(), 20);
}

}  // namespace

}  // namespace skiabridge
