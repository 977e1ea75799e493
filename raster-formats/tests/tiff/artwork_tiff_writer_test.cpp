// The layered and multi-page TIFF files of the vector window's TIFF export,
// read back through libtiff.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

#include "raster-formats/tiff/artwork_tiff_writer.h"

#include <tiffio.h>

#include <atomic>
#include <filesystem>
#include <fstream>

namespace {

using phototiff::WexoPSDLayerBitmap;
using Bytes = std::vector<std::uint8_t>;

// Reads a big-endian number, the byte order of an "MM" TIFF. The caller must make sure that four
// bytes exist at `at`.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Makes a layer of w * h equal RGBA pixels with straight alpha. The box is left alone, so a test
// that wants the layer elsewhere sets it afterwards.
WexoPSDLayerBitmap solid(std::int32_t w, std::int32_t h, std::array<std::uint8_t, 4> px, double opacity = 1) {
  WexoPSDLayerBitmap layer;
  layer.name = "L";
  layer.opacity = opacity;
  for (std::int32_t i = 0; i < w * h; ++i) layer.rgba.insert(layer.rgba.end(), px.begin(), px.end());
  return layer;
}

// libtiff reads the file back from the test's temporary folder.
struct Opened {
  std::filesystem::path path;
  TIFF* tif = nullptr;
  explicit Opened(const Bytes& bytes) {
    // The process id keeps apart test processes running at once, and the counter keeps apart files
    // within one process.
    static std::atomic<int> serial{0};
    path = std::filesystem::path(::testing::TempDir()) /
           ("artwork-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tif");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // libtiff opens the path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    tif = TIFFOpen(path.c_str(), "r");
  }
  // The file is closed before it is removed, and the error code overload keeps the destructor from
  // throwing.
  ~Opened() {
    if (tif) TIFFClose(tif);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
};

TEST(ArtworkTiffWriter, one_opaque_layer_is_its_pixels_and_the_layout_is_fixed) {
  WexoPSDLayerBitmap layer = solid(3, 2, {10, 20, 30, 255});
  layer.rgba[4] = 200;  // a second pixel of another red
  // The resolution is rounded to a whole number: 299.6 is expected as the fraction 300/1 at
  // offsets 16 and 20.
  const std::optional<Bytes> file = phototiff::writeLayeredTIFF(3, 2, {layer}, 299.6);
  ASSERT_TRUE(file);
  const Bytes& f = *file;
  EXPECT_EQ(f[0], 'M');
  const std::uint32_t ifd = be32(f, 4);
  EXPECT_EQ(ifd % 4, 0u);
  // The directory ends the file: a 2-byte count, 14 entries of 12 bytes and a 4-byte link to the
  // next directory.
  EXPECT_EQ(f.size(), ifd + 2 + 14 * 12 + 4);
  // The pixels follow at offset 32 and take 3 * 2 * 4 = 24 bytes, so the layer data starts at 56.
  // Its 35-character signature and a closing zero byte lead to 92, where the first block begins.
  EXPECT_EQ(Bytes(f.begin() + 32, f.begin() + 32 + 24), layer.rgba);
  EXPECT_EQ(be32(f, 16), 300u);
  EXPECT_EQ(be32(f, 20), 1u);
  EXPECT_EQ(std::string(f.begin() + 56, f.begin() + 56 + 35), "Adobe Photoshop Document Data Block");
  EXPECT_EQ(std::string(f.begin() + 92, f.begin() + 100), "8BIMLayr");

  Opened opened(f);
  ASSERT_TRUE(opened.tif);
  std::uint32_t w = 0, h = 0;
  std::uint16_t spp = 0, extra_count = 0, compression = 0;
  // libtiff hands back pointers into its own memory for this and for `data` below; they hold only
  // while the file is open and are not freed here.
  std::uint16_t* extra = nullptr;
  float xres = 0;
  TIFFGetField(opened.tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(opened.tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(opened.tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(opened.tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(opened.tif, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
  TIFFGetField(opened.tif, TIFFTAG_XRESOLUTION, &xres);
  EXPECT_EQ(w, 3u);
  EXPECT_EQ(h, 2u);
  EXPECT_EQ(spp, 4);
  EXPECT_EQ(compression, COMPRESSION_NONE);
  ASSERT_EQ(extra_count, 1);
  EXPECT_EQ(extra[0], EXTRASAMPLE_UNASSALPHA);
  EXPECT_FLOAT_EQ(xres, 300);
  std::uint32_t size = 0;
  void* data = nullptr;
  ASSERT_TRUE(TIFFGetField(opened.tif, TIFFTAG_IMAGESOURCEDATA, &size, &data));
  EXPECT_EQ(size % 4, 0u);
  Bytes row(TIFFScanlineSize(opened.tif));
  ASSERT_EQ(TIFFReadScanline(opened.tif, row.data(), 0), 1);
  // Byte 4 is the red of the second pixel, changed above, so the row is known to be read in the
  // right order.
  EXPECT_EQ(row[4], 200);
}

// The composite is stored first, from offset 32, so its pixels can be compared as raw bytes
// without libtiff.
TEST(ArtworkTiffWriter, composite_blends_visible_layers_at_their_places) {
  struct Case {
    const char* name;
    std::vector<WexoPSDLayerBitmap> layers;
    std::array<std::uint8_t, 4> first_pixel;
  };
  WexoPSDLayerBitmap hidden = solid(2, 1, {0, 255, 0, 255});
  hidden.visible = false;
  WexoPSDLayerBitmap right = solid(1, 1, {0, 0, 255, 255});
  // This one-pixel layer covers only the second pixel of the two-pixel canvas.
  right.box = WexoPSDLayerBitmap::Box{1, 0, 1, 1};
  const Case cases[] = {
      {"two halves of opaque red", {solid(2, 1, {255, 0, 0, 255}, 0.5), solid(2, 1, {255, 0, 0, 255}, 0.5)},
       {255, 0, 0, 191}},
      {"a hidden layer leaves nothing", {hidden}, {0, 0, 0, 0}},
      {"half-covered pixel stays straight", {solid(2, 1, {200, 100, 50, 128})}, {200, 100, 50, 128}},
      {"cropped layer lands at its place", {solid(2, 1, {255, 0, 0, 255}), right}, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    const std::optional<Bytes> f = phototiff::writeLayeredTIFF(2, 1, c.layers, 72);
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(Bytes(f->begin() + 32, f->begin() + 36), Bytes(c.first_pixel.begin(), c.first_pixel.end())) << c.name;
  }
  const std::optional<Bytes> f = phototiff::writeLayeredTIFF(2, 1, {solid(2, 1, {255, 0, 0, 255}), right}, 72);
  // Offset 36 is the second pixel, where the opaque blue layer must hide the red one; the table
  // above looks at the first pixel only.
  EXPECT_EQ(Bytes(f->begin() + 36, f->begin() + 40), (Bytes{0, 0, 255, 255}));
}

TEST(ArtworkTiffWriter, layered_file_refuses_what_it_cannot_hold) {
  WexoPSDLayerBitmap short_layer = solid(2, 2, {1, 1, 1, 1});
  // Leaves 15 bytes where a 2 by 2 layer needs 16.
  short_layer.rgba.pop_back();
  std::string error;
  EXPECT_FALSE(phototiff::writeLayeredTIFF(2, 2, {}, 72, &error));
  // The buffer is rightly empty for a width of zero, so the size itself has to be refused.
  EXPECT_FALSE(phototiff::writeLayeredTIFF(0, 2, {solid(0, 2, {})}, 72, &error));
  EXPECT_FALSE(phototiff::writeLayeredTIFF(2, 2, {short_layer}, 72, &error));
  EXPECT_FALSE(error.empty());
  WexoPSDLayerBitmap wide;
  wide.box = WexoPSDLayerBitmap::Box{};
  EXPECT_FALSE(phototiff::writeLayeredTIFF(30001, 2, {wide}, 72, &error));
  // The message must name the limit, so that a refusal of this pixelless layer for some other
  // reason does not pass.
  EXPECT_NE(error.find("30,000"), std::string::npos);
}

TEST(ArtworkTiffWriter, multi_page_files_hold_one_lzw_directory_per_page) {
  std::vector<phototiff::WexoTIFFPage> pages(3);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Widths of 5, 6 and 7 and fill bytes of 1, 41 and 81 tell the pages apart, so a swapped or
    // repeated page shows up.
    pages[i].width = 5 + static_cast<std::int32_t>(i);
    pages[i].height = 4;
    pages[i].rgba.assign(static_cast<std::size_t>(pages[i].width) * 4 * 4, static_cast<std::uint8_t>(40 * i + 1));
  }
  std::string why;
  const std::optional<Bytes> file = phototiff::multiPageTIFFData(pages, 150, &why);
  ASSERT_TRUE(file) << why;
  Opened opened(*file);
  ASSERT_TRUE(opened.tif);
  EXPECT_EQ(TIFFNumberOfDirectories(opened.tif), 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(TIFFSetDirectory(opened.tif, static_cast<tdir_t>(i)));
    std::uint32_t w = 0;
    std::uint16_t compression = 0, unit = 0;
    float yres = 0;
    TIFFGetField(opened.tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(opened.tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(opened.tif, TIFFTAG_YRESOLUTION, &yres);
    TIFFGetField(opened.tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    EXPECT_EQ(w, static_cast<std::uint32_t>(5 + i));
    EXPECT_EQ(compression, COMPRESSION_LZW);
    EXPECT_FLOAT_EQ(yres, 150);
    EXPECT_EQ(unit, RESUNIT_INCH);
    // The row is sized after the directory is chosen, because the scanline length follows the
    // current page: 20, 24 and 28 bytes.
    Bytes row(TIFFScanlineSize(opened.tif));
    // LZW rows are decoded in sequence, so all four are read from the top; the check after this
    // sees the last byte of the last row.
    for (std::uint32_t y = 0; y < 4; ++y) ASSERT_EQ(TIFFReadScanline(opened.tif, row.data(), y), 1);
    EXPECT_EQ(row.back(), 40 * i + 1);
  }
  std::string error;
  EXPECT_FALSE(phototiff::multiPageTIFFData({}, 72, &error));
  // Only the middle page is damaged, with 3 bytes instead of 6 * 4 * 4 = 96, and that must refuse
  // the whole file.
  pages[1].rgba.resize(3);
  EXPECT_FALSE(phototiff::multiPageTIFFData(pages, 72, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
