/*
 * Runs the pixel conversions on tiny bitmaps built in memory and compares single pixels with
 * values worked out in advance. The conversion functions fill an output bitmap and return whether
 * they succeeded; where they take an alpha flag, turning it off puts transparent areas on white. A
 * result with the same layout can take over the source's memory, so the source's old pixels cannot
 * be relied on afterwards. The last test goes through the engine's convertPixels, which picks the
 * conversion by kind and names the file and reason on failure.
 */
#include "quick-action/pixels/pixel_conversions.h"

#include <gtest/gtest.h>

#include "quick-action/engine/quick_action_engine.h"
#include "quick-action/tests/test_images.h"

namespace quickaction {
namespace {

using testing::make_bitmap;
using testing::pixel;
using P = std::vector<std::uint32_t>;

// The straight values are what gets inverted: 255 - 199 = 56 and 255 - 39 = 216, with alpha left
// at 128. Going through rounded premultiplied values would miss by one: green 20 becomes 128 - 20
// = 108, and 108 * 255 / 128 gives 215. At alpha 0 the result is all zeros, whatever colour was
// hidden there.
TEST(PixelConversions, invert_flips_colour_and_keeps_alpha) {
  struct Case {
    P in;
    bool alpha;
    P out;
  };
  // Straight alpha: (199, 39, 0) at alpha 128 is premultiplied (100, 20, 0).
  const Case cases[] = {
      {{10, 200, 255}, false, {245, 55, 0}},
      {{199, 39, 0, 128}, true, {56, 216, 255, 128}},
      {{0, 0, 0, 0}, true, {0, 0, 0, 0}},
      {{90, 12, 7, 0}, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Bitmap in = make_bitmap(2, 2, ColorSpace::display_p3(), c.alpha, 8, c.in);
    Bitmap out;
    ASSERT_TRUE(inverted_image(in, c.alpha, &out));
    EXPECT_EQ(pixel(out, 1, 1), c.out);
    EXPECT_EQ(out.space, ColorSpace::display_p3()) << "inverts in the image's own space";
  }
}

TEST(PixelConversions, invert_of_sixteen_bit_gray_stays_gray_and_wide) {
  Bitmap in = make_bitmap(3, 1, ColorSpace::gray_gamma22(), false, 16, {1000});
  Bitmap out;
  ASSERT_TRUE(inverted_image(in, false, &out));
  EXPECT_EQ(out.bits, 16);
  EXPECT_EQ(out.model(), ColorModel::gray);
  // 65535 - 1000 = 64535. Dropping to 8 bits on the way could not keep this exact value.
  EXPECT_EQ(pixel(out, 2, 0), (P{64535}));
}

TEST(PixelConversions, invert_without_alpha_composites_onto_white_first) {
  // Transparent black on white is (255, 255, 255), which inverts to black. In the opposite order
  // the pixel would still be transparent when composited and would come out white.
  Bitmap in = make_bitmap(1, 1, ColorSpace::srgb(), true, 8, {0, 0, 0, 0});
  Bitmap out;
  ASSERT_TRUE(inverted_image(in, false, &out));
  EXPECT_FALSE(out.alpha);
  EXPECT_EQ(pixel(out, 0, 0), (P{0, 0, 0}));
}

TEST(PixelConversions, a_conversion_of_the_same_layout_reuses_the_image_memory) {
  Bitmap in = make_bitmap(4, 4, ColorSpace::srgb(), true, 16, {65535, 0, 0, 40000});
  // Noted before the call, since the conversion may hand this buffer over to `out`.
  const std::uint8_t* memory = in.pixels.get();
  Bitmap out;
  ASSERT_TRUE(redrawn_image(in, ColorSpace::adobe_rgb(), true, &out));
  EXPECT_EQ(out.pixels.get(), memory);
  EXPECT_EQ(out.space, ColorSpace::adobe_rgb());
  // 56283 is the 8-bit result 219 times 257, the factor between the two depths. The tolerance of
  // 300 is a little over one 8-bit step, while alpha takes no part in the colour transform and
  // must match exactly.
  EXPECT_NEAR(pixel(out, 3, 3)[0], 56283, 300);
  EXPECT_EQ(pixel(out, 3, 3)[3], 40000u);
}

TEST(PixelConversions, luma_uses_rec709_weights) {
  Bitmap in = make_bitmap(4, 1, ColorSpace::srgb(), false, 8,
                                {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
  Bitmap out;
  // The weights apply to the stored values without linearising them: 0.2126 * 255 = 54.2, 0.7152 *
  // 255 = 182.4 and 0.0722 * 255 = 18.4. White must reach 255, so rounding comes after the sum;
  // the rounded parts add up to only 254.
  ASSERT_TRUE(luma_image(in, &out));
  EXPECT_EQ(pixel(out, 0, 0), (P{54, 54, 54}));
  EXPECT_EQ(pixel(out, 1, 0), (P{182, 182, 182}));
  EXPECT_EQ(pixel(out, 2, 0), (P{18, 18, 18}));
  EXPECT_EQ(pixel(out, 3, 0), (P{255, 255, 255}));
}

TEST(PixelConversions, gray_with_alpha_keeps_alpha_and_sixteen_bits) {
  Bitmap in = make_bitmap(2, 2, ColorSpace::srgb(), true, 16, {65535, 65535, 65535, 30000});
  Bitmap out;
  ASSERT_TRUE(gray_image(in, ColorSpace::gray_gamma22(), true, &out));
  EXPECT_EQ(out.bits, 16);
  EXPECT_TRUE(out.alpha);
  EXPECT_EQ(out.model(), ColorModel::gray);
  const P p = pixel(out, 0, 0);
  EXPECT_NEAR(p[0], 65535, 40);
  EXPECT_EQ(p[1], 30000u);
}

TEST(PixelConversions, without_alpha_transparent_areas_become_white) {
  // The red of 200 is hidden by alpha 0 and must not leak into any of the three results.
  Bitmap in = make_bitmap(1, 1, ColorSpace::srgb(), true, 8, {200, 0, 0, 0});
  Bitmap gray, rgb, flat;
  ASSERT_TRUE(gray_image(in, ColorSpace::gray_gamma22(), false, &gray));
  EXPECT_EQ(pixel(gray, 0, 0), (P{255}));
  ASSERT_TRUE(redrawn_image(in, ColorSpace::srgb(), false, &rgb));
  EXPECT_EQ(pixel(rgb, 0, 0), (P{255, 255, 255}));
  // Starts at the opposite of the expected answer, so the call has to write it.
  bool unchanged = true;
  ASSERT_TRUE(flattened_image(in, &flat, &unchanged));
  EXPECT_FALSE(unchanged);
  EXPECT_EQ(pixel(flat, 0, 0), (P{255, 255, 255}));
}

TEST(PixelConversions, flattening_an_opaque_image_changes_nothing) {
  Bitmap in = make_bitmap(1, 1, ColorSpace::uncalibrated_cmyk(), false, 8, {10, 20, 30, 40});
  Bitmap out;
  bool unchanged = false;
  ASSERT_TRUE(flattened_image(in, &out, &unchanged));
  EXPECT_TRUE(unchanged);
  // For an opaque image no output is made, and the caller has to go on with the input when
  // `unchanged` is set.
  EXPECT_FALSE(out.pixels);
}

TEST(PixelConversions, redraw_to_a_wider_space_moves_saturated_colours_inwards) {
  Bitmap in = make_bitmap(1, 1, ColorSpace::srgb(), false, 8, {255, 0, 0});
  Bitmap out;
  ASSERT_TRUE(redrawn_image(in, ColorSpace::adobe_rgb(), false, &out));
  const P p = pixel(out, 0, 0);
  // Adobe RGB and sRGB share the red primary, so green and blue stay near zero. Linear red is
  // about 0.715, and 0.715 to the power 1/2.2 is 0.859, or 219 of 255.
  EXPECT_NEAR(p[0], 219, 2);
  EXPECT_LE(p[1], 2u);
  EXPECT_LE(p[2], 2u);
}

TEST(PixelConversions, uncalibrated_cmyk_converts_by_the_ink_formula) {
  // Full cyan without black: red is (1 - 1) * (1 - 0) = 0, while green and blue are (1 - 0) * (1 -
  // 0) = 1, or 255.
  Bitmap in = make_bitmap(1, 1, ColorSpace::uncalibrated_cmyk(), false, 8, {255, 0, 0, 0});
  Bitmap out;
  ASSERT_TRUE(redrawn_image(in, ColorSpace::srgb(), false, &out));
  EXPECT_EQ(pixel(out, 0, 0), (P{0, 255, 255}));
}

TEST(PixelConversions, each_kind_reports_its_own_failure) {
  Bitmap in = make_bitmap(1, 1, ColorSpace::srgb(), false, 8, {1, 2, 3});
  Bitmap out;
  KorviQuickActionError error;
  KorviQuickActionEngine no_target(KorviQuickActionKind::convertColorProfile, nullptr, 0.9);
  EXPECT_EQ(no_target.convertPixels(in, false, "a.png", &out, &error), nullptr);
  EXPECT_EQ(error, (KorviQuickActionError{"a.png", "no destination profile was chosen."}));
  KorviQuickActionEngine cmyk_target(KorviQuickActionKind::convertColorProfile, ColorSpace::uncalibrated_cmyk(), 0.9);
  EXPECT_EQ(cmyk_target.convertPixels(in, false, "a.png", &out, &error), nullptr);
  EXPECT_EQ(error.reason, "could not convert to the chosen profile (only RGB and gray profiles are supported).");
  KorviQuickActionEngine jpeg(KorviQuickActionKind::jpeg, nullptr, 0.9);
  // The returned pointer names the image to write, here the input itself rather than `out`.
  // Callers must use that pointer and keep `in` alive for as long as they do.
  EXPECT_EQ(jpeg.convertPixels(in, false, "a.png", &out, &error), &in) << "an opaque image goes to the writer as it is";
}

}  // namespace
}  // namespace quickaction
