/*
 * Checks the blend formulas on single samples, then fill_rect on whole planes of 8 and 16 bits
 * with masks, opacity, refusals and an installed hook. fill_rect blends a constant colour into
 * planes it reaches through a PlanesRect, and last_backend tells which road the last fill took.
 * The hook is global, so the test that installs one has to remove it before the others can rely on
 * the portable road.
 */
#include <gtest/gtest.h>

#include <vector>

#include "raster-engine/compositor/plane_blend.h"

namespace photodoc::blend {
namespace {

// Owns up to three planes and a rect that points into them. A copy's rect would still point at the
// original's vectors, so pass `rect` on and do not copy the struct. Strides count samples, not
// bytes, for both sample types.
template <typename T>
struct Planes {
  std::vector<T> data[3];
  PlanesRect rect;
  Planes(int count, int width, int height, T fill, int depth) {
    rect.count = count;
    rect.width = width;
    rect.height = height;
    rect.depth = depth;
    for (int i = 0; i < count; ++i) {
      data[i].assign(static_cast<std::size_t>(width) * height, fill);
      rect.planes[i] = data[i].data();
      rect.strides[i] = width;
    }
  }
};

TEST(PlaneBlend, names_and_per_sample_formulas) {
  EXPECT_EQ(mode_name(Multiply), "Multiply");
  EXPECT_EQ(mode_name(static_cast<Mode>(7)), "Normal");
  EXPECT_FALSE(is_separable(Color));
  EXPECT_TRUE(is_separable(Screen));
  // Steps of 17 land on both 0 and 255. Each check uses the colour that leaves the backdrop alone:
  // white for Darken and Multiply, black for Lighten and Screen.
  for (int b = 0; b < 256; b += 17) {
    const auto v = static_cast<std::uint8_t>(b);
    EXPECT_EQ(blend_u8(Darken, v, 255), v);
    EXPECT_EQ(blend_u8(Lighten, v, 0), v);
    EXPECT_EQ(blend_u8(Multiply, v, 255), v);
    EXPECT_EQ(blend_u8(Screen, v, 0), v);
    const auto w = static_cast<std::uint16_t>(b * 257);
    EXPECT_EQ(blend_u16(Multiply, w, 65535), w);
    EXPECT_EQ(blend_u16(Screen, w, 0), w);
  }
  EXPECT_EQ(blend_u8(Multiply, 128, 128), 64);
  // Color cannot be worked out from one channel, so the per-sample form just returns the source.
  EXPECT_EQ(blend_u8(Color, 10, 20), 20);
}

TEST(PlaneBlend, color_keeps_backdrop_luminosity) {
  const std::uint8_t back[3] = {200, 40, 40};
  const std::uint8_t grey_src[3] = {128, 128, 128};
  std::uint8_t out[3];
  color_u8(back, grey_src, out);
  EXPECT_EQ(out[0], out[1]);
  EXPECT_EQ(out[1], out[2]);
  // The grey source has no saturation, so all three channels become the backdrop's luminosity: 60
  // + 23.6 + 4.4 = 88.
  EXPECT_NEAR(out[0], 0.3 * 200 + 0.59 * 40 + 0.11 * 40, 1);
  // A saturated source on a bright backdrop is pulled back into range.
  const std::uint8_t white[3] = {250, 250, 250};
  // Blue has a luminosity of about 28, so lifting it to 250 adds 222 to each channel and would put
  // blue near 477.
  const std::uint8_t blue[3] = {0, 0, 255};
  color_u8(white, blue, out);
  EXPECT_LE(out[0], 255);
  EXPECT_GT(out[2], out[0]);
}

TEST(PlaneBlend, fill_mixes_with_mask_and_opacity) {
  Planes<std::uint8_t> p(3, 5, 4, 100, 8);
  const std::uint32_t colour[3] = {255, 0, 10};
  std::vector<std::uint8_t> mask(5 * 4, 255);
  mask[0] = 0;
  ASSERT_TRUE(fill_rect(Normal, p.rect, colour, mask.data(), 5, 255));
  EXPECT_EQ(last_backend(), "direct");
  // Mask 0 keeps the backdrop at the first pixel; its neighbour, with mask 255, takes the colour
  // in full.
  EXPECT_EQ(p.data[0][0], 100);
  EXPECT_EQ(p.data[0][1], 255);
  EXPECT_EQ(p.data[2][19], 10);
  // Opacity 0 is still a successful fill that goes through the blend road, but it changes no
  // sample.
  ASSERT_TRUE(fill_rect(Multiply, p.rect, colour, nullptr, 0, 0));
  EXPECT_EQ(p.data[0][0], 100);
  EXPECT_EQ(last_backend(), "portable");

  Planes<std::uint16_t> q(1, 3, 2, 0, 16);
  const std::uint32_t full[1] = {65535};
  ASSERT_TRUE(fill_rect(Normal, q.rect, full, nullptr, 0, 128));
  // Opacity is out of 255 at either depth: 65535 * 128 / 255 = 32896.
  EXPECT_EQ(q.data[0][5], 32896);
  ASSERT_TRUE(fill_rect(static_cast<Mode>(7), q.rect, full, nullptr, 0, 255));
  EXPECT_EQ(q.data[0][0], 65535);
}

TEST(PlaneBlend, fill_refuses_bad_rects_and_hook_refusals) {
  const std::uint32_t colour[3] = {1, 2, 3};
  std::string err;
  // These rects carry no plane pointers, so the refusal has to come before any sample is read.
  for (auto [count, width, height] : {std::tuple{0, 2, 2}, {4, 2, 2}, {1, 0, 2}, {1, 2, 0}}) {
    PlanesRect r;
    r.count = count;
    r.width = width;
    r.height = height;
    EXPECT_FALSE(fill_rect(Normal, r, colour, nullptr, 0, 255, &err));
    EXPECT_EQ(err, "blend: an empty rect or a plane count outside 1…3");
  }
  Planes<std::uint8_t> one(1, 2, 2, 9, 8);
  EXPECT_FALSE(fill_rect(Color, one.rect, colour, nullptr, 0, 255, &err));
  EXPECT_EQ(err, "blend: Color needs the three planes of an RGB pixel");
  EXPECT_EQ(one.data[0][0], 9);

  // A refusing hook makes the fill fail with the planes as they were, and a sentence is supplied
  // although the hook wrote none.
  set_hook([](Mode, const PlanesRect&, const std::uint32_t*, std::string*) { return false; });
  EXPECT_FALSE(fill_rect(Screen, one.rect, colour, nullptr, 0, 255, &err));
  EXPECT_EQ(err, "the blend mode hook refused");
  EXPECT_EQ(last_backend(), "skia");
  EXPECT_EQ(one.data[0][0], 9);
  // The hook sees the backdrop and writes the blend for every band.
  set_hook([](Mode, const PlanesRect& band, const std::uint32_t* c, std::string*) {
    auto* p = static_cast<std::uint8_t*>(band.planes[0]);
    // Runs through the band without using strides, so it counts on rows packed with no gaps. The
    // backdrop 9 plus the colour 1 gives 10.
    for (int i = 0; i < band.width * band.height; ++i) p[i] = static_cast<std::uint8_t>(p[i] + c[0]);
    return true;
  });
  EXPECT_TRUE(fill_rect(Screen, one.rect, colour, nullptr, 0, 255, &err));
  EXPECT_EQ(one.data[0][3], 10);
  // The hook outlives the test unless it is cleared, and the next test asserts that there is none.
  set_hook(nullptr);
  EXPECT_EQ(hook(), nullptr);
}

// Without a hook installed the portable road serves every mode the hook
// would: unknown modes replace the band, one plane reads only the first
// colour value, and 16-bit planes keep their low bits.
TEST(PlaneBlend, portable_road_takes_the_hook_cases) {
  ASSERT_EQ(hook(), nullptr);
  for (std::int32_t mode : {0, 6, -1, 99}) {
    Planes<std::uint8_t> p(3, 4, 3, 50, 8);
    const std::uint32_t colour[3] = {10, 20, 30};
    ASSERT_TRUE(fill_rect(static_cast<Mode>(mode), p.rect, colour, nullptr, 0, 255));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.data[k][11], colour[k]) << mode;
  }
  Planes<std::uint8_t> grey(1, 4, 3, 200, 8);
  const std::uint32_t red[3] = {128, 0, 0};
  ASSERT_TRUE(fill_rect(Multiply, grey.rect, red, nullptr, 0, 255));
  // Rounded division: 25600 + 127 over 255 gives 100. The zeros in the second and third colour
  // values have no effect on a single plane.
  EXPECT_EQ(grey.data[0][5], (200 * 128 + 127) / 255);
  Planes<std::uint16_t> deep(3, 4, 3, 40000, 16);
  const std::uint32_t c16[3] = {30001, 65535, 1};
  ASSERT_TRUE(fill_rect(Multiply, deep.rect, c16, nullptr, 0, 255));
  // Works out to 18311, computed at full depth; the second plane's 65535 is white and leaves 40000
  // as it was.
  EXPECT_EQ(deep.data[0][0], (40000u * 30001u + 32767u) / 65535u);
  EXPECT_EQ(deep.data[1][0], 40000);
  ASSERT_TRUE(fill_rect(Screen, deep.rect, c16, nullptr, 0, 255));
  // Samples widened from 8 bits are multiples of 257, so a remainder shows that the blend did not
  // pass through bytes.
  EXPECT_NE(deep.data[0][0] % 257, 0);
}

}  // namespace
}  // namespace photodoc::blend
