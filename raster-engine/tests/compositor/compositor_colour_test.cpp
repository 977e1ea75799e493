/*
 * Checks colour through the whole RasterCompositor, from document profile through blending and
 * look to display space, by drawing small documents into a Target and reading pixels back.
 * Expected values come from hand calculation or from a direct Little CMS transform of the straight
 * colours. A draw picks up the document's profile without a separate sync call, while display
 * space and look are set on the compositor beforehand. The last test covers export, which works on
 * a caller's RGBA buffer instead of a frame.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include <array>
#include <cstdlib>

#include "raster-engine/compositor/look_tables.h"
#include "raster-engine/tests/colour_test_profiles.h"
#include "raster-engine/tests/compositor_fixtures.h"

namespace photodoc {
namespace {

using testing::empty_rgb;
using testing::solid_layer;
using testing::Target;

std::vector<std::uint8_t> srgb_icc() {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  cmsUInt32Number size = 0;
  // The call with a null buffer only reports the size needed; the second call writes the bytes.
  cmsSaveProfileToMem(p, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(p, bytes.data(), &size);
  cmsCloseProfile(p);
  return bytes;
}

Lut3D inverting_look() {
  Lut3D lut;
  lut.size = 2;
  // Red is the innermost loop because the table stores red as the fastest-varying index. The eight
  // nodes hold their own inverse, for example (1, 0, 0) stores 0, 1, 1.
  for (int b = 0; b < 2; ++b)
    for (int g = 0; g < 2; ++g)
      for (int r = 0; r < 2; ++r)
        for (int v : {r, g, b}) lut.data.push_back(1.0f - static_cast<float>(v));
  return lut;
}

TEST(CompositorColour, setters_report_only_changes) {
  RasterCompositor c;
  const auto icc = srgb_icc();
  EXPECT_TRUE(c.set_display_profile(icc.data(), icc.size()));
  EXPECT_FALSE(c.set_display_profile(icc.data(), icc.size()));
  // Dropping a profile that was set is a change too, whereas clearing a look that was never set,
  // further down, is not.
  EXPECT_TRUE(c.set_display_profile(nullptr, 0));
  EXPECT_TRUE(c.set_display_space(ColorSpace::srgb()));
  EXPECT_FALSE(c.set_display_space(ColorSpace::srgb()));
  const Lut3D look = inverting_look();
  EXPECT_FALSE(c.set_look(nullptr));
  EXPECT_TRUE(c.set_look(&look));
  EXPECT_FALSE(c.set_look(&look));
  EXPECT_TRUE(c.set_look(nullptr));
  EXPECT_FALSE(c.look_on());
}

TEST(CompositorColour, matrix_profiles_give_a_space_and_other_modes_none) {
  auto doc = empty_rgb(4, 4);
  doc->icc_profile = srgb_icc();
  RasterCompositor c;
  c.sync_color_transform(*doc);
  EXPECT_TRUE(c.document_space());
  EXPECT_FALSE(c.needs_lattice());
  EXPECT_FALSE(c.ensure_profile_lattice());
  auto grey = DivuzDocument::create(Mode::Grayscale, 4, 4, false);
  // An RGB profile does not describe gray values, so on a grayscale document it yields no space,
  // although the same bytes gave one above.
  grey->icc_profile = srgb_icc();
  RasterCompositor g;
  g.sync_color_transform(*grey);
  EXPECT_FALSE(g.document_space());
}

TEST(CompositorColour, display_stage_converts_the_composite_after_the_look) {
  auto doc = empty_rgb(4, 4);
  solid_layer(*doc, {0, 0, 4, 4}, 128, 128, 128);
  // Half opacity multiply over white: the blend is done on document values.
  solid_layer(*doc, {0, 0, 4, 4}, 255, 255, 255);
  // The swap puts the gray layer at index 1, where it multiplies over white. Multiply gives 128,
  // and at opacity 128 of 255 the result is 255 - 127 x 128 / 255, about 191.
  std::swap(doc->layers.roots[0], doc->layers.roots[1]);
  doc->layers.roots[1]->blend = static_cast<LayerBlend>(2);
  doc->layers.roots[1]->opacity = 128;
  RasterCompositor c;
  Target t(4, 4);
  t.draw(c, *doc);
  const Argb32 plain = t.at(1, 1);
  EXPECT_NEAR(static_cast<int>(argb_red(plain)), 191, 1);

  c.set_display_space(ColorSpace::srgb()->make_linear());
  t.draw(c, *doc);
  // sRGB 191 is linear 0.52.
  EXPECT_NEAR(static_cast<int>(argb_red(t.at(1, 1))), 133, 2);
  // The composite is converted in place, so a new display stage composites
  // it again from the layers.
  EXPECT_EQ(c.last_frame_stats().composite_tiles, 1u);

  // With an sRGB display the colour conversion leaves 191 as it is, so the look alone shows: 255 -
  // 191 = 64.
  c.set_display_space(ColorSpace::srgb());
  const Lut3D look = inverting_look();
  c.set_look(&look);
  t.draw(c, *doc);
  EXPECT_NEAR(static_cast<int>(argb_red(t.at(1, 1))), 64, 1);
}

// Straight RGBA pixels, one per column, as a one-row document.
std::unique_ptr<DivuzDocument> row_of_pixels(const std::vector<std::array<std::uint8_t, 4>>& pixels) {
  const auto width = static_cast<std::int32_t>(pixels.size());
  auto doc = empty_rgb(1, width);
  // Colour and alpha here are placeholders that the loop overwrites, but the layer must have an
  // alpha plane for the loop to write to.
  PixelLayer* layer = solid_layer(*doc, {0, 0, 1, width}, 0, 0, 0, 0);
  for (std::int32_t x = 0; x < width; ++x) {
    // Colour goes in as it is, without multiplying by alpha. Even the pixel with alpha 0 keeps its
    // 90, 10, 60 in the planes.
    for (int c = 0; c < 3; ++c) layer->planes[static_cast<std::size_t>(c)].row(0)[x] = pixels[x][c];
    layer->alpha->row(0)[x] = pixels[x][3];
  }
  return doc;
}

TEST(CompositorColour, translucent_pixels_of_a_tagged_document_keep_their_colour_on_screen) {
  // 30 % green, half red and the soft rim of a blue disc: colours that went
  // grey or speckled when the display transform saw premultiplied values.
  const std::vector<std::array<std::uint8_t, 4>> pixels = {
      {0, 255, 0, 77}, {255, 0, 0, 128}, {30, 90, 220, 40}, {30, 90, 220, 200},
      {200, 180, 20, 26}, {250, 250, 250, 230}, {12, 200, 140, 255}, {90, 10, 60, 0}};
  // A gamma 2.2 profile with sRGB primaries converts visibly; sRGB as saved
  // to a file differs from the built-in one only by rounding.
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  // The profile is turned into bytes within this statement, so freeing the curve afterwards does
  // not affect it.
  const std::vector<std::uint8_t> gamma22 =
      color::testing::saved_profile(cmsCreateRGBProfile(&d65, &primaries, curves));
  cmsFreeToneCurve(gamma);
  // The first profile checks that a visible conversion is right at each alpha, the second that a
  // nearly neutral one does not disturb the colour.
  for (const std::vector<std::uint8_t>& icc : {gamma22, srgb_icc()}) {
    auto doc = row_of_pixels(pixels);
    doc->icc_profile = icc;
    RasterCompositor c;
    c.set_display_space(ColorSpace::srgb());
    Target t(static_cast<std::int32_t>(pixels.size()), 1);
    t.draw(c, *doc);
    // The reference: each straight colour through the profile, then premultiplied.
    cmsHPROFILE source = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM straight = cmsCreateTransform(source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    for (std::size_t x = 0; x < pixels.size(); ++x) {
      std::uint8_t rgb[3];
      // TYPE_RGB_8 reads three bytes, so the alpha in the fourth is ignored and the reference is
      // converted from straight colour.
      cmsDoTransform(straight, pixels[x].data(), rgb, 1);
      const std::uint32_t a = pixels[x][3];
      const Argb32 shown = t.at(static_cast<std::int32_t>(x), 0);
      const std::uint32_t got[3] = {argb_red(shown), argb_green(shown), argb_blue(shown)};
      EXPECT_EQ(argb_alpha(shown), a) << "pixel " << x;
      for (int ch = 0; ch < 3; ++ch) {
        // The frame holds premultiplied values, so the reference is multiplied by alpha after
        // conversion. A channel converted to 255 at alpha 128 should show 128, and the pixel with
        // alpha 0 should show 0 whatever its colour.
        EXPECT_NEAR(static_cast<int>(got[ch]), static_cast<int>(div255(rgb[ch] * a)), 2)
            << "pixel " << x << " channel " << ch << " profile of " << icc.size() << " bytes";
      }
    }
    cmsDeleteTransform(straight);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
  }
}

// A gray document with a gray profile shows its values through the
// profile's curve, as lcms2 converts gray to the screen; untagged it shows
// them as they are.
TEST(CompositorColour, a_gray_document_shows_through_its_gray_profile) {
  const std::uint8_t values[] = {0, 10, 50, 128, 200, 255};
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  const std::vector<std::uint8_t> gray22 = color::testing::saved_profile(cmsCreateGrayProfile(cmsD50_xyY(), gamma));
  cmsFreeToneCurve(gamma);
  for (const bool tagged : {true, false}) {
    SCOPED_TRACE(tagged ? "gray 2.2" : "untagged");
    const auto width = static_cast<std::int32_t>(std::size(values));
    auto doc = DivuzDocument::create(Mode::Grayscale, 1, width, false);
    // A new grayscale document already has a layer, and the loop fills its single plane with the
    // test values.
    auto& layer = static_cast<PixelLayer&>(*doc->layers.roots.front());
    for (std::int32_t x = 0; x < width; ++x) layer.planes[0].row(0)[x] = values[x];
    if (tagged) doc->icc_profile = gray22;
    RasterCompositor c;
    c.set_display_space(ColorSpace::srgb());
    Target t(width, 1);
    t.draw(c, *doc);
    cmsHPROFILE source = cmsOpenProfileFromMem(gray22.data(), static_cast<cmsUInt32Number>(gray22.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM to_screen = cmsCreateTransform(source, TYPE_GRAY_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    for (std::int32_t x = 0; x < width; ++x) {
      // The untagged run keeps these equal channels as its expectation; the tagged run overwrites
      // them with the Little CMS result.
      std::uint8_t rgb[3] = {values[x], values[x], values[x]};
      if (tagged) cmsDoTransform(to_screen, &values[x], rgb, 1);
      const Argb32 shown = t.at(x, 0);
      EXPECT_NEAR(static_cast<int>(argb_red(shown)), rgb[0], 1) << "value " << int(values[x]);
      EXPECT_NEAR(static_cast<int>(argb_green(shown)), rgb[1], 1) << "value " << int(values[x]);
      EXPECT_NEAR(static_cast<int>(argb_blue(shown)), rgb[2], 1) << "value " << int(values[x]);
    }
    cmsDeleteTransform(to_screen);
    cmsCloseProfile(srgb);
    cmsCloseProfile(source);
  }
}

TEST(CompositorColour, export_with_look_converts_colour_and_keeps_alpha) {
  auto doc = empty_rgb(1, 2);
  std::vector<std::uint8_t> px = {10, 20, 30, 7, 200, 100, 0, 255};
  auto untouched = px;
  // With neither profile nor look there is nothing to convert: the call returns false and must
  // leave the buffer alone.
  EXPECT_FALSE(export_with_look(*doc, nullptr, 0, nullptr, px.data(), 2, 1));
  EXPECT_EQ(px, untouched);
  const Lut3D look = inverting_look();
  ASSERT_TRUE(profile_transform_ok(*doc, nullptr, 0, &look));
  ASSERT_TRUE(export_with_look(*doc, nullptr, 0, &look, px.data(), 2, 1));
  // Export pixels are straight, so the first one becomes 245, 235, 225 although its alpha is only
  // 7. Premultiplied colour could not exceed the alpha.
  EXPECT_EQ(px, (std::vector<std::uint8_t>{245, 235, 225, 7, 55, 155, 255, 255}));

  std::vector<std::uint16_t> deep = {0, 65535, 1000, 9};
  ASSERT_TRUE(export_with_look_u16(*doc, nullptr, 0, &look, deep.data(), 1, 1));
  // The 16-bit path inverts over the full range: 65535 - 1000 = 64535, and the alpha of 9 stays.
  EXPECT_EQ(deep, (std::vector<std::uint16_t>{65535, 0, 64535, 9}));

  auto cmyk = DivuzDocument::create(Mode::CMYK, 1, 2, false);
  // A CMYK document is refused before the buffer is touched, so px still holds the 245 from the
  // first export.
  EXPECT_FALSE(export_with_look(*cmyk, nullptr, 0, &look, px.data(), 2, 1));
  EXPECT_EQ(px[0], 245);
}

}  // namespace
}  // namespace photodoc
