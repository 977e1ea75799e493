// The PNG encoder against libpng (through the import) and pngcheck.

#include <gtest/gtest.h>

#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/layered_fixtures.h"

namespace {

using fixtures::Bytes;

TEST(PngEncoder, libpng_decodes_the_same_pixels_and_pngcheck_accepts) {
  struct Case {
    int width, height, channels, level;
    double dpi;
    bool interlaced;
  };
  // 700 x 600 RGBA spans several deflate bands, which must join into one
  // stream; interlaced, so do its seven passes, and pictures smaller than
  // the 8 × 8 block leave some passes empty.
  const Case cases[] = {{1, 1, 3, 6, 0, false},   {37, 5, 4, 9, 300, false},  {300, 7, 3, 0, 72, false},
                        {64, 64, 4, 1, 0, false}, {700, 600, 4, 6, 0, false}, {1, 1, 3, 6, 0, true},
                        {3, 2, 4, 9, 0, true},    {37, 5, 3, 0, 72, true},    {700, 600, 4, 6, 0, true}};
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.channels) +
                 (c.interlaced ? " interlaced" : ""));
    // Rows with a gap after each, so the stride is honoured.
    const std::uint64_t stride = static_cast<std::uint64_t>(c.width * c.channels + 3);
    Bytes rows(stride * static_cast<std::uint64_t>(c.height), 0xEE);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        for (int k = 0; k < c.channels; ++k) {
          rows[y * stride + static_cast<std::uint64_t>(x * c.channels + k)] =
              k == 3 ? static_cast<std::uint8_t>(x * 7 + y) : fixtures::pattern(x, y, k);
        }
      }
    }
    photodoc::PngOptions options;
    options.level = c.level;
    options.resolution = c.dpi;
    options.interlaced = c.interlaced;
    Bytes png;
    std::string error;
    ASSERT_TRUE(photodoc::encode_png(rows.data(), c.height, c.width, static_cast<std::uint32_t>(c.channels), stride,
                                     options, &png, &error))
        << error;
    // IHDR's last byte: the interlace method.
    ASSERT_GT(png.size(), 28u);
    EXPECT_EQ(png[28], c.interlaced ? 1 : 0);
    auto document = photodoc::open_bytes(png.data(), png.size(), "a.png", &error, true);
    ASSERT_TRUE(document) << error;
    if (c.dpi > 0) {
      EXPECT_NEAR(document->dpi, c.dpi, 0.01);
    }
    const auto& layer = static_cast<const photodoc::PixelLayer&>(*document->layers.roots[0]);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const std::uint8_t a = c.channels == 4 ? static_cast<std::uint8_t>(x * 7 + y) : 255;
        if (c.channels == 4) {
          ASSERT_EQ(layer.alpha->row(y)[x], a);
        }
        if (a == 0) continue;
        for (int k = 0; k < 3; ++k) ASSERT_EQ(layer.planes[k].row(y)[x], fixtures::pattern(x, y, k)) << x << "," << y;
      }
    }
    if (korvi::testing::program_on_path("pngcheck")) {
      fixtures::write(dir / "a.png", png);
      EXPECT_TRUE(korvi::testing::run_program({"pngcheck", "-v", (dir / "a.png").string()}, {}, &error)) << error;
    }
  }
}

// Rows encoded where they lie (cut into smaller stripes, deflated from
// memory taken before the bands start) give the bytes of the road that
// copies them a stripe at a time.
TEST(PngEncoder, rows_read_in_place_give_the_bytes_of_the_copied_stripes) {
  struct Case {
    int width, height, channels, bits;
  };
  // Under one stripe, about two stripes' worth (cut in half), past two
  // stripes, and 16 bits; the copying road always deflates at level 6.
  const Case cases[] = {{64, 64, 4, 8},    {1667, 1250, 4, 8}, {2600, 2000, 3, 8},
                        {3000, 1800, 4, 8}, {900, 800, 4, 16}, {1200, 900, 2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.channels) + "@" +
                 std::to_string(c.bits));
    const std::size_t samples = static_cast<std::size_t>(c.width) * c.height * c.channels;
    std::vector<std::uint16_t> wide(c.bits == 16 ? samples : 0);
    Bytes narrow(c.bits == 8 ? samples : 0);
    // Smooth runs with noise in them, so every filter type gets chosen somewhere.
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < samples; ++i) {
      noise = noise * 1103515245u + 12345u;
      const std::size_t pixel = i / c.channels;
      const std::uint32_t x = static_cast<std::uint32_t>(pixel % c.width), y = static_cast<std::uint32_t>(pixel / c.width);
      const std::uint32_t value = (x * 3 + y * (1 + i % c.channels)) + ((noise >> 16) % 64 < 3 ? noise >> 24 : 0);
      if (c.bits == 16) {
        wide[i] = static_cast<std::uint16_t>(value * 257 + (noise >> 20));
      } else {
        narrow[i] = static_cast<std::uint8_t>(value);
      }
    }
    photodoc::FlatImage image;
    image.width = c.width;
    image.height = c.height;
    image.channels = static_cast<std::uint32_t>(c.channels);
    image.bits = static_cast<std::uint32_t>(c.bits);
    image.samples = c.bits == 16 ? static_cast<const void*>(wide.data()) : narrow.data();
    Bytes streamed;
    std::string error;
    ASSERT_TRUE(photodoc::encode_png_image(image, 0, &streamed, &error)) << error;
    // The in-place road takes PNG's big-endian samples.
    Bytes rows = narrow;
    if (c.bits == 16) {
      rows.resize(samples * 2);
      for (std::size_t i = 0; i < samples; ++i) {
        rows[2 * i] = static_cast<std::uint8_t>(wide[i] >> 8);
        rows[2 * i + 1] = static_cast<std::uint8_t>(wide[i] & 0xFF);
      }
    }
    photodoc::PngOptions options;
    options.bits = c.bits;
    options.resolution = image.resolution;
    Bytes in_place;
    ASSERT_TRUE(photodoc::encode_png(rows.data(), c.height, c.width, static_cast<std::uint32_t>(c.channels),
                                     image.row_bytes(), options, &in_place, &error))
        << error;
    ASSERT_EQ(in_place.size(), streamed.size());
    EXPECT_TRUE(in_place == streamed);
  }
}

TEST(PngEncoder, bad_arguments_leave_the_output_alone) {
  const std::uint8_t row[8] = {};
  Bytes png = {9};
  std::string error;
  EXPECT_FALSE(photodoc::encode_png(row, 0, 1, 3, 3, {}, &png, &error));
  EXPECT_FALSE(photodoc::encode_png(row, 1, 1, 5, 5, {}, &png, &error));
  EXPECT_FALSE(photodoc::encode_png(row, 1, 2, 4, 4, {}, &png, &error));  // stride shorter than a row
  EXPECT_EQ(png, Bytes{9});
  EXPECT_FALSE(error.empty());
}

}  // namespace
