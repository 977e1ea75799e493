// TIFF files written with each of the save options, read by other
// programs: tiffinfo names the compression, the pixel order and the reduced
// images, tifffile finds the byte order, the JPEG tables of the chosen
// quality, the SubIFDs and (for what it decodes without imagecodecs, which
// Debian lacks) the pixels, and GIMP opens every file with its pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/tests/fixtures.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace phototiff {
namespace {

using photodoc::DivuzDocument;
using photodoc::Mode;
using photodoc::PixelLayer;

constexpr const char* kPython = "/usr/bin/python3";

struct Case {
  const char* name;
  TiffCompression compression;
  int quality;
  bool planar, little, pyramid, zip_layers, alpha;
  const char* scheme;  // as tiffinfo names it
};

const Case kCases[] = {
    {"none", TiffCompression::none, 10, false, false, false, false, true, "None"},
    {"lzw-planar-ii", TiffCompression::lzw, 10, true, true, false, false, true, "LZW"},
    {"zip-ii-pyramid", TiffCompression::zip, 10, false, true, true, true, true, "AdobeDeflate"},
    {"zip-planar-mm", TiffCompression::zip, 10, true, false, false, true, false, "AdobeDeflate"},
    {"jpeg-12", TiffCompression::jpeg, 12, false, false, true, false, false, "JPEG"},
    {"jpeg-3-planar-ii", TiffCompression::jpeg, 3, true, true, false, false, true, "JPEG"},
};

// 240 x 160 of smooth ramps (which JPEG keeps close), with `alpha` a
// translucent strip down the left, under a second, half-transparent layer,
// so that the file carries a layer block.
std::unique_ptr<DivuzDocument> picture(bool alpha) {
  auto doc = DivuzDocument::create(Mode::RGB, 160, 240, alpha);
  PixelLayer* layer = doc->active_pixel_layer();
  for (std::size_t c = 0; c < 3; ++c)
    for (std::int32_t y = 0; y < 160; ++y)
      for (std::int32_t x = 0; x < 240; ++x)
        layer->planes[c].row(y)[x] = static_cast<std::uint8_t>(20 + static_cast<int>(c) * 40 + x * 2 / 3 + y / 4);
  if (layer->alpha) {
    layer->alpha->fill_rect({0, 0, 160, 240}, 255);
    layer->alpha->fill_rect({0, 0, 160, 30}, 100);
  }
  auto top = std::make_unique<PixelLayer>();
  EXPECT_TRUE(top->allocate_planes({40, 60, 120, 180}, 3, true, 90, 255));
  top->name = "Top";
  top->opacity = 128;
  doc->layers.insert(std::move(top), 0, -1);
  return doc;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TiffOptionsOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const Case& c : kCases) {
      auto doc = picture(c.alpha);
      TiffWriteOptions options;
      options.compression = c.compression;
      options.jpeg_quality = c.quality;
      options.planar = c.planar;
      options.little_endian = c.little;
      options.pyramid = c.pyramid;
      options.layer_compression = c.zip_layers ? TiffLayerCompression::zip : TiffLayerCompression::rle;
      options.flatten = flatten_with_compositor;
      std::string error;
      ASSERT_TRUE(write_file(*doc, path(c).string(), options, &error)) << c.name << ": " << error;
      // The composite as raw RGB(A) rows, for the readers to compare with.
      std::vector<photodoc::Plane8> planes;
      std::optional<photodoc::Plane8> alpha;
      ASSERT_TRUE(flatten_with_compositor(*doc, planes, alpha, &error)) << error;
      std::string raw;
      for (std::int32_t y = 0; y < 160; ++y)
        for (std::int32_t x = 0; x < 240; ++x) {
          for (const photodoc::Plane8& p : planes) raw.push_back(static_cast<char>(p.row(y)[x]));
          if (c.alpha) raw.push_back(static_cast<char>(alpha ? alpha->row(y)[x] : 255));
        }
      std::ofstream(dir_ / (std::string(c.name) + ".raw"), std::ios::binary) << raw;
    }
  }

  std::filesystem::path path(const Case& c) const { return dir_ / (std::string(c.name) + ".tif"); }

  korvi::testing::TempDir dir_;
};

TEST_F(TiffOptionsOutsideCheck, tiffinfo_names_each_compression_order_and_reduced_image) {
  if (!korvi::testing::program_on_path("tiffinfo")) GTEST_SKIP() << "tiffinfo is not installed";
  for (const Case& c : kCases) {
    std::string info, error;
    ASSERT_TRUE(korvi::testing::run_program_output({"tiffinfo", path(c).string()}, &info, {}, &error))
        << c.name << ": " << error;
    EXPECT_NE(info.find(std::string("Compression Scheme: ") + c.scheme + "\n"), std::string::npos) << c.name << info;
    EXPECT_NE(info.find(c.planar ? "Planar Configuration: separate image planes"
                                 : "Planar Configuration: single image plane"),
              std::string::npos)
        << c.name << info;
    EXPECT_EQ(info.find("SubIFD Offsets:") != std::string::npos, c.pyramid) << c.name << info;
    if (c.pyramid) {
      // tiffinfo walks the SubIFDs of the first image when told with -s.
      std::string all;
      ASSERT_TRUE(korvi::testing::run_program_output({"tiffinfo", "-s", path(c).string()}, &all, {}, &error));
      EXPECT_NE(all.find("Image Width: 120 Image Length: 80"), std::string::npos) << c.name << all;
      EXPECT_NE(all.find("reduced-resolution image"), std::string::npos) << c.name << all;
    }
    // The byte order is the header's first two bytes.
    EXPECT_EQ(read_text(path(c)).substr(0, 2), c.little ? "II" : "MM") << c.name;
  }
}

// tifffile's report of each file: byte order, compression, planar
// configuration, SubIFD count, the first entry of the JPEG luminance
// quantisation table (-1 without JPEG tables), and for the codecs it decodes itself the largest difference to our
// composite.
const char* kTifffileScript = R"(
import sys, numpy as np, tifffile
path, raw, channels = sys.argv[1], sys.argv[2], int(sys.argv[3])
with tifffile.TiffFile(path) as t:
    p = t.pages[0]
    q = -1
    tables = p.tags.get(347)
    if tables is not None:
        b = bytes(tables.value)
        i = b.find(b'\xff\xdb')
        q = b[i + 5]
    subs = p.tags.get(330)
    n = 0 if subs is None else (len(subs.value) if hasattr(subs.value, '__len__') else 1)
    diff = -1
    if p.compression in (1, 8):
        a = p.asarray().astype(int)
        if p.planarconfig == 2:
            a = np.moveaxis(a, 0, -1)
        ours = np.frombuffer(open(raw, 'rb').read(), np.uint8).reshape(a.shape).astype(int)
        diff = int(np.abs(a - ours).max())
    print(t.byteorder, int(p.compression), int(p.planarconfig), n, q, diff)
)";

TEST_F(TiffOptionsOutsideCheck, tifffile_reads_the_layout_quality_pyramid_and_pixels) {
  if (!std::filesystem::exists(kPython) || !korvi::testing::run_program({kPython, "-c", "import tifffile, numpy"})) {
    GTEST_SKIP() << "Debian's python3 with tifffile is not installed";
  }
  for (const Case& c : kCases) {
    std::string report, error;
    ASSERT_TRUE(korvi::testing::run_program_output(
        {kPython, "-c", kTifffileScript, path(c).string(), (dir_ / (std::string(c.name) + ".raw")).string(),
         c.alpha ? "4" : "3"},
        &report, {}, &error))
        << c.name << ": " << error;
    std::istringstream in(report);
    std::string order;
    int compression = 0, planar = 0, subifds = 0, quality = 0, difference = 0;
    ASSERT_TRUE(in >> order >> compression >> planar >> subifds >> quality >> difference) << c.name << report;
    EXPECT_EQ(order, c.little ? "<" : ">") << c.name;
    const int expected = c.compression == TiffCompression::none  ? 1
                         : c.compression == TiffCompression::lzw ? 5
                         : c.compression == TiffCompression::zip ? 8
                                                                 : 7;
    EXPECT_EQ(compression, expected) << c.name;
    EXPECT_EQ(planar, c.planar ? 2 : 1) << c.name;
    // 240 x 160, then 120 x 80, 60 x 40 and 30 x 20.
    EXPECT_EQ(subifds, c.pyramid ? 3 : 0) << c.name;
    if (c.compression == TiffCompression::jpeg) {
      // libjpeg scales the standard table's 16 by the quality.
      const int q = tiff_jpeg_quality(c.quality);
      const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
      EXPECT_EQ(quality, std::clamp((16 * scale + 50) / 100, 1, 255)) << c.name;
    } else {
      EXPECT_EQ(quality, -1) << c.name;
    }
    if (expected == 1 || expected == 8) {
      EXPECT_EQ(difference, 0) << c.name;
    }
  }
}

TEST_F(TiffOptionsOutsideCheck, gimp_opens_every_file_with_its_pixels) {
  if (!korvi::testing::program_on_path("gimp")) GTEST_SKIP() << "GIMP is not installed";
  // One batch for every file: its size and the pixel at (150, 100), inside
  // the top layer's half-covered square.
  const std::filesystem::path report = dir_ / "gimp.txt";
  std::string files;
  for (const Case& c : kCases) files += " \"" + path(c).string() + "\"";
  const std::string body =
      "(let ((port (open-output-file \"" + report.string() +
      "\"))) (for-each (lambda (f) (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE f f))) "
      "(layer (car (gimp-image-merge-visible-layers image CLIP-TO-IMAGE))) "
      "(pixel (cadr (gimp-drawable-get-pixel layer 150 100)))) "
      "(display (car (gimp-image-width image)) port) (display \" \" port) "
      "(display (car (gimp-image-height image)) port) "
      "(display \" \" port) (display (aref pixel 0) port) (display \" \" port) (display (aref pixel 1) port) "
      "(display \" \" port) (display (aref pixel 2) port) (newline port))) (list" +
      files + ")) (close-output-port port))";
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"gimp", "-i", "-b", body, "-b", "(gimp-quit 0)"}, {}, &error)) << error;
  std::istringstream in(read_text(report));
  for (const Case& c : kCases) {
    int width = 0, height = 0, r = 0, g = 0, b = 0;
    ASSERT_TRUE(in >> width >> height >> r >> g >> b) << c.name << ": " << read_text(report);
    EXPECT_EQ(width, 240) << c.name;
    EXPECT_EQ(height, 160) << c.name;
    // Our composite at (150, 100).
    std::ifstream raw(dir_ / (std::string(c.name) + ".raw"), std::ios::binary);
    const int channels = c.alpha ? 4 : 3;
    raw.seekg((100 * 240 + 150) * channels);
    unsigned char ours[4] = {0, 0, 0, 0};
    raw.read(reinterpret_cast<char*>(ours), channels);
    const int tolerance = c.compression == TiffCompression::jpeg ? 12 : 1;
    EXPECT_NEAR(r, ours[0], tolerance) << c.name;
    EXPECT_NEAR(g, ours[1], tolerance) << c.name;
    EXPECT_NEAR(b, ours[2], tolerance) << c.name;
  }
}

}  // namespace
}  // namespace phototiff
