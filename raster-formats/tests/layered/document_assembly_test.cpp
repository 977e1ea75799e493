/*
 * Builds small images and planes in memory and checks the documents that the assembly functions
 * make of them: mode, depth, layer name, alpha, colour table and single samples. Finished planes
 * go through the single-layer makers, while decoded images go through the from-image functions for
 * RGB, gray, indexed and CMYK. The last tests compare the planes with what the row drawer produces
 * and drive the banded builders by hand, in the order begin, convert, finish. Expected values are
 * small enough to be worked out from the inputs beside them.
 */
#include "raster-formats/assembly/document_assembly.h"

#include <gtest/gtest.h>

#include <cstring>

#include "raster-decode/color_space.h"
#include "raster-decode/image_drawing.h"

namespace {

using photodoc::AlphaInfo;
using photodoc::DecodedImage;
using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::Plane16;
using photodoc::Plane8;

// Fills every pixel with the same 200, 100, 50 and the given alpha. The numbers are stored as they
// are for each AlphaInfo, so with Premultiplied they count as already multiplied. Pixels are
// written 4 bytes apart, which needs an info that has an alpha sample.
DecodedImage rgba_image(int w, int h, std::uint8_t alpha, AlphaInfo info = AlphaInfo::Straight) {
  DecodedImage img;
  EXPECT_TRUE(img.allocate(w, h, 3, info, 8));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = img.row(y) + x * 4;
      p[0] = 200, p[1] = 100, p[2] = 50, p[3] = alpha;
    }
  }
  return img;
}

// Height comes before width here, as in Plane8::allocate, while rgba_image takes the width first.
std::vector<Plane8> planes(int count, int h, int w, std::uint8_t fill) {
  std::vector<Plane8> out;
  for (int i = 0; i < count; ++i) out.push_back(Plane8::allocate(h, w, fill));
  return out;
}

TEST(SingleLayerDocument, background_rule_follows_the_alpha_plane) {
  // Opaque alpha is dropped; one sample below 255 keeps it as "Layer 0".
  for (const std::uint8_t low : {std::uint8_t(255), std::uint8_t(254)}) {
    std::optional<Plane8> alpha = Plane8::allocate(3, 4, 255);
    // The very last sample of the 3 by 4 plane, so a scan for transparency that stops early would
    // take the plane for opaque.
    alpha->row(2)[3] = low;
    auto doc = photodoc::make_single_layer_document(Mode::RGB, 3, 4, planes(3, 3, 4, 9), std::move(alpha), nullptr, 150);
    ASSERT_TRUE(doc);
    std::string reason;
    EXPECT_TRUE(doc->validate(&reason)) << reason;
    auto* layer = doc->active_pixel_layer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->name, low == 255 ? "Background" : "Layer 0");
    EXPECT_EQ(layer->background, low == 255);
    EXPECT_EQ(layer->alpha.has_value(), low != 255);
    EXPECT_EQ(doc->dpi, 150);
    EXPECT_EQ(doc->color_table.r[7], 7) << "no table given: identity";
  }
}

TEST(SingleLayerDocument, default_document_table_is_zero_but_built_ones_get_identity) {
  DivuzDocument plain;
  // The table of a document made directly is all zeros, in contrast to the identity table that the
  // builder fills in when it is given none.
  EXPECT_EQ(plain.color_table.g[200], 0);
  EXPECT_EQ(plain.dpi, 72);
  EXPECT_EQ(plain.mode, Mode::RGB);
  std::uint8_t table[768];
  // 256 entries of three bytes, red, green and blue in turn, each equal to its index. Blue of
  // entry 255 is byte 255 * 3 + 2 = 767, so the last check reaches the end of the table.
  for (int i = 0; i < 768; ++i) table[i] = static_cast<std::uint8_t>(i / 3);
  auto doc = photodoc::make_single_layer_document(Mode::Indexed, 2, 2, planes(1, 2, 2, 0), std::nullopt, table, 72);
  EXPECT_EQ(doc->color_table.b[255], table[767]);
}

TEST(SingleLayerDocument, sixteen_bit_builder_derives_the_proxies) {
  std::vector<Plane16> deep;
  // The planes hold 0x1234, 0x2468 and 0x369C. The 8-bit proxy is the high byte, hence 0x24 for
  // plane 1 below.
  for (int k = 0; k < 3; ++k) deep.push_back(Plane16::allocate(2, 3, static_cast<std::uint16_t>(0x1234 * (k + 1))));
  std::optional<Plane16> alpha = Plane16::allocate(2, 3, 65535);
  // One step below opaque in 16 bits, yet its high byte is still 0xFF. The alpha plane survives
  // only if opacity is judged on the 16-bit samples; judged on the proxy it would be dropped and
  // the layer would become a background.
  alpha->row(1)[2] = 65534;
  auto doc = photodoc::make_single_layer_document16(Mode::RGB, 2, 3, std::move(deep), std::move(alpha), 72);
  ASSERT_TRUE(doc);
  std::string reason;
  EXPECT_TRUE(doc->validate(&reason)) << reason;
  EXPECT_EQ(doc->depth, 16);
  auto* layer = doc->active_pixel_layer();
  EXPECT_EQ(layer->name, "Layer 0");
  EXPECT_EQ(layer->planes[1].row(0)[0], 0x24);
  EXPECT_EQ(layer->alpha->row(1)[2], 0xFF);
  EXPECT_TRUE(layer->has_deep_planes());
}

// Straight colour passes unchanged and premultiplied colour is divided by alpha. At alpha 0 both
// give 0, which also keeps the division from being reached with a zero divisor.
TEST(DocumentFromImage, unpremultiplies_and_clears_colour_under_no_alpha) {
  struct Case {
    AlphaInfo info;
    std::uint8_t alpha;
    std::uint8_t red;  // expected
  } cases[] = {
      {AlphaInfo::Straight, 128, 200},
      {AlphaInfo::Premultiplied, 255, 200},
      {AlphaInfo::Premultiplied, 0, 0},
      {AlphaInfo::Straight, 0, 0},
      // (100 / 2 + 50 * 255) / 100 = 128, the blue of a premultiplied 50 under alpha 100
  };
  for (const Case& c : cases) {
    DecodedImage img = rgba_image(2, 2, c.alpha, c.info);
    std::string error;
    auto doc = photodoc::document_from_image(img, false, &error, nullptr, nullptr, 72);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->active_pixel_layer()->planes[0].row(1)[1], c.red);
  }
  DecodedImage img = rgba_image(1, 1, 100, AlphaInfo::Premultiplied);
  // The error pointer may be null, as here, when the caller does not want the sentence.
  auto doc = photodoc::document_from_image(img, false, nullptr, nullptr, nullptr, 72);
  EXPECT_EQ(doc->active_pixel_layer()->planes[2].row(0)[0], 128);
}

TEST(DocumentFromImage, size_limits_are_those_of_the_document) {
  // Each limit is tried at its last accepted value and one past it, with the other side kept at 1
  // so that only one limit can be the cause. Width and height have different limits but share one
  // sentence.
  for (const auto& [w, h, ok] : {std::tuple{30720, 1, true}, {30721, 1, false}, {1, 32767, true}, {1, 32768, false}}) {
    DecodedImage img;
    ASSERT_TRUE(img.allocate(w, h, 1, AlphaInfo::None, 8));
    std::memset(img.pixels.get(), 7, img.bytes_per_row * static_cast<std::size_t>(h));
    std::string error;
    auto doc = photodoc::document_from_image(img, true, &error, nullptr, nullptr, 72);
    EXPECT_EQ(doc != nullptr, ok) << w << " x " << h;
    if (!ok) {
      EXPECT_EQ(error, "image size unsupported (max 30720 wide / 32767)");
    }
  }
}

TEST(IndexedDocument, tables_from_rgb_gray_and_cmyk_bases) {
  // A 4-bit image with 16 RGB entries: entries past the count stay identity.
  DecodedImage img;
  ASSERT_TRUE(img.allocate(4, 1, 1, AlphaInfo::None, 4));
  // Two samples per byte, the high half first: 0x1F gives 1 and 15, 0xA3 gives 10 and 3.
  img.row(0)[0] = 0x1F, img.row(0)[1] = 0xA3;
  auto rgb = std::make_shared<photodoc::ImageColorSpace>();
  rgb->model = photodoc::ColorModel::Indexed;
  rgb->table_count = 16;
  // Red is the index times 16, so entry 15 has red 240. Entry 16 lies past the 16 given ones, and
  // its green must be the identity value 16.
  for (int i = 0; i < 16; ++i) rgb->table.insert(rgb->table.end(), {std::uint8_t(i * 16), 1, 2});
  auto doc = photodoc::indexed_document_from_image(img, rgb, nullptr, 72);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->mode, Mode::Indexed);
  const std::uint8_t* idx = doc->active_pixel_layer()->planes[0].row(0);
  EXPECT_EQ((std::vector<int>{idx[0], idx[1], idx[2], idx[3]}), (std::vector<int>{1, 15, 10, 3}));
  EXPECT_EQ(doc->color_table.r[15], 240);
  EXPECT_EQ(doc->color_table.g[16], 16);

  // 2-bit over a gray base: the three tables agree.
  DecodedImage two;
  ASSERT_TRUE(two.allocate(4, 1, 1, AlphaInfo::None, 2));
  // Four 2-bit samples from the top bits down: 0, 1, 2, 3. The fourth one is checked, as it sits
  // in the lowest bits.
  two.row(0)[0] = 0b00011011;
  // Starts as a copy of the RGB space to keep the Indexed model, then replaces the base, the count
  // and the table. A gray base has one byte per entry, so entry 2 is the third byte, 170.
  auto gray = std::make_shared<photodoc::ImageColorSpace>(*rgb);
  gray->base_model = photodoc::ColorModel::Monochrome;
  gray->table_count = 4;
  gray->table = {0, 85, 170, 255};
  doc = photodoc::indexed_document_from_image(two, gray, nullptr, 72);
  EXPECT_EQ(doc->active_pixel_layer()->planes[0].row(0)[3], 3);
  EXPECT_EQ(doc->color_table.r[2], 170);
  EXPECT_EQ(doc->color_table.b[2], 170);

  // 256 CMYK entries: k = 255 - K, rounded down.
  DecodedImage eight;
  ASSERT_TRUE(eight.allocate(1, 1, 1, AlphaInfo::None, 8));
  eight.row(0)[0] = 9;
  auto cmyk = std::make_shared<photodoc::ImageColorSpace>(*rgb);
  cmyk->base_model = photodoc::ColorModel::CMYK;
  cmyk->table_count = 256;
  cmyk->table.assign(256 * 4, 0);
  // Four bytes per entry, so entry 9 starts at byte 36 and its K is byte 39. K 50 leaves k = 205:
  // red is 155 * 205 / 255 = 124 after rounding down, and green, with no ink of its own, is 205.
  cmyk->table[9 * 4 + 0] = 100, cmyk->table[9 * 4 + 3] = 50;
  doc = photodoc::indexed_document_from_image(eight, cmyk, nullptr, 72);
  EXPECT_EQ(doc->color_table.r[9], (255 - 100) * 205 / 255);
  EXPECT_EQ(doc->color_table.g[9], 255 * 205 / 255);

  // With alpha it is not taken as indexed.
  DecodedImage rgba = rgba_image(1, 1, 255);
  // The image's own layout outweighs the palette passed in. The result is an ordinary RGB
  // document, not a null one.
  doc = photodoc::indexed_document_from_image(rgba, rgb, nullptr, 72);
  EXPECT_EQ(doc->mode, Mode::RGB);
}

TEST(CmykDocument, planes_hold_the_complement_of_the_ink) {
  DecodedImage img;
  ASSERT_TRUE(img.allocate(2, 1, 4, AlphaInfo::None, 8));
  // Two pixels of C, M, Y, K: the first without ink, the second with 10, 20, 30, 40, which must
  // come out as 245, 235, 225, 215.
  const std::uint8_t ink[8] = {0, 0, 0, 0, 10, 20, 30, 40};
  std::memcpy(img.row(0), ink, 8);
  auto doc = photodoc::cmyk_document_from_image(img, nullptr, 72);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->mode, Mode::CMYK);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(doc->active_pixel_layer()->planes[k].row(0)[0], 255) << "no ink";
    EXPECT_EQ(doc->active_pixel_layer()->planes[k].row(0)[1], 255 - ink[4 + k]);
  }
}

// An image of `colors` 8-bit samples (plus alpha when asked) whose every
// sample differs from its neighbours.
DecodedImage patterned_image(int w, int h, int colors, AlphaInfo alpha = AlphaInfo::None, int bits = 8) {
  DecodedImage img;
  EXPECT_TRUE(img.allocate(w, h, colors, alpha, bits));
  for (int y = 0; y < h; ++y) {
    // Runs over bytes, not samples: neighbours in a row differ by 7 and those in a column by 31,
    // modulo 256. With 16 bits a sample is made of two such bytes, so its high and low halves
    // differ and a mix-up would show.
    for (std::size_t i = 0; i < img.bytes_per_row; ++i) img.row(y)[i] = static_cast<std::uint8_t>(y * 31 + i * 7 + 3);
  }
  return img;
}

TEST(BandedBuilder, rows_copied_straight_match_the_drawn_rows) {
  // The builders take 8-bit gray and RGB samples straight from the rows only
  // where the row drawer would copy them: the planes equal what it draws.
  struct Case {
    const char* name;
    int colors;
    AlphaInfo alpha;
    int bits;
    bool gray_document;
    // What copies_samples() must answer. It depends on the image alone: both gray and RGB 8-bit
    // images without alpha copy, whichever kind of document they go into.
    bool copies;
  } cases[] = {
      {"rgb", 3, AlphaInfo::None, 8, false, true},
      {"gray", 1, AlphaInfo::None, 8, true, true},
      {"gray into rgb", 1, AlphaInfo::None, 8, false, true},
      {"rgb into gray", 3, AlphaInfo::None, 8, true, true},
      {"rgba", 3, AlphaInfo::Straight, 8, false, false},
      {"rgb 16-bit", 3, AlphaInfo::None, 16, false, false},
  };
  for (const Case& c : cases) {
    DecodedImage img = patterned_image(70, 5, c.colors, c.alpha, c.bits);
    // The space has to fit the sample count, gray for one colour and sRGB for three, so that
    // nothing needs converting in the cases expected to copy.
    img.color_space = c.colors == 1 ? photodoc::gray_gamma22_color_space() : photodoc::srgb_color_space();
    const photodoc::RgbaRowDrawer drawer(img, false);
    EXPECT_EQ(drawer.copies_samples(), c.copies) << c.name;
    auto doc = photodoc::document_from_image(img, c.gray_document, nullptr, nullptr, nullptr, 72);
    ASSERT_TRUE(doc) << c.name;
    const auto& planes = doc->active_pixel_layer()->planes;
    ASSERT_EQ(planes.size(), c.gray_document ? 1u : 3u) << c.name;
    std::vector<std::uint8_t> rgba(70 * 4);
    for (int y = 0; y < 5; ++y) {
      drawer.draw_row(img, y, rgba.data());
      for (std::size_t k = 0; k < planes.size(); ++k) {
        // The drawer writes 4 bytes per pixel, so plane k is matched with byte k of each group. A
        // gray document has only plane 0. ASSERT stops at the first wrong sample instead of
        // reporting hundreds.
        for (int x = 0; x < 70; ++x) ASSERT_EQ(planes[k].row(y)[x], rgba[4 * x + k]) << c.name << " " << x << "," << y;
      }
    }
  }
  // A palette is drawn, never copied.
  DecodedImage indexed = patterned_image(4, 1, 1);
  // The table stays empty, since the drawer is only asked how it would work and draws no row.
  auto palette = std::make_shared<photodoc::ImageColorSpace>();
  palette->model = photodoc::ColorModel::Indexed;
  indexed.color_space = palette;
  EXPECT_FALSE(photodoc::RgbaRowDrawer(indexed, false).copies_samples());
}

TEST(BandedBuilder, rows_a_decoder_never_sent_get_the_fill_of_a_filled_plane) {
  // A decoder that stops early: colour rows it never sent are 0, alpha 255,
  // as before the planes were left unwritten.
  DecodedImage shape = patterned_image(6, 4, 3, AlphaInfo::Straight);
  // A plane that is 255 throughout would be dropped by the background rule, and there would be no
  // alpha left to check.
  for (int x = 0; x < 6; ++x) shape.row(0)[4 * x + 3] = 0;  // keeps the alpha plane
  auto rgb = photodoc::rgb_document_builder(false, false, 72);
  ASSERT_TRUE(rgb->begin(shape, nullptr));
  // Only rows 0 and 1 of the four are delivered before finish, which leaves rows 2 and 3 to the
  // fill.
  rgb->convert(0, shape.band(0, 2));
  auto doc = rgb->finish();
  ASSERT_TRUE(doc);
  const photodoc::PixelLayer& layer = *doc->active_pixel_layer();
  ASSERT_TRUE(layer.alpha.has_value());
  for (int y = 2; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      ASSERT_EQ(layer.planes[0].row(y)[x], 0);
      ASSERT_EQ(layer.planes[2].row(y)[x], 0);
      ASSERT_EQ(layer.alpha->row(y)[x], 255);
    }
  }
  // The delivered band is really converted: this zero comes from the image, not from the fill of
  // 255.
  EXPECT_EQ(layer.alpha->row(0)[5], 0);

  DecodedImage ink = patterned_image(5, 3, 4);
  auto cmyk = photodoc::cmyk_document_builder(72);
  ASSERT_TRUE(cmyk->begin(ink, nullptr));
  // Only the middle row of three is sent, so the fill is needed both before and after the band.
  // Unsent CMYK samples are 0, not the 255 that stands for no ink.
  cmyk->convert(1, ink.band(1, 1));
  doc = cmyk->finish();
  ASSERT_TRUE(doc);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(doc->active_pixel_layer()->planes[k].row(0)[4], 0) << k;
    EXPECT_EQ(doc->active_pixel_layer()->planes[k].row(2)[0], 0) << k;
  }
}

}  // namespace
