#include "raster-engine/kernels/clahe.h"

#include <gtest/gtest.h>

#include <cmath>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

Plane8T photo_like(int rows, int cols) {
  Plane8T p(rows, cols);
  p.fill([](int y, int x) {
    return static_cast<std::uint8_t>(std::clamp(90 + 40 * std::sin(x * 0.05) * std::cos(y * 0.04) + (x * y % 7), 0.0, 255.0));
  });
  return p;
}

std::vector<std::uint8_t> run(Plane8T& src, const IRect& rect, int tiles, double clip, double amount) {
  Plane8T out(rect.height(), rect.width());
  EXPECT_TRUE(clahe_u8(src.view(), out.view(), rect, tiles, clip, amount, nullptr));
  return out.pixels();
}

TEST(Clahe, one_tile_without_clipping_is_plain_equalisation) {
  // Every value 0..255 appears four times: the table is round(255 (v + 1) / 256).
  Plane8T ramp(4, 256);
  ramp.fill([](int, int x) { return static_cast<std::uint8_t>(x); });
  const std::vector<std::uint8_t> out = run(ramp, {0, 0, 4, 256}, 1, 1000, 100);
  for (int x = 0; x < 256; ++x) EXPECT_EQ(out[static_cast<std::size_t>(x)], ((x + 1) * 510 + 256) / 512) << x;
}

TEST(Clahe, amount_blends_with_the_source) {
  Plane8T src = photo_like(64, 80);
  const IRect all{0, 0, 64, 80};
  EXPECT_EQ(run(src, all, 4, 2, 0), src.pixels());
  const std::vector<std::uint8_t> full = run(src, all, 4, 2, 100);
  EXPECT_NE(full, src.pixels());
  EXPECT_EQ(run(src, all, 4, 2, NAN), full);
  EXPECT_EQ(run(src, all, 4, 2, 250), full);
  // Half the amount lands between the source and the full result.
  const std::vector<std::uint8_t> half = run(src, all, 4, 2, 50);
  const std::vector<std::uint8_t> source = src.pixels();
  for (std::size_t i = 0; i < half.size(); ++i)
    EXPECT_EQ(half[i], (128 * full[i] + 128 * source[i] + 128) >> 8) << i;
}

TEST(Clahe, out_of_range_tiles_and_clip_limits_take_their_stand_ins) {
  Plane8T src = photo_like(70, 90);
  const IRect all{0, 0, 70, 90};
  const std::vector<std::uint8_t> one = run(src, all, 1, 2, 100);
  EXPECT_EQ(run(src, all, 0, 2, 100), one);
  EXPECT_EQ(run(src, all, -3, 2, 100), one);
  EXPECT_EQ(run(src, all, 40, 2, 100), run(src, all, 16, 2, 100));
  const std::vector<std::uint8_t> clip2 = run(src, all, 5, 2, 100);
  for (double clip : {0.0, -1.0, static_cast<double>(NAN), static_cast<double>(INFINITY)})
    EXPECT_EQ(run(src, all, 5, clip, 100), clip2) << clip;
  EXPECT_NE(run(src, all, 5, 1.2, 100), clip2);
}

TEST(Clahe, samples_up_to_the_first_tile_centre_use_that_tile_alone) {
  // In a 2 x 2 grid over 16 x 16 the first tile is rows and columns 0..7 with
  // its centre at 3: samples 0..3 of both axes map through its table alone,
  // which is the table of that tile filtered on its own.
  Plane8T src = photo_like(16, 16);
  const std::vector<std::uint8_t> grid = run(src, {0, 0, 16, 16}, 2, 1.5, 100);
  const std::vector<std::uint8_t> tile = run(src, {0, 0, 8, 8}, 1, 1.5, 100);
  for (int y = 0; y <= 3; ++y)
    for (int x = 0; x <= 3; ++x)
      EXPECT_EQ(grid[static_cast<std::size_t>(y * 16 + x)], tile[static_cast<std::size_t>(y * 8 + x)]) << y << "," << x;
  // A rect narrower than 8 samples has one tile column: within a row, equal
  // samples map alike wherever they are.
  Plane8T narrow(40, 7);
  narrow.fill([](int y, int x) { return static_cast<std::uint8_t>((x % 3) * 60 + y); });
  const std::vector<std::uint8_t> out = run(narrow, {0, 0, 40, 7}, 8, 2, 100);
  for (int y = 0; y < 40; ++y)
    for (int x = 3; x < 7; ++x)
      EXPECT_EQ(out[static_cast<std::size_t>(y * 7 + x)], out[static_cast<std::size_t>(y * 7 + x - 3)]) << y << "," << x;
  EXPECT_NE(out, narrow.pixels());
}

TEST(Clahe, one_and_sixteen_workers_give_the_same_bytes) {
  Plane8T src = photo_like(600, 500);
  set_worker_count(1);
  const std::vector<std::uint8_t> one = run(src, {0, 0, 600, 500}, 8, 2, 80);
  set_worker_count(16);
  const std::vector<std::uint8_t> many = run(src, {0, 0, 600, 500}, 8, 2, 80);
  set_worker_count(0);
  EXPECT_EQ(one, many);
}

}  // namespace
}  // namespace photodoc::fast
