// Polygon coverage: exact area on straight edges, edges cut by the plane's
// sides, union by maximum, and the hardening threshold.
#include "raster-engine/kernels/polygon_coverage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace photodoc::fast {
namespace {

// The buffer starts at 77, so an expected 0 proves that uncovered pixels are written too.
std::vector<std::uint8_t> fill(const std::vector<std::vector<PointD>>& polygons, const IRect& rect) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(rect.height() * rect.width()), 77);
  rasterize_polygons_u8(polygons, rect, out.data(), rect.width());
  return out;
}

// Points are given x first, while the rects start with the top row.
std::vector<PointD> box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

TEST(PolygonCoverage, half_covered_pixels_and_the_planes_sides) {
  struct Case {
    const char* name;
    std::vector<PointD> polygon;
    IRect rect;
    std::vector<std::uint8_t> expected;
  };
  // A half covered pixel is 127.5 and rounds up to 128. In the offset case the rect starts at
  // column 10, so the box from x = 10 to 12 fills the first two of its three pixels.
  const Case cases[] = {
      {"half pixels", box(0.5, 0, 1.5, 1), {0, 0, 1, 3}, {128, 128, 0}},
      {"past the right side", box(1, 0, 9, 1), {0, 0, 1, 3}, {0, 255, 255}},
      {"in from the left", box(-5, 0, 1.5, 1), {0, 0, 1, 3}, {255, 128, 0}},
      {"offset rect", box(10, 20, 12, 21), {20, 10, 21, 13}, {255, 255, 0}},
      {"reversed winding", {{0, 0}, {0, 1}, {2, 1}, {2, 0}}, {0, 0, 1, 3}, {255, 255, 0}},
      {"two points skipped", {{0, 0}, {3, 1}}, {0, 0, 1, 3}, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(fill({c.polygon}, c.rect), c.expected) << c.name;
}

TEST(PolygonCoverage, triangle_area_is_exact) {
  // Right triangle (0,0) (8,0) (0,8): area 32 pixels.
  const std::vector<std::uint8_t> out = fill({{{0, 0}, {8, 0}, {0, 8}}}, {0, 0, 8, 8});
  const double total = std::accumulate(out.begin(), out.end(), 0.0) / 255;
  // The area is 28 full pixels plus 8 halves on the diagonal. Each half may be off by 0.5 / 255
  // through rounding, which gives the tolerance.
  EXPECT_NEAR(total, 32, 8 * 0.5 / 255 + 1e-9);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[7], 128);         // the diagonal halves (0, 7)
  EXPECT_EQ(out[7 * 8 + 7], 0);
}

TEST(PolygonCoverage, overlapping_polygons_unite_by_maximum) {
  // The first pixel gets 255, 128 and 255 from the three boxes and keeps 255. The repeated box
  // must not change the result.
  const std::vector<std::uint8_t> out = fill({box(0, 0, 2, 1), box(0.5, 0, 3, 1), box(0, 0, 2, 1)}, {0, 0, 1, 4});
  EXPECT_EQ(out, (std::vector<std::uint8_t>{255, 255, 255, 0}));
}

TEST(PolygonCoverage, threshold_hardens_at_128) {
  std::uint8_t bytes[] = {0, 127, 128, 255, 9};
  // The row has 4 pixels but a step of 5, so the trailing 9 is padding and must survive.
  threshold_coverage(bytes, 1, 4, 5);
  EXPECT_EQ((std::vector<std::uint8_t>(bytes, bytes + 5)), (std::vector<std::uint8_t>{0, 0, 255, 255, 9}));
}

}  // namespace
}  // namespace photodoc::fast
