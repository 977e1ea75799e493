// The print composites: the plain composite's straight colour, the CMYK
// separation over white as Image ▸ Mode ▸ CMYK Color makes it, and one
// plate drawn in its ink's colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SkiaBridge/values/WexoDivuzConvertOptions.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

namespace {

class PrintCompositesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  void TearDown() override { platform::drain_main_queue(); }

  // Four pixels on a transparent layer: opaque cyan-ish, opaque white,
  // half-covered red and fully transparent.
  void open_four_pixels() {
    // The height comes before the width here: one row of four columns, which matches the 4 by 1
    // composite checked later.
    std::unique_ptr<photodoc::DivuzDocument> doc =
        photodoc::DivuzDocument::create(photodoc::Mode::RGB, 1, 4, true, 300);
    ASSERT_TRUE(doc);
    photodoc::PixelLayer* layer = doc->single_pixel_layer();
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(layer->allocate_planes(layer->bounds, 3, true, 0, 0));
    // The last pixel keeps a colour under its zero alpha, so a composite that let hidden colour
    // through would show 10, 20, 30 instead of zeros.
    const std::uint8_t rgba[4][4] = {{0, 255, 255, 255}, {255, 255, 255, 255}, {255, 0, 0, 128}, {10, 20, 30, 0}};
    for (int x = 0; x < 4; ++x) {
      for (int c = 0; c < 3; ++c) layer->planes[c].row(0)[x] = rgba[x][c];
      layer->alpha->row(0)[x] = rgba[x][3];
    }
    model_->adoptDocument(doc);
    ASSERT_TRUE(model_->hasDocument());
  }
  const PrintComposites& printing() { return model_->printing(); }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(PrintCompositesTest, nothing_without_a_document_or_for_a_fifth_plate) {
  EXPECT_FALSE(printing().compositeImageForPrint());
  // The error pointer is optional: the same refusal is asked for without one here and with one
  // below.
  EXPECT_FALSE(printing().compositeCMYKImageForPrint({}));
  std::string error;
  EXPECT_FALSE(printing().compositeCMYKImageForPrint({}, &error));
  EXPECT_EQ(error, "There is no raster document.");
  open_four_pixels();
  // A document is open by now, so the plate number alone causes the refusal. Plates run from 0 to
  // 3, and both neighbours of that range are tried.
  EXPECT_FALSE(printing().compositeCMYKPlateImageForPrint({}, 4));
  EXPECT_FALSE(printing().compositeCMYKPlateImageForPrint({}, -1));
}

TEST_F(PrintCompositesTest, composite_is_straight_rgba_and_transparent_is_zero) {
  open_four_pixels();
  const std::optional<WexoPrintImage> image = printing().compositeImageForPrint();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->kind, WexoPrintImage::Kind::rgba);
  ASSERT_EQ(image->width, 4);
  ASSERT_EQ(image->height, 1);
  const std::vector<std::uint8_t> expected_white = {255, 255, 255, 255};
  // Pixels are four bytes each, so bytes 4 to 7 are the second pixel.
  EXPECT_EQ(std::vector<std::uint8_t>(image->pixels.begin() + 4, image->pixels.begin() + 8), expected_white);
  // Byte 8 is the red of the half-covered pixel. Premultiplied colour would give 128 there;
  // straight colour keeps 255 and leaves the coverage to byte 11.
  EXPECT_EQ(image->pixels[8], 255) << "half-covered red keeps its full red";
  EXPECT_EQ(image->pixels[11], 128);
  EXPECT_EQ(std::vector<std::uint8_t>(image->pixels.begin() + 12, image->pixels.end()),
            (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST_F(PrintCompositesTest, cmyk_lies_over_white_and_plates_paint_their_ink) {
  open_four_pixels();
  // The same options serve the full separation and the single plates, so each plate can be checked
  // against the ink values of the separation.
  const WexoDivuzConvertOptions options;
  const std::optional<WexoPrintImage> cmyk = printing().compositeCMYKImageForPrint(options);
  ASSERT_TRUE(cmyk);
  EXPECT_EQ(cmyk->kind, WexoPrintImage::Kind::cmyk);
  // Four pixels of four inks give 16 bytes; there is no alpha, since the paper has already been
  // laid underneath.
  ASSERT_EQ(cmyk->pixels.size(), 16u);
  const auto ink = [&](int x, int plate) { return cmyk->pixels[static_cast<std::size_t>(x) * 4 + plate]; };
  for (int plate = 0; plate < 4; ++plate) {
    EXPECT_EQ(ink(1, plate), 0) << "white takes no ink, plate " << plate;
    EXPECT_EQ(ink(3, plate), 0) << "transparent prints as the paper, plate " << plate;
  }
  EXPECT_GT(ink(0, 0), 200) << "cyan needs cyan ink";
  EXPECT_LT(ink(0, 1), ink(0, 0));
  // Red at alpha 128 over white is about (255, 127, 127), and its reduced green is what calls for
  // magenta.
  EXPECT_GT(ink(2, 1), 0) << "half red over white needs magenta";

  for (int plate = 0; plate < 4; ++plate) {
    const std::optional<WexoPrintImage> picture = printing().compositeCMYKPlateImageForPrint(options, plate);
    ASSERT_TRUE(picture) << plate;
    EXPECT_EQ(picture->kind, WexoPrintImage::Kind::rgba);
    // The colour of full ink for each plate, in the order cyan, magenta, yellow, black.
    static constexpr int kInk[4][3] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {0, 0, 0}};
    for (int x = 0; x < 4; ++x) {
      const unsigned v = ink(x, plate);
      // Each channel goes from white at no ink to the ink's own colour at 255, and the 127 rounds
      // to the nearest level. With 200 of cyan, red is 255 - (255 * 200 + 127) / 255 = 55, while
      // green and blue stay at 255.
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(picture->pixels[static_cast<std::size_t>(x) * 4 + c], 255 - ((255 - kInk[plate][c]) * v + 127) / 255)
            << "plate " << plate << " pixel " << x;
      EXPECT_EQ(picture->pixels[static_cast<std::size_t>(x) * 4 + 3], 255);
    }
  }
}

}  // namespace
}  // namespace skiabridge
