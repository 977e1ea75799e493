/*
 * Checks a nearest-colour grid against a plain scan of the palette, then uses the grid's own
 * answers as the reference for the full lookup table filled from it. Repeatable scattered palettes
 * feed each test. The last test covers the cache, where a grid is shared by pointer and must
 * outlive its replacement.
 */
#include "raster-engine/modes/nearest_grid.h"

#include <gtest/gtest.h>

#include <memory>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

int brute_nearest(const Palette& p, int r, int g, int b) {
  int best = 0, best_d = 1 << 30;
  for (int i = 0; i < p.count; ++i) {
    const int dr = r - p.entries[i][0], dg = g - p.entries[i][1], db = b - p.entries[i][2];
    const int d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index on a tie, which is the rule the grid has to
    // match.
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

Palette scattered(int count, std::uint32_t salt) {
  Palette p;
  p.channels = 3;
  p.count = count;
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) p.entries[i][c] = testing::busy_sample(i, c, salt);
  return p;
}

TEST(NearestGrid, answers_agree_with_a_full_scan_over_the_whole_cube) {
  for (int count : {1, 2, 17, 256}) {
    Palette p = scattered(count, static_cast<std::uint32_t>(count));
    // With 1 or 2 entries the last one is entry 0 or entry 1 itself, so there is no separate
    // duplicate to make.
    if (count > 2) {
      p.entries[count - 1][0] = p.entries[1][0];  // equal colours: the lower index answers
      p.entries[count - 1][1] = p.entries[1][1];
      p.entries[count - 1][2] = p.entries[1][2];
    }
    const auto grid = NearestGrid::build(p);
    for (int r = 0; r < 256; r += 3)
      for (int g = 0; g < 256; g += 5)
        for (int b = 0; b < 256; b += 7) ASSERT_EQ(grid->find(r, g, b), brute_nearest(p, r, g, b)) << count;
  }
}

TEST(NearestGrid, full_table_matches_the_grid_in_every_filled_cell_only) {
  const Palette p = scattered(40, 9);
  const auto grid = NearestGrid::build(p);
  auto lut = std::make_unique<std::uint8_t[]>(std::size_t{1} << 24);
  // 0xEE is 238, above the highest index of a 40-entry palette, so an untouched slot cannot pass
  // for an answer.
  std::fill(lut.get(), lut.get() + (std::size_t{1} << 24), 0xEE);
  std::vector<std::uint8_t> cells(32768, 0);
  // Cells are 8 levels wide with 32 per axis: 12 * 1024 + 25 * 32 + 3 = 13091, covering red
  // 96-103, green 200-207 and blue 24-31.
  cells[(100 >> 3) * 1024 + (200 >> 3) * 32 + (30 >> 3)] = 1;
  grid->fill_lut(lut.get(), cells.data());
  for (std::uint32_t r = 96; r < 104; ++r)
    for (std::uint32_t g = 200; g < 208; ++g)
      for (std::uint32_t b = 24; b < 32; ++b) ASSERT_EQ(lut[NearestGrid::lut_index(r, g, b)], grid->find(r, g, b));
  EXPECT_EQ(lut[NearestGrid::lut_index(0, 0, 0)], 0xEE);
  grid->fill_lut(lut.get(), nullptr);
  std::vector<bool> seen(std::size_t{1} << 24);
  for (std::uint32_t k = 0; k < (1u << 24); ++k) {
    const std::uint32_t r = k >> 16, g = (k >> 8) & 255, b = k & 255, at = NearestGrid::lut_index(r, g, b);
    // No repeat over all 2^24 colours means that each has its own slot.
    ASSERT_FALSE(seen[at]);
    seen[at] = true;
    if (k % 4099 == 0) {
      ASSERT_EQ(lut[at], grid->find(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b)));
    }
  }
}

TEST(NearestGrid, cache_returns_the_same_grid_for_the_same_palette_and_replaces_it_for_another) {
  const Palette a = scattered(30, 1), b = scattered(30, 2);
  const auto first = NearestGrid::cached(a);
  EXPECT_EQ(NearestGrid::cached(a), first);
  const auto other = NearestGrid::cached(b);
  EXPECT_NE(other, first);
  EXPECT_EQ(first->count(), 30);  // a replaced grid stays alive for its holders
  // Holding the first grid keeps its address in use, so a rebuilt one cannot compare equal by
  // chance.
  EXPECT_NE(NearestGrid::cached(a), first);
}

}  // namespace
}  // namespace photodoc::fast
