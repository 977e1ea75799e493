/*
 * Checks the pixel kernels for banded work, quarter turns, flips and warps. Source and destination
 * planes are allocated by the caller and passed as views, and the kernels return false when the
 * sizes do not fit or a view is empty. Warp maps run from destination to source, so a positive
 * offset reads further right or down. Results are compared with a formula or reference written out
 * here, and with a run at another worker count, since banding must not change a single sample.
 */
#include "raster-engine/geometry/geometry_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
#include <set>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::Plane16T;
using testing::Plane8T;
using testing::busy_sample;

// Fills the matrix row by row and leaves kind at its default: source x is m0 * x + m1 * y + m2 and
// source y is m3 * x + m4 * y + m5.
GeoMap affine(double m0, double m1, double m2, double m3, double m4, double m5) {
  GeoMap map;
  const double m[9] = {m0, m1, m2, m3, m4, m5, 0, 0, 1};
  std::copy(m, m + 9, map.m);
  return map;
}

// Restores the automatic worker count when a test changes it.
struct Workers {
  explicit Workers(int n) { set_worker_count(n); }
  // A destructor also runs when a failing ASSERT leaves the test early, so the setting cannot leak
  // into later tests.
  ~Workers() { set_worker_count(0); }
};

TEST(RunBands, covers_every_item_once_and_keeps_small_jobs_on_the_caller) {
  Workers workers(16);
  // The counters are atomic because bands may run at the same time. A gap between bands leaves a 0
  // and an overlap leaves a 2.
  std::vector<std::atomic<int>> seen(1000);
  run_bands(1000, 1000, [&](std::int64_t a, std::int64_t b) {
    for (std::int64_t i = a; i < b; ++i) seen[static_cast<std::size_t>(i)]++;
  }, 8);
  for (const auto& s : seen) ASSERT_EQ(s.load(), 1);

  std::mutex mutex;
  std::set<std::thread::id> threads;
  int calls = 0;
  // 100 items of cost 100 make 10000, under the threshold, so the whole range must arrive in one
  // call on this thread even with 16 workers set.
  run_bands(100, 100 * 2 / 2, [&](std::int64_t a, std::int64_t b) {  // 100 x 100 below 65536
    // The lock matters only if the job is split after all; the test then fails on its counts
    // instead of racing on the set.
    std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
    ++calls;
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 100);
  }, 8);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
  run_bands(0, 1000, [&](std::int64_t, std::int64_t) { ADD_FAILURE() << "no items, no call"; }, 1);
}

TEST(QuarterTurn, turns_both_ways_and_refuses_wrong_sizes) {
  Plane8T src(3, 5);
  // The value spells out its position, row in the tens and column in the units, so 24 is row 2,
  // column 4.
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(10 * y + x); });
  Plane8T wrong(3, 5);
  // A turned 3 x 5 plane needs a 5 x 3 destination; one of the source's own shape is refused.
  EXPECT_FALSE(quarter_turn(as_const(src.view()), wrong.view(), true));
  Plane8T cw(5, 3);
  ASSERT_TRUE(quarter_turn(as_const(src.view()), cw.view(), true));
  // The first row is the old first column read bottom to top.
  EXPECT_EQ(cw.pixels(1, 3), (std::vector<std::uint8_t>{20, 10, 0}));
  // The last row holds the old last column, read from the bottom: source (2, 4).
  EXPECT_EQ(cw.at(4, 0), 24);
  Plane8T back(3, 5);
  // A turn the other way has to bring back the original exactly.
  ASSERT_TRUE(quarter_turn(as_const(cw.view()), back.view(), false));
  EXPECT_EQ(back.pixels(), src.pixels());
  EXPECT_FALSE(quarter_turn(as_const(src.view()), GeoPlane<std::uint8_t>{}, true));
}

TEST(QuarterTurn, large_16_bit_planes_agree_with_the_definition_for_any_worker_count) {
  // Two different sides, so a mix-up of rows and columns cannot go unnoticed.
  Plane16T src(130, 201);
  src.fill([](int y, int x) { return static_cast<std::uint16_t>(busy_sample(y, x) * 257 + x); });
  for (int workers : {1, 16}) {
    Workers w(workers);
    Plane16T cw(201, 130), ccw(201, 130);
    ASSERT_TRUE(quarter_turn(as_const(src.view()), cw.view(), true));
    ASSERT_TRUE(quarter_turn(as_const(src.view()), ccw.view(), false));
    for (int r = 0; r < 201; ++r)
      for (int c = 0; c < 130; ++c) {
        // Clockwise, column c comes from source row 129 - c; the other way, row r comes from
        // source column 200 - r. Both count back from the last index.
        ASSERT_EQ(cw.at(r, c), src.at(129 - c, r));
        ASSERT_EQ(ccw.at(r, c), src.at(c, 200 - r));
      }
  }
}

TEST(FlipInPlace, mirrors_on_either_axis_and_both) {
  struct Case {
    bool h, v;
    int rows, cols;
  };
  // With five rows flipped both ways, the middle row has no partner and must be reversed within
  // itself. A single row flipped vertically stays as it is, and asking for no flip still succeeds.
  for (const Case& k : {Case{true, false, 5, 4}, Case{false, true, 5, 4}, Case{true, true, 5, 4},
                        Case{true, true, 1, 6}, Case{false, true, 1, 6}, Case{false, false, 3, 3},
                        Case{true, true, 301, 257}}) {
    Plane8T plane(k.rows, k.cols);
    plane.fill([](int y, int x) { return busy_sample(y, x); });
    // The flip overwrites its input, so the comparison needs a copy taken first.
    const Plane8T before = plane;
    ASSERT_TRUE(flip_in_place(plane.view(), k.h, k.v));
    for (int y = 0; y < k.rows; ++y)
      for (int x = 0; x < k.cols; ++x)
        ASSERT_EQ(plane.at(y, x), before.at(k.v ? k.rows - 1 - y : y, k.h ? k.cols - 1 - x : x))
            << k.h << k.v << " at " << y << "," << x;
  }
  EXPECT_FALSE(flip_in_place(GeoPlane<std::uint16_t>{}, true, true));
}

TEST(Warp, identity_copies_and_applies_the_edge_rule_outside) {
  Plane8T src(4, 4);
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(10 + 10 * y + x); });
  for (int sampling : {0, 1, 2}) {
    Plane8T filled(6, 6), clamped(6, 6);
    GeoMap identity;
    // The destination is larger than the source, so rows and columns 4 and 5 fall outside. A fill
    // of 300 is clipped to 255, while a negative fill asks for the nearest edge sample instead.
    ASSERT_TRUE(warp_u8(as_const(src.view()), filled.view(), identity, sampling, 300));
    ASSERT_TRUE(warp_u8(as_const(src.view()), clamped.view(), identity, sampling, -1));
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool inside = y < 4 && x < 4;
        EXPECT_EQ(filled.at(y, x), inside ? src.at(y, x) : 255);
        EXPECT_EQ(clamped.at(y, x), src.at(std::min(y, 3), std::min(x, 3)));
      }
  }
}

TEST(Warp, whole_pixel_shift_is_the_same_for_every_sampling) {
  Plane8T src(9, 11);
  src.fill([](int y, int x) { return busy_sample(y, x); });
  // Destination (y, x) reads source (y - 2, x + 3), so (4, 2) takes (2, 5).
  const GeoMap shift = affine(1, 0, 3, 0, 1, -2);
  std::vector<std::vector<std::uint8_t>> results;
  for (int sampling : {0, 1, 2}) {
    Plane8T dst(9, 11);
    ASSERT_TRUE(warp_u8(as_const(src.view()), dst.view(), shift, sampling, 7));
    results.push_back(dst.pixels());
    EXPECT_EQ(dst.at(0, 0), 7);  // source row -2
    EXPECT_EQ(dst.at(4, 2), src.at(2, 5));
    EXPECT_EQ(dst.at(4, 9), 7);  // source column 12
  }
  // Whole steps land on sample centres, where linear and cubic weights reduce to the one sample,
  // so the three results must be identical.
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
}

TEST(Warp, bicubic_keeps_centres_and_clips_overshoot) {
  Plane8T src(8, 8);
  src.fill([](int, int x) { return static_cast<std::uint8_t>(x < 4 ? 0 : 255); });
  // A half-pixel shift samples between centres, where Catmull-Rom overshoots.
  Plane8T shifted(8, 8);
  ASSERT_TRUE(warp_u8(as_const(src.view()), shifted.view(), affine(1, 0, 0.5, 0, 1, 0), 2, -1));
  // Halfway between samples the weights are -1/16, 9/16, 9/16, -1/16. At column 2 only the last
  // weight meets 255, giving -15.9, clipped to 0. Column 4 reaches 270.9, clipped to 255, and
  // column 3 gives 127.5, which rounds up to 128.
  EXPECT_EQ(shifted.at(3, 2), 0);  // would be negative
  EXPECT_EQ(shifted.at(3, 4), 255);  // would exceed 255
  EXPECT_EQ(shifted.at(3, 3), 128);
  // Scaling by 1 about an exact centre (a map that is not a pure shift).
  Plane16T deep(6, 6);
  deep.fill([](int y, int x) { return static_cast<std::uint16_t>(busy_sample(y, x) * 200); });
  Plane16T same(6, 6);
  // The tiny term keeps the matrix from being a pure shift but is far too small to move a sample,
  // so the general path has to reproduce the source.
  GeoMap map = affine(1, 1e-300, 0, 0, 1, 0);
  ASSERT_TRUE(warp_u16(as_const(deep.view()), same.view(), map, 2, -1));
  EXPECT_EQ(same.pixels(), deep.pixels());
}

TEST(Warp, unmapped_points_take_the_centre_sample_or_the_fill) {
  Plane8T src(5, 7);
  src.fill([](int y, int x) { return static_cast<std::uint8_t>(y * 7 + x); });
  // w = 3 - x: points right of x = 3 do not map.
  GeoMap projective;
  projective.kind = kProjective;
  // The last matrix row gives w = -x + 3. Pixel 5 has its centre at 5.5, so w is -2.5 and the
  // point does not map.
  const double m[9] = {1, 0, 0, 0, 1, 0, -1, 0, 3};
  std::copy(m, m + 9, projective.m);
  Plane8T clamped(5, 7), filled(5, 7);
  ASSERT_TRUE(warp_u8(as_const(src.view()), clamped.view(), projective, 1, -1));
  ASSERT_TRUE(warp_u8(as_const(src.view()), filled.view(), projective, 1, 9));
  EXPECT_EQ(clamped.at(2, 5), src.at(2, 3));  // rows/2, cols/2
  EXPECT_EQ(filled.at(2, 5), 9);
  GeoMap degenerate;
  degenerate.kind = kQuad;
  // The four corners fall on one point, so the quad has no area and no pixel maps. The call still
  // succeeds and the plane is filled with 42.
  for (double& q : degenerate.quad) q = 2;
  Plane8T none(3, 3);
  ASSERT_TRUE(warp_u8(as_const(src.view()), none.view(), degenerate, 2, 42));
  EXPECT_EQ(none.pixels(), std::vector<std::uint8_t>(9, 42));
}

TEST(Warp, quad_of_a_trapezoid_maps_its_corners_onto_the_source_corners) {
  GeoMap quad;
  quad.kind = kQuad;
  // Pairs of x and y, going round from the top left: (10, 0), (30, 0), (40, 20), (0, 20).
  const double corners[8] = {10, 0, 30, 0, 40, 20, 0, 20};
  std::copy(corners, corners + 8, quad.quad);
  quad.origin[0] = 5;
  quad.origin[1] = 6;
  quad.size[0] = 100;
  quad.size[1] = 50;
  double sx = 0, sy = 0;
  // The third corner belongs to the far end of the source rectangle: 5 + 100 and 6 + 50.
  ASSERT_TRUE(map_point(quad, 40, 20, &sx, &sy));
  EXPECT_NEAR(sx, 105, 1e-9);
  EXPECT_NEAR(sy, 56, 1e-9);
  // At half height the sides stand at 5 and 35, so x = 20 is halfway across and the result is 5 +
  // 50 and 6 + 25. A perspective map would put the source centre where the diagonals cross, at y =
  // 6.67, so the two kinds cannot replace each other.
  ASSERT_TRUE(map_point(quad, 20, 10, &sx, &sy));  // the middle of the quad
  EXPECT_NEAR(sx, 55, 1e-9);
  EXPECT_NEAR(sy, 31, 1e-9);
}

// Catmull-Rom at (sx, sy) written out as defined: rows weighted by x left to
// right, row sums by y top to bottom, single precision, edges clamped.
template <typename T>
T bicubic_reference(const testing::TestPlane<T>& src, double sx, double sy) {
  // Sample i has its centre at i + 0.5. A position of 3.5 therefore becomes 3 with fraction 0 and
  // returns sample 3 unchanged.
  const double tx = sx - 0.5, ty = sy - 0.5;
  const int x0 = static_cast<int>(std::floor(tx)), y0 = static_cast<int>(std::floor(ty));
  const float fx = static_cast<float>(tx - std::floor(tx)), fy = static_cast<float>(ty - std::floor(ty));
  auto weights = [](float t, float w[4]) {
    const float t2 = t * t, t3 = t2 * t;
    // The four weights add up to 1 for any t, so flat areas keep their value. At t = 0 they are 0,
    // 1, 0, 0.
    w[0] = -0.5f * t + t2 - 0.5f * t3;
    w[1] = 1 - 2.5f * t2 + 1.5f * t3;
    w[2] = 0.5f * t + 2 * t2 - 1.5f * t3;
    w[3] = -0.5f * t2 + 0.5f * t3;
  };
  float wx[4], wy[4];
  weights(fx, wx);
  weights(fy, wy);
  float sum = 0;
  // The order of these float additions is part of the definition: summing columns first could
  // round differently and break the exact comparison below.
  for (int j = 0; j < 4; ++j) {
    float row = 0;
    for (int i = 0; i < 4; ++i)
      row += wx[i] * static_cast<float>(src.at(std::clamp(y0 - 1 + j, 0, src.rows - 1), std::clamp(x0 - 1 + i, 0, src.cols - 1)));
    sum += wy[j] * row;
  }
  const float top = static_cast<float>(std::numeric_limits<T>::max());
  // Clipping comes before the cast, because converting a float outside the range of T is
  // undefined. For what remains, adding 0.5 and truncating rounds to nearest.
  if (sum + 0.5f <= 0) return 0;
  if (sum + 0.5f >= top) return std::numeric_limits<T>::max();
  return static_cast<T>(sum + 0.5f);
}

TEST(Warp, bicubic_samples_are_the_defined_sums_at_both_depths) {
  Plane8T src8(40, 50);
  src8.fill([](int y, int x) { return busy_sample(y, x); });
  Plane16T src16(40, 50);
  src16.fill([](int y, int x) { return static_cast<std::uint16_t>(busy_sample(y, x, 3) * 257 + (x & 255)); });
  // Shrinks and turns at once, so the fractions vary from pixel to pixel. The first pixel reads x
  // = 0.415 + 0.155 - 4.7 = -4.13, outside the source, so clamped edges are covered too.
  const GeoMap map = affine(0.83, 0.31, -4.7, -0.29, 0.87, 9.2);
  Plane8T out8(45, 55);
  Plane16T out16(45, 55);
  ASSERT_TRUE(warp_u8(as_const(src8.view()), out8.view(), map, bicubic, -1));
  ASSERT_TRUE(warp_u16(as_const(src16.view()), out16.view(), map, bicubic, -1));
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < 55; ++x) {
      // The row is walked by steps, as the kernel does.
      double sx = map.m[0] * 0.5 + map.m[1] * (y + 0.5) + map.m[2], sy = map.m[3] * 0.5 + map.m[4] * (y + 0.5) + map.m[5];
      // Repeated addition and one multiplication by x can differ in the last bits, which may tip a
      // sample to the next value. The loop must add as often as the kernel does.
      for (int k = 0; k < x; ++k) {
        sx += map.m[0];
        sy += map.m[3];
      }
      ASSERT_EQ(out8.at(y, x), bicubic_reference(src8, sx, sy)) << y << "," << x;
      ASSERT_EQ(out16.at(y, x), bicubic_reference(src16, sx, sy)) << y << "," << x;
    }
}

TEST(Warp, results_do_not_depend_on_the_worker_count) {
  Plane16T src(300, 280);
  src.fill([](int y, int x) { return static_cast<std::uint16_t>(busy_sample(y, x) * 257); });
  const GeoMap map = affine(0.9, 0.3, -20, -0.3, 0.9, 40);
  for (int sampling : {0, 1, 2}) {
    Plane16T one(320, 330), many(320, 330);
    {
      // The scope ends the guard, so the count is back to automatic before the next one sets 16.
      Workers w(1);
      ASSERT_TRUE(warp_u16(as_const(src.view()), one.view(), map, sampling, -1));
    }
    {
      Workers w(16);
      ASSERT_TRUE(warp_u16(as_const(src.view()), many.view(), map, sampling, -1));
    }
    // Equality is exact, with no tolerance, so a row's result may not depend on which band it
    // falls in.
    EXPECT_EQ(one.pixels(), many.pixels()) << sampling;
  }
}

}  // namespace
}  // namespace photodoc::fast
