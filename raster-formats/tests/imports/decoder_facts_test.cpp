// What the system decoder reports besides pixels, for callers that rewrite
// files (the Quick Action): the images a file stores beyond those it hands
// over, lossless storage, a TIFF's compression, whether libheif already
// turned the pixels, a PNG's two resolutions, the metadata blocks of HEIF
// and JPEG XL, and the rows it opens only when named.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster-decode/image_source.h"
#include "raster-decode/system_formats.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using korvi::testing::program_on_path;
using korvi::testing::run_program;

// An absolute path, used both to test for the program and to run it.
constexpr const char* kConvert = "/usr/bin/convert";

// Opened in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector rather than an error.
std::vector<std::uint8_t> bytes_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A JPEG whose MPF index (right after SOI) names `pictures` pictures.
std::vector<std::uint8_t> with_mpf_index(std::vector<std::uint8_t> jpeg, std::uint8_t pictures) {
  // An APP2 segment of 30 bytes; its length field says 28 because the two marker bytes are not
  // counted. Inside is a little-endian TIFF structure whose directory starts at offset 8 and has a
  // single entry, tag 0xB001, with the picture count as its 32-bit value.
  const std::vector<std::uint8_t> mpf = {0xFF, 0xE2, 0x00, 0x1C, 'M', 'P', 'F', 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0,
                                         1, 0, 0x01, 0xB0, 4, 0, 1, 0, 0, 0, pictures, 0, 0, 0};
  // The first two bytes are the start-of-image marker, which has to stay in front.
  jpeg.insert(jpeg.begin() + 2, mpf.begin(), mpf.end());
  return jpeg;
}

// The expectation does not stop the caller, and the source is returned even when it holds no
// image, with the reason for that in the test's output.
std::unique_ptr<photodoc::ImageSource> source_of(const std::vector<std::uint8_t>& bytes, const char* name) {
  auto source = photodoc::ImageSource::from_bytes(bytes, name);
  EXPECT_GE(source->image_count(), 1) << name << ": " << source->open_failure();
  return source;
}

TEST(DecoderFacts, stored_images_lossless_storage_compression_and_turned_pixels) {
  korvi::testing::TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> make;  // OUT the file
    // The number of images in the file when there are more than one. A file with a single image
    // reports 0, not 1.
    int stored_images;
    bool lossless;
    // The value of the TIFF's own Compression tag, 5 for LZW and 1 for none; files that are not
    // TIFF report 0.
    int tiff_compression;
    // True only for HEIC here, the one case that goes through libheif.
    bool upright;
  };
  const Case cases[] = {
      {"pages.tiff", {kConvert, "-size", "8x8", "xc:red", "xc:lime", "xc:blue", "-compress", "lzw", "OUT"}, 3, false, 5,
       false},
      {"one.tiff", {kConvert, "-size", "8x8", "xc:red", "-compress", "none", "OUT"}, 0, false, 1, false},
      {"lossless.webp", {"cwebp", "-quiet", "-lossless", "SRC", "-o", "OUT"}, 0, true, 0, false},
      {"lossy.webp", {"cwebp", "-quiet", "-q", "80", "SRC", "-o", "OUT"}, 0, false, 0, false},
      {"lossless.jxl", {"cjxl", "--quiet", "-d", "0", "SRC", "OUT"}, 0, true, 0, false},
      {"lossy.jxl", {"cjxl", "--quiet", "-d", "1", "SRC", "OUT"}, 0, false, 0, false},
      {"photo.heic", {"heif-enc", "-q", "80", "-o", "OUT", "SRC"}, 0, false, 0, true},
      {"photo.jpg", {kConvert, "SRC", "OUT"}, 0, false, 0, false},
  };
  // Without this program there is no source picture for any case, so the whole test is skipped.
  // The other encoders are looked for one by one inside the loop, and a missing one costs only its
  // own case.
  if (!program_on_path(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  const std::filesystem::path src = dir / "src.png";
  ASSERT_TRUE(run_program({kConvert, "-size", "24x16", "gradient:red-blue", src.string()}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!program_on_path(c.make[0])) {
      std::printf("skipped %s: %s is not installed\n", c.name, c.make[0].c_str());
      continue;
    }
    std::vector<std::string> argv;
    for (const std::string& arg : c.make) {
      // Only an argument that is exactly OUT or SRC is replaced; all others are passed on
      // unchanged.
      argv.push_back(arg == "OUT" ? (dir / c.name).string() : arg == "SRC" ? src.string() : arg);
    }
    ASSERT_TRUE(run_program(argv));
    const std::vector<std::uint8_t> bytes = bytes_of(dir / c.name);
    auto source = source_of(bytes, c.name);
    photodoc::ImageProperties props;
    ASSERT_TRUE(source->properties(0, &props));
    EXPECT_EQ(props.stored_images, c.stored_images);
    EXPECT_EQ(props.lossless, c.lossless);
    EXPECT_EQ(props.tiff_compression, c.tiff_compression);
    EXPECT_EQ(props.upright, c.upright);
    // This holds for the three-page TIFF too: stored_images says 3 while one image can be decoded,
    // which is how a caller learns that rewriting the file would lose pages.
    EXPECT_EQ(source->image_count(), 1) << "only the first image is handed over";
  }
  // An MPO's index counts its pictures; a plain JPEG's nothing beyond its one.
  const std::vector<std::uint8_t> jpeg = bytes_of(dir / "photo.jpg");
  // Two named pictures are reported as 2. An index naming one or none reports 0, the same as a
  // JPEG without an index. The JPEG used here is the one the last case above made.
  for (const auto& [pictures, stored] : {std::pair{2, 2}, std::pair{1, 0}, std::pair{0, 0}}) {
    auto source = source_of(with_mpf_index(jpeg, static_cast<std::uint8_t>(pictures)), "pair.mpo");
    photodoc::ImageProperties props;
    ASSERT_TRUE(source->properties(0, &props));
    EXPECT_EQ(props.stored_images, stored) << pictures << " pictures named";
  }
}

TEST(DecoderFacts, a_png_reports_its_resolution_across_and_down) {
  if (!program_on_path(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir dir;
  const std::filesystem::path png = dir / "tall.png";
  // The two densities differ so that swapped axes, or one value used for both, would show.
  ASSERT_TRUE(run_program({kConvert, "-size", "8x8", "xc:red", "-units", "PixelsPerInch", "-density", "100x200",
                           png.string()}));
  for (const bool from_file : {false, true}) {
    SCOPED_TRACE(from_file ? "read from its file" : "read from memory");
    const std::vector<std::uint8_t> bytes = bytes_of(png);
    // The same file is opened once by its path and once from its bytes, since both ways have to
    // report the resolution.
    auto source = from_file ? photodoc::ImageSource::from_path(png.string()) : source_of(bytes, "tall.png");
    photodoc::ImageProperties props;
    ASSERT_TRUE(source && source->properties(0, &props));
    // PNG stores whole pixels per metre, so 100 per inch becomes 3937 and reads back as 99.9998;
    // hence the tolerance. A missing value counts as 0 and fails.
    EXPECT_NEAR(props.dpi_width.value_or(0), 100, 0.1);
    EXPECT_NEAR(props.dpi_height.value_or(0), 200, 0.1);
  }
}

TEST(DecoderFacts, heif_and_jpeg_xl_hand_over_their_exif_and_xmp_blocks) {
  if (!program_on_path(kConvert) || !program_on_path("exiftool")) GTEST_SKIP() << "ImageMagick or exiftool is missing";
  korvi::testing::TempDir dir;
  const std::filesystem::path src = dir / "src.png";
  ASSERT_TRUE(run_program({kConvert, "-size", "24x16", "gradient:red-blue", src.string()}));
  struct Case {
    const char* name;
    std::vector<std::string> make;
  };
  const Case cases[] = {
      {"photo.heic", {"heif-enc", "-q", "80", "-o", "OUT", "SRC"}},
      {"photo.jxl", {"cjxl", "--quiet", "SRC", "OUT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!program_on_path(c.make[0])) {
      std::printf("skipped %s: %s is not installed\n", c.name, c.make[0].c_str());
      continue;
    }
    const std::filesystem::path file = dir / c.name;
    std::vector<std::string> argv;
    for (const std::string& arg : c.make) {
      argv.push_back(arg == "OUT" ? file.string() : arg == "SRC" ? src.string() : arg);
    }
    ASSERT_TRUE(run_program(argv));
    photodoc::MetadataBlocks blocks;
    // Checked first, so that the blocks found later must come from exiftool and not from the
    // encoder.
    EXPECT_FALSE(source_of(bytes_of(file), c.name)->metadata_blocks(0, &blocks)) << "none before exiftool";
    // Rewrites the file in place without leaving a backup. The bytes are read from disk again
    // afterwards, because those read before do not have the new metadata.
    ASSERT_TRUE(run_program({"exiftool", "-q", "-m", "-overwrite_original", "-Make=Korvi Test Camera",
                             "-XMP-dc:Title=Harbour", file.string()}));
    ASSERT_TRUE(source_of(bytes_of(file), c.name)->metadata_blocks(0, &blocks));
    // Eight bytes are the size of a TIFF header, the least an Exif block can hold, and make the
    // two-byte read below valid.
    ASSERT_GE(blocks.exif.size(), 8u);
    const std::string order(blocks.exif.begin(), blocks.exif.begin() + 2);
    // HEIF and JPEG XL store a four-byte offset in front of the Exif data. It must be gone from
    // the block, which then starts with the byte order mark.
    EXPECT_TRUE(order == "II" || order == "MM") << "the block starts at its TIFF header";
    const std::string exif(blocks.exif.begin(), blocks.exif.end());
    EXPECT_NE(exif.find("Korvi Test Camera"), std::string::npos);
    EXPECT_NE(blocks.xmp.find("Harbour"), std::string::npos) << blocks.xmp;
  }
}

// Rows the system decoder never sniffs open when named: Targa through
// OpenImageIO's reader their Quick Action use names; QOI, which it has no
// reader for, with a sentence. Rows of its own back-ends read the bytes.
TEST(DecoderFacts, named_rows_open_without_sniffing) {
  if (!program_on_path(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir dir;
  const std::filesystem::path tga = dir / "a.tga";
  ASSERT_TRUE(run_program({kConvert, "-size", "24x16", "gradient:red-blue", tga.string()}));
  const std::vector<std::uint8_t> bytes = bytes_of(tga);
  // The same bytes and name that open below give no image here: without a named row the decoder
  // does not recognise Targa.
  EXPECT_EQ(photodoc::ImageSource::from_bytes(bytes, "a.tga")->image_count(), 0) << "never sniffed";
  const photodoc::SystemFormat* targa = photodoc::format_with_identifier("com.truevision.tga-image");
  ASSERT_NE(targa, nullptr);
  auto source = photodoc::ImageSource::open_as(bytes, tga.string(), *targa);
  ASSERT_EQ(source->image_count(), 1) << source->open_failure();
  photodoc::DecodedImage image;
  std::string error;
  ASSERT_TRUE(source->decode(0, &image, &error)) << error;
  EXPECT_EQ(image.width, 24);
  EXPECT_EQ(image.height, 16);

  // A row of its own back-end reads the bytes it is given, not the file named beside them.
  const std::filesystem::path png = dir / "a.png";
  ASSERT_TRUE(run_program({kConvert, tga.string(), png.string()}));
  // The bytes are read before the file is removed. From then on the path leads nowhere, so the
  // decode below can succeed only from memory.
  const std::vector<std::uint8_t> png_bytes = bytes_of(png);
  std::filesystem::remove(png);
  const photodoc::SystemFormat* png_row = photodoc::format_with_identifier("public.png");
  auto in_memory = photodoc::ImageSource::open_as(png_bytes, png.string(), *png_row);
  ASSERT_EQ(in_memory->image_count(), 1) << in_memory->open_failure();
  ASSERT_TRUE(in_memory->decode(0, &image, &error)) << error;
  // The picture was converted from the Targa file, so its width is again 24.
  EXPECT_EQ(image.width, 24);

  const photodoc::SystemFormat* qoi = photodoc::format_with_identifier("org.korvi.qoi");
  ASSERT_NE(qoi, nullptr);
  // The row exists, but opening with it must fail whatever the data, so the Targa bytes serve here
  // as well. The source still comes back as an object, without images and with the reason as a
  // sentence.
  auto none = photodoc::ImageSource::open_as(bytes, "", *qoi);
  EXPECT_EQ(none->image_count(), 0);
  EXPECT_EQ(none->open_failure(), "The QOI format has no decoder.");
}

}  // namespace
