// Shape and feather coverage against other renderers on the same input:
// Cairo's A8 fill of the same path and the geometric area for the marquee
// and lasso rasterisers, and libvips' Gaussian blur of the same mask for
// Feather. A missing vips skips its check.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "raster-engine/selection/selection_modifiers.h"
#include "raster-engine/selection/selection_state.h"
#include "raster-engine/selection/shape_selections.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/render/cairo_objects.h"

namespace photodoc {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::int32_t kRows = 120, kCols = 160;
const IRect kCanvas{0, 0, kRows, kCols};

// Cairo's A8 coverage of the path at each pixel row's four sample lines
// (row + 1/8, 3/8, 5/8, 7/8), averaged: the path is drawn 4K times taller
// (K odd, so one Cairo row is centred on each sample line) and the rows on
// the sample lines are read. With `plain` the fill is read as it is.
std::vector<int> cairo_coverage(const std::function<void(cairo_t*)>& path, bool plain, bool anti_alias) {
  constexpr int K = 15;
  const int scale = plain ? 1 : 4 * K;
  const svgscene::cairo::Surface owned(cairo_image_surface_create(CAIRO_FORMAT_A8, kCols, kRows * scale));
  const svgscene::cairo::Context context(cairo_create(owned.get()));
  cairo_surface_t* surface = owned.get();
  cairo_t* cr = context.get();
  cairo_set_antialias(cr, anti_alias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_scale(cr, 1, scale);
  path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<int> out(static_cast<std::size_t>(kRows) * kCols);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      int value = data[y * stride + x];
      if (!plain) {
        int sum = 0;
        for (int i = 0; i < 4; ++i) sum += data[(y * scale + ((2 * i + 1) * K - 1) / 2) * stride + x];
        value = (sum + 2) / 4;
      }
      out[static_cast<std::size_t>(y) * kCols + x] = value;
    }
  return out;
}

struct Difference {
  int worst = 0;
  double mean = 0;
  int differing = 0;
};

Difference difference(const Selection& s, const std::vector<int>& reference) {
  Difference d;
  for (std::int32_t y = 0; y < kRows; ++y)
    for (std::int32_t x = 0; x < kCols; ++x) {
      const int delta = std::abs(selection_value_at(s, y, x) - reference[static_cast<std::size_t>(y) * kCols + x]);
      d.worst = std::max(d.worst, delta);
      d.mean += delta;
      d.differing += delta != 0;
    }
  d.mean /= static_cast<double>(kRows) * kCols;
  return d;
}

double area_of(const Selection& s) {
  double area = 0;
  for (std::int32_t y = 0; y < kRows; ++y)
    for (std::int32_t x = 0; x < kCols; ++x) area += selection_value_at(s, y, x) / 255.0;
  return area;
}

double polygon_area(const std::vector<SelectionPoint>& p) {
  double twice = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& [x0, y0] = p[i];
    const auto& [x1, y1] = p[(i + 1) % p.size()];
    twice += static_cast<double>(x0) * y1 - static_cast<double>(x1) * y0;
  }
  return std::fabs(twice) / 2;
}

struct Shape {
  const char* name;
  std::function<Selection(bool anti_alias)> rasterise;
  std::function<void(cairo_t*)> path;
  double area;
};

std::vector<Shape> shapes() {
  const IRect box{7, 11, 103, 150};
  auto ellipse_path = [box](cairo_t* cr) {
    // Finely chorded, so the path is the ellipse to a millionth of a pixel.
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    for (int i = 0; i < 8192; ++i) {
      const double a = 2 * kPi * i / 8192;
      cairo_line_to(cr, cx + box.width() / 2.0 * std::cos(a), cy + box.height() / 2.0 * std::sin(a));
    }
    cairo_close_path(cr);
  };
  const std::vector<SelectionPoint> star = {{10.3f, 12.7f}, {140.2f, 20.1f}, {90.5f, 110.4f}, {30.8f, 80.2f},
                                            {70.1f, 50.3f}};
  auto polygon_path = [star](cairo_t* cr) {
    for (const auto& [x, y] : star) cairo_line_to(cr, x, y);
    cairo_close_path(cr);
  };
  return {
      {"ellipse", [box](bool aa) { return ellipse_selection(box, kCanvas, aa, nullptr, 0); }, ellipse_path,
       kPi * box.width() * box.height() / 4},
      {"polygon", [star](bool aa) { return polygon_selection(star, kCanvas, aa, nullptr, 0); }, polygon_path,
       polygon_area(star)},
  };
}

TEST(ShapeCoverageOutsideCheck, anti_aliased_coverage_matches_cairo_on_the_sample_lines) {
  for (const Shape& shape : shapes()) {
    const Selection s = shape.rasterise(true);
    const Difference sampled = difference(s, cairo_coverage(shape.path, false, true));
    EXPECT_LE(sampled.worst, 2) << shape.name;
    // Against Cairo's own fill four sample lines differ from the exact
    // pixel area only where an edge runs nearly flat; on average they agree.
    const Difference plain = difference(s, cairo_coverage(shape.path, true, true));
    EXPECT_LT(plain.mean, 0.25) << shape.name;
    EXPECT_NEAR(area_of(s), shape.area, shape.area * 0.005) << shape.name;
  }
}

TEST(ShapeCoverageOutsideCheck, aliased_coverage_matches_cairo_without_anti_aliasing) {
  for (const Shape& shape : shapes()) {
    // Cairo snaps the path to a 1/256-pixel grid, so a pixel whose centre
    // the edge passes closer than that may fall the other way.
    const Difference d = difference(shape.rasterise(false), cairo_coverage(shape.path, true, false));
    EXPECT_LE(d.differing, 4) << shape.name;
  }
}

// The hard or soft mask is written as a PGM, blurred by vips with a kernel
// reaching far (minimum amplitude 0.001) in floating point, and compared
// with Feather's coverage pixel by pixel.
TEST(FeatherOutsideCheck, feathered_coverage_matches_vips_gaussblur) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "libvips-tools is not installed";
  korvi::testing::TempDir dir;
  struct Case {
    const char* what;
    Selection selection;
    float radius;
  };
  Selection rect;
  rect.bounds = {30, 40, 90, 120};
  Selection at_edge;
  at_edge.bounds = {0, 0, 60, 70};
  std::vector<Case> cases;
  cases.push_back({"rectangle, sampled kernel", rect.clone(), 1.5f});
  cases.push_back({"rectangle", rect.clone(), 6.0f});
  cases.push_back({"rectangle, wide", rect.clone(), 20.0f});
  cases.push_back({"on the canvas edge", at_edge.clone(), 8.0f});
  cases.push_back({"anti-aliased ellipse", ellipse_selection({20, 30, 100, 140}, kCanvas, true, nullptr, 0), 4.0f});
  for (Case& c : cases) {
    Plane8 mask;
    ASSERT_TRUE(selection_to_plane(c.selection, kRows, kCols, mask));
    const auto pgm = dir / "mask.pgm";
    {
      std::ofstream out(pgm, std::ios::binary);
      out << "P5\n" << kCols << " " << kRows << "\n255\n";
      for (std::int32_t r = 0; r < kRows; ++r) out.write(reinterpret_cast<const char*>(mask.row(r)), kCols);
    }
    const std::string blurred = (dir / "blurred.v").string();
    const std::string raw = (dir / "blurred.raw").string();
    ASSERT_TRUE(korvi::testing::run_program({"vips", "gaussblur", pgm.string(), blurred, std::to_string(c.radius),
                                             "--min-ampl", "0.001", "--precision", "float"}))
        << c.what;
    ASSERT_TRUE(korvi::testing::run_program({"vips", "rawsave", blurred, raw})) << c.what;
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kRows) * kCols * sizeof(float)) << c.what;
    std::vector<float> reference(static_cast<std::size_t>(kRows) * kCols);
    std::memcpy(reference.data(), bytes.data(), bytes.size());

    Selection feathered = c.selection.clone();
    ASSERT_TRUE(feather_selection(feathered, kCanvas, nullptr, c.radius)) << c.what;
    int worst = 0;
    for (std::int32_t y = 0; y < kRows; ++y)
      for (std::int32_t x = 0; x < kCols; ++x) {
        const float v = std::clamp(reference[static_cast<std::size_t>(y) * kCols + x], 0.0f, 255.0f);
        worst = std::max(worst, std::abs(selection_value_at(feathered, y, x) - static_cast<int>(std::lround(v))));
      }
    // Above sigma 10 the blur is the box-pass approximation of the Gaussian,
    // a little further from vips' sampled kernel.
    EXPECT_LE(worst, c.radius < 10 ? 1 : 2) << c.what;
  }
}

}  // namespace
}  // namespace photodoc
