/*
 * Exercises nearest-colour and dithered mapping of interleaved 8-bit pixels onto a palette. Small
 * palettes and generated images go through map_to_palette, and plain results are held against a
 * brute-force scan, which keeps the lower index on ties. Settings that should not dither are
 * compared with plain mapping, dithered ones by their mean, and ordered dithering by running it
 * with different worker counts. Output buffers often start with values no correct result contains,
 * so a skipped write shows.
 */
#include "raster-engine/kernels/palette_mapping.h"

#include <gtest/gtest.h>

#include <memory>

#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

// The first colour fixes the channel count, so the list must not be empty and each later colour
// needs at least as many values. Values are narrowed to bytes, and entries past the count are not
// set here.
Palette palette_of(const std::vector<std::vector<int>>& colours) {
  Palette p;
  p.channels = static_cast<std::int32_t>(colours.front().size());
  p.count = static_cast<std::int32_t>(colours.size());
  for (int i = 0; i < p.count; ++i)
    for (int c = 0; c < p.channels; ++c) p.entries[i][c] = static_cast<std::uint8_t>(colours[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)]);
  return p;
}

// Returns w * h * 3 bytes, row by row with the three channels of a pixel together. The last sample
// argument is 0, 77 or 154 by channel.
std::vector<std::uint8_t> busy_rgb(int w, int h) {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) px.push_back(testing::busy_sample(y, x, static_cast<std::uint32_t>(c * 77)));
  return px;
}

// Index of the nearest colour by a plain scan, the lower index on ties.
int brute_nearest(const Palette& p, const std::uint8_t* px) {
  // The start value 1 << 30 lies above the largest possible distance, 4 * 255 * 255 = 260100 on
  // four channels, so entry 0 is taken at once whenever the palette is not empty.
  int best = 0, best_d = 1 << 30;
  for (int i = 0; i < p.count; ++i) {
    int d = 0;
    for (int c = 0; c < p.channels; ++c) d += (px[c] - p.entries[i][c]) * (px[c] - p.entries[i][c]);
    // The strict comparison is what keeps the lower index: an equal distance later in the list
    // does not replace the earlier winner.
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

TEST(PaletteMapping, nearest_search_agrees_with_a_full_scan_ties_to_the_lower_index) {
  Palette p;
  p.channels = 3;
  p.count = 60;
  // Integer division rounds each sample down to a multiple of 8, so 77 becomes 72. The coarse grid
  // makes equal distances more likely, which puts the tie rule under load.
  for (int i = 0; i < 60; ++i)
    for (int c = 0; c < 3; ++c) p.entries[i][c] = testing::busy_sample(i, c, 3) / 8 * 8;
  p.entries[59][0] = p.entries[3][0];  // a duplicate colour above its twin
  p.entries[59][1] = p.entries[3][1];
  p.entries[59][2] = p.entries[3][2];
  const PaletteIndex index(p);
  auto cache = std::make_unique<ColourCache>();
  const std::vector<std::uint8_t> px = busy_rgb(64, 64);
  // k is a byte offset that moves one pixel at a time, so a failure printed as 300 means pixel
  // 100.
  for (std::size_t k = 0; k < px.size(); k += 3) {
    ASSERT_EQ(nearest_palette_index(*cache, index, &px[k], 3), brute_nearest(p, &px[k])) << k;
  }
  // Two entries equally far from (100, 100, 100), listed high then low on the axis.
  const Palette two = palette_of({{110, 100, 100}, {90, 100, 100}});
  // Both entries are at squared distance 10 * 10 = 100. Index 0 has to win even though its first
  // channel, 110, is the higher of the two.
  const std::uint8_t grey[3] = {100, 100, 100};
  EXPECT_EQ(nearest_palette_index(*cache, PaletteIndex(two), grey, 3), 0);
}

// The pixel is 255 in all four bytes and is deliberately absent from the palette. Entry 1 is at
// squared distance 1 and entry 0 at 260100, so the only right answer is 1, for both copies of the
// pixel.
TEST(PaletteMapping, all_ones_four_channel_key_is_searched_not_mistaken_for_an_empty_slot) {
  const Palette p = palette_of({{0, 0, 0, 0}, {255, 255, 255, 254}});
  const std::uint8_t white[8] = {255, 255, 255, 255, 255, 255, 255, 255};
  std::uint8_t idx[2] = {9, 9};
  ASSERT_TRUE(map_to_palette(white, 2, 1, 4, p, DitherMethod::none, 0, false, nullptr, idx, nullptr));
  EXPECT_EQ(idx[0], 1);
  EXPECT_EQ(idx[1], 1);
}

// With a single entry there is nothing to choose, so even full-strength dithering has to give
// index 0. The index buffer starts at 7 to prove that each zero was written.
TEST(PaletteMapping, one_colour_palette_maps_everything_to_zero_with_any_method) {
  const Palette p = palette_of({{40, 50, 60}});
  const std::vector<std::uint8_t> px = busy_rgb(20, 10);
  for (int m = 0; m <= 13; ++m) {
    std::vector<std::uint8_t> idx(200, 7), colours(600);
    ASSERT_TRUE(map_to_palette(px.data(), 20, 10, 3, p, static_cast<DitherMethod>(m), 100, true, colours.data(),
                               idx.data(), nullptr));
    EXPECT_EQ(idx, std::vector<std::uint8_t>(200, 0)) << m;
    // Byte 599 is the third channel of the last pixel, 199 * 3 + 2, so it shows that the colour
    // output was filled to its end.
    EXPECT_EQ(colours[599], 60);
  }
}

TEST(PaletteMapping, amount_0_or_methods_0_and_1_map_plainly) {
  const Palette p = palette_of({{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}});
  const std::vector<std::uint8_t> px = busy_rgb(33, 17);
  std::vector<std::uint8_t> plain(33 * 17), other(33 * 17);
  ASSERT_TRUE(map_to_palette(px.data(), 33, 17, 3, p, DitherMethod::none, 100, false, nullptr, plain.data(), nullptr));
  // The plain result is checked against the scan first, because it then serves as the expected
  // output for the other settings.
  for (std::size_t k = 0; k < plain.size(); ++k) ASSERT_EQ(plain[k], brute_nearest(p, &px[k * 3]));
  // Method 1 runs at amount 100 and must still map plainly. Methods 4, 6 and 13 run at amount 0,
  // which has to switch their dithering off.
  for (int m : {1, 4, 6, 13}) {
    ASSERT_TRUE(map_to_palette(px.data(), 33, 17, 3, p, static_cast<DitherMethod>(m), m == 1 ? 100 : 0, true, nullptr,
                               other.data(), nullptr));
    EXPECT_EQ(other, plain) << m;
  }
}

TEST(PaletteMapping, dithering_keeps_a_flat_grey_between_black_and_white_on_average) {
  const Palette p = palette_of({{0}, {255}});
  // A level of 64 between 0 and 255 needs about a quarter of the pixels white: 1028 of 4096 gives
  // a mean of 64.0. Plain mapping would turn the whole image black.
  std::vector<std::uint8_t> flat(64 * 64, 64);
  for (int m = 2; m <= 13; ++m) {
    std::vector<std::uint8_t> out(64 * 64);
    ASSERT_TRUE(map_to_palette(flat.data(), 64, 64, 1, p, static_cast<DitherMethod>(m), 100, true, out.data(), nullptr,
                               nullptr));
    double mean = 0;
    for (std::uint8_t v : out) mean += v;
    mean /= static_cast<double>(out.size());
    EXPECT_NEAR(mean, 64, m == 7 ? 24 : 6) << m;  // Atkinson drops a quarter of every error
  }
}

TEST(PaletteMapping, ordered_mapping_follows_image_coordinates_whatever_the_band_split) {
  const Palette p = palette_of({{0, 0, 0}, {128, 128, 128}, {255, 255, 255}, {255, 0, 0}});
  const std::vector<std::uint8_t> px = busy_rgb(500, 500);
  std::vector<std::uint8_t> one(500 * 500), many(500 * 500);
  // The same image is mapped with one worker and then with eight. A pattern indexed from the start
  // of a band instead of the image would make the two outputs differ.
  set_worker_count(1);
  ASSERT_TRUE(map_to_palette(px.data(), 500, 500, 3, p, DitherMethod::blue_noise, 80, false, nullptr, one.data(), nullptr));
  set_worker_count(8);
  ASSERT_TRUE(map_to_palette(px.data(), 500, 500, 3, p, DitherMethod::blue_noise, 80, false, nullptr, many.data(), nullptr));
  // The worker count is set by a free function and not passed to the mapping, so it is put back to
  // 0 for the tests that follow.
  set_worker_count(0);
  EXPECT_EQ(one, many);
}

TEST(PaletteMapping, in_place_colour_output_and_refusals) {
  const Palette p = palette_of({{10, 10, 10}, {200, 200, 200}});
  std::vector<std::uint8_t> px = {20, 20, 20, 190, 180, 170};
  // Source and colour output are the same buffer. The second pixel is at squared distance 100 +
  // 400 + 900 = 1400 from entry 1 and much farther from entry 0, so it becomes 200, 200, 200.
  ASSERT_TRUE(map_to_palette(px.data(), 2, 1, 3, p, DitherMethod::none, 0, false, px.data(), nullptr, nullptr));
  EXPECT_EQ(px, (std::vector<std::uint8_t>{10, 10, 10, 200, 200, 200}));

  std::string error;
  EXPECT_FALSE(map_to_palette(px.data(), 0, 1, 3, p, DitherMethod::none, 0, false, nullptr, nullptr, &error));
  EXPECT_EQ(error, "an empty image cannot be mapped");
  EXPECT_FALSE(map_to_palette(px.data(), 2, 1, 1, p, DitherMethod::none, 0, false, nullptr, nullptr, &error));
  EXPECT_EQ(error, "the palette does not match the image");
  // A palette without entries is refused with the same message as a wrong channel count.
  Palette empty = p;
  empty.count = 0;
  EXPECT_FALSE(map_to_palette(px.data(), 2, 1, 3, empty, DitherMethod::none, 0, false, nullptr, nullptr, &error));
  EXPECT_EQ(error, "the palette does not match the image");
}

}  // namespace
}  // namespace photodoc::fast
