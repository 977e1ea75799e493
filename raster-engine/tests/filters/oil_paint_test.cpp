/*
 * Checks the oil paint kernel through its outputs: the margin it asks for, flat and grainy
 * pictures, limits on options, refusals, and equal bytes for different worker counts. Most tests
 * build planes with painting, run them through oil and compare the returned planes. Two tests
 * compare with painted_by_the_book, a slow reference in double that takes its tensor from
 * whole_tensor, and the stripe test uses that same tensor to check the blur made in pieces. Tests
 * that change the worker budget set it back to 0 after their runs, because it is shared state that
 * outlives a run.
 */
#include "raster-engine/filters/oil_paint.h"
#include "raster-engine/filters/oil_paint_stream.h"
#include "raster-engine/filters/oil_paint_tensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "korvi_build_paths.h"
#include "platform/worker_pool.h"
#include "raster-engine/filters/noise_and_paint_handlers.h"
#include "raster-engine/filters/work_planes.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using filters::FilterArgs;
using testing::Plane8T;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Soft stripes at an angle with grain: structure for the tensor to follow.
Plane8T painting(int rows, int cols, unsigned salt) {
  // The salt shifts the stripes' phase and also changes the grain, so planes with different salts
  // differ in structure and not just in noise. The same arguments give the same plane, which lets
  // a test rebuild its source for each run.
  Plane8T p(rows, cols);
  p.fill([&](int y, int x) {
    const double v = 128 + 70 * std::sin((x + 0.6 * y) * 0.25 + salt) + testing::busy_sample(y, x, salt) % 24 - 12;
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  });
  return p;
}

struct OilRun {
  std::vector<Plane8T> out;
  bool ok;
  std::string error;
};

// Runs the kernel on whole source planes and returns planes of the rect's size, so output (0, 0)
// is source (rect.top, rect.left). The error text and the result flag are returned together,
// leaving each test to decide whether a refusal is expected.
OilRun oil(std::vector<Plane8T>& src, const IRect& rect, const OilPaintOptions& o, StylizeSpace space) {
  // The outputs start filled with 3, so a refused run can be shown to have written nothing.
  OilRun r{std::vector<Plane8T>(src.size(), Plane8T(rect.height(), rect.width(), 3)), false, {}};
  std::vector<View8> s, d;
  for (auto& p : src) s.push_back(p.view());
  for (auto& p : r.out) d.push_back(p.view());
  r.ok = oil_paint_planes(s.data(), d.data(), static_cast<int>(s.size()), rect, o, space, &r.error);
  return r;
}

OilPaintOptions options(double shine, double bristles, double scale = 1) {
  OilPaintOptions o;
  o.shine = shine;
  o.bristle_detail = bristles;
  o.scale = scale;
  // A fixed seed makes runs repeatable; tests that want other streaks change it themselves.
  // Stylization and cleanliness keep their defaults unless a test sets them.
  o.seed = 4242;
  return o;
}

TEST(OilPaint, margin_follows_the_neighbourhood) {
  EXPECT_EQ(oil_paint_halo(OilPaintOptions{}), 22);
  EXPECT_EQ(oil_paint_halo(options(1, 5)), 23);
  // NaN has to behave as the lowest allowed value, 0.1, for both options: r = 3 * 0.1 + 2 and
  // alpha = 4 / 0.1.
  OilPaintOptions nan = options(0, 5, kNaN);
  nan.stylization = kNaN;
  // r = 2.3, alpha = 40: 6 + ceil(2.3 * 41 / 40) + 4.
  EXPECT_EQ(oil_paint_halo(nan), 13);
  // Here r = 3 * 10 + 2 = 32, and the middle term 72 is 32 * 1.8 / 0.8, the longest half-axis for
  // alpha = 0.8.
  EXPECT_EQ(oil_paint_halo(options(0, 5, 10)), 20 + 72 + 4);
}

TEST(OilPaint, a_constant_picture_stays_constant_unless_bristles_shade_it) {
  struct Case {
    // Shading needs shine and bristles together: with either at 0 the picture must come out
    // untouched, and only the last case may differ.
    double shine, bristles;
    bool flat;
  } cases[] = {{0, 10, true}, {6, 0, true}, {6, 10, false}};
  for (const Case& c : cases) {
    std::vector<Plane8T> src(3, Plane8T(40, 44, 120));
    const OilRun r = oil(src, {0, 0, 40, 44}, options(c.shine, c.bristles), StylizeSpace::Rgb);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.out[0].pixels() == Plane8T(40, 44, 120).pixels(), c.flat) << c.shine << "," << c.bristles;
  }
}

TEST(OilPaint, paints_and_gives_equal_planes_equal_results) {
  Plane8T grain(50, 60);
  grain.fill([](int y, int x) { return static_cast<std::uint8_t>(110 + testing::busy_sample(y, x) % 32); });
  std::vector<Plane8T> src(3, grain);
  const OilRun r = oil(src, {5, 7, 45, 55}, options(0, 5), StylizeSpace::Rgb);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.out[0].pixels(), r.out[1].pixels());
  EXPECT_EQ(r.out[1].pixels(), r.out[2].pixels());
  // The grain goes: neighbouring pixels differ less than in the source.
  double before = 0, after = 0;
  // The offsets 5 and 7 are the rect's corner, so both sums cover the same pixels. Columns start
  // at 1 since each pixel is compared with its left neighbour.
  for (int y = 0; y < 40; ++y)
    for (int x = 1; x < 48; ++x) {
      before += std::abs(src[0].at(5 + y, 7 + x) - src[0].at(5 + y, 6 + x));
      after += std::abs(r.out[0].at(y, x) - r.out[0].at(y, x - 1));
    }
  EXPECT_LT(after, 0.5 * before);
}

TEST(OilPaint, seed_and_bristles_give_the_same_bytes_for_one_and_sixteen_workers) {
  for (const OilPaintOptions& o : {options(4, 10), options(0, 0, 3), options(7, 3, 0.5)}) {
    std::vector<std::vector<Plane8T>> results;
    for (int budget : {1, 16}) {
      // The budget may change how the work is split, but not a byte of the result, including the
      // streaks that come from the seed.
      platform::set_band_budget(budget);
      std::vector<Plane8T> src = {painting(70, 64, 1), painting(70, 64, 2), painting(70, 64, 3)};
      OilRun r = oil(src, {3, 2, 67, 60}, o, StylizeSpace::Rgb);
      ASSERT_TRUE(r.ok) << r.error;
      results.push_back(std::move(r.out));
    }
    // The budget is process-wide, so it is put back before later runs.
    platform::set_band_budget(0);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(results[0][k].pixels(), results[1][k].pixels()) << o.shine;
  }
  // Another seed streaks differently.
  std::vector<Plane8T> src(1, painting(40, 40, 5));
  OilPaintOptions a = options(5, 10), b = a;
  b.seed = 4243;
  EXPECT_NE(oil(src, {0, 0, 40, 40}, a, StylizeSpace::Generic).out[0].pixels(),
            oil(src, {0, 0, 40, 40}, b, StylizeSpace::Generic).out[0].pixels());
}

TEST(OilPaint, out_of_range_options_act_as_their_limits) {
  std::vector<Plane8T> src = {painting(36, 40, 1), painting(36, 40, 2), painting(36, 40, 3)};
  const IRect rect{0, 0, 36, 40};
  // Compares the middle plane of two runs on the same source, so it tells whether two option sets
  // act alike without saying what the right picture is.
  auto same = [&](OilPaintOptions x, OilPaintOptions y) {
    return oil(src, rect, x, StylizeSpace::Rgb).out[1].pixels() == oil(src, rect, y, StylizeSpace::Rgb).out[1].pixels();
  };
  // Shine is on here, as the lighting angle could make no visible difference without it.
  OilPaintOptions wide = options(3, 4), limit = wide;
  wide.lighting_angle = 500;
  limit.lighting_angle = 360;
  EXPECT_TRUE(same(wide, limit));
  // A NaN angle must act as the lower limit, not the upper one.
  wide.lighting_angle = kNaN;
  limit.lighting_angle = -360;
  EXPECT_TRUE(same(wide, limit));
  wide = options(0, 4);
  limit = wide;
  wide.scale = kNaN;
  limit.scale = 0.05;  // both below 0.1: r = 2.3
  EXPECT_TRUE(same(wide, limit));
  wide = options(0, 4);
  limit = options(0, 9);  // bristles without shine change nothing
  EXPECT_TRUE(same(wide, limit));
  // Negative and NaN cleanliness are compared with each other rather than with a value in range.
  wide.cleanliness = -3;
  limit = wide;
  limit.cleanliness = kNaN;
  EXPECT_TRUE(same(wide, limit));
}

TEST(OilPaint, nine_planes_or_more_are_painted_one_at_a_time) {
  std::vector<Plane8T> src;
  for (unsigned k = 0; k < 9; ++k) src.push_back(painting(30, 34, k));
  std::vector<Plane8T> out(9, Plane8T(30, 34));
  std::vector<View8> s, d;
  for (auto& p : src) s.push_back(p.view());
  for (auto& p : out) d.push_back(p.view());
  FilterArgs args;
  // Only shine is given; the other options come from the filter's spec through oil_paint_args, for
  // the joint run and the single runs alike.
  args.values["shine"] = 3;
  const filters::FilterSpec& spec = *filters::find_filter("oil_paint");
  // With nine planes the Rgb space passed here must not matter: each plane has to equal a run of
  // that plane alone in Generic space. The first and last planes stand for the rest.
  ASSERT_TRUE(painterly_joint(s.data(), d.data(), 9, {0, 0, 30, 34}, StylizeSpace::Rgb, spec, args, nullptr));
  for (int k : {0, 8}) {
    std::vector<Plane8T> one = {src[static_cast<std::size_t>(k)]};
    const OilRun alone = oil(one, {0, 0, 30, 34}, filters::oil_paint_args(spec, args), StylizeSpace::Generic);
    EXPECT_EQ(alone.out[0].pixels(), out[static_cast<std::size_t>(k)].pixels()) << k;
  }
}

// Bytes the kernel gave before its sector weights were reworked, for a table
// of shapes, plane counts and spaces; the kernel now stays within a level.
TEST(OilPaint, output_stays_within_a_level_of_the_kept_bytes) {
  struct Case {
    int planes;
    StylizeSpace space;
    OilPaintOptions o;
  };
  OilPaintOptions sharp = options(0, 0, 3);
  sharp.cleanliness = 6;
  OilPaintOptions stretched = options(0, 0, 0.5);
  stretched.stylization = 10;
  OilPaintOptions coarse = options(0, 0, 10);
  coarse.stylization = 2;
  const Case cases[] = {{3, StylizeSpace::Rgb, options(0, 0)},      {1, StylizeSpace::Generic, sharp},
                        {2, StylizeSpace::Generic, stretched},      {3, StylizeSpace::Rgb, coarse},
                        {3, StylizeSpace::Lab, options(6, 4, 2)},   {1, StylizeSpace::Generic, options(0, 0, 10)}};
  std::ifstream file(KORVI_TEST_DATA_DIR "/oil_paint_kept.bin", std::ios::binary);
  const std::vector<std::uint8_t> kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The position runs on through all cases, as the kept file is one plane after another in the
  // order of the table. Adding, removing or reordering a case, or changing the rect, shifts
  // everything after it.
  std::size_t at = 0;
  for (const Case& c : cases) {
    std::vector<Plane8T> src;
    for (int k = 0; k < c.planes; ++k) src.push_back(painting(46, 52, static_cast<unsigned>(k + 1)));
    const OilRun r = oil(src, {2, 3, 44, 50}, c.o, c.space);
    ASSERT_TRUE(r.ok) << r.error;
    int worst = 0;
    for (const Plane8T& plane : r.out) {
      const std::vector<std::uint8_t> px = plane.pixels();
      for (std::uint8_t v : px) {
        // Past the end of a short or unreadable file nothing is compared, but the position still
        // advances, so the size check after the loop fails instead of the test passing on no data.
        if (at < kept.size()) worst = std::max(worst, std::abs(int{v} - int{kept[at]}));
        ++at;
      }
    }
    EXPECT_LE(worst, 1) << c.o.scale << "," << c.planes;
  }
  EXPECT_EQ(at, kept.size());  // the kept file holds every case
}

// The structure tensor of the whole planes as the filter describes it: the
// Sobel gradients' products summed over the planes, each then blurred by
// gauss_blur_f over the whole area.
struct WholeTensor {
  OwnedPlaneF xx, xy, yy;
};
// Fills t through a reference and returns void because ASSERT_TRUE needs a void function.
void whole_tensor(const std::vector<Plane8T>& src, double sigma, WholeTensor& t) {
  const int count = static_cast<int>(src.size()), rows = src[0].rows, cols = src[0].cols;
  // Reads outside the plane repeat the nearest edge sample, so the gradients are defined in the
  // border rows and columns too.
  auto byte = [&](int k, int y, int x) { return src[static_cast<std::size_t>(k)].at(std::clamp(y, 0, rows - 1), std::clamp(x, 0, cols - 1)); };
  ASSERT_TRUE(t.xx.allocate(cols, rows) && t.xy.allocate(cols, rows) && t.yy.allocate(cols, rows));
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      double e = 0, f = 0, g = 0;
      for (int k = 0; k < count; ++k) {
        auto v = [&](int dy, int dx) { return stylize_sample(byte(k, y + dy, x + dx)); };
        // The factor 0.125 makes this a slope per pixel: a ramp rising by s per column gives (1 +
        // 2 + 1) * 2s / 8 = s.
        const float gx = (v(-1, 1) + 2 * v(0, 1) + v(1, 1) - v(-1, -1) - 2 * v(0, -1) - v(1, -1)) * 0.125f;
        const float gy = (v(1, -1) + 2 * v(1, 0) + v(1, 1) - v(-1, -1) - 2 * v(-1, 0) - v(-1, 1)) * 0.125f;
        // The products are summed in double and narrowed to float once, after the last plane. The
        // stripe test compares to the bit, so narrowing earlier could break it.
        e += double{gx} * gx;
        f += double{gx} * gy;
        g += double{gy} * gy;
      }
      t.xx.plane.row(y)[x] = static_cast<float>(e);
      t.xy.plane.row(y)[x] = static_cast<float>(f);
      t.yy.plane.row(y)[x] = static_cast<float>(g);
    }
  // Each plane is blurred in place, after the products are complete for the whole area; blurring
  // the gradients first would give a different tensor.
  for (const PlaneF* plane : {&t.xx.plane, &t.xy.plane, &t.yy.plane}) EXPECT_TRUE(gauss_blur_f(*plane, sigma, *plane, 1, nullptr));
}

// The Kuwahara result of the rect's pixels (shine off) worked out sample by
// sample in double, as the filter is described: the structure tensor, the
// ellipse, the four axes tested in turn, the weighted sectors.
std::vector<Plane8T> painted_by_the_book(const std::vector<Plane8T>& src, const IRect& rect, const OilPaintOptions& o) {
  // Fixed arrays below hold eight planes at most. The source is read whole while the output covers
  // the rect, so neighbourhoods reach beyond the rect as the kernel's do.
  const int count = static_cast<int>(src.size()), rows = src[0].rows, cols = src[0].cols;
  const double r = 3 * o.scale + 2, alpha = 4 / o.stylization, q = 1.6 * o.cleanliness + 1;
  const double sigma = std::max(0.15 * r, 1.5);
  // The stride between samples. At scale 10 and stylization 5, r = 32 and alpha = 0.8, so the
  // first bound is 7 and the second 2, giving 2. At scale 1, r = 5 gives 0, which the outer max
  // lifts to 1.
  const int p = std::max(1, std::min(static_cast<int>(std::floor(r * alpha / (alpha + 1) / 2)), static_cast<int>(r / 12)));
  auto byte = [&](int k, int y, int x) { return src[static_cast<std::size_t>(k)].at(std::clamp(y, 0, rows - 1), std::clamp(x, 0, cols - 1)); };
  WholeTensor tensor;
  whole_tensor(src, sigma, tensor);
  const OwnedPlaneF &xx = tensor.xx, &xy = tensor.xy, &yy = tensor.yy;
  std::vector<Plane8T> out(src.size(), Plane8T(rect.height(), rect.width()));
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      const double e = xx.plane.row(y)[x], f = xy.plane.row(y)[x], g = yy.plane.row(y)[x];
      const double d = std::sqrt(std::max((e - g) * (e - g) + 4 * f * f, 0.0));
      // Anisotropy is the difference of the tensor's eigenvalues over their sum, from 0 with no
      // preferred direction to 1 for straight stripes. The threshold keeps flat areas from
      // dividing by zero.
      const double anis = e + g > 1e-12 ? d / (e + g) : 0;
      double cx = 1, cy = 0;
      if (std::fabs(f) > 1e-12) {
        // (f, h) is the eigenvector of the larger eigenvalue, so (cx, cy) points across the
        // stripes. When f vanishes the tensor is already diagonal, and the larger of e and g picks
        // the axis.
        const double h = (e + g + d) / 2 - e, n = std::sqrt(f * f + h * h);
        if (n > 1e-12) cx = f / n, cy = h / n;
      } else if (e < g) {
        cx = 0, cy = 1;
      }
      // The long half-axis a lies along the stripes and b across them. Their product stays r * r,
      // so stretching the ellipse keeps its area.
      const double a = r * (alpha + anis) / alpha, b = r * alpha / (alpha + anis);
      // Half the height and width of the box around the turned ellipse, rounded up so that no
      // sample inside it is missed.
      const int ty = static_cast<int>(std::ceil(std::sqrt(a * a * cx * cx + b * b * cy * cy)));
      const int tx = static_cast<int>(std::ceil(std::sqrt(a * a * cy * cy + b * b * cx * cx)));
      const bool interior = y >= ty && y + ty < rows && x >= tx && x + tx < cols;
      double weight[8] = {}, mean[8][8] = {}, square[8][8] = {};
      // Starting at -ty and stepping by p keeps the samples mirrored about the centre, but the
      // centre itself may be skipped: ty = 3 with p = 2 visits -3, -1, 1 and 3.
      for (int dy = -ty; dy <= ty; dy += p)
        for (int dx = -tx; dx <= tx; dx += p) {
          const double u = (cx * dy - cy * dx) / a, w = (cx * dx + cy * dy) / b, d2 = u * u + w * w;
          if (d2 > 1) continue;
          // The weight falls from 1 at the centre to 0 on the ellipse's rim, so samples entering
          // or leaving there cause no jump.
          const double rho = (1 - d2) * (1 - d2);
          int sectors[2], found = 0;
          double c[2];
          // The centre has no direction, and dividing by d2 would fail, so it goes to sector 0
          // with full weight.
          if (d2 < 1e-12) {
            sectors[found] = 0, c[found++] = 1;
          } else {
            const double axes[4] = {u, (u + w) / std::sqrt(2.0), w, (w - u) / std::sqrt(2.0)};
            // A sample counts for an axis when it lies within 45 degrees of it, and the sign picks
            // that axis's sector or the opposite one. At most two axes can qualify, which is why
            // two slots are enough. At 30 degrees from u the weights are cos(60)^2 = 0.25 for axis
            // 0 and 0.75 for axis 1; such pairs add up to 1.
            for (int i = 0; i < 4 && (i < 2 || found < 2); ++i) {
              const double ci = 2 * axes[i] * axes[i] / d2 - 1;
              if (ci > 0) sectors[found] = axes[i] > 0 ? i : i + 4, c[found++] = ci * ci;
            }
          }
          for (int n = 0; n < found; ++n) {
            const double wt = rho * c[n];
            weight[sectors[n]] += wt;
            for (int k = 0; k < count; ++k) {
              const std::uint8_t raw = byte(k, y + dy, x + dx);
              const double v = interior ? raw / 255.0 : stylize_sample(raw);
              mean[k][sectors[n]] += wt * v;
              square[k][sectors[n]] += wt * v * v;
            }
          }
        }
      double acc[8] = {}, total = 0;
      for (int sc = 0; sc < 8; ++sc) {
        // A sector that received no samples is skipped, since its mean would be 0 / 0.
        if (!(weight[sc] > 1e-12)) continue;
        double variance = 0, m[8];
        for (int k = 0; k < count; ++k) {
          m[k] = mean[k][sc] / weight[sc];
          // Rounding can push the difference slightly below zero where a sector is flat; without
          // the clamp, pow could return NaN.
          variance += std::max(square[k][sc] / weight[sc] - m[k] * m[k], 0.0);
        }
        // Even sectors dominate: zero variance gives a weight of 1. With cleanliness 5, q is 9,
        // and a variance of 4 / 255 gives 1 / (1 + 4^4.5) = 1 / 513.
        const double omega = 1 / (1 + std::pow(65025 * variance / 255, q / 2));
        for (int k = 0; k < count; ++k) acc[k] += omega * m[k];
        total += omega;
      }
      // If no sector had any weight, the source pixel is kept.
      for (int k = 0; k < count; ++k)
        out[static_cast<std::size_t>(k)].at(y - rect.top, x - rect.left) =
            stylize_byte(static_cast<float>(total > 1e-12 ? acc[k] / total : stylize_sample(byte(k, y, x))));
    }
  return out;
}

// Wide neighbourhoods visit every second row and column; pixels far enough
// from the edges read unclamped; the rows run past the first block of
// columns the pass copies at once.
TEST(OilPaint, large_neighbourhoods_match_the_sample_by_sample_sums) {
  struct Case {
    int planes;
    // The scales give r = 32, 26 and 24.5, each at least 24, so the stride is 2 in all three
    // cases.
    double scale, stylization, cleanliness;
  } cases[] = {{3, 10, 5, 5}, {1, 8, 2, 3.3}, {2, 7.5, 9, 0}};
  for (const Case& c : cases) {
    std::vector<Plane8T> src;
    for (int k = 0; k < c.planes; ++k) src.push_back(painting(240, 300, static_cast<unsigned>(k + 4)));
    OilPaintOptions o = options(0, 0, c.scale);
    o.stylization = c.stylization;
    o.cleanliness = c.cleanliness;
    // Four rows keep the slow reference affordable, while the full width covers both clamped edges
    // and the unclamped middle.
    const IRect rect{117, 0, 121, 300};
    const OilRun r = oil(src, rect, o, c.planes == 3 ? StylizeSpace::Rgb : StylizeSpace::Generic);
    ASSERT_TRUE(r.ok) << r.error;
    const std::vector<Plane8T> book = painted_by_the_book(src, rect, o);
    int worst = 0, differing = 0;
    for (std::size_t k = 0; k < src.size(); ++k)
      for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x) {
          const int gap = std::abs(r.out[k].at(y, x) - book[k].at(y, x));
          worst = std::max(worst, gap);
          differing += gap > 0;
        }
    EXPECT_LE(worst, 1) << c.scale;
    // Besides the one-level limit, at most one sample in a hundred may differ: 36 of 3600 for
    // three planes. A small but widespread drift would fail here.
    EXPECT_LE(differing, rect.width() * rect.height() * c.planes / 100) << c.scale;
  }
}

// The blurred tensor made a stripe of rows at a time, for a part of the
// area or all of it, is the whole-area blur's to the bit: near the area's
// borders, where the blur is cut off, on planes narrower and lower than the
// blur's reach, and with stripes down to a single row.
TEST(OilPaint, tensor_stripes_give_the_whole_area_blur) {
  struct Case {
    int rows, cols;
    IRect need;
    int stripe;
    bool keep;
    double sigma;
  } cases[] = {{90, 120, {20, 25, 70, 100}, 16, false, 4.8}, {90, 120, {0, 0, 90, 120}, 7, true, 4.8},
               {9, 11, {0, 0, 9, 11}, 1, false, 1.5},      {60, 50, {1, 49, 59, 50}, 13, true, 2.25},
               {60, 50, {30, 0, 31, 50}, 64, false, 1.5}};
  for (const Case& c : cases) {
    std::vector<Plane8T> src = {painting(c.rows, c.cols, 1), painting(c.rows, c.cols, 2)};
    WholeTensor whole;
    whole_tensor(src, c.sigma, whole);
    const View8 views[2] = {src[0].view(), src[1].view()};
    OilTensorStripes stripes;
    std::string error;
    ASSERT_TRUE(stripes.prepare(views, 2, {0, 0, c.rows, c.cols}, c.need, c.sigma, c.stripe, c.keep, &error, "Oil Paint"))
        << error;
    int wrong = 0;
    auto compare = [&](int i, int top, int bottom) {
      for (int y = top; y < bottom; ++y)
        for (int x = c.need.left; x < c.need.right; ++x) {
          // A stripe's buffers have their own origin: rows count from origin_top and columns from
          // the left of the needed rect, while the whole tensor uses area coordinates.
          const int r = y - stripes.origin_top(i), col = x - c.need.left;
          // Exact float comparison is meant, as the stripes must match to the bit.
          wrong += stripes.xx(i).row(r)[col] != whole.xx.plane.row(y)[x];
          wrong += stripes.xy(i).row(r)[col] != whole.xy.plane.row(y)[x];
          wrong += stripes.yy(i).row(r)[col] != whole.yy.plane.row(y)[x];
        }
    };
    for (int i = 0; i < stripes.stripes(); ++i) {
      stripes.make(i);
      // Each stripe is compared right after it is made. Only the keep cases read rows again after
      // the loop, all through index 0.
      compare(i, stripes.stripe_top(i), stripes.stripe_bottom(i));
    }
    if (c.keep) compare(0, c.need.top, c.need.bottom);
    EXPECT_EQ(wrong, 0) << c.rows << "x" << c.cols << " stripe " << c.stripe;
  }
  // An area whose whole planes would be too large is still refused.
  std::vector<Plane8T> one = {painting(4, 4, 1)};
  const View8 view = one[0].view();
  OilTensorStripes huge;
  std::string error;
  // The area has just over 2^30 samples while the view is 4 by 4, so the refusal must come before
  // that area is read.
  EXPECT_FALSE(huge.prepare(&view, 1, {0, 0, 32769, 32768}, {0, 0, 4, 4}, 1.5, 4, false, &error, "Oil Paint"));
  EXPECT_EQ(error, "Oil Paint: plane too large");
}

// A picture tall enough to be painted in several stripes of rows, cut
// differently for one worker and for sixteen, gives the same bytes both
// ways, and those of the sample-by-sample sums.
TEST(OilPaint, stripes_of_a_tall_picture_match_the_sample_by_sample_sums) {
  std::vector<Plane8T> src = {painting(190, 70, 7), painting(190, 70, 8), painting(190, 70, 9)};
  const IRect rect{0, 3, 190, 66};
  // Shine is off because the reference doesn't model it.
  const OilPaintOptions o = options(0, 0, 1);
  std::vector<std::vector<Plane8T>> results;
  for (int budget : {1, 16}) {
    platform::set_band_budget(budget);
    OilRun r = oil(src, rect, o, StylizeSpace::Rgb);
    ASSERT_TRUE(r.ok) << r.error;
    results.push_back(std::move(r.out));
  }
  platform::set_band_budget(0);
  const std::vector<Plane8T> book = painted_by_the_book(src, rect, o);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(results[0][k].pixels(), results[1][k].pixels()) << k;
    int worst = 0, differing = 0;
    for (int y = 0; y < rect.height(); ++y)
      for (int x = 0; x < rect.width(); ++x) {
        // Checking the sixteen-worker result is enough, as the one-worker bytes were just required
        // to be equal.
        const int gap = std::abs(results[1][k].at(y, x) - book[k].at(y, x));
        worst = std::max(worst, gap);
        differing += gap > 0;
      }
    EXPECT_LE(worst, 1) << k;
    EXPECT_LE(differing, rect.width() * rect.height() / 100) << k;
  }
}

// The mirrored rows' runs between the lines u = 0, w = 0, u = w and u = -w
// cover each row once, in order, and give every sample its own class, but
// for samples so near a line that the weight the class decides is nothing:
// across directions, anisotropies and strides, and directions along the
// rows and columns, where lines run along the rows or meet at the centre.
TEST(OilPaint, row_runs_give_each_mirrored_sample_its_class) {
  struct Case {
    double degrees, a, b;
    int p;
  } cases[] = {{0, 32, 32, 2},   {90, 40, 25.6, 2}, {30, 40, 25.6, 2}, {-65, 12, 9, 1},
               {45, 20, 20, 1}, {135, 33, 31, 2},  {180, 9, 7, 1},     {200, 36, 28, 2}};
  for (const Case& c : cases) {
    const double cx = std::cos(c.degrees * M_PI / 180), cy = std::sin(c.degrees * M_PI / 180);
    const double ia = 1 / c.a, ib = 1 / c.b;
    const int ty = static_cast<int>(std::ceil(std::sqrt(c.a * c.a * cx * cx + c.b * c.b * cy * cy)));
    const int tx = static_cast<int>(std::ceil(std::sqrt(c.a * c.a * cy * cy + c.b * c.b * cx * cx)));
    // Index of the last sample in a row, where sample j lies at dx = -tx + j * p. With tx = 32 and
    // p = 2 this is 32, so a row has 33 samples.
    const int last = 2 * tx / c.p;
    oil::RowCuts cuts;
    cuts.prepare(cx, cy, ia, ib);
    int wrong = 0, samples = 0;
    // Only rows above the centre are tested, so dy is below zero and d2, divided by further down,
    // can't be zero.
    for (int dy = -ty; dy < 0; dy += c.p) {
      // Four lines cut a row into at most five runs, which takes six bounds. Run r covers the
      // samples from bounds[r] up to but not including bounds[r + 1].
      std::int32_t bounds[6];
      int classes[5];
      const int runs = cuts.runs(dy, 0, last, tx, 1.0 / c.p, bounds, classes);
      ASSERT_GE(runs, 1);
      EXPECT_EQ(bounds[0], 0);
      EXPECT_EQ(bounds[runs], last + 1);
      for (int r = 0; r < runs; ++r) {
        EXPECT_LT(bounds[r], bounds[r + 1]) << c.degrees << " dy " << dy;
        if (r > 0) {
          // Neighbouring runs must differ in class; otherwise they should have been one run.
          EXPECT_NE(classes[r], classes[r - 1]);
        }
        for (int j = bounds[r]; j < bounds[r + 1]; ++j) {
          const double dx = -tx + j * c.p;
          const double u = (cx * dy - cy * dx) * ia, w = (cx * dx + cy * dy) * ib, d2 = u * u + w * w;
          // Bit 0 is set where u is no larger than w in size, bit 1 where their product isn't
          // positive. Together they pick the sample's two sectors up to mirroring.
          const int own = (u * u - w * w > 0 ? 0 : 1) | (u * w > 0 ? 0 : 2);
          const int differ = own ^ classes[r];
          // The weights' factors, cos 2phi against each axis pair.
          const double c0 = (u * u - w * w) / d2, c1 = 2 * u * w / d2;
          // A wrong bit counts only if the factor it decides is above 1e-9. On a line that factor
          // is zero, so rounding may put the sample on either side without harm.
          wrong += ((differ & 1) && std::fabs(c0) > 1e-9) || ((differ & 2) && std::fabs(c1) > 1e-9);
          ++samples;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << c.degrees << " degrees, " << samples << " samples";
  }
}

TEST(OilPaint, refusals_leave_the_destination_untouched) {
  std::vector<Plane8T> src(2, painting(20, 20, 1));
  // Top equals bottom, so the rect has no rows.
  const OilRun empty = oil(src, {4, 4, 4, 10}, options(0, 0), StylizeSpace::Generic);
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.error, "the filter rect is empty");
  const OilRun outside = oil(src, {0, 0, 21, 20}, options(0, 0), StylizeSpace::Generic);
  EXPECT_FALSE(outside.ok);
  EXPECT_EQ(outside.error, "the filter rect is not inside the source plane");
  // The planes still hold the 3 that oil filled them with.
  EXPECT_EQ(outside.out[0].pixels(), Plane8T(21, 20, 3).pixels());
  // A corner rect keeps every read inside the planes (ASan watches).
  std::vector<Plane8T> tiny(3, painting(3, 2, 7));
  // At scale 10 the neighbourhood is far larger than a plane of 3 by 2, so nearly all of its reads
  // fall outside and must be clamped.
  const OilRun corner = oil(tiny, {0, 0, 3, 2}, options(8, 10, 10), StylizeSpace::Lab);
  EXPECT_TRUE(corner.ok) << corner.error;
}

}  // namespace
}  // namespace photodoc::fast
