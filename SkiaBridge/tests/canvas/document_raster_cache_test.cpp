// The document raster: pans inside its margin reuse it, pans beyond move its
// pixels and draw only what they uncovered, and the result equals a raster
// drawn whole.
#include <gtest/gtest.h>

#include <cstring>

#include "SkiaBridge/document_raster_cache.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

namespace {

// A pattern with a different colour at every world point, so that any
// misplaced pixel shows.
void draw_pattern(cairo_t* cr, const svgscene::Rect&) {
  for (int i = 0; i < 40; ++i) {
    cairo_set_source_rgba(cr, (i * 37 % 255) / 255.0, (i * 91 % 255) / 255.0, (i * 53 % 255) / 255.0, 0.8);
    cairo_rectangle(cr, i * 13 % 170, i * 29 % 110, 17 + i % 9, 11 + i % 7);
    cairo_fill(cr);
  }
}

cairo_matrix_t camera_at(double x, double y) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, 1.5, 0, 0, 1.5, x, y);
  return m;
}

// The drawable as the frame shows it: the raster placed at its origin.
std::vector<std::uint32_t> shown(cairo_surface_t* raster, int x, int y, int w, int h) {
  const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  cairo_surface_t* frame = owned.get();
  {
    const svgscene::cairo::Context cr(cairo_create(frame));
    cairo_set_source_surface(cr.get(), raster, x, y);
    cairo_paint(cr.get());
  }
  cairo_surface_flush(frame);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (int row = 0; row < h; ++row) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(row) * w,
                cairo_image_surface_get_data(frame) + row * cairo_image_surface_get_stride(frame),
                static_cast<std::size_t>(w) * 4);
  }
  return pixels;
}

}  // namespace

TEST(DocumentRasterCache, pans_reuse_or_shift_and_match_a_whole_redraw) {
  const int w = 120, h = 80, margin = 16;
  DocumentRasterCache cache(margin);
  int x = 0, y = 0, draws = 0;
  auto draw = [&](cairo_t* cr, const svgscene::Rect& clip) {
    ++draws;
    draw_pattern(cr, clip);
  };
  ASSERT_NE(cache.ensure(1, camera_at(0, 0), w, h, draw, &x, &y), nullptr);
  EXPECT_EQ(cache.lastUse(), DocumentRasterCache::LastUse::drawn);
  EXPECT_EQ(draws, 1);
  struct Pan {
    double x, y;
    DocumentRasterCache::LastUse use;
  };
  const Pan pans[] = {{10, -5, DocumentRasterCache::LastUse::reused},
                      {-40, 7, DocumentRasterCache::LastUse::shifted},
                      {23, 31, DocumentRasterCache::LastUse::shifted},
                      {-400, 0, DocumentRasterCache::LastUse::drawn},
                      {0.5, 0, DocumentRasterCache::LastUse::drawn}};
  double at_x = 0, at_y = 0;
  for (const Pan& pan : pans) {
    SCOPED_TRACE(pan.x);
    at_x += pan.x;
    at_y += pan.y;
    cairo_surface_t* raster = cache.ensure(1, camera_at(at_x, at_y), w, h, draw, &x, &y);
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(cache.lastUse(), pan.use);
    DocumentRasterCache fresh(margin);
    int fx = 0, fy = 0;
    cairo_surface_t* whole = fresh.ensure(1, camera_at(at_x, at_y), w, h, draw, &fx, &fy);
    EXPECT_EQ(shown(raster, x, y, w, h), shown(whole, fx, fy, w, h));
  }
  // A new epoch or scale draws anew.
  cache.ensure(2, camera_at(at_x, at_y), w, h, draw, &x, &y);
  EXPECT_EQ(cache.lastUse(), DocumentRasterCache::LastUse::drawn);
  cairo_matrix_t zoomed = camera_at(at_x, at_y);
  zoomed.xx = 2;
  cache.ensure(2, zoomed, w, h, draw, &x, &y);
  EXPECT_EQ(cache.lastUse(), DocumentRasterCache::LastUse::drawn);
}

}  // namespace skiabridge
