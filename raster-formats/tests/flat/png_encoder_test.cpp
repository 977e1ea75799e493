// The PNG encoder against libpng (through the import) and pngcheck.

#include <gtest/gtest.h>

#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/layered_fixtures.h"

namespace {

using fixtures::Bytes;

TEST(PngEncoder, libpng_decodes_the_same_pixels_and_pngcheck_accepts) {
  struct Case {
    int width, height, channels, level;
    double dpi;
  };
  // 700 x 600 RGBA spans several deflate bands, which must join into one stream.
  const Case cases[] = {{1, 1, 3, 6, 0}, {37, 5, 4, 9, 300}, {300, 7, 3, 0, 72}, {64, 64, 4, 1, 0}, {700, 600, 4, 6, 0}};
  korvi::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.channels));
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
    Bytes png;
    std::string error;
    ASSERT_TRUE(photodoc::encode_png(rows.data(), c.height, c.width, static_cast<std::uint32_t>(c.channels), stride,
                                     options, &png, &error))
        << error;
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
