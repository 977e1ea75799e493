// The Cairo back end of the blend fills, run through fill_rect as the fills
// run it, against the module's portable road on the same planes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "raster-engine/compositor/plane_blend.h"
#include "raster-engine/compositor/surface_blend_hook.h"

namespace photodoc::fast {
namespace {

using blend::Mode;

// Owns up to three planes of samples and a PlanesRect that points into them. The rect of a copied
// band would still point at the first band's samples, so bands are built separately from equal
// arguments, which also gives them equal contents.
template <typename T>
struct Band {
  std::vector<T> data[3];
  blend::PlanesRect rect;
  Band(int count, int width, int height, int depth, int stride_pad = 0) {
    rect.count = count;
    rect.width = width;
    rect.height = height;
    rect.depth = depth;
    for (int p = 0; p < count; ++p) {
      // Strides count samples, not bytes, so the same sum serves 8-bit and 16-bit bands.
      const int stride = width + stride_pad;
      data[p].resize(static_cast<std::size_t>(stride) * height);
      // The padding is filled too, so writes past the width can be noticed. Planes start at
      // different values: in 8 bits, sample 2 of plane 1 is 22 + 83 + 5 = 110.
      for (std::size_t i = 0; i < data[p].size(); ++i)
        data[p][i] = static_cast<T>((i * (depth == 16 ? 4099 : 11) + p * 83 + 5) % (depth == 16 ? 65536 : 256));
      rect.planes[p] = data[p].data();
      rect.strides[p] = stride;
    }
  }
};

// Leaves the hook slot as the module's other tests expect it: empty.
struct SurfaceBlend : ::testing::Test {
  // Runs even when an ASSERT has ended the test early, so no hook leaks into the next test.
  void TearDown() override { blend::set_hook(nullptr); }
};

TEST_F(SurfaceBlend, every_mode_matches_the_portable_road_within_one_level) {
  const std::uint32_t colour[3] = {200, 37, 128};
  std::vector<std::uint8_t> mask(17 * 9);
  // Coverage runs 0, 29, 58 and so on, wrapping past 255 (the tenth value is 5), so full, partial
  // and no coverage mix within rows.
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(i * 29);
  struct Case {
    std::int32_t mode;
    int planes;
  };
  // Only the first entry names Case; it settles the list's type for the others. Modes 0 and 9 lie
  // outside the five blends, and two entries use fewer than three planes.
  for (const Case c : {Case{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {3, 1}, {4, 2}, {0, 3}, {9, 3}}) {
    Band<std::uint8_t> portable(c.planes, 17, 9, 8, 3), hooked(c.planes, 17, 9, 8, 3);
    // The hook from the previous round is still set, and with it the reference would not come from
    // the portable road.
    blend::set_hook(nullptr);
    ASSERT_TRUE(blend::fill_rect(Mode(c.mode), portable.rect, colour, mask.data(), 17, 200));
    set_surface_blend_hook();
    std::string err;
    ASSERT_TRUE(blend::fill_rect(Mode(c.mode), hooked.rect, colour, mask.data(), 17, 200, &err)) << err;
    // Shows that the hook really ran; otherwise the portable road might be compared with itself.
    if (c.mode >= 1 && c.mode <= 5) EXPECT_EQ(blend::last_backend(), "skia");
    int worst = 0;
    for (int p = 0; p < c.planes; ++p)
      for (std::size_t i = 0; i < portable.data[p].size(); ++i)
        worst = std::max(worst, std::abs(int(portable.data[p][i]) - int(hooked.data[p][i])));
    EXPECT_LE(worst, 1) << "mode " << c.mode << ", " << c.planes << " planes";
  }
}

TEST_F(SurfaceBlend, the_hook_blends_a_band_in_place_and_fills_for_unknown_modes) {
  // One grey plane under Multiply reads only the first colour value.
  Band<std::uint8_t> grey(1, 4, 2, 8);
  // Eight samples are what the band already holds, so the vector keeps its storage and the rect's
  // pointer stays valid.
  grey.data[0].assign(8, 200);
  const std::uint32_t half[3] = {128, 255, 255};
  ASSERT_TRUE(surface_blend(blend::Multiply, grey.rect, half, nullptr));
  // 200 * 128 / 255 is 100.4, which rounds to 100.
  EXPECT_EQ(grey.data[0][7], 100);
  for (std::int32_t mode : {0, 6, -1, 99}) {
    Band<std::uint8_t> rgb(3, 5, 3, 8, 2);
    const std::uint32_t colour[3] = {10, 20, 30};
    ASSERT_TRUE(surface_blend(Mode(mode), rgb.rect, colour, nullptr));
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(rgb.data[p][0], colour[p]) << mode;
      // With a stride of 7, index 18 is the last sample of the last row.
      EXPECT_EQ(rgb.data[p][2 * 7 + 4], colour[p]) << mode;
      // The stride's padding is not the band's.
      EXPECT_NE(rgb.data[p][5], colour[p]) << mode;
    }
  }
  // Darken with white and Lighten with black leave every sample as it was.
  Band<std::uint8_t> kept(3, 6, 4, 8), before(3, 6, 4, 8);
  const std::uint32_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0};
  // Darken keeps the smaller value and Lighten the larger, so neither call can change a sample,
  // and both may run on the same band.
  ASSERT_TRUE(surface_blend(blend::Darken, kept.rect, white, nullptr));
  ASSERT_TRUE(surface_blend(blend::Lighten, kept.rect, black, nullptr));
  for (int p = 0; p < 3; ++p) EXPECT_EQ(kept.data[p], before.data[p]);
}

TEST_F(SurfaceBlend, sixteen_bit_bands_keep_every_bit) {
  const std::uint32_t colour[3] = {30001, 65535, 1};
  // Unlike the 8-bit test, this one allows no difference at all.
  for (std::int32_t mode : {1, 2, 3, 4, 5, 0, 7}) {
    Band<std::uint16_t> portable(3, 7, 5, 16), hooked(3, 7, 5, 16);
    blend::set_hook(nullptr);
    ASSERT_TRUE(blend::fill_rect(Mode(mode), portable.rect, colour, nullptr, 0, 255));
    set_surface_blend_hook();
    ASSERT_TRUE(blend::fill_rect(Mode(mode), hooked.rect, colour, nullptr, 0, 255));
    for (int p = 0; p < 3; ++p) EXPECT_EQ(hooked.data[p], portable.data[p]) << "mode " << mode;
  }
  Band<std::uint16_t> deep(1, 3, 2, 16);
  // The two bytes differ, so a detour through 8 bits would lose the 0x34.
  deep.data[0].assign(6, 0x1234);
  const std::uint32_t full[1] = {65535};
  ASSERT_TRUE(surface_blend(blend::Darken, deep.rect, full, nullptr));
  EXPECT_EQ(deep.data[0][5], 0x1234);
}

TEST_F(SurfaceBlend, a_band_cairo_refuses_is_left_untouched_and_said_so) {
  // One pixel past 32767, the largest side Cairo accepts for an image surface.
  Band<std::uint8_t> wide(3, 32768, 1, 8), before(3, 32768, 1, 8);
  const std::uint32_t colour[3] = {1, 2, 3};
  std::string err;
  EXPECT_FALSE(surface_blend(blend::Screen, wide.rect, colour, &err));
  EXPECT_EQ(err, "blend: Skia refused a raster surface of 32768×1");
  for (int p = 0; p < 3; ++p) EXPECT_EQ(wide.data[p], before.data[p]);
  // The fill turns the refusal into its own failure and writes nothing.
  set_surface_blend_hook();
  EXPECT_FALSE(blend::fill_rect(blend::Screen, wide.rect, colour, nullptr, 0, 255, &err));
  EXPECT_EQ(err, "blend: Skia refused a raster surface of 32768×1");
  for (int p = 0; p < 3; ++p) EXPECT_EQ(wide.data[p], before.data[p]);
}

}  // namespace
}  // namespace photodoc::fast
