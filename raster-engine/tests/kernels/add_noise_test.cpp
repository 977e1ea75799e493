/*
 * Runs the Add Noise kernel on small planes and checks its output by statistics where the noise is
 * random and sample by sample where it must repeat. Flat grey sources let stats() turn an output
 * plane into mean, spread and extremes, which are held against the strength worked out from the
 * percentage. The later tests compare whole planes across worker counts and rects, then check that
 * a refused amount writes nothing.
 */
#include "raster-engine/kernels/add_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane16T;
using testing::Plane8T;

struct Stats {
  double mean = 0, sigma = 0;
  int low = 0, high = 0;
};

// Takes two passes because the deviations need the finished mean. The sum is divided by n, not n -
// 1, and the plane must hold at least one sample since v[0] is read first.
template <typename Plane>
Stats stats(const Plane& p) {
  Stats s;
  const auto v = p.pixels();
  // Both extremes start from a real sample; starting at the default 0 would pin low at 0 for noise
  // around 128.
  s.low = s.high = v[0];
  for (auto x : v) {
    s.mean += x;
    s.low = std::min<int>(s.low, x);
    s.high = std::max<int>(s.high, x);
  }
  s.mean /= static_cast<double>(v.size());
  for (auto x : v) s.sigma += (x - s.mean) * (x - s.mean);
  s.sigma = std::sqrt(s.sigma / static_cast<double>(v.size()));
  return s;
}

TEST(AddNoise, uniform_and_gaussian_noise_keep_mean_and_spread) {
  // Amount 12.5 % of 255 is a strength of 32.
  Plane8T grey(512, 512, 128), out(512, 512);
  // 12.5 % of 255 is 31.875, which rounds to the 32 used below.
  ASSERT_TRUE(add_noise_impl(grey.view(), out.view(), {0, 0, 512, 512}, 12.5, NoiseDistribution::uniform, 4, nullptr));
  Stats u = stats(out);
  EXPECT_NEAR(u.mean, 128, 0.3);
  EXPECT_NEAR(u.sigma, std::sqrt(32.0 * 33 / 3), 0.3);  // discrete uniform on -32..32
  // With 262144 samples over 65 possible values, each is expected about 4000 times, so both ends
  // of 128 ± 32 should be hit exactly.
  EXPECT_EQ(u.low, 96);
  EXPECT_EQ(u.high, 160);

  ASSERT_TRUE(add_noise_impl(grey.view(), out.view(), {0, 0, 512, 512}, 12.5, NoiseDistribution::gaussian, 4, nullptr));
  Stats g = stats(out);
  EXPECT_NEAR(g.mean, 128, 0.3);
  EXPECT_NEAR(g.sigma, 32, 0.5);

  // 32896 is 128 * 257, the same mid grey at sixteen bits. 10 % of 65535 rounds to a strength of
  // 6554.
  Plane16T grey16(256, 256, 32896), out16(256, 256);
  ASSERT_TRUE(add_noise_impl(grey16.view(), out16.view(), {0, 0, 256, 256}, 10, NoiseDistribution::gaussian, 4, nullptr));
  Stats g16 = stats(out16);
  EXPECT_NEAR(g16.mean, 32896, 60);
  EXPECT_NEAR(g16.sigma, 6554, 80);
}

TEST(AddNoise, strength_is_at_least_one_and_at_most_four_times_full_scale) {
  Plane8T grey(64, 64, 128), out(64, 64);
  // 0.1 % of 255 is 0.255 and would round to no noise; the floor of one gives 127..129.
  ASSERT_TRUE(add_noise_impl(grey.view(), out.view(), {0, 0, 64, 64}, 0.1, NoiseDistribution::uniform, 2, nullptr));
  Stats tiny = stats(out);
  EXPECT_EQ(tiny.low, 127);
  EXPECT_EQ(tiny.high, 129);

  Plane8T a(64, 64), b(64, 64);
  // 400 % and 1000 % must meet at the same ceiling, so one seed gives identical planes.
  ASSERT_TRUE(add_noise_impl(grey.view(), a.view(), {0, 0, 64, 64}, 400, NoiseDistribution::uniform, 2, nullptr));
  ASSERT_TRUE(add_noise_impl(grey.view(), b.view(), {0, 0, 64, 64}, 1000, NoiseDistribution::uniform, 2, nullptr));
  EXPECT_EQ(a.pixels(), b.pixels());
}

TEST(AddNoise, results_depend_on_seed_and_row_only) {
  Plane8T src(600, 500), one(600, 500), many(600, 500), seed_one(600, 500), lower(300, 500);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  set_worker_count(1);
  // Seed 0 here must match seed 1 below, as well as one worker matching six.
  ASSERT_TRUE(add_noise_impl(src.view(), one.view(), {0, 0, 600, 500}, 30, NoiseDistribution::gaussian, 0, nullptr));
  set_worker_count(6);
  ASSERT_TRUE(add_noise_impl(src.view(), many.view(), {0, 0, 600, 500}, 30, NoiseDistribution::gaussian, 1, nullptr));
  // Output row 0 is source row 300 here, so the noise has to follow the source row, not the output
  // row or the band.
  ASSERT_TRUE(add_noise_impl(src.view(), lower.view(), {300, 0, 600, 500}, 30, NoiseDistribution::gaussian, 1, nullptr));
  set_worker_count(0);
  EXPECT_EQ(one.pixels(), many.pixels());
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 500; ++x) ASSERT_EQ(lower.at(y, x), many.at(300 + y, x));
}

TEST(AddNoise, refuses_amounts_that_are_not_positive) {
  Plane8T src(4, 4, 1), out(4, 4, 9);
  // NaN fails every ordered comparison, so a plain "amount <= 0" check would let it through.
  for (double amount : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    std::string error;
    EXPECT_FALSE(add_noise_impl(src.view(), out.view(), {0, 0, 4, 4}, amount, NoiseDistribution::uniform, 1, &error));
    EXPECT_EQ(error, "the Add Noise amount must be a positive percentage");
  }
  EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(16, 9));
}

}  // namespace
}  // namespace photodoc::fast
