// Colour sampling and the eyedropper: the square cut to the image and its
// radius cap, averages over covered pixels only, readouts in every mode,
// the composite taken from the bound compositor (a live preview counts),
// and the eyedropper setting the foreground, or the background with Option.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_eyedropper_tool.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/tests/canvas/canvas-tools/raster_tools_fixture.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

namespace {

// The pointer is dereferenced unchecked, so the document must have a background layer.
photodoc::PixelLayer& background(photodoc::DivuzDocument& doc) { return *doc.background_layer(); }

// Black must come out as pure K, with C at 0 and K at 100, and not as a mix of all four inks.
TEST(ColourSampling, readouts_from_rgb_and_lab) {
  const WexoDivuzSample black = ColourSampling::sampleFromRGB(0x000000);
  EXPECT_EQ(black.valid, 1);
  EXPECT_DOUBLE_EQ(black.cmyk[3], 100);
  EXPECT_DOUBLE_EQ(black.cmyk[0], 0);
  EXPECT_DOUBLE_EQ(black.hsb[2], 0);
  EXPECT_DOUBLE_EQ(black.grayK, 100);
  const WexoDivuzSample white = ColourSampling::sampleFromRGB(0xFFFFFF);
  EXPECT_DOUBLE_EQ(white.cmyk[3], 0);
  EXPECT_DOUBLE_EQ(white.grayK, 0);
  EXPECT_NEAR(white.lab[0], 100, 0.01);
  // The top byte 0x12 is dropped, leaving red 0x34, green 0x56 and blue 0xFF.
  const WexoDivuzSample blue = ColourSampling::sampleFromRGB(0x123456FF);  // high bits ignored
  EXPECT_EQ(blue.r, 0x34);
  EXPECT_EQ(blue.b, 0xFF);
  EXPECT_EQ(ColourSampling::rgbFromLab(100, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(ColourSampling::rgbFromLab(0, 0, 0), 0x000000u);
  // An a of 200 lies far outside RGB; red must stop at 0xFF, as an overflow would spill out of its
  // byte.
  EXPECT_EQ(ColourSampling::rgbFromLab(60, 200, 0) >> 16, 0xFFu) << "out of gamut clamps";
}

class ColourSamplingTest : public RasterToolsTest {
 protected:
  // Swaps in a new document between an unbind and a bind, so the canvas compositor is set up for
  // the new one. A failed assertion leaves only this helper and the calling test runs on, still
  // unbound.
  void fresh(int mode, std::int64_t width, std::int64_t height) {
    model_->unbindFromSkiaView();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, mode, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
  }
};

TEST_F(ColourSamplingTest, squares_are_cut_to_the_image_and_capped_at_129) {
  const ColourSampling& sampling = model_->sampling();
  EXPECT_EQ(sampling.sampleCompositeAt(100, 10, 0).valid, 0) << "x = width";
  EXPECT_EQ(sampling.sampleCompositeAt(-1, 10, 0).valid, 0);
  fresh(3, 300, 300);
  // White inside the 129-pixel square around (150, 150), black beyond it.
  photodoc::PixelLayer& layer = background(doc());
  for (auto& plane : layer.planes) {
    plane.fill(0);
    // The far edges are exclusive: 86 up to 215 is 129 pixels, or 64 on either side of the centre
    // pixel.
    plane.fill_rect({150 - 64, 150 - 64, 150 + 65, 150 + 65}, 255);
  }
  // The planes were written directly, past the model, so the canvas has to be told before the
  // composite is sampled.
  canvas_->rasterHost().rasterDocumentDidChange(0, 0, 0, 0);
  const WexoDivuzSample s = sampling.sampleCompositeAt(150, 150, 100);
  ASSERT_EQ(s.valid, 1);
  // An uncapped radius of 100 would average in black pixels and pull red below 255.
  EXPECT_EQ(s.r, 255) << "radius 100 samples only 129 × 129";
  // The square around (0, 0) reaches from −2 to 2 and is cut to 3 × 3. The alpha of 255 shows that
  // the cut-off part does not count as transparent.
  const WexoDivuzSample corner = sampling.sampleCompositeAt(0, 0, 2);
  EXPECT_EQ(corner.r, 0);
  EXPECT_EQ(corner.alpha, 255);
}

TEST_F(ColourSamplingTest, averages_cover_only_opaque_pixels_but_report_the_mean_alpha) {
  fresh(3, 20, 20);
  std::string error;
  const std::uint64_t id = model_->layers().newLayer("Top", "normal", 255, &error);
  ASSERT_NE(id, 0u) << error;
  // An opaque background would cover every pixel and hide the difference between covered and empty
  // ones.
  ASSERT_TRUE(model_->layers().setLayerVisible(doc().background_layer()->id, false, &error)) << error;
  auto& top = static_cast<photodoc::PixelLayer&>(*doc().layers.find(id));
  ASSERT_TRUE(top.allocate_planes({0, 0, 20, 20}, 3, true, 0, 0));
  // Six opaque pixels of a 3 × 3 square at (5, 5): two rows of (90, 30, 210).
  for (int r = 4; r <= 5; ++r)
    for (int c = 4; c <= 6; ++c) {
      top.planes[0].row(r)[c] = 90;
      top.planes[1].row(r)[c] = 30;
      top.planes[2].row(r)[c] = 210;
      top.alpha->row(r)[c] = 255;
    }
  canvas_->rasterHost().rasterDocumentDidChange(0, 0, 0, 0);
  // Both roads, the composite and the layers themselves, must agree on colour and alpha.
  for (const bool source : {false, true}) {
    const WexoDivuzSample s = model_->sampling().sampleAt(5, 5, 1, source);
    ASSERT_EQ(s.valid, 1) << source;
    // The six covered pixels alone make the average; dividing their sum by all nine would give 60.
    EXPECT_EQ(s.r, 90) << source;
    EXPECT_EQ(s.g, 30) << source;
    EXPECT_EQ(s.b, 210) << source;
    // Alpha is averaged over the whole square: 6 × 255 / 9 = 170.
    EXPECT_EQ(s.alpha, 170) << source;
  }
  EXPECT_EQ(model_->sampling().sampleAt(15, 15, 1, false).valid, 0) << "nothing covers it";
}

TEST_F(ColourSamplingTest, cmyk_lab_and_grey_documents_read_their_own_values) {
  struct Case {
    int mode;
    std::vector<std::uint8_t> pixel;
    double cmyk[4];
    double lab[3];
    double grayK;  // NaN: not checked
  };
  // A NaN in first place skips that whole group of values. CMYK planes hold ink inverted, so 0 is
  // 100 % and 255 is none; Lab planes hold a and b around 128; a grey of 64 gives about 74.9 % K.
  const Case cases[] = {
      {4, {0, 255, 255, 255}, {100, 0, 0, 0}, {NAN, 0, 0}, NAN},
      {5, {255, 128, 128}, {NAN, 0, 0, 0}, {100, 0, 0}, NAN},
      {1, {64}, {NAN, 0, 0, 0}, {NAN, 0, 0}, (255 - 64) / 255.0 * 100},
  };
  for (const Case& c : cases) {
    fresh(c.mode, 10, 10);
    photodoc::PixelLayer& layer = background(doc());
    // The loops below index the planes by the case's pixel values, so a differing count must stop
    // the test here.
    ASSERT_EQ(layer.planes.size(), c.pixel.size());
    for (std::size_t k = 0; k < c.pixel.size(); ++k) layer.planes[k].fill(c.pixel[k]);
    canvas_->rasterHost().rasterDocumentDidChange(0, 0, 0, 0);
    const WexoDivuzSample s = model_->sampling().sampleCompositeAt(3, 3, 0);
    ASSERT_EQ(s.valid, 1) << c.mode;
    EXPECT_EQ(s.channelCount, static_cast<int>(c.pixel.size()));
    for (std::size_t k = 0; k < c.pixel.size(); ++k) EXPECT_EQ(s.channels[k], c.pixel[k]) << c.mode;
    if (!std::isnan(c.cmyk[0]))
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(s.cmyk[k], c.cmyk[k], 1e-9) << c.mode << " " << k;
    if (!std::isnan(c.lab[0]))
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(s.lab[k], c.lab[k], 1e-9) << c.mode << " " << k;
    if (!std::isnan(c.grayK)) EXPECT_NEAR(s.grayK, c.grayK, 1e-9);
  }
}

TEST_F(ColourSamplingTest, the_composite_is_what_the_canvas_shows_a_preview_included) {
  background(doc()).planes[0].fill(40);
  canvas_->rasterHost().rasterDocumentDidChange(0, 0, 0, 0);
  std::uint8_t invert[256], same[256];
  for (int v = 0; v < 256; ++v) {
    invert[v] = static_cast<std::uint8_t>(255 - v);
    same[v] = static_cast<std::uint8_t>(v);
  }
  // Only red is inverted, the other two tables being the identity: 40 shows as 255 − 40 = 215
  // while the layer keeps 40.
  ASSERT_TRUE(model_->tonal().previewRGBLUT(invert, same, same, false));
  EXPECT_EQ(model_->sampling().sampleCompositeAt(5, 5, 0).r, 215) << "the preview as shown";
  EXPECT_EQ(model_->sampling().sampleSourceAt(5, 5, 0).r, 40) << "the layers themselves";
  model_->tonal().clearPreview();
  EXPECT_EQ(model_->sampling().sampleCompositeAt(5, 5, 0).r, 40);
}

TEST_F(ColourSamplingTest, eyedropper_sets_the_foreground_or_with_option_the_background) {
  photodoc::PixelLayer& layer = background(doc());
  for (auto& plane : layer.planes) plane.fill(0);
  layer.planes[0].fill_rect({10, 10, 15, 15}, 250);  // a 5 × 5 red patch at (10…14, 10…14)
  canvas_->rasterHost().rasterDocumentDidChange(0, 0, 0, 0);
  // No case expects the value 1, so a callback that never fires cannot pass for a right answer.
  std::uint32_t picked = 1;
  bool asBackground = true;
  // The callback writes to locals of this test, so it must not be called after the test body
  // returns.
  canvas_->onRasterColourPicked = [&](std::uint32_t rgb, bool bg) {
    picked = rgb;
    asBackground = bg;
  };
  std::uint32_t posted = 1;
  platform::ObserverToken token = platform::NotificationCenter::shared().add_observer(
      "WexoDivuzToolColorPicked", [&](const platform::Notification& n) { posted = n.payload.value("rgb", 0u); });
  platform::UserDefaults& settings = platform::UserDefaults::shared();
  struct Case {
    const char* size;
    WexoPoint at;
    std::uint64_t flags;
    std::uint32_t rgb;
  };
  // Fractional points fall to the pixel they lie in, so (12.7, 12.2) reads (12, 12). At x = 15 the
  // 5 × 5 square covers columns 13…17, of which 13 and 14 are red, giving 250 × 10 / 25 = 100. An
  // unknown size reads a single pixel, and column 15 is just past the patch, hence black.
  const Case cases[] = {
      {"point", {12.7, 12.2}, 0, 0xFA0000},
      {"avg5", {12, 12}, 0, 0xFA0000},
      {"avg5", {15, 12}, kRasterOption, (250 * 10 / 25) << 16},  // 2 of 5 columns red
      {"avg3", {15, 12}, 0, (250 * 3 / 9) << 16},  // 1 of 3
      {"whatever", {15, 12}, 0, 0x000000},
  };
  for (const Case& c : cases) {
    settings.set("bq.tool.eyedropper.samplesize", c.size);
    click("eyedropper", c.at, c.flags);
    EXPECT_EQ(picked, c.rgb) << c.size;
    EXPECT_EQ(posted, c.rgb) << c.size;
    EXPECT_EQ(asBackground, c.flags == kRasterOption) << c.size;
  }
  // The defaults are shared by the whole process, so the sample size is removed before other tests
  // can meet it.
  settings.remove("bq.tool.eyedropper.samplesize");
  const int beeps = beeps_;
  // The page is 100 wide, so x = 150 has nothing to sample and the tool beeps once.
  click("eyedropper", {150, 10});
  EXPECT_EQ(beeps_, beeps + 1) << "outside the image";
}

}  // namespace

}  // namespace skiabridge
