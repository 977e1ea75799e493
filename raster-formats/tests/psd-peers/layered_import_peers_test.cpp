// The layered import on files other programs write: ImageMagick's PSD of a
// stack of PNGs (ZIP as it writes by default, and RLE), its layers as
// ImageMagick reads them back; tifffile's
// two-page TIFF, page by page as written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-formats/import/layered_image_parser.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using phototiff::LayeredImport;
using phototiff::WexoLayeredImageParser;

// Has ImageMagick and tifffile write layered files, imports them through the layered image parser
// and compares every layer pixel by pixel. For the PSDs the reference is ImageMagick's own reading
// of the same file; for the TIFF it is the formula the pages were computed from. Each test is
// skipped when its program is not installed.
constexpr const char* kPython = "/usr/bin/python3";

// Uses EXPECT because ASSERT cannot return from a function with a result. If the file cannot be
// read, the failure is recorded and the parser is still called with whatever bytes there are.
std::optional<LayeredImport> parse_file(const std::string& path, std::string_view extension) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(platform::read_file(path, &bytes)) << path;
  return WexoLayeredImageParser::parse(std::span<const std::uint8_t>(bytes.data(), bytes.size()), extension);
}

// Each layer's pixels against ImageMagick's reading of `path[1]`, `[2]`, …
// (the first image is the merged one).
void expect_layers_as_imagemagick_reads_them(const std::string& path, const LayeredImport& imported) {
  // Image 0 is the merged picture, so layer i is compared with image i + 1.
  for (std::size_t i = 0; i < imported.layers.size(); ++i) {
    SCOPED_TRACE(i);
    const phototiff::WexoImportedLayer& layer = imported.layers[i];
    ASSERT_TRUE(layer.image) << layer.name;
    std::string theirs;
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"convert", path + "[" + std::to_string(i + 1) + "]", "-depth", "8", "rgba:-"}, &theirs));
    // Equal sizes are needed before the loop below, which uses one index for both buffers.
    ASSERT_EQ(theirs.size(), layer.image->rgba.size()) << layer.width << " x " << layer.height;
    // Keeps the largest difference of the layer, so a mismatch is reported once and not once per
    // pixel.
    int worst = 0;
    for (std::size_t p = 0; p < theirs.size(); p += 4) {
      // The output arrives as char, which may be signed: without the cast an alpha of 200 could
      // read as -56.
      const int alpha = static_cast<std::uint8_t>(theirs[p + 3]);
      // Alpha is compared before the skip below, so a pixel that should be transparent still has
      // to be so in the import.
      worst = std::max(worst, std::abs(alpha - layer.image->rgba[p + 3]));
      if (alpha == 0) continue;  // colour under full transparency is no one's
      for (std::size_t k = 0; k < 3; ++k)
        worst = std::max(worst, std::abs(int(static_cast<std::uint8_t>(theirs[p + k])) - layer.image->rgba[p + k]));
    }
    EXPECT_EQ(worst, 0);
  }
}

TEST(LayeredImportPeers, an_imagemagick_stack_imports_the_layers_imagemagick_reads_back) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const std::string a = (dir / "a.png").string(), b = (dir / "b.png").string(), c = (dir / "c.png").string();
  const std::string psd = (dir / "x.psd").string(), rle_psd = (dir / "rle.psd").string();
  // Pictures of many colours, as photographs are, so that the file is RGB
  // rather than indexed.
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-seed", "3", "-size", "64x48", "plasma:", "-depth", "8", a}));
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", "-seed", "5", "-size", "40x30", "plasma:green-yellow", "-depth", "8", b}));
  // The circle is centred on 32, 24 and passes through 32, 4, so its radius is 20 and the corners
  // stay transparent.
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "64x48", "xc:none", "-fill", "rgba(0,0,255,0.5)",
                                           "-draw", "circle 32,24 32,4", "-depth", "8", c}));
  // Everyday settings: ImageMagick compresses the layers with ZIP.
  ASSERT_TRUE(korvi::testing::run_program({"convert", a, b, c, psd}));
  const std::optional<LayeredImport> imported = parse_file(psd, "psd");
  ASSERT_TRUE(imported);
  EXPECT_EQ(imported->width, 64);
  EXPECT_EQ(imported->height, 48);
  // Three pictures give two layers, since the first one, a, takes the place of the merged image.
  // The width of 40 below shows that layer 0 is b.
  ASSERT_EQ(imported->layers.size(), 2u);
  EXPECT_EQ(imported->layers[0].width, 40);
  expect_layers_as_imagemagick_reads_them(psd, *imported);
  ASSERT_TRUE(imported->layers[1].image);
  // The circle's centre at row 24, column 32 of a layer 64 wide: (24 * 64 + 32) * 4 + 3 is its
  // alpha byte. Half of 255 is 127.5, so either rounding passes.
  EXPECT_NEAR(imported->layers[1].image->rgba[(24 * 64 + 32) * 4 + 3], 128, 1) << "the half-covered circle";

  // The same three pictures again, so that only the compression differs from the first file.
  ASSERT_TRUE(korvi::testing::run_program({"convert", a, b, c, "-compress", "RLE", rle_psd}));
  const std::optional<LayeredImport> rle = parse_file(rle_psd, "psd");
  ASSERT_TRUE(rle);
  ASSERT_EQ(rle->layers.size(), 2u);
  expect_layers_as_imagemagick_reads_them(rle_psd, *rle);
}

TEST(LayeredImportPeers, a_tifffile_multi_page_tiff_imports_page_by_page) {
  // The interpreter's path is tested first, so it is not started where it does not exist.
  // Importing both modules shows that the script below can run.
  if (!std::filesystem::exists(kPython) || !korvi::testing::run_program({kPython, "-c", "import tifffile, numpy"}))
    GTEST_SKIP() << "tifffile is not installed";
  korvi::testing::TempDir dir;
  const std::string path = (dir / "pages.tif").string();
  // Page p holds (x + 3y + 50p, 2x, 255 - y) at 8 bits; the second page is larger.
  ASSERT_TRUE(korvi::testing::run_program(
      {kPython, "-c",
       "import sys, numpy, tifffile\n"
       "def page(w, h, p):\n"
       "    y, x = numpy.mgrid[0:h, 0:w]\n"
       "    return numpy.dstack([x + 3 * y + 50 * p, 2 * x, 255 - y]).astype(numpy.uint8)\n"
       "with tifffile.TiffWriter(sys.argv[1]) as t:\n"
       "    t.write(page(7, 5, 0), photometric='rgb')\n"
       "    t.write(page(9, 6, 1), photometric='rgb')\n",
       path}));
  const std::optional<LayeredImport> imported = parse_file(path, "tif");
  ASSERT_TRUE(imported);
  ASSERT_EQ(imported->layers.size(), 2u);
  // The canvas takes the size of the larger page, which is the second.
  EXPECT_EQ(imported->width, 9);
  EXPECT_EQ(imported->height, 6);
  // In import order, which is the last page first: 9 x 6 was written second, 7 x 5 first.
  const int sizes[2][2] = {{9, 6}, {7, 5}};
  for (std::size_t i = 0; i < 2; ++i) {
    const phototiff::WexoImportedLayer& layer = imported->layers[i];
    // Turns the import index back into the page number: layer 0 is page 1, named "Layer 2".
    const int page = 1 - static_cast<int>(i);
    EXPECT_EQ(layer.name, "Layer " + std::to_string(page + 1));
    ASSERT_TRUE(layer.image);
    ASSERT_EQ(layer.width, sizes[i][0]);
    ASSERT_EQ(layer.height, sizes[i][1]);
    for (int y = 0; y < layer.height; ++y)
      for (int x = 0; x < layer.width; ++x) {
        // Rows follow each other without padding, four bytes a pixel. On page 1, x = 3 and y = 2
        // give (2 * 9 + 3) * 4 = 84, where 59, 6, 253, 255 is expected.
        const std::uint8_t* px = layer.image->rgba.data() + (static_cast<std::size_t>(y) * layer.width + x) * 4;
        // The pages have no alpha, so the import has to supply 255. The outer parentheses keep the
        // commas in the braces from splitting the macro's arguments.
        ASSERT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}),
                  (std::vector<int>{(x + 3 * y + 50 * page) & 255, 2 * x, 255 - y, 255}))
            << "page " << page << " at " << x << "," << y;
      }
  }
}

}  // namespace
