/*
 * Checks how a palette of limited size is built from interleaved pixels. The method number selects
 * the algorithm: 0 is the median cut, 1 Wu, 2 the octree and 3 the exact list of colours. Median
 * cut also serves as the fallback, so several tests run method 0 on the same pixels and expect
 * identical palettes, order included. Other tests use inputs whose palettes can be worked out by
 * hand, and the last one covers refused arguments.
 */
#include "raster-engine/kernels/palette_quantiser.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

// The whole list is repeated, not each colour in turn, so equal colours end up apart: two colours
// with repeat 2 give A, B, A, B.
std::vector<std::uint8_t> pixels_of(const std::vector<std::vector<int>>& colours, int repeat = 1) {
  std::vector<std::uint8_t> out;
  for (int r = 0; r < repeat; ++r)
    for (const auto& c : colours)
      for (int v : c) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// Copies only the used entries and channels, so two palettes compare equal whatever lies past
// their counts.
std::vector<std::vector<int>> colours_of(const Palette& p) {
  std::vector<std::vector<int>> out;
  for (int i = 0; i < p.count; ++i) out.push_back(std::vector<int>(p.entries[i], p.entries[i] + p.channels));
  return out;
}

// A colourful image of smooth gradients and a little texture.
std::vector<std::uint8_t> gradient_image(int w, int h) {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Dividing by w - 1 makes the last column reach 255 exactly. It also means that the width,
      // and likewise the height, must be at least 2.
      px.push_back(static_cast<std::uint8_t>(x * 255 / (w - 1)));
      px.push_back(static_cast<std::uint8_t>(y * 255 / (h - 1)));
      // Multiplication and remainder bind tighter than the exclusive or. The ramp gives multiples
      // of 4 from 0 to 252 and the sample changes only the low three bits: for x + y = 65 the ramp
      // is 4, and a sample remainder of 5 turns it into 1.
      px.push_back(static_cast<std::uint8_t>((x + y) % 64 * 4 ^ testing::busy_sample(y, x) % 8));
    }
  return px;
}

TEST(PaletteQuantiser, exact_keeps_few_colours_in_packed_order_and_falls_back_past_the_limit) {
  // Five distinct colours stay under the limit of 16, so each is kept once despite three copies.
  // The result is sorted with the first channel as the most significant, which puts {200, 0, 255}
  // ahead of {200, 1, 1}.
  const std::vector<std::vector<int>> five = {{200, 1, 1}, {0, 0, 9}, {5, 5, 5}, {0, 0, 8}, {200, 0, 255}};
  const std::vector<std::uint8_t> px = pixels_of(five, 3);
  Palette p;
  ASSERT_TRUE(quantize_palette(px.data(), 15, 3, 16, 3, p, nullptr));
  EXPECT_EQ(colours_of(p), (std::vector<std::vector<int>>{{0, 0, 8}, {0, 0, 9}, {5, 5, 5}, {200, 0, 255}, {200, 1, 1}}));

  // Seventeen distinct colours are one more than the limit, so method 3 has to give exactly what
  // method 0 gives.
  std::vector<std::vector<int>> seventeen;
  for (int i = 0; i < 17; ++i) seventeen.push_back({i * 15, 255 - i * 15, i});
  const std::vector<std::uint8_t> many = pixels_of(seventeen);
  Palette exact, median;
  ASSERT_TRUE(quantize_palette(many.data(), 17, 3, 16, 3, exact, nullptr));
  ASSERT_TRUE(quantize_palette(many.data(), 17, 3, 16, 0, median, nullptr));
  EXPECT_EQ(colours_of(exact), colours_of(median));
  EXPECT_EQ(exact.count, 16);
}

// Although 256 colours are allowed, the palette must hold just the one that occurs, neither
// duplicated nor shifted by averaging.
TEST(PaletteQuantiser, a_single_colour_gives_one_colour_with_every_method) {
  const std::vector<std::uint8_t> px = pixels_of({{10, 20, 30}}, 50);
  for (int method = 0; method < 4; ++method) {
    Palette p;
    ASSERT_TRUE(quantize_palette(px.data(), 50, 3, 256, method, p, nullptr)) << method;
    EXPECT_EQ(colours_of(p), (std::vector<std::vector<int>>{{10, 20, 30}})) << method;
  }
}

TEST(PaletteQuantiser, every_method_stays_within_the_asked_count_and_wu_and_octree_need_three_channels) {
  const std::vector<std::uint8_t> px = gradient_image(96, 80);
  for (int method = 0; method < 4; ++method) {
    // The asked count is an upper limit and not a promise, so only the range from 1 to that count
    // is checked.
    for (int colours : {2, 16, 256}) {
      Palette p;
      ASSERT_TRUE(quantize_palette(px.data(), 96 * 80, 3, colours, method, p, nullptr));
      EXPECT_GE(p.count, 1);
      EXPECT_LE(p.count, colours) << method;
      EXPECT_EQ(p.channels, 3);
    }
  }
  // Two channels: Wu and octree use the median cut.
  std::vector<std::uint8_t> two;
  // Keeps the first two bytes of each three-byte pixel, which leaves 96 * 80 pixels of two
  // channels.
  for (std::size_t i = 0; i < px.size(); i += 3) {
    two.push_back(px[i]);
    two.push_back(px[i + 1]);
  }
  Palette median, wu, octree;
  ASSERT_TRUE(quantize_palette(two.data(), 96 * 80, 2, 20, 0, median, nullptr));
  ASSERT_TRUE(quantize_palette(two.data(), 96 * 80, 2, 20, 1, wu, nullptr));
  ASSERT_TRUE(quantize_palette(two.data(), 96 * 80, 2, 20, 2, octree, nullptr));
  EXPECT_EQ(colours_of(wu), colours_of(median));
  EXPECT_EQ(colours_of(octree), colours_of(median));
}

TEST(PaletteQuantiser, wu_separates_well_apart_clusters) {
  std::vector<std::uint8_t> px;
  // The offsets -2 to 2 occur equally often in a cluster, so its mean is exactly its centre. Any
  // split that mixes clusters would miss at least one of these colours.
  const int centres[4][3] = {{20, 20, 20}, {230, 30, 30}, {30, 220, 40}, {40, 40, 230}};
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 100; ++j)
      for (int c = 0; c < 3; ++c) px.push_back(static_cast<std::uint8_t>(centres[k][c] + (j % 5) - 2));
  Palette p;
  ASSERT_TRUE(quantize_palette(px.data(), 400, 3, 4, 1, p, nullptr));
  ASSERT_EQ(p.count, 4);
  // A set is used because the order in which the boxes come out is not part of the check. With the
  // count fixed at 4, finding all four centres also rules out extra colours.
  std::set<std::vector<int>> got;
  for (const auto& c : colours_of(p)) got.insert(c);
  for (const auto& c : centres) EXPECT_TRUE(got.count(std::vector<int>(c, c + 3))) << c[0] << "," << c[1] << "," << c[2];
}

TEST(PaletteQuantiser, octree_with_few_colours_asked_still_fits_or_falls_back) {
  // Eight corners of the cube sit under eight different root children, which
  // the octree cannot merge below the root: it hands over to the median cut.
  std::vector<std::vector<int>> corners;
  // The bits of i choose the channels, so i = 5 gives {255, 0, 255}.
  for (int i = 0; i < 8; ++i) corners.push_back({(i & 4) ? 255 : 0, (i & 2) ? 255 : 0, (i & 1) ? 255 : 0});
  const std::vector<std::uint8_t> px = pixels_of(corners, 4);
  Palette octree, median;
  ASSERT_TRUE(quantize_palette(px.data(), 32, 3, 2, 2, octree, nullptr));
  ASSERT_TRUE(quantize_palette(px.data(), 32, 3, 2, 0, median, nullptr));
  EXPECT_EQ(colours_of(octree), colours_of(median));
  EXPECT_EQ(octree.count, 2);
}

TEST(PaletteQuantiser, median_cut_works_on_one_and_four_channels) {
  std::vector<std::uint8_t> grey;
  for (int i = 0; i < 256; ++i) grey.push_back(static_cast<std::uint8_t>(i));
  Palette p;
  // The means are 32, 160.5, 96.5 and 224, and the halves round up to 161 and 97. The order also
  // shows that box 0..128, with 129 values, is split before 129..255, with 127.
  ASSERT_TRUE(quantize_palette(grey.data(), 256, 1, 4, 0, p, nullptr));
  // The lower part keeps the bin that carries the count past half (0..128
  // first), the upper part is appended: boxes 0..64, 129..192, 65..128, 193..255.
  EXPECT_EQ(colours_of(p), (std::vector<std::vector<int>>{{32}, {161}, {97}, {224}}));
  // Three distinct colours are fewer than the eight asked for, so splitting has to stop at three
  // entries. The palette from the grey case is reused and must be replaced completely.
  std::vector<std::uint8_t> cmyk = pixels_of({{0, 0, 0, 0}, {255, 255, 255, 255}, {16, 32, 48, 64}}, 2);
  ASSERT_TRUE(quantize_palette(cmyk.data(), 6, 4, 8, 0, p, nullptr));
  EXPECT_EQ(p.count, 3);
}

TEST(PaletteQuantiser, refusals_leave_the_palette_alone) {
  const std::uint8_t px[3] = {1, 2, 3};
  Palette p;
  // The count 42 marks the palette as untouched and is checked after all the refusals.
  p.count = 42;
  std::string error;
  EXPECT_FALSE(quantize_palette(nullptr, 1, 3, 16, 1, p, &error));
  EXPECT_EQ(error, "there are no pixels to quantise");
  EXPECT_FALSE(quantize_palette(px, 0, 3, 16, 1, p, &error));
  EXPECT_EQ(error, "there are no pixels to quantise");
  // The buffer holds three bytes, so a five-channel request has to be turned down before any pixel
  // is read.
  EXPECT_FALSE(quantize_palette(px, 1, 5, 16, 1, p, &error));
  EXPECT_EQ(error, "a palette takes 1 … 4 channels");
  EXPECT_EQ(p.count, 42);
}

}  // namespace
}  // namespace photodoc::fast
