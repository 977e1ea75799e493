// Flat images written as baseline TIFFs: every kind the clipboard, the SVG
// export and Camera Raw write reads back sample for sample, through libtiff
// here and through ImageMagick and vips outside, with its profile, its
// resolution and its byte order.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-decode/tiff_file.h"
#include "raster-formats/tiff/tiff_writer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using phototiff::Bytes;
using phototiff::FlatTiffOptions;

// One kind of file to write. Both the libtiff round trip and the run through outside programs walk
// the same table. The latter also builds its file names from `name`, so names must be unique and
// usable as a file name.
struct Case {
  const char* name;
  std::uint32_t bits;
  std::uint32_t channels;  // of the samples handed over
  bool lzw;
  bool predictor;
  bool drop_alpha;
  bool little_endian;
  // 64 is more than the 23 rows, so the image fits in one strip; 7 cuts it into strips of 7, 7, 7
  // and 2 rows, which brings in a short last strip.
  std::int32_t rows_per_strip;
};

const Case kCases[] = {
    {"rgba8_plain", 8, 4, false, false, false, false, 64},
    {"rgb8_lzw", 8, 3, true, false, false, false, 64},
    {"rgba8_lzw_predicted_little", 8, 4, true, true, false, true, 7},
    {"rgb16_plain_big", 16, 3, false, false, false, false, 64},
    {"rgba16_lzw_big", 16, 4, true, false, false, false, 5},
    {"rgba16_as_rgb_lzw_predicted_little", 16, 4, true, true, true, true, 9},
    {"rgba16_as_rgb_lzw_predicted_big", 16, 4, true, true, true, false, 64},
};

// The texts expected from tiffinfo and vipsheader spell out 37 and 23, so they must change
// together with these constants.
constexpr std::int32_t kWidth = 37;
constexpr std::int32_t kHeight = 23;

// Sample (x, y, c): values over the whole range, neighbours far apart so
// that the predictor's differences wrap.
std::uint32_t sample(std::int32_t x, std::int32_t y, std::uint32_t c, std::uint32_t bits) {
  // A step in x moves an 8-bit sample by 198 or 199 modulo 256 and a 16-bit one by 40503 x 7
  // modulo 65536 = 21377. Sample (1, 0, 0) is therefore 198 or 21377.
  const std::uint32_t v = static_cast<std::uint32_t>(x) * 40503u + static_cast<std::uint32_t>(y) * 9973u + c * 31337u;
  return bits == 8 ? (v >> 3) & 0xFF : (v * 7u) & 0xFFFF;
}

// Pixels together with the image description that points into them. `image.samples` is a bare
// pointer into one of the two vectors, so a copied Source would still point at the first one's
// pixels, and resizing a vector after fill() can leave the pointer dangling.
struct Source {
  std::vector<std::uint8_t> bytes8;
  std::vector<std::uint16_t> bytes16;
  photodoc::FlatImage image;
};

// Fills the vector that matches the bit depth and leaves the other empty. `icc` is kept as a
// pointer, so the profile must outlive the write; null means no profile.
void fill(const Case& c, Source* s, const std::vector<std::uint8_t>* icc) {
  const std::size_t n = static_cast<std::size_t>(kWidth) * kHeight * c.channels;
  if (c.bits == 8) s->bytes8.resize(n); else s->bytes16.resize(n);
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x)
      for (std::uint32_t k = 0; k < c.channels; ++k) {
        // Samples are interleaved without row padding: pixel (1, 0) of an RGBA image starts at
        // index 4.
        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * c.channels + k;
        if (c.bits == 8) s->bytes8[at] = static_cast<std::uint8_t>(sample(x, y, k, 8));
        else s->bytes16[at] = static_cast<std::uint16_t>(sample(x, y, k, 16));
      }
  s->image.width = kWidth;
  s->image.height = kHeight;
  s->image.channels = c.channels;
  s->image.bits = c.bits;
  s->image.samples = c.bits == 8 ? static_cast<const void*>(s->bytes8.data()) : s->bytes16.data();
  s->image.resolution = 150;
  s->image.icc = icc;
}

// Dropping alpha removes the last of four interleaved channels, so channel k of the file is still
// channel k of the source and sample() gives the expected value for both.
std::uint32_t kept_channels(const Case& c) { return c.drop_alpha ? 3 : c.channels; }

Bytes write(const Case& c, const Source& s) {
  FlatTiffOptions options;
  options.lzw = c.lzw;
  options.predictor = c.predictor;
  options.drop_alpha = c.drop_alpha;
  options.little_endian = c.little_endian;
  options.rows_per_strip = c.rows_per_strip;
  Bytes file;
  std::string error;
  // An ASSERT cannot be used in a function that returns a value. After a failed write the caller
  // goes on with whatever `file` holds, and its own checks have to stop it.
  EXPECT_TRUE(phototiff::write_flat_tiff(s.image, options, file, &error)) << c.name << ": " << error;
  return file;
}

TEST(FlatTiffWriter, every_kind_reads_back_sample_for_sample_with_its_tags) {
  // Not a real profile: the test asks for the same 300 bytes back and nothing interprets them.
  const std::vector<std::uint8_t> icc(300, 0x5A);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Source s;
    fill(c, &s, &icc);
    const Bytes file = write(c, s);
    std::string error;
    std::unique_ptr<photodoc::TiffFile> tiff = photodoc::TiffFile::open(file, &error);
    ASSERT_TRUE(tiff) << error;
    const photodoc::TiffDirectory& d = tiff->directory();
    const std::uint32_t kept = kept_channels(c);
    EXPECT_EQ(d.width, static_cast<std::uint32_t>(kWidth));
    EXPECT_EQ(d.height, static_cast<std::uint32_t>(kHeight));
    EXPECT_EQ(d.bits_per_sample, c.bits);
    EXPECT_EQ(d.samples_per_pixel, kept);
    // Baseline TIFF codes: photometric 2 is RGB, planar 1 is interleaved samples, compression 5 is
    // LZW and 1 is none.
    EXPECT_EQ(d.photometric, 2);
    EXPECT_EQ(d.planar, 1);
    EXPECT_EQ(d.compression, c.lzw ? 5 : 1);
    EXPECT_EQ(d.big_endian, !c.little_endian);
    // Extra sample type 2 is unassociated alpha, meaning colours are not premultiplied. A
    // three-channel file must not carry the tag's values.
    EXPECT_EQ(d.extra_samples, kept == 4 ? std::vector<std::uint16_t>{2} : std::vector<std::uint16_t>{});
    EXPECT_DOUBLE_EQ(d.x_dpi, 150);
    EXPECT_DOUBLE_EQ(d.y_dpi, 150);
    std::vector<std::uint8_t> profile;
    // 34675 is the ICC profile tag.
    ASSERT_TRUE(tiff->tag_bytes(34675, &profile));
    EXPECT_EQ(profile, icc);
    ASSERT_TRUE(tiff->check_blocks(&error)) << error;
    // The fill value lies outside the 8-bit and 16-bit ranges, so a pixel that no block delivers
    // is reported as wrong instead of passing by chance.
    std::vector<std::uint32_t> read(static_cast<std::size_t>(kWidth) * kHeight * kept, 0xFFFFFFFF);
    ASSERT_TRUE(tiff->read_blocks(
        [&](const photodoc::TiffBlock& b) {
          for (std::uint32_t r = 0; r < b.rows; ++r)
            for (std::uint32_t x = 0; x < b.cols * kept; ++x) {
              // Rows are stepped by the block's own stride and 16-bit samples are read as host
              // integers, so the reader has to have undone the file's byte order by now.
              const std::uint8_t* row = b.data + r * b.row_bytes;
              const std::uint32_t v = c.bits == 8 ? row[x] : reinterpret_cast<const std::uint16_t*>(row)[x];
              // A block knows its place in the image: with 7 rows per strip the third strip has
              // top 14, and its row 0 lands on image row 14.
              read[(static_cast<std::size_t>(b.top + r) * kWidth + b.left) * kept + x] = v;
            }
        },
        &error))
        << error;
    int wrong = 0;
    for (std::int32_t y = 0; y < kHeight; ++y)
      for (std::int32_t x = 0; x < kWidth; ++x)
        for (std::uint32_t k = 0; k < kept; ++k) {
          const std::uint32_t got = read[(static_cast<std::size_t>(y) * kWidth + x) * kept + k];
          // The count rises on mismatches alone, and the first three are printed, so a wholly
          // wrong image does not flood the log.
          if (got != sample(x, y, k, c.bits) && wrong++ < 3)
            ADD_FAILURE() << "sample " << x << "," << y << "," << k << ": " << got << " for " << sample(x, y, k, c.bits);
        }
  }
}

TEST(FlatTiffWriter, refuses_what_it_cannot_hold_with_a_sentence) {
  std::vector<std::uint8_t> gray(16, 1);
  photodoc::FlatImage image;
  image.width = 4;
  image.height = 4;
  image.channels = 1;
  image.samples = gray.data();
  // Starts non-empty so that the check below proves a refusal clears the output.
  Bytes file = {1, 2, 3};
  std::string error;
  EXPECT_FALSE(phototiff::write_flat_tiff(image, {}, file, &error));
  EXPECT_EQ(error, "TIFF: only 8-bit or 16-bit RGB or RGBA pixels can be written");
  EXPECT_TRUE(file.empty());
  // Three channels get past the channel rule, which leaves the null sample pointer as the reason
  // to refuse; the message is not compared here.
  image.channels = 3;
  image.samples = nullptr;
  EXPECT_FALSE(phototiff::write_flat_tiff(image, {}, file, &error));
}

// The files as other programs read them: ImageMagick's samples, vips' size
// and bands, and tiffinfo's directory without complaint.
TEST(FlatTiffWriter, imagemagick_vips_and_tiffinfo_read_every_kind) {
  // One missing program skips the whole test, including the checks that the others could still
  // run.
  if (!korvi::testing::program_on_path("convert") || !korvi::testing::program_on_path("vips") ||
      !korvi::testing::program_on_path("tiffinfo"))
    GTEST_SKIP() << "needs ImageMagick, vips and tiffinfo (libtiff-tools)";
  const korvi::testing::TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Source s;
    fill(c, &s, nullptr);
    const Bytes file = write(c, s);
    const std::filesystem::path path = dir.path() / (std::string(c.name) + ".tif");
    // The range constructor copies zero bytes too, which a C string conversion would cut at.
    ASSERT_TRUE(platform::write_file_atomically(path, std::string(file.begin(), file.end())));
    std::string info, error;
    EXPECT_TRUE(korvi::testing::run_program_output({"tiffinfo", path.string()}, &info, {}, &error)) << error;
    EXPECT_NE(info.find("Image Width: 37 Image Length: 23"), std::string::npos) << info;

    const std::uint32_t kept = kept_channels(c);
    const std::filesystem::path raw = dir.path() / (std::string(c.name) + ".raw");
    const std::string format = kept == 4 ? "rgba:" : "rgb:";
    // The raw output has no header, so depth and byte order are fixed on the command line; LSB
    // holds for big-endian TIFFs as well and matches how the bytes are joined below.
    ASSERT_TRUE(korvi::testing::run_program({"convert", path.string(), "-depth", std::to_string(c.bits), "-endian",
                                             "LSB", format + raw.string()},
                                            {}, &error))
        << error;
    std::string samples;
    ASSERT_TRUE(platform::read_file(raw, &samples));
    // Must stop the test on a mismatch, because the loop indexes the whole size unchecked: 37 x 23
    // x 3 x 2 = 5106 bytes for 16-bit RGB.
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(kWidth) * kHeight * kept * (c.bits / 8));
    int wrong = 0;
    for (std::int32_t y = 0; y < kHeight; ++y)
      for (std::int32_t x = 0; x < kWidth; ++x)
        for (std::uint32_t k = 0; k < kept; ++k) {
          const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * kept + k;
          // Unsigned bytes, since a plain char may be signed and 0xFF would then widen to -1.
          const auto* u = reinterpret_cast<const unsigned char*>(samples.data());
          const std::uint32_t got = c.bits == 8 ? u[at] : u[at * 2] | (u[at * 2 + 1] << 8);
          if (got != sample(x, y, k, c.bits) && wrong++ < 3)
            ADD_FAILURE() << "ImageMagick's sample " << x << "," << y << "," << k << ": " << got << " for "
                          << sample(x, y, k, c.bits);
        }

    std::string header;
    EXPECT_TRUE(korvi::testing::run_program_output({"vipsheader", "-a", path.string()}, &header, {}, &error)) << error;
    EXPECT_NE(header.find("width: 37"), std::string::npos) << header;
    EXPECT_NE(header.find("bands: " + std::to_string(kept)), std::string::npos) << header;
    EXPECT_NE(header.find(c.bits == 8 ? "format: uchar" : "format: ushort"), std::string::npos) << header;
  }
}

}  // namespace
