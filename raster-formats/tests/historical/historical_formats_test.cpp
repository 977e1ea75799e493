// The historical formats by code: which codes are writable, Targa opened by
// extension or code into documents, raw pixel data read as described (and
// refused before allocating when the description does not fit the file),
// and the composite written atomically.
#include "raster-formats/historical/historical_formats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raster-engine/document/pixel_layer.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using photodoc::Mode;

const photodoc::PixelLayer& layer_of(const photodoc::DivuzDocument& doc) {
  return static_cast<const photodoc::PixelLayer&>(*doc.layers.find(doc.active_layer));
}

void write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes tga_32(std::uint16_t width, std::uint8_t alpha) {
  Bytes f(18, 0);
  f[2] = 2;
  f[12] = static_cast<std::uint8_t>(width);
  f[13] = static_cast<std::uint8_t>(width >> 8);
  f[14] = 1;
  f[16] = 32;
  f[17] = 8;
  for (int i = 0; i < width && i < 4; ++i) f.insert(f.end(), {30, 20, 10, alpha});
  return f;
}

TEST(HistoricalCodes, writable_classes) {
  for (int code = -1; code <= 13; ++code) {
    const bool writable = code == 3 || code == 5 || code == 7 || code == 9 || code == 11;
    const bool limits = code == 1 || code == 4 || code == 8 || code == 10 || code == 12;
    EXPECT_EQ(photodoc::historical_writable(code), writable) << code;
    EXPECT_EQ(photodoc::historical_writable_with_limits(code), limits) << code;
  }
}

TEST(HistoricalOpen, targa_by_extension_or_code) {
  korvi::testing::TempDir dir;
  write(dir / "a.TGA", tga_32(2, 255));
  write(dir / "a.tga.bak", tga_32(2, 255));
  std::filesystem::create_directories(dir / "f.tga");
  write(dir / "f.tga" / "plain", tga_32(2, 255));
  write(dir / "t.tga", tga_32(2, 9));
  struct Case {
    std::filesystem::path path;
    int code;
    bool opens;
  };
  const Case cases[] = {{dir / "a.TGA", -1, true},         {dir / "a.tga.bak", -1, false},
                        {dir / "f.tga" / "plain", -1, false}, {dir / "a.tga.bak", 11, true},
                        {dir / "a.TGA", 5, false},          {dir / "a.TGA", 9, false}};
  for (const Case& c : cases) {
    photodoc::HistoricalOpenRequest request;
    request.code = c.code;
    std::string error;
    auto doc = photodoc::open_historical(c.path.c_str(), &request, &error);
    EXPECT_EQ(static_cast<bool>(doc), c.opens) << c.path << " " << c.code << ": " << error;
    if (!c.opens) {
      EXPECT_EQ(error, photodoc::kLegacyUnsupported);
    }
    if (!doc) continue;
    EXPECT_EQ(doc->mode, Mode::RGB);
    EXPECT_EQ(layer_of(*doc).name, "Background");
    EXPECT_EQ(layer_of(*doc).planes[0].row(0)[1], 10);
  }
  std::string error;
  auto doc = photodoc::open_historical((dir / "t.tga").c_str(), nullptr, &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(layer_of(*doc).name, "Layer 1");
  EXPECT_EQ(layer_of(*doc).alpha->row(0)[0], 9);
  EXPECT_FALSE(photodoc::open_historical(nullptr, nullptr, &error));
  EXPECT_EQ(error, "no path");
  EXPECT_FALSE(photodoc::open_historical((dir / "missing.tga").c_str(), nullptr, &error));
  EXPECT_EQ(error, "the file could not be opened");
}

TEST(HistoricalOpen, targa_beyond_the_document_limits_is_refused_on_its_header) {
  const Bytes wide = tga_32(30721, 255);
  std::string error;
  EXPECT_FALSE(photodoc::decode_targa(wide.data(), wide.size(), &error));
  EXPECT_EQ(error, "the file's pixel size is out of range");
}

TEST(HistoricalOpen, colour_mapped_targa_is_indexed_with_its_palette) {
  Bytes f(18, 0);
  f[1] = 1;
  f[2] = 1;
  f[5] = 2;
  f[7] = 24;
  f[12] = 2;
  f[14] = 1;
  f[16] = 8;
  f.insert(f.end(), {0, 0, 255, 255, 0, 0, 1, 0});
  std::string error;
  auto doc = photodoc::decode_targa(f.data(), f.size(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->mode, Mode::Indexed);
  EXPECT_EQ(doc->color_table.r[0], 255);
  EXPECT_EQ(doc->color_table.b[1], 255);
  EXPECT_EQ(doc->color_table.g[5], 5);  // undefined entries keep the identity
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[0], 1);
}

TEST(RawPixels, interleaved_planar_header_and_extra_channels) {
  // 2 x 1, 3 channels, header of 2.
  const Bytes interleaved = {99, 99, 1, 2, 3, 4, 5, 6};
  const Bytes planar = {99, 99, 1, 4, 2, 5, 3, 6};
  for (const bool inter : {true, false}) {
    photodoc::HistoricalRawOptions o;
    o.rows = 1;
    o.cols = 2;
    o.channels = 3;
    o.header_bytes = 2;
    o.interleaved = inter;
    const Bytes& data = inter ? interleaved : planar;
    std::string error;
    auto doc = photodoc::decode_raw_pixels(data.data(), data.size(), o, &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->mode, Mode::RGB);
    EXPECT_EQ(layer_of(*doc).planes[0].row(0)[1], 4);
    EXPECT_EQ(layer_of(*doc).planes[2].row(0)[0], 3);
  }
  // Grayscale with a second channel: it is the transparency.
  photodoc::HistoricalRawOptions g;
  g.rows = 1;
  g.cols = 2;
  g.channels = 2;
  g.interleaved = true;
  g.mode = Mode::Grayscale;
  const Bytes ga = {10, 255, 20, 7};
  std::string error;
  auto doc = photodoc::decode_raw_pixels(ga.data(), ga.size(), g, &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(layer_of(*doc).name, "Layer 1");
  EXPECT_EQ(layer_of(*doc).alpha->row(0)[1], 7);
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[1], 20);
}

TEST(RawPixels, descriptions_that_do_not_fit_are_refused_before_allocating) {
  const Bytes small(100, 0);
  struct Case {
    std::int32_t rows, cols, channels, header;
    Mode mode;
    const char* sentence;
  };
  const Case cases[] = {
      {32767, 30720, 16, 0, Mode::RGB, "Raw: the file holds 100 bytes, the description needs 16105635840"},
      {32768, 1, 1, 0, Mode::Grayscale, "Raw: 1×32768 is outside the document limits (30720×32767)"},
      {1, 30721, 1, 0, Mode::Grayscale, "Raw: 30721×1 is outside the document limits (30720×32767)"},
      {10, 10, 1, 1, Mode::Grayscale, "Raw: the file holds 100 bytes, the description needs 101"},
      {10, 10, 1, 200, Mode::Grayscale, "Raw: the file holds 100 bytes, the description needs 300"},
      {1, 1, 3, 0, Mode::CMYK, "Raw: CMYK needs 4 channels, the description gives 3"},
  };
  for (const Case& c : cases) {
    photodoc::HistoricalRawOptions o;
    o.rows = c.rows;
    o.cols = c.cols;
    o.channels = c.channels;
    o.header_bytes = c.header;
    o.mode = c.mode;
    std::string error;
    EXPECT_FALSE(photodoc::decode_raw_pixels(small.data(), small.size(), o, &error));
    EXPECT_EQ(error, c.sentence);
  }
}

TEST(HistoricalWrite, targa_and_raw_files_replace_the_old_file_and_other_codes_refuse) {
  korvi::testing::TempDir dir;
  const Bytes rgba = {1, 2, 3, 255, 4, 5, 6, 0};
  const std::filesystem::path tga = dir / "out.tga";
  write(tga, {1, 2, 3});
  std::string error;
  ASSERT_TRUE(photodoc::write_historical(rgba.data(), 1, 2, 11, tga.c_str(), &error, 72)) << error;
  EXPECT_EQ(std::filesystem::file_size(tga), 18u + 8u + 26u);
  auto doc = photodoc::open_historical(tga.c_str(), nullptr, &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(layer_of(*doc).planes[2].row(0)[1], 6);
  EXPECT_EQ(layer_of(*doc).alpha->row(0)[1], 0);

  const std::filesystem::path raw = dir / "out.raw";
  ASSERT_TRUE(photodoc::write_historical(rgba.data(), 1, 2, 9, raw.c_str(), &error, 72)) << error;
  EXPECT_EQ(std::filesystem::file_size(raw), 6u);

  EXPECT_FALSE(photodoc::write_historical(rgba.data(), 1, 2, 5, (dir / "x.pct").c_str(), &error, 72));
  EXPECT_EQ(error, photodoc::kLegacyUnsupported);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.pct"));
  EXPECT_FALSE(photodoc::write_historical(rgba.data(), 0, 2, 11, tga.c_str(), &error, 72));
  EXPECT_EQ(error, "empty image");
  EXPECT_EQ(std::filesystem::file_size(tga), 18u + 8u + 26u);
}

}  // namespace
