// From decoded raw files to develop pictures, and from developed pixels to
// float, half and dithered 8-bit buffers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "raw/raw_engine.h"
#include "raw/tests/support/dng_fixtures.h"

using namespace korvi::raw;

namespace {

// The fixture comes out 600 wide in full and 300 wide in the quick decode. A long edge of exactly
// 300 is still met by the quick one, so the switch to full size lies above it.
TEST(RawSource, small_long_edges_keep_the_quick_decode_and_large_ones_decode_in_full) {
  std::string reason;
  const rawtest::DngFixture* f = rawtest::dng_fixture("bayer_plain", &reason);
  if (!f) GTEST_SKIP() << reason;
  struct Case {
    int long_edge;
    bool quick;
    int width;
  };
  for (const Case& c : {Case{200, true, 300}, Case{300, true, 300}, Case{1300, false, 600}}) {
    // Starts at the opposite of the expected value, so a call that left the flag unwritten would
    // fail.
    bool quick = !c.quick;
    KorviRawImage* image = HeskDecodeRawForLongEdge(f->dng.string(), c.long_edge, &quick);
    ASSERT_TRUE(image) << c.long_edge;
    EXPECT_EQ(quick, c.quick) << c.long_edge;
    EXPECT_EQ(image->width, c.width) << c.long_edge;
    korvi_raw_free_image(image);
  }
  bool quick = false;
  // A failed decode returns null yet still sets the flag to true, so the pointer has to be checked
  // before the flag means anything.
  EXPECT_EQ(HeskDecodeRawForLongEdge("/nonexistent.dng", 4000, &quick), nullptr);
  EXPECT_TRUE(quick);
}

TEST(RawSource, a_decoded_record_becomes_an_opaque_half_float_picture) {
  // 70000 exceeds 65504, the largest finite half float, and is clamped to it; the negative sample
  // and the NaN both become 0.
  float pixels[2 * 2 * 3] = {70000, -0.5f, NAN, 1, 0.5f, 0.25f, 2, 3, 4, 0, 0, 0};
  KorviRawImage raw{};
  raw.width = 2;
  raw.height = 2;
  raw.channels = 3;
  raw.pixels = pixels;
  const HeskImageRef image = HeskRawImageToSkImage(&raw);
  ASSERT_TRUE(image);
  const std::uint16_t* p = image->row(0);
  EXPECT_EQ(HeskHalfToFloat(p[0]), 65504.0f);
  EXPECT_EQ(HeskHalfToFloat(p[1]), 0.0f);
  EXPECT_EQ(HeskHalfToFloat(p[2]), 0.0f);
  // Three channels go in and four come out: p[3] is the added alpha, so p[4] is the second pixel's
  // red, pixels[3].
  EXPECT_EQ(HeskHalfToFloat(p[3]), 1.0f);
  EXPECT_EQ(HeskHalfToFloat(p[4]), 1.0f);
  EXPECT_EQ(HeskHalfToFloat(image->row(1)[2]), 4.0f);
  raw.width = 0;
  EXPECT_EQ(HeskRawImageToSkImage(&raw), nullptr);
  EXPECT_EQ(HeskRawImageToSkImage(nullptr), nullptr);
}

TEST(RawSource, flipped_conversions_reverse_the_rows_and_make_alpha_opaque) {
  // Alpha is 0.3 throughout, so an alpha copied from the input would show up against the expected
  // 1.
  const float in[2 * 1 * 4 * 2] = {0.1f, 0.2f, 0.3f, 0.3f, 0.4f, 0.5f, 0.6f, 0.3f,
                                   0.7f, 0.8f, 0.9f, 0.3f, 1.0f, 1.5f, 2.0f, 0.3f};
  std::uint16_t half[16];
  HeskFloatRowsToHalfFlipped(in, 2, 2, half);
  // The first output row is the second input row. 0.7 has no exact half value, so the expectation
  // takes the same rounding.
  EXPECT_EQ(HeskHalfToFloat(half[0]), HeskHalfToFloat(HeskFloatToHalf(0.7f)));
  for (int i = 3; i < 16; i += 4) EXPECT_EQ(half[i], 0x3C00);
  float back[16];
  HeskHalfRowsToFloatFlipped(half, 2, 2, back);
  // Two flips restore the row order, so index 0 is 0.1 again and index 14, the last pixel's blue,
  // is 2.0.
  EXPECT_NEAR(back[0], 0.1f, 1e-3);
  EXPECT_NEAR(back[14], 2.0f, 1e-3);
  // A null source or a zero width must simply return; no result is checked.
  HeskHalfRowsToFloatFlipped(nullptr, 2, 2, back);
  HeskFloatRowsToHalfFlipped(in, 0, 2, half);
}

TEST(RawSource, dithering_is_deterministic_and_plain_rounding_without_a_width) {
  const std::uint16_t half_grey[4] = {HeskFloatToHalf(0.5f), HeskFloatToHalf(0.5f), HeskFloatToHalf(0.5f), 0x3C00};
  std::uint8_t out[4];
  // Width 0 turns dithering off: 0.5 * 255 = 127.5 rounds to 128.
  HeskHalfToRGBA8Dithered(half_grey, 1, out, 0);
  EXPECT_EQ(out[0], 128);
  EXPECT_EQ(out[3], 255);
  // A mid grey dithers between its two neighbours and averages to its value.
  const int w = 64, h = 64;
  std::vector<std::uint16_t> grey(std::size_t(w) * h * 4);
  for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
    for (int c = 0; c < 4; ++c) grey[i * 4 + c] = c == 3 ? 0x3C00 : HeskFloatToHalf(100.3f / 255.0f);
  std::vector<std::uint8_t> a(grey.size()), b(grey.size());
  HeskHalfToRGBA8Dithered(grey.data(), std::size_t(w) * h, a.data(), w);
  HeskHalfToRGBA8Dithered(grey.data(), std::size_t(w) * h, b.data(), w);
  EXPECT_EQ(a, b);
  double sum = 0;
  for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
    ASSERT_TRUE(a[i * 4] == 100 || a[i * 4] == 101);
    sum += a[i * 4];
  }
  // Near 0.39 half floats are 1/4096 apart, so storing the grey can shift it by about 0.03 of a
  // byte step; the tolerance leaves room for that.
  EXPECT_NEAR(sum / (w * h), 100.3, 0.05);
  // From bottom-up floats to top-down bytes.
  std::vector<float> floats(std::size_t(w) * h * 4, 0.0f);
  for (int x = 0; x < w; ++x) floats[std::size_t(h - 1) * w * 4 + x * 4] = 1.0f;  // bottom row of the buffer
  std::vector<std::uint8_t> top(floats.size());
  HeskFloatToRGBA8Dithered(floats.data(), w, h, top.data());
  EXPECT_EQ(top[0], 255);
  EXPECT_EQ(top[std::size_t(w) * 4], 0);
}

TEST(RawSource, the_blue_noise_table_ranks_every_cell_once) {
  const float* table = HeskBlueNoiseTable();
  ASSERT_EQ(table, HeskBlueNoiseTable());
  std::set<int> ranks;
  // A cell holds (rank + 0.5) / 4096, so rank 0 is stored as 0.5 / 4096, and this undoes it. The
  // set drops duplicates, so 4096 entries from 0 to 4095 mean no rank repeats.
  for (int i = 0; i < 4096; ++i) ranks.insert(int(std::lround(table[i] * 4096.0 - 0.5)));
  EXPECT_EQ(ranks.size(), 4096u);
  EXPECT_EQ(*ranks.begin(), 0);
  EXPECT_EQ(*ranks.rbegin(), 4095);
  // Blue noise: the lowest thresholds are spread out, none touching another.
  int neighbours = 0;
  for (int i = 0; i < 4096; ++i) {
    // 0.05 * 4096 = 204.8, which keeps the 205 cells of ranks 0 to 204.
    if (table[i] >= 0.05f) continue;
    const int x = i % 64, y = i / 64;
    // Neighbours wrap round the edges, since the table is meant to tile: x = 0 with dx = -1 gives
    // column 63.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((dx || dy) && table[((y + dy + 64) % 64) * 64 + (x + dx + 64) % 64] < 0.05f) ++neighbours;
  }
  EXPECT_EQ(neighbours, 0);
}

int g_asked = 0;
int provider(const char* path, std::size_t length) {
  ++g_asked;
  // 12 is not one of the orientations 1 to 8, so the caller is expected to get 1 instead.
  return std::string(path, length) == "turned.dng" ? 6 : 12;
}

TEST(RawSource, the_orientation_residual_comes_from_the_installed_provider) {
  EXPECT_EQ(HeskOrientationResidual("turned.dng", 10), 1);
  HeskSetOrientationResidualProvider(provider);
  EXPECT_EQ(HeskOrientationResidual("turned.dng", 10), 6);
  EXPECT_EQ(HeskOrientationResidual("other.dng", 9), 1);
  EXPECT_EQ(HeskOrientationResidual(nullptr, 0), 1);
  // The null path was answered without asking the provider.
  EXPECT_EQ(g_asked, 2);
  // The provider is global state, so it is removed before other tests run.
  HeskSetOrientationResidualProvider(nullptr);
}

}  // namespace
