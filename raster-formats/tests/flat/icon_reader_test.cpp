// Windows icons and cursors read alike on the open road (the own reader)
// and through the plain decoder behind thumbnails and Place: the same
// image, the same pixels, the one-bit mask applied as alpha.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "raster-decode/image_drawing.h"
#include "raster-decode/image_source.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/encode/png_encoder.h"
#include "raster-formats/import/import_dispatcher.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// 48 × 48 RGBA: a colour ramp, transparent in its top-left quarter.
Bytes a48_rgba() {
  Bytes rgba(48 * 48 * 4);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      std::uint8_t* p = &rgba[(y * 48 + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 5);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = 90;
      p[3] = x < 24 && y < 24 ? 0 : 255;
      if (p[3] == 0) p[0] = p[1] = p[2] = 0;
    }
  return rgba;
}

// A 2 × 2 icon of one 24-bit bitmap whose mask leaves its top-left pixel
// transparent, as older icon editors write them.
Bytes masked_bitmap_icon() {
  Bytes image;
  const auto u32 = [&](std::uint32_t v) { platform::append_uint(&image, v, 4, true); };
  const auto u16 = [&](std::uint32_t v) { platform::append_uint(&image, v, 2, true); };
  u32(40), u32(2), u32(4), u16(1), u16(24), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0);
  // Rows bottom first, BGR, padded to 4 bytes.
  image.insert(image.end(), {0, 0, 255, 0, 255, 0, 0, 0});    // bottom: red, green
  image.insert(image.end(), {255, 0, 0, 255, 255, 255, 0, 0});  // top: blue, white
  // The mask, bottom first, 4 bytes a row: the top row's first pixel set.
  image.insert(image.end(), {0, 0, 0, 0, 0x80, 0, 0, 0});
  Bytes file;
  platform::append_uint(&file, 0, 2, true);
  platform::append_uint(&file, 1, 2, true);
  platform::append_uint(&file, 1, 2, true);
  file.insert(file.end(), {2, 2, 0, 0});
  platform::append_uint(&file, 1, 2, true);
  platform::append_uint(&file, 24, 2, true);
  platform::append_uint(&file, static_cast<std::uint32_t>(image.size()), 4, true);
  platform::append_uint(&file, 22, 4, true);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

// Straight RGBA rows through the plain decoder; empty with the reason.
Bytes plain_rgba(const std::string& path, int* width, int* height, std::string* why) {
  const std::unique_ptr<photodoc::ImageSource> source = photodoc::ImageSource::from_path(path);
  photodoc::DecodedImage image;
  if (!source || source->image_count() != 1 || !source->decode(0, &image, why)) {
    if (source && why->empty()) *why = source->open_failure();
    return {};
  }
  *width = image.width;
  *height = image.height;
  Bytes rgba(static_cast<std::size_t>(image.width) * image.height * 4);
  const photodoc::RgbaRowDrawer drawer(image, false);
  for (int y = 0; y < image.height; ++y) drawer.draw_row(image, y, &rgba[static_cast<std::size_t>(y) * image.width * 4]);
  return rgba;
}

// The same from the open road's document.
Bytes opened_rgba(const std::string& path, std::string* why) {
  const std::unique_ptr<photodoc::DivuzDocument> doc = photodoc::open_file(path, why);
  const photodoc::PixelLayer* layer = doc ? doc->active_pixel_layer() : nullptr;
  if (!layer || layer->planes.size() != 3) return {};
  Bytes rgba;
  for (std::int32_t y = 0; y < doc->height; ++y)
    for (std::int32_t x = 0; x < doc->width; ++x) {
      const std::uint8_t a = layer->alpha ? layer->alpha->row(y)[x] : 255;
      for (const photodoc::Plane8& p : layer->planes) rgba.push_back(a ? p.row(y)[x] : 0);
      rgba.push_back(a);
    }
  return rgba;
}

TEST(IconReader, cursors_and_icons_read_alike_on_the_open_road_and_through_the_plain_decoder) {
  if (!korvi::testing::program_on_path("icotool")) GTEST_SKIP() << "icotool is not installed";
  korvi::testing::TempDir dir;
  const Bytes a48 = a48_rgba();
  Bytes png;
  std::string error;
  ASSERT_TRUE(photodoc::encode_png(a48.data(), 48, 48, 4, 48 * 4, {}, &png, &error)) << error;
  const std::string source = (dir / "a48.png").string();
  ASSERT_TRUE(platform::write_file_atomically(source, std::string(png.begin(), png.end())));
  const Bytes masked = masked_bitmap_icon();
  ASSERT_TRUE(platform::write_file_atomically(dir / "masked.ico", std::string(masked.begin(), masked.end())));

  struct Case {
    const char* file;
    std::vector<std::string> icotool;  // none: written above
    int side;
  };
  const Case cases[] = {
      {"c.cur", {"icotool", "-c", "--cursor", "-X", "3", "-Y", "3", "-o", "c.cur", source}, 48},
      {"a.ico", {"icotool", "-c", "-o", "a.ico", source}, 48},
      {"png.ico", {"icotool", "-c", "-r", source, "-o", "png.ico"}, 48},
      {"masked.ico", {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (dir / c.file).string();
    if (!c.icotool.empty()) {
      std::vector<std::string> argv = c.icotool;
      for (std::string& a : argv)
        if (a == c.file) a = path;
      ASSERT_TRUE(korvi::testing::run_program(argv, {}, &error)) << error;
    }
    int width = 0, height = 0;
    std::string why;
    const Bytes plain = plain_rgba(path, &width, &height, &why);
    ASSERT_FALSE(plain.empty()) << why;
    EXPECT_EQ(width, c.side);
    EXPECT_EQ(height, c.side);
    EXPECT_EQ(plain, opened_rgba(path, &why)) << why;
    if (c.side == 48) EXPECT_EQ(plain, a48);
  }
  // The masked bitmap: its top-left pixel transparent, the others as stored.
  int width = 0, height = 0;
  std::string why;
  const Bytes plain = plain_rgba((dir / "masked.ico").string(), &width, &height, &why);
  EXPECT_EQ(plain, (Bytes{0, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255}));
}

}  // namespace
