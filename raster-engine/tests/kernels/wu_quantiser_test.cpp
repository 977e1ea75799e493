#include "raster-engine/kernels/wu_quantiser.h"

#include <gtest/gtest.h>

#include <array>

namespace photodoc::fast {
namespace {

WuMoments moments_of(const std::vector<std::array<int, 3>>& pixels) {
  WuHistogram h;
  for (const auto& p : pixels) h.add(static_cast<std::uint8_t>(p[0]), static_cast<std::uint8_t>(p[1]), static_cast<std::uint8_t>(p[2]));
  return WuMoments(h);
}

double whole_cut(const WuMoments& m, const WuBox& box, int axis, int* cut) {
  // The box's totals, read the way the quantiser reads them.
  const auto at = [](int r, int g, int b) { return static_cast<std::size_t>(r * 1089 + g * 33 + b); };
  const auto vol = [&](const std::vector<std::int64_t>& t) {
    return t[at(box.r1, box.g1, box.b1)] - t[at(box.r1, box.g1, box.b0)] - t[at(box.r1, box.g0, box.b1)] +
           t[at(box.r1, box.g0, box.b0)] - t[at(box.r0, box.g1, box.b1)] + t[at(box.r0, box.g1, box.b0)] +
           t[at(box.r0, box.g0, box.b1)] - t[at(box.r0, box.g0, box.b0)];
  };
  const std::int64_t w = vol(m.weight), s0 = vol(m.sum0), s1 = vol(m.sum1), s2 = vol(m.sum2);
  const int lo = axis == 0 ? box.r0 : (axis == 1 ? box.g0 : box.b0);
  const int hi = axis == 0 ? box.r1 : (axis == 1 ? box.g1 : box.b1);
  return wu_maximize(m, box, axis, lo + 1, hi, cut, s0, s1, s2, w);
}

TEST(WuQuantiser, cut_search_finds_the_gap_between_two_clusters_and_none_inside_one_cell) {
  const WuMoments m = moments_of({{10, 100, 100}, {12, 100, 100}, {200, 100, 100}, {201, 100, 100}});
  int cut = 0;
  EXPECT_GT(whole_cut(m, WuBox{}, 0, &cut), 0);
  // Every cut between cell 2 (values 8..15) and cell 26 (200..207) scores
  // alike; the first wins.
  EXPECT_EQ(cut, 2);
  // All pixels share one green cell: every lower half is empty or whole.
  EXPECT_EQ(whole_cut(m, WuBox{}, 1, &cut), 0);
  EXPECT_EQ(cut, -1);
  // A box one cell wide on red offers no position at all.
  EXPECT_EQ(whole_cut(m, WuBox{1, 2, 0, 32, 0, 32}, 0, &cut), 0);
  EXPECT_EQ(cut, -1);
}

TEST(WuQuantiser, variance_of_a_box_is_its_spread_around_the_mean) {
  const WuMoments m = moments_of({{0, 0, 0}, {10, 0, 0}});
  // Σ(c²) − (Σc)²/n = 100 − 100/2.
  EXPECT_DOUBLE_EQ(wu_variance(m, WuBox{}), 50);
  EXPECT_DOUBLE_EQ(wu_variance(m, WuBox{5, 32, 0, 32, 0, 32}), 0);
}

TEST(WuQuantiser, palette_of_one_colour_is_its_mean_and_splits_stop_at_zero_variance) {
  Palette p;
  EXPECT_EQ(wu_palette(moments_of({{7, 8, 9}, {7, 8, 9}}), 256, p), 1);
  EXPECT_EQ(p.entries[0][0], 7);
  EXPECT_EQ(p.entries[0][2], 9);
  EXPECT_EQ(wu_palette(moments_of({{7, 8, 9}, {250, 8, 9}, {7, 250, 9}}), 256, p), 3);
}

}  // namespace
}  // namespace photodoc::fast
