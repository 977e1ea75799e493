/*
 * Checks plane resampling from the filter formulas up to whole images. A kind gives a weight
 * function and a support; build_resample_axis turns these into a run of source taps for each
 * output sample, and resample_u8 and resample_u16 apply one kind per axis. The early tests compare
 * weights and taps with values worked out by hand. The later ones check what must hold for whole
 * planes: exact rounding, flat input staying flat, agreement between the two depths, and results
 * that do not depend on the worker count.
 */
#include "raster-engine/geometry/plane_resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane16T;
using testing::Plane8T;
using testing::busy_sample;

// Sets the worker count for one scope. The destructor sets it to 0 even when a failed ASSERT
// leaves the test early, so the count does not leak into later tests.
struct Workers {
  explicit Workers(int n) { set_worker_count(n); }
  ~Workers() { set_worker_count(0); }
};

TEST(ResampleKinds, table_names_supports_weights_and_automatic_choice) {
  struct Row {
    int kind;
    const char* name;
    double support;
  };
  // Kinds outside the table, here 9 and -1, get the name "?" and the same support as Nearest
  // instead of an error.
  for (const Row& r : {Row{0, "Nearest", 0.5}, Row{1, "Bilinear", 1}, Row{2, "Bicubic", 2}, Row{3, "Lanczos3", 3},
                       Row{4, "Area", 0}, Row{9, "?", 0.5}, Row{-1, "?", 0.5}}) {
    EXPECT_STREQ(resample_kind_name(r.kind), r.name);
    EXPECT_EQ(resample_kind_support(r.kind), r.support);
  }
  EXPECT_DOUBLE_EQ(resample_kind_weight(kBilinear, -0.25), 0.75);
  // Halfway between two samples the four cubic taps are -0.0625, 0.5625, 0.5625 and -0.0625, which
  // add up to 1.
  EXPECT_DOUBLE_EQ(resample_kind_weight(kBicubic, 0.5), 0.5625);
  EXPECT_DOUBLE_EQ(resample_kind_weight(kBicubic, 1.5), -0.0625);
  EXPECT_EQ(resample_kind_weight(kBicubic, 1.0), 0.0);
  EXPECT_NEAR(resample_kind_weight(kLanczos3, 0.5), std::sin(M_PI / 2) / (M_PI / 2) * std::sin(M_PI / 6) / (M_PI / 6),
              1e-12);
  EXPECT_EQ(resample_kind_weight(kLanczos3, 3.0), 0.0);
  // At 0 the sine quotient would be 0 / 0, so the weight of 1 needs its own case.
  EXPECT_EQ(resample_kind_weight(kLanczos3, 0.0), 1.0);
  // An unknown kind weighs like a box of half width 0.5: 0.4 is inside, 0.6 outside.
  EXPECT_EQ(resample_kind_weight(7, 0.4), 1.0);
  EXPECT_EQ(resample_kind_weight(7, 0.6), 0.0);
  struct Auto {
    int src, dst, kind;
  };
  // Area is chosen from a reduction of two upwards: 200 to 100 just qualifies, 199 to 100 does
  // not. Enlargements and sizes of zero or less get Lanczos3.
  for (const Auto& a : {Auto{200, 100, kArea}, Auto{199, 100, kLanczos3}, Auto{100, 300, kLanczos3},
                        Auto{6000, 1500, kArea}, Auto{0, 10, kLanczos3}, Auto{10, -1, kLanczos3}}) {
    EXPECT_EQ(auto_resample_kind(a.src, a.dst), a.kind) << a.src << " -> " << a.dst;
  }
}

TEST(ResampleAxis, equal_sizes_leave_one_tap_of_weight_one) {
  for (int kind : {kNearest, kBilinear, kBicubic, kArea}) {
    ResampleAxis axis;
    ASSERT_TRUE(build_resample_axis(7, 7, kind, axis));
    // At equal sizes the neighbours sit at whole distances, where these filters weigh 0. Such taps
    // must be dropped, not stored with weight 0.
    EXPECT_EQ(axis.max_taps, 1) << kind;
    for (int i = 0; i < 7; ++i) {
      EXPECT_EQ(axis.first[i], i);
      // The weights of all outputs share one array; offset[i] is where the run of output i begins.
      EXPECT_EQ(axis.weights[axis.offset[i]], 1.0f);
    }
  }
  ResampleAxis bad;
  EXPECT_FALSE(build_resample_axis(0, 5, kBilinear, bad));
  EXPECT_FALSE(build_resample_axis(5, 0, kBilinear, bad));
}

TEST(ResampleAxis, area_weights_are_the_exact_footprint_overlap) {
  ResampleAxis axis;
  ASSERT_TRUE(build_resample_axis(10, 3, kArea, axis));
  // Footprints [0, 3.33), [3.33, 6.67), [6.67, 10).
  EXPECT_EQ(axis.first, (std::vector<std::int32_t>{0, 3, 6}));
  EXPECT_EQ(axis.count, (std::vector<std::int32_t>{4, 4, 4}));
  const float* w = axis.weights.data() + axis.offset[1];
  // Each output covers 10 / 3 samples, so a fully covered sample weighs 0.3. Output 1 covers two
  // thirds of samples 3 and 6, giving 0.2, 0.3, 0.3, 0.2.
  EXPECT_NEAR(w[0], (4 - 10.0 / 3) * 0.3, 1e-6);
  EXPECT_NEAR(w[1], 0.3, 1e-6);
  EXPECT_NEAR(w[2], 0.3, 1e-6);
  EXPECT_NEAR(w[3], (20.0 / 3 - 6) * 0.3, 1e-6);
  for (int i = 0; i < 3; ++i) {
    const float* v = axis.weights.data() + axis.offset[i];
    EXPECT_NEAR(std::accumulate(v, v + axis.count[i], 0.0), 1.0, 1e-6);
  }
}

TEST(ResampleAxis, lanczos_reduction_to_one_folds_outside_taps_onto_the_edges) {
  ResampleAxis axis;
  ASSERT_TRUE(build_resample_axis(100, 1, kLanczos3, axis));
  // 600 taps centred on 50, of which 300 lie outside and fold onto 0 and 99.
  EXPECT_EQ(axis.first[0], 0);
  // After folding, the run is exactly the 100 source samples, so its indices stay inside the
  // source.
  EXPECT_EQ(axis.count[0], 100);
  const float* w = axis.weights.data();
  EXPECT_NEAR(std::accumulate(w, w + 100, 0.0), 1.0, 1e-5);
  EXPECT_NE(w[0], w[1]);  // the folded edge tap carries the outside weights
}

TEST(Resample, halving_with_area_is_the_mean_rounded_half_up) {
  Plane8T src(4, 4);
  // Each 2 x 2 block becomes one output. The top right block sums to 2, a mean of exactly 0.5,
  // which tells rounding half up from rounding half to even.
  const std::uint8_t values[16] = {0, 0, 0, 1, 0, 1, 1, 0, 9, 9, 255, 255, 9, 10, 255, 254};
  for (int i = 0; i < 16; ++i) src.at(i / 4, i % 4) = values[i];
  Plane8T dst(2, 2);
  ASSERT_TRUE(resample_u8(as_const(src.view()), dst.view(), kArea, kArea));
  EXPECT_EQ(dst.pixels(), (std::vector<std::uint8_t>{0, 1, 9, 255}));  // 1/4 -> 0, 2/4 -> 1, 37/4 -> 9, 1019/4 -> 255
}

TEST(Resample, nearest_picks_footprint_centres_and_a_single_pixel_takes_the_middle) {
  Plane8T src(5, 9);
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(y * 9 + x); });
  Plane8T one(1, 1);
  ASSERT_TRUE(resample_u8(as_const(src.view()), one.view(), kNearest, kNearest));
  EXPECT_EQ(one.at(0, 0), src.at(2, 4));
  Plane8T up(10, 4);
  ASSERT_TRUE(resample_u8(as_const(src.view()), up.view(), kNearest, kNearest));
  // The source index is the footprint centre rounded down, (2 * i + 1) * src / (2 * dst). For x =
  // 3 that is 7 * 9 / 8 = 7.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(up.at(y, x), src.at((2 * y + 1) * 5 / 20, (2 * x + 1) * 9 / 8));
}

TEST(Resample, equal_sizes_reproduce_the_source_and_flat_planes_stay_flat) {
  Plane16T src(13, 17);
  // The added 3 keeps samples from being plain byte * 257 values, so a detour through 8 bits would
  // lose it and fail the comparison.
  src.fill([](int y, int x) { return static_cast<std::uint16_t>(busy_sample(y, x) * 257 + 3); });
  for (int kind : {kBilinear, kBicubic, kLanczos3}) {
    Plane16T same(13, 17);
    ASSERT_TRUE(resample_u16(as_const(src.view()), same.view(), kind, kind));
    EXPECT_EQ(same.pixels(), src.pixels()) << kind;
  }
  Plane8T flat(40, 50, 77);
  for (int kind : {kBilinear, kBicubic, kLanczos3, kArea}) {
    // One reduction, one enlargement and a collapse to a single pixel: the weights must sum to 1
    // in each, or 77 would drift.
    for (auto [r, c] : {std::pair{13, 7}, std::pair{97, 121}, std::pair{1, 1}}) {
      Plane8T out(r, c);
      ASSERT_TRUE(resample_u8(as_const(flat.view()), out.view(), kind, kind));
      EXPECT_EQ(out.pixels(), std::vector<std::uint8_t>(static_cast<std::size_t>(r * c), 77)) << kind;
    }
  }
}

TEST(Resample, sixteen_bit_samples_keep_their_range_and_match_eight_bit_within_rounding) {
  Plane8T src8(31, 29);
  src8.fill([](int y, int x) { return busy_sample(y, x); });
  Plane16T src16(31, 29);
  src16.fill([&](int y, int x) { return static_cast<std::uint16_t>(src8.at(y, x) * 257); });
  for (int kind : {kBilinear, kBicubic, kLanczos3, kArea}) {
    Plane8T out8(47, 13);
    Plane16T out16(47, 13);
    ASSERT_TRUE(resample_u8(as_const(src8.view()), out8.view(), kind, kind));
    ASSERT_TRUE(resample_u16(as_const(src16.view()), out16.view(), kind, kind));
    // Each depth rounds for itself, so after scaling back by 257 the results may differ by up to
    // one 8-bit level.
    for (int y = 0; y < 47; ++y)
      for (int x = 0; x < 13; ++x) ASSERT_NEAR(out16.at(y, x) / 257.0, out8.at(y, x), 1.0) << kind;
  }
}

TEST(Resample, refuses_unusable_views_and_writes_nothing) {
  Plane8T src(4, 4, 9), dst(2, 2, 5);
  EXPECT_FALSE(resample_u8(GeoPlane<const std::uint8_t>{}, dst.view(), kBilinear, kBilinear));
  GeoPlane<std::uint8_t> narrow = dst.view();
  // A stride of 1 is less than the two columns, so the rows would overlap in memory.
  narrow.stride = 1;
  EXPECT_FALSE(resample_u8(as_const(src.view()), narrow, kBilinear, kBilinear));
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(4, 5));
}

TEST(Resample, one_and_sixteen_workers_agree_at_both_depths) {
  Plane8T src8(400, 300);
  src8.fill([](int y, int x) { return busy_sample(y, x); });
  Plane16T src16(400, 300);
  src16.fill([](int y, int x) { return static_cast<std::uint16_t>(busy_sample(y, x, 7) * 251); });
  struct Job {
    int rows, cols, kx, ky;
  };
  // Covers enlarging, reducing and different kinds on the two axes. Equality is exact, so
  // splitting the work into bands must not change a single rounding.
  for (const Job& j : {Job{900, 700, kLanczos3, kLanczos3}, Job{133, 97, kArea, kLanczos3}, Job{200, 150, kArea, kArea},
                       Job{555, 77, kBicubic, kBilinear}, Job{800, 600, kNearest, kNearest}}) {
    Plane8T a8(j.rows, j.cols), b8(j.rows, j.cols);
    Plane16T a16(j.rows, j.cols), b16(j.rows, j.cols);
    {
      Workers w(1);
      ASSERT_TRUE(resample_u8(as_const(src8.view()), a8.view(), j.kx, j.ky));
      ASSERT_TRUE(resample_u16(as_const(src16.view()), a16.view(), j.kx, j.ky));
    }
    {
      Workers w(16);
      ASSERT_TRUE(resample_u8(as_const(src8.view()), b8.view(), j.kx, j.ky));
      ASSERT_TRUE(resample_u16(as_const(src16.view()), b16.view(), j.kx, j.ky));
    }
    EXPECT_EQ(a8.pixels(), b8.pixels()) << j.rows << "x" << j.cols;
    EXPECT_EQ(a16.pixels(), b16.pixels()) << j.rows << "x" << j.cols;
  }
}

TEST(ResampleHook, is_stored_but_never_called) {
  // Static, so the lambda can count without capturing anything.
  static int calls = 0;
  set_resample_hook([] { ++calls; });
  Plane8T src(8, 8, 1), dst(3, 3);
  ASSERT_TRUE(resample_u8(as_const(src.view()), dst.view(), kLanczos3, kLanczos3));
  EXPECT_NE(resample_hook(), nullptr);
  EXPECT_EQ(calls, 0);
  set_resample_hook(nullptr);
}

}  // namespace
}  // namespace photodoc::fast
