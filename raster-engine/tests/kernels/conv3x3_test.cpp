/*
 * Checks the fixed 3 x 3 filters on small planes whose results can be worked out by hand, then on
 * busy planes where two ways of computing the same result must agree. The 8-bit tests mostly go
 * through one helper that filters a rect, or the whole plane by default, and returns the packed
 * output. The hand-made planes fix weights, rounding and edge decisions. The busy ones compare
 * split rects with the whole and 16-bit output with 8-bit output.
 */
#include "raster-engine/kernels/conv3x3.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

using testing::busy_sample;
using testing::Plane16T;
using testing::Plane8T;

// The loops over this list are what cover a kind in the split-rect and 16-bit tests, so a new kind
// has to be added here.
constexpr Conv3x3 kKinds[] = {Conv3x3::blur,          Conv3x3::blur_more, Conv3x3::sharpen,
                              Conv3x3::sharpen_more,  Conv3x3::sharpen_edges, Conv3x3::despeckle,
                              Conv3x3::find_edges,    Conv3x3::trace_contour};

// An empty rect stands for the whole plane. The output starts at 99 so that samples the kernel
// leaves unwritten are likely to show. EXPECT is used because ASSERT cannot return from a function
// that has a result.
std::vector<std::uint8_t> run(Plane8T& src, Conv3x3 kind, IRect rect = {}, int level = 0, bool upper = false) {
  if (rect.empty()) rect = {0, 0, src.rows, src.cols};
  Plane8T dst(rect.height(), rect.width(), 99);
  std::string error;
  EXPECT_TRUE(conv3x3_u8(src.view(), dst.view(), rect, kind, level, upper, &error)) << error;
  return dst.pixels();
}

TEST(Conv3x3, flat_planes_pass_the_smoothing_kinds_and_have_no_edges) {
  Plane8T flat(9, 11, 140);
  for (Conv3x3 kind : {Conv3x3::blur, Conv3x3::blur_more, Conv3x3::sharpen, Conv3x3::sharpen_more,
                       Conv3x3::sharpen_edges, Conv3x3::despeckle})
    EXPECT_EQ(run(flat, kind), flat.pixels()) << static_cast<int>(kind);
  EXPECT_EQ(run(flat, Conv3x3::find_edges), std::vector<std::uint8_t>(99, 0));
  // In a 1 x 1 plane all eight neighbours lie outside, so the result is right only if the border
  // repeats the sample and the weights are normalised.
  Plane8T one(1, 1, 77);
  EXPECT_EQ(run(one, Conv3x3::blur), std::vector<std::uint8_t>{77});
  EXPECT_EQ(run(one, Conv3x3::blur_more), std::vector<std::uint8_t>{77});
  EXPECT_EQ(run(one, Conv3x3::sharpen), std::vector<std::uint8_t>{77});
  EXPECT_EQ(run(one, Conv3x3::find_edges), std::vector<std::uint8_t>{0});
}

TEST(Conv3x3, single_bright_sample_blurs_and_sharpens_by_the_fixed_weights) {
  Plane8T dot(5, 5, 0);
  dot.at(2, 2) = 255;
  const auto blurred = run(dot, Conv3x3::blur);
  // The centre weighs one half and a side neighbour one eighth: 127.5 rounds to 128 and 31.875 to
  // 32. Index 12 is row 2, column 2, and the diagonal at index 6 has no weight.
  EXPECT_EQ(blurred[12], 128);
  EXPECT_EQ(blurred[7], 32);
  EXPECT_EQ(blurred[11], 32);
  EXPECT_EQ(blurred[6], 0);
  const auto sharp = run(dot, Conv3x3::sharpen);
  EXPECT_EQ(sharp[12], 255);
  EXPECT_EQ(sharp[7], 0);
  const auto more = run(dot, Conv3x3::blur_more);
  // Here the centre weighs 2 and a corner 1, out of 14. Adding 7 before the integer division
  // rounds to nearest: 517 / 14 gives 36 and 262 / 14 gives 18.
  EXPECT_EQ(more[12], (510 + 7) / 14);
  EXPECT_EQ(more[6], (255 + 7) / 14);
}

TEST(Conv3x3, edges_and_contours_follow_a_step) {
  Plane8T step(6, 8);
  step.fill([](int, int x) { return static_cast<std::uint8_t>(x < 4 ? 100 : 200); });
  // The level 128 lies between 100 and 200. With upper false the line falls on column 4, the first
  // one above the level, and with upper true on column 3, the last one below it.
  const auto lower = run(step, Conv3x3::trace_contour, {}, 128, false);
  const auto upper = run(step, Conv3x3::trace_contour, {}, 128, true);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(lower[static_cast<std::size_t>(y * 8 + x)], x == 4 ? 255 : 0);
      EXPECT_EQ(upper[static_cast<std::size_t>(y * 8 + x)], x == 3 ? 255 : 0);
    }
  Plane8T hard(4, 4);
  hard.fill([](int, int x) { return static_cast<std::uint8_t>(x < 2 ? 0 : 255); });
  EXPECT_EQ(run(hard, Conv3x3::find_edges)[1], 255);
  // A strong edge keeps its samples under Despeckle; a weak one is smoothed.
  EXPECT_EQ(run(hard, Conv3x3::despeckle), hard.pixels());
  Plane8T soft(5, 5, 100);
  soft.at(2, 2) = 110;
  // The corners add 400 and the centre with its four sides adds 2 * (400 + 110) = 1020, so the
  // result is 1427 / 14 = 101.
  EXPECT_EQ(run(soft, Conv3x3::despeckle)[12], (400 + 2 * 510 + 7) / 14);
  EXPECT_EQ(run(soft, Conv3x3::sharpen_edges)[12], 110);
}

TEST(Conv3x3, a_rect_uses_real_neighbours_so_halves_equal_the_whole) {
  Plane8T src(40, 50);
  src.fill([](int y, int x) { return busy_sample(y, x, 11); });
  for (Conv3x3 kind : kKinds) {
    const auto whole = run(src, kind, {}, 120);
    // The cut lies between rows 16 and 17, which need each other as neighbours. A kernel that
    // repeated samples at the rect border instead of the plane border would differ there. Both
    // parts have full width, so appending their rows rebuilds the plane.
    const auto top = run(src, kind, {0, 0, 17, 50}, 120);
    const auto bottom = run(src, kind, {17, 0, 40, 50}, 120);
    std::vector<std::uint8_t> joined = top;
    joined.insert(joined.end(), bottom.begin(), bottom.end());
    EXPECT_EQ(joined, whole) << static_cast<int>(kind);
  }
}

TEST(Conv3x3, levels_outside_the_depth_fail_for_every_kind) {
  Plane8T src(4, 4), dst(4, 4, 9);
  Plane16T src16(4, 4), dst16(4, 4, 9);
  std::string error;
  // Blur is given a bad level on purpose: the level is checked for kinds that make no use of it,
  // and before output is written, as the untouched 9s show at the end.
  EXPECT_FALSE(conv3x3_u8(src.view(), dst.view(), {0, 0, 4, 4}, Conv3x3::blur, 256, false, &error));
  EXPECT_EQ(error, "the Trace Contour level must be 0…255");
  EXPECT_FALSE(conv3x3_u8(src.view(), dst.view(), {0, 0, 4, 4}, Conv3x3::trace_contour, -1, false, &error));
  EXPECT_FALSE(conv3x3_u16(src16.view(), dst16.view(), {0, 0, 4, 4}, Conv3x3::find_edges, 65536, false, &error));
  EXPECT_EQ(error, "the Trace Contour level must be 0…65535");
  EXPECT_EQ(dst.pixels(), std::vector<std::uint8_t>(16, 9));
  EXPECT_EQ(dst16.pixels(), std::vector<std::uint16_t>(16, 9));
}

TEST(Conv3x3, deep_planes_follow_the_8_bit_rules_at_full_scale) {
  Plane8T src(12, 14);
  src.fill([](int y, int x) { return busy_sample(y, x, 6); });
  Plane16T deep(12, 14);
  // Multiplying by 257 maps 0..255 exactly onto 0..65535, and the level is scaled likewise, 90 to
  // 23130. Dividing the output by 257 brings it back to 8-bit levels, where one level of
  // difference is left for rounding at two depths.
  deep.fill([&](int y, int x) { return static_cast<std::uint16_t>(src.at(y, x) * 257); });
  for (Conv3x3 kind : kKinds) {
    const auto narrow = run(src, kind, {}, 90);
    Plane16T out(12, 14);
    ASSERT_TRUE(conv3x3_u16(deep.view(), out.view(), {0, 0, 12, 14}, kind, 90 * 257, false, nullptr));
    for (std::size_t i = 0; i < narrow.size(); ++i)
      EXPECT_NEAR(out.pixels()[i] / 257.0, narrow[i], 1.0) << static_cast<int>(kind) << " at " << i;
  }
}

}  // namespace
}  // namespace photodoc::fast
