/*
 * Checks noise reduction on 8-bit planes, run on a rectangle of the source as a caller working
 * tile by tile would. The main promise is that a tile gets what the whole plane gets at that
 * place, which needs enough source pixels around it; the halo functions report that margin. Other
 * tests cover how the planes of a colour model are treated together, which settings amount to a
 * plain copy, and which message a bad call returns. Rectangles are written top, left, bottom,
 * right in source coordinates, and the destination starts at the rectangle's corner.
 */
#include "raster-engine/filters/denoise_planes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "raster-engine/filters/jpeg_artifacts.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

// Passed as a strength to show that a setting which is not a number counts as switched off.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every 2 x 2 block of a sum f(x) + g(y) has no diagonal detail, so the
// noise estimate is the floor wherever a region is cut: results may then be
// compared between a tile and the whole plane. Ramps with a level or two of
// jitter give the non-local means patches close enough to weigh.
Plane8T additive(int rows, int cols, unsigned salt) {
  // The largest plane used here is 90 x 100, where the sum peaks at 40 + 49 + 2 + 29 + 2 = 122, so
  // the cast to 8 bits does not wrap and f(x) + g(y) stays an exact sum.
  Plane8T p(rows, cols);
  p.fill([&](int y, int x) {
    return static_cast<std::uint8_t>(40 + x / 2 + testing::busy_sample(0, x, salt) % 3 + y / 3 +
                                     testing::busy_sample(y, 0, salt + 1) % 3);
  });
  return p;
}

Plane8T noisy_photo(int rows, int cols, double sigma, unsigned seed) {
  Plane8T p(rows, cols);
  // A fixed seed repeats the same noise in each run; two planes get different noise by passing
  // different seeds.
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0, sigma);
  p.fill([&](int y, int x) {
    const double v = 128 + 60 * std::sin(x * 0.11) * std::cos(y * 0.07) + noise(rng);
    // Noise can push a sample outside 0..255, so the value is clamped before the cast, which would
    // otherwise wrap.
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  });
  return p;
}

struct Params {
  bool jpeg;
  double strength, preserve, colour, sharpen;
};

// Builds the arrays of views that the call expects. The views refer to the planes in the vectors,
// and the count is taken from src, so dst must hold at least as many planes, sized for rect rather
// than for the source.
bool run(std::vector<Plane8T>& src, std::vector<Plane8T>& dst, const IRect& rect, int model, const Params& p,
         std::string* error = nullptr) {
  std::vector<View8> s, d;
  for (auto& plane : src) s.push_back(plane.view());
  for (auto& plane : dst) d.push_back(plane.view());
  return denoise_planes_u8(s.data(), d.data(), static_cast<int>(s.size()), rect, model, p.jpeg, error, p.strength,
                           p.preserve, p.colour, p.sharpen);
}

TEST(DenoisePlanes, margins_follow_the_stages) {
  struct Case {
    Params p;
    int halo;
  } cases[] = {
      {{true, 10, 0, 100, 0}, 30},   {{false, 0, 50, 0, 0}, 0},  {{false, 0, 0, 0, 1}, 18},
      {{false, 5, 60, 45, 25}, 23},  {{true, 5, 60, 45, 25}, 28}, {{false, kNaN, 0, kNaN, kNaN}, 0},
      {{false, 7, 0, 0, 0}, 22},
  };
  // Preserve Details is not passed to denoise_halo, as it does not widen the margin: 50 alone
  // gives 0. JPEG removal adds 5 to otherwise equal settings, 23 against 28, and NaN settings add
  // nothing. The options struct must yield the same margin as the loose arguments.
  for (const Case& c : cases) {
    EXPECT_EQ(denoise_halo(c.p.jpeg, c.p.strength, c.p.colour, c.p.sharpen), c.halo) << c.p.strength;
    DenoiseOptions o;
    o.remove_jpeg_artifact = c.p.jpeg;
    o.strength = c.p.strength;
    o.reduce_color_noise = c.p.colour;
    o.sharpen_details = c.p.sharpen;
    EXPECT_EQ(denoise_options_halo(o), c.halo);
  }
}

TEST(DenoisePlanes, a_tile_gets_what_the_whole_plane_gets_there) {
  const int rows = 90, cols = 100;
  const IRect whole{0, 0, rows, cols};
  // The tiles cover the top left corner, the interior, the bottom right corner and a strip one row
  // high, so margins are cut by the plane's border in some cases and complete in others.
  const IRect tiles[] = {{0, 0, 30, 40}, {33, 45, 61, 77}, {60, 70, 90, 100}, {17, 3, 18, 99}};
  const Params cases[] = {{false, 10, 30, 60, 20}, {true, 8, 0, 0, 0}, {false, 0, 0, 0, 50}};
  for (const Params& p : cases)
    for (int model : {kDenoiseRgb, kDenoiseLab, kDenoiseIndependent}) {
      std::vector<Plane8T> src = {additive(rows, cols, 1), additive(rows, cols, 5), additive(rows, cols, 9)};
      std::vector<Plane8T> all(3, Plane8T(rows, cols));
      ASSERT_TRUE(run(src, all, whole, model, p));
      // Guards the comparison below: a filter that merely copied would agree between tile and
      // whole plane without proving anything.
      EXPECT_NE(all[0].pixels(), src[0].pixels()) << "model " << model << " strength " << p.strength;
      for (const IRect& t : tiles) {
        // Prefilled with 7, below the 40 at which the source values start, so a pixel left
        // unwritten shows up as a difference.
        std::vector<Plane8T> part(3, Plane8T(t.height(), t.width(), 7));
        ASSERT_TRUE(run(src, part, t, model, p));
        for (int k = 0; k < 3; ++k)
          for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
              ASSERT_NEAR(part[k].at(y, x), all[k].at(t.top + y, t.left + x), 1)
                  << "model " << model << " strength " << p.strength << " plane " << k << " @" << t.top + y << ","
                  << t.left + x;
      }
    }
}

TEST(DenoisePlanes, jpeg_reduction_of_a_tile_matches_the_whole_plane_exactly) {
  Plane8T src = additive(72, 88, 3);
  for (int block : {8, 16}) {
    Plane8T all(72, 88);
    ASSERT_TRUE(reduce_jpeg_artifacts_u8(src.view(), all.view(), {0, 0, 72, 88}, block, nullptr, 100, 60));
    EXPECT_NE(all.pixels(), src.pixels());
    // The first tile starts at row 5 and column 9, off the block grid, so block borders have to be
    // counted from the source's origin: the border at source column 16 is column 7 of that tile.
    // The second starts at row 40, a multiple of 8 but not of 16, and ends at the plane's corner.
    for (const IRect& t : {IRect{5, 9, 41, 50}, IRect{40, 60, 72, 88}}) {
      Plane8T part(t.height(), t.width());
      ASSERT_TRUE(reduce_jpeg_artifacts_u8(src.view(), part.view(), t, block, nullptr, 100, 60));
      for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) ASSERT_EQ(part.at(y, x), all.at(t.top + y, t.left + x)) << block;
    }
  }
}

TEST(DenoisePlanes, nothing_asked_copies_and_refusals_come_in_order) {
  Plane8T src = noisy_photo(20, 30, 8, 1), dst(10, 12, 9);
  // Preserve Details of 80 asks for nothing by itself, since there is no removed detail to give
  // back.
  ASSERT_TRUE(denoise_u8(src.view(), dst.view(), {3, 4, 13, 16}, false, nullptr, 0, 80, 0, 0));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) ASSERT_EQ(dst.at(y, x), src.at(3 + y, 4 + x));
  Plane8T jpeg_copy(10, 12, 9);
  // NaN and a negative strength both count as zero, so this must give the same copy as above.
  ASSERT_TRUE(reduce_jpeg_artifacts_u8(src.view(), jpeg_copy.view(), {3, 4, 13, 16}, 8, nullptr, kNaN, -5));
  EXPECT_EQ(jpeg_copy.pixels(), dst.pixels());

  struct Case {
    IRect rect;
    int dst_rows;
    const char* message;
  } cases[] = {
      {{0, 0, 0, 5}, 10, "the filter rect is not inside the source plane"},
      {{0, 0, 21, 5}, 30, "the filter rect is not inside the source plane"},
      {{-1, 0, 5, 5}, 10, "the filter rect is not inside the source plane"},
      {{0, 0, 11, 5}, 10, "the destination plane is smaller than the filter rect"},
  };
  // The source is 20 x 30. The rects are empty, one row too tall, and starting above the plane;
  // the last lies inside the source but needs 11 rows where the destination has 10. Both entry
  // points must give the same message.
  for (const Case& c : cases) {
    Plane8T out(c.dst_rows, 12);
    std::string error;
    EXPECT_FALSE(denoise_u8(src.view(), out.view(), c.rect, false, &error, 5, 0, 0, 0));
    EXPECT_EQ(error, c.message);
    EXPECT_FALSE(reduce_jpeg_artifacts_u8(src.view(), out.view(), c.rect, 8, &error, 50, 50));
    EXPECT_EQ(error, c.message);
  }
  std::string error;
  EXPECT_FALSE(denoise_planes_u8(nullptr, nullptr, 1, {0, 0, 1, 1}, 0, false, &error, 5, 0, 0, 0));
  EXPECT_EQ(error, "denoise_planes_u8: no planes");
  // The 1 x 1 rect does not fit an empty view either, so this message shows that the view is
  // checked before the rect.
  EXPECT_FALSE(denoise_u8(View8{}, dst.view(), {0, 0, 1, 1}, false, &error, 5, 0, 0, 0));
  EXPECT_EQ(error, "invalid plane view");
}

TEST(DenoisePlanes, colour_models_keep_luma_and_chroma_apart) {
  const int rows = 40, cols = 48;
  // Lab: flat colour planes stay flat, the lightness is denoised.
  std::vector<Plane8T> lab = {noisy_photo(rows, cols, 10, 2), Plane8T(rows, cols, 140), Plane8T(rows, cols, 100)};
  std::vector<Plane8T> out(3, Plane8T(rows, cols));
  ASSERT_TRUE(run(lab, out, {0, 0, rows, cols}, kDenoiseLab, {false, 8, 0, 80, 0}));
  EXPECT_NE(out[0].pixels(), lab[0].pixels());
  EXPECT_EQ(out[1].pixels(), lab[1].pixels());
  EXPECT_EQ(out[2].pixels(), lab[2].pixels());
  // RGB, sharpening alone: the colour differences pass, so the three
  // channels are sharpened alike.
  const Plane8T base = noisy_photo(rows, cols, 0, 3);
  std::vector<Plane8T> rgb(3, base);
  // The noiseless base spans 68 to 188, so halving gives 34 to 94 and the offsets reach 134 at
  // most. That leaves room for overshoot, and the planes start exactly 20 and 40 apart.
  for (int k = 0; k < 3; ++k) rgb[k].fill([&](int y, int x) { return static_cast<std::uint8_t>(base.at(y, x) / 2 + 20 * k); });
  ASSERT_TRUE(run(rgb, out, {0, 0, rows, cols}, kDenoiseRgb, {false, 0, 0, 0, 50}));
  EXPECT_NE(out[0].pixels(), rgb[0].pixels());
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      // One level of slack allows for each channel being rounded to 8 bits on its own.
      EXPECT_NEAR(out[1].at(y, x) - out[0].at(y, x), 20, 1) << y << "," << x;
      EXPECT_NEAR(out[2].at(y, x) - out[0].at(y, x), 40, 1) << y << "," << x;
    }
  // Model 2 and two planes: each plane denoised as luma, as alone.
  std::vector<Plane8T> two = {noisy_photo(rows, cols, 10, 4), noisy_photo(rows, cols, 10, 5)};
  std::vector<Plane8T> two_out(2, Plane8T(rows, cols));
  // The RGB model is requested, but two planes cannot form a colour, so they have to be handled
  // separately.
  ASSERT_TRUE(run(two, two_out, {0, 0, rows, cols}, kDenoiseRgb, {false, 5, 0, 50, 0}));
  Plane8T alone(rows, cols);
  ASSERT_TRUE(denoise_u8(two[1].view(), alone.view(), {0, 0, rows, cols}, false, nullptr, 5, 0, 50, 0));
  EXPECT_EQ(alone.pixels(), two_out[1].pixels());
}

TEST(DenoisePlanes, every_setting_keeps_a_constant_plane_constant) {
  const Params cases[] = {{false, 10, 0, 100, 100}, {true, 3, 50, 0, 0}, {false, 0, 0, 100, 0}, {true, 0, 0, 0, 0}};
  for (const Params& p : cases)
    for (int model : {kDenoiseRgb, kDenoiseLab, kDenoiseIndependent}) {
      std::vector<Plane8T> src = {Plane8T(33, 41, 77), Plane8T(33, 41, 200), Plane8T(33, 41, 3)};
      std::vector<Plane8T> out(3, Plane8T(20, 30));
      ASSERT_TRUE(run(src, out, {5, 6, 25, 36}, model, p));
      // Equality is exact, so a colour model that splits the planes into lightness and colour must
      // also return 77, 200 and 3 without a rounding error.
      for (int k = 0; k < 3; ++k) EXPECT_EQ(out[k].pixels(), Plane8T(20, 30, src[k].at(0, 0)).pixels()) << model << k;
    }
  Plane8T flat(30, 30, 90), out(30, 30);
  ASSERT_TRUE(reduce_jpeg_artifacts_u8(flat.view(), out.view(), {0, 0, 30, 30}, 16, nullptr, 100, 100));
  EXPECT_EQ(out.pixels(), flat.pixels());
}

}  // namespace
}  // namespace photodoc::fast
