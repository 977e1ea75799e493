/*
 * Checks the fixed palettes, which depend only on a channel count and a size, and the comparison
 * of palettes. Grids use the same number of levels on each channel, spread from 0 to 255, with the
 * last channel changing fastest.
 */
#include "raster-engine/kernels/palette.h"

#include <gtest/gtest.h>

#include <vector>

namespace photodoc::fast {
namespace {

// Reads one channel down the used entries, which makes the order of a palette visible.
std::vector<int> channel(const Palette& p, int c) {
  std::vector<int> v;
  for (int i = 0; i < p.count; ++i) v.push_back(p.entries[i][c]);
  return v;
}

TEST(Palette, uniform_grids_take_the_largest_level_count_that_fits) {
  // A grid needs at least two levels per channel. For 3 channels and 16 colours, 2^3 = 8 fits and
  // 3^3 = 27 does not, so the count is 8.
  struct Case {
    unsigned channels;
    int colours;
    int count;  // 0: refused
    std::vector<int> first_channel_values;
  } cases[] = {
      {3, 16, 8, {0, 0, 0, 0, 255, 255, 255, 255}},
      {3, 27, 27, {}},
      {1, 5, 5, {0, 64, 128, 191, 255}},
      {4, 8, 0, {}},     // 2^4 = 16 > 8
      {4, 16, 16, {}},
      {1, 300, 0, {}},   // 300 levels would not fit a palette
      {5, 64, 0, {}},
      {3, 1, 0, {}},
  };
  for (const Case& c : cases) {
    Palette p;
    // A refused call must leave this 77 in place.
    p.count = 77;
    EXPECT_EQ(uniform_palette(c.channels, c.colours, p), c.count > 0) << c.channels << "/" << c.colours;
    EXPECT_EQ(p.count, c.count > 0 ? c.count : 77);
    if (!c.first_channel_values.empty()) {
      EXPECT_EQ(channel(p, 0), c.first_channel_values);
    }
  }
  Palette p;
  ASSERT_TRUE(uniform_palette(3, 27, p));
  EXPECT_EQ(channel(p, 2), (std::vector<int>{0, 128, 255, 0, 128, 255, 0, 128, 255, 0, 128, 255, 0, 128, 255, 0, 128,
                                             255, 0, 128, 255, 0, 128, 255, 0, 128, 255}));
}

TEST(Palette, web_palette_is_the_216_colour_cube_first_channel_slowest) {
  Palette p;
  ASSERT_TRUE(web_palette(p));
  EXPECT_EQ(p.channels, 3);
  EXPECT_EQ(p.count, 216);
  // Six levels are 51 apart. The first channel moves on after 6 * 6 = 36 entries.
  EXPECT_EQ(p.entries[1][2], 51);
  EXPECT_EQ(p.entries[36][0], 51);
  EXPECT_EQ(p.entries[215][0] + p.entries[215][1] + p.entries[215][2], 765);
}

TEST(Palette, grey_ramps_spread_evenly) {
  Palette p;
  ASSERT_TRUE(gray_palette(1, 2, p));
  EXPECT_EQ(channel(p, 0), (std::vector<int>{0, 255}));
  ASSERT_TRUE(gray_palette(2, 3, p));
  EXPECT_EQ(channel(p, 1), (std::vector<int>{0, 128, 255}));
  // Requests above 256 are cut to 256, not refused.
  ASSERT_TRUE(gray_palette(1, 1000, p));
  EXPECT_EQ(p.count, 256);
  EXPECT_FALSE(gray_palette(0, 4, p));
  EXPECT_FALSE(gray_palette(5, 4, p));
}

TEST(Palette, same_palette_compares_only_the_used_entries) {
  Palette a, b;
  a.count = b.count = 2;
  a.entries[0][0] = b.entries[0][0] = 9;
  a.entries[5][0] = 1;  // past the count
  EXPECT_TRUE(same_palette(a, b));
  b.entries[1][3] = 1;
  EXPECT_FALSE(same_palette(a, b));
  // Makes the two equal again, so that only the count differs.
  b = a;
  b.count = 3;
  EXPECT_FALSE(same_palette(a, b));
}

}  // namespace
}  // namespace photodoc::fast
