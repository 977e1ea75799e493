// Files for the OpenImageIO fallback whose headers declare more than their
// bytes hold: refused with a sentence before OpenImageIO allocates what
// they declare, or opened for what they really hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "raster-decode/oiio_module.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tests/fixtures.h"

namespace {

using fixtures::Bytes;

constexpr std::size_t kMiB = std::size_t(1) << 20;

// A file ImageMagick writes (DPX and Cineon: big-endian) with one header
// field of `size` bytes overwritten.
Bytes converted_with(const char* name, std::size_t offset, std::uint32_t value, int size = 4) {
  korvi::testing::TempDir dir;
  const auto src = fixtures::write_ppm(dir, "src.ppm");
  if (!korvi::testing::run_program({"convert", src.string(), (dir / name).string()})) return {};
  Bytes bytes = fixtures::read(dir / name);
  if (bytes.size() < 2048) return {};
  for (int k = 0; k < size; ++k) {
    bytes[offset + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - k)));
  }
  return bytes;
}
Bytes dpx_with(std::size_t offset, std::uint32_t value, int size = 4) {
  return converted_with("a.dpx", offset, value, size);
}

// An RGB PSD of `channels` channels whose composite rows are packed in
// `row_bytes` bytes each, with no layers.
Bytes psd_with_packed_rows(std::uint16_t channels, std::uint32_t width, std::uint32_t height, std::uint16_t row_bytes) {
  Bytes o = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
  const auto be = [&o](std::uint64_t v, int n) {
    for (int k = n - 1; k >= 0; --k) o.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  };
  be(channels, 2), be(height, 4), be(width, 4), be(8, 2), be(3, 2);
  be(0, 4), be(0, 4), be(0, 4);  // no colour data, resources or layers
  be(1, 2);                      // PackBits
  const std::uint64_t rows = std::uint64_t(channels) * height;
  for (std::uint64_t i = 0; i < rows; ++i) be(row_bytes, 2);
  for (std::uint64_t i = 0; i < rows * row_bytes / 2; ++i) o.insert(o.end(), {0x81, 0});
  return o;
}

struct CraftedCase {
  const char* label;
  std::function<Bytes()> make;
  const char* hint;
  const char* sentence;  // the refusal; null: the file opens
};

TEST(FallbackHeaders, crafted_headers_cost_no_more_memory_than_the_file_warrants) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted only under AddressSanitizer";
  const CraftedCase cases[] = {
      {"RLE BMP of 46341 x 46341 pixels", [] { return fixtures::make_rle_bmp(46341, 46341, 6000); }, "a.bmp",
       "The image declares 46341 x 46341 pixels, more than its 6000 bytes of data can hold."},
      {"RLE BMP of 60000 x 30000 pixels", [] { return fixtures::make_rle_bmp(60000, 30000, 6000); }, "a.bmp",
       "The image declares 60000 x 30000 pixels, more than its 6000 bytes of data can hold."},
      {"PSD of 56 channels whose rows are packed in 0 bytes", [] { return psd_with_packed_rows(56, 8000, 500, 0); },
       "a.psd", "The PSD file is damaged: its image data holds fewer bytes than its channels need."},
      {"PSD of 56 channels whose rows are packed in 2 bytes", [] { return psd_with_packed_rows(56, 8000, 500, 2); },
       "a.psd", "The PSD file is damaged: its image data holds fewer bytes than its channels need."},
      {"PSD with a layer of 100 million rows", [] { return fixtures::make_psd_with_tall_layer(100000000); }, "a.psd",
       nullptr},
      // Korvi's own DPX and Cineon reader reads no user data and takes the
      // image element's own data offset first: these open; what it refuses
      // goes on to OpenImageIO's header checks.
      {"DPX with 1.5 GB of user data", [] { return dpx_with(32, 1500000000); }, "a.dpx", nullptr},
      {"DPX with undefined user data", [] { return dpx_with(32, 0xFFFFFFFF); }, "a.dpx", nullptr},
      {"DPX with its image 1 GB in", [] { return dpx_with(4, 1000000000); }, "a.dpx", nullptr},
      {"DPX with both image offsets 1 GB in", [] {
         Bytes b = dpx_with(808, 1000000000);
         if (b.size() < 8) return b;
         for (int k = 0; k < 4; ++k) b[4 + k] = static_cast<std::uint8_t>(1000000000u >> (8 * (3 - k)));
         return b;
       }, "a.dpx",
       "The DPX file is cut short."},
      {"DPX with a million rows", [] { return dpx_with(776, 1000000); }, "a.dpx", "The DPX file is cut short."},
      {"DPX of 7-bit samples", [] { return dpx_with(803, 7, 1); }, "a.dpx",
       "The DPX file is damaged: its samples declare a depth of 7 bits."},
      {"Cineon with 1.8 GB of user data", [] { return converted_with("a.cin", 16, 1869768494); }, "a.cin", nullptr},
  };
  // OpenImageIO and its libraries load once per process, on the first file
  // that needs them; what loading them costs is no file's.
  std::string load_error;
  ASSERT_TRUE(photodoc::oiio_reader(&load_error)) << load_error;
  for (const CraftedCase& c : cases) {
    const Bytes bytes = c.make();
    ASSERT_FALSE(bytes.empty()) << c.label << ": convert could not write the file";
    std::string error;
    fixtures::AllocationMeter meter;
    std::unique_ptr<photodoc::DivuzDocument> doc =
        photodoc::open_image_forward(bytes.data(), bytes.size(), c.hint, &error);
    const std::size_t peak = meter.peak_bytes();
    if (c.sentence) {
      EXPECT_FALSE(doc) << c.label;
      EXPECT_EQ(error, c.sentence) << c.label;
    } else {
      EXPECT_TRUE(doc) << c.label << ": " << error;
    }
    // OpenImageIO reads any image through a buffer of up to 64 MiB.
    EXPECT_LT(peak, 80 * kMiB) << c.label << " allocated " << peak / kMiB << " MiB";
  }
}

TEST(FallbackHeaders, a_psd_opens_as_its_composite_whatever_its_layers_hold) {
  const Bytes psd = fixtures::make_psd_with_tall_layer(100000000);
  std::string error;
  auto doc = photodoc::open_image_forward(psd.data(), psd.size(), "a.psd", &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->width, 4);
  EXPECT_EQ(doc->layers.count(), 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(doc->active_pixel_layer()->planes[static_cast<std::size_t>(c)].row(3)[2], fixtures::pattern(2, 3, c));
  }
}

// A PAM as ImageMagick writes it has no reader here: a sound one is said to
// be unsupported, while cut or damaged ones keep their own sentences.
TEST(FallbackHeaders, a_pam_is_unsupported_unless_it_is_cut_short_or_damaged) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const auto pam = dir / "a.pam";
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", fixtures::write_ppm(dir, "src.ppm").string(), pam.string()}, {},
                                          &error))
      << error;
  const Bytes sound = fixtures::read(pam);
  ASSERT_EQ(std::string(sound.begin(), sound.begin() + 3), "P7\n");
  Bytes cut(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(sound.size() / 2));
  Bytes zero_width = sound;
  const std::string width = "WIDTH ";
  const auto key = std::search(zero_width.begin(), zero_width.end(), width.begin(), width.end());
  ASSERT_NE(key, zero_width.end());
  const auto at = key + 6;
  *at = '0';
  zero_width.erase(at + 1, std::find(at, zero_width.end(), '\n'));  // "WIDTH 0"
  const struct {
    const char* name;
    const Bytes& bytes;
    const char* sentence;
  } cases[] = {
      {"sound", sound, "PAM files (Netpbm P7) are not supported; save the picture as PNG, PPM or TIFF to open it."},
      {"cut short", cut, "The PNM file is cut short."},
      {"no width", zero_width, "The PNM file is damaged: its header is not valid."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* hint : {"a.pam", ""}) {
      EXPECT_FALSE(photodoc::open_bytes(c.bytes.data(), c.bytes.size(), hint, &error, true));
      EXPECT_EQ(error, c.sentence) << hint;
    }
    fixtures::write(pam, c.bytes);
    EXPECT_FALSE(photodoc::open_file(pam.string(), &error));
    EXPECT_EQ(error, c.sentence);
  }
}

}  // namespace
