// DPX and Cineon files: row packings, header fields for linear and log
// labels, refusals, and the values ImageMagick and OpenImageIO read back.
#include "raster-formats/flat/film_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "raster-formats/tests/real_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a big-endian word at a byte offset. Nothing checks the offset, so a test should know the
// size of the output before reading near its end.
std::uint32_t be32(const Bytes& b, std::size_t at) { return platform::load_be32(b.data() + at); }
// Reinterprets the loaded bits as an IEEE float; a numeric conversion would give a different
// value.
float be_float(const Bytes& b, std::size_t at) { return std::bit_cast<float>(be32(b, at)); }

TEST(FilmWriter, row_packings) {
  struct Case {
    std::int64_t samples;
    std::int32_t bits;
    std::uint64_t bytes;
  };
  // 8-bit rows round up to whole 32-bit words (5 samples take 8 bytes). 10-bit rows hold three
  // samples per word, so 7 samples need 3 words, or 12 bytes. 12- and 16-bit samples take two
  // bytes each without word padding: 3 samples make 6 bytes, not 8.
  const Case cases[] = {{1, 8, 4}, {5, 8, 8}, {3, 10, 4}, {6, 10, 8}, {7, 10, 12}, {3, 12, 6}, {3, 16, 6}, {0, 10, 0}};
  for (const Case& c : cases) EXPECT_EQ(photodoc::film_row_bytes(c.samples, c.bits), c.bytes) << c.samples << "@" << c.bits;

  // Two RGB pixels at 10 bits: words of three samples, left justified.
  const std::uint16_t px[6] = {65535, 32768, 0, 1, 65535, 12345};
  Bytes out;
  std::string error;
  ASSERT_TRUE(photodoc::write_dpx(px, 2, 1, 3, {10, 0, "", ""}, out, &error)) << error;
  // A 2048-byte header plus two words, one per RGB pixel.
  ASSERT_EQ(out.size(), 2056u);
  // Scaling rounds to nearest: 32768 * 1023 / 65535 = 511.5 becomes 512. Method A leaves the two
  // lowest bits of the word empty, so the samples start at bits 22, 12 and 2.
  EXPECT_EQ(be32(out, 2048), 1023u << 22 | 512u << 12 | 0u << 2);
  // Level 1 rounds down to code 0, while 12345 scales to 192.7 and must become 193; adding 32767
  // before the division rounds instead of truncating.
  EXPECT_EQ(be32(out, 2052), 0u << 22 | 1023u << 12 | ((12345u * 1023 + 32767) / 65535) << 2);
  ASSERT_TRUE(photodoc::write_dpx(px, 2, 1, 3, {12, 0, "", ""}, out, &error)) << error;
  // The second 12-bit sample: 32768 becomes code 2048, shifted up so that the low four bits of its
  // 16-bit word stay empty.
  EXPECT_EQ(platform::load_be16(out.data() + 2050), 2048u << 4);
  ASSERT_TRUE(photodoc::write_dpx(px, 1, 1, 1, {8, 0, "", ""}, out, &error)) << error;
  ASSERT_EQ(out.size(), 2052u);
  // The header repeats the total file size, padding included: 2048 bytes plus one padded word for
  // a single 8-bit sample.
  EXPECT_EQ(be32(out, 16), 2052u);
  EXPECT_EQ(out[2048], 255);
  EXPECT_EQ(out[2049], 0);
}

// The log flag changes only labels: the samples passed in are the same for both rounds, and the
// checks cover reference codes, transfer fields and channel records.
TEST(FilmWriter, log_and_linear_labels) {
  const std::uint16_t px[3] = {1, 2, 3};
  Bytes out;
  std::string error;
  for (const bool log : {false, true}) {
    SCOPED_TRACE(log ? "log" : "linear");
    ASSERT_TRUE(photodoc::write_dpx(px, 1, 1, 3, {10, std::uint8_t(log), "Korvi", "a.dpx"}, out, &error)) << error;
    // Only the four magic bytes are compared. Their order also tells a reader that the header is
    // big-endian.
    EXPECT_EQ(std::memcmp(out.data(), "SDPXV2.0", 4), 0);
    EXPECT_EQ(be32(out, 784), log ? 95u : 0u);
    // Log files name codes 95 and 685 as the reference black and white, while linear files name
    // the full 10-bit range, 0 to 1023.
    EXPECT_EQ(be32(out, 792), log ? 685u : 1023u);
    EXPECT_FLOAT_EQ(be_float(out, 796), log ? 2.048f : 1.0f);
    EXPECT_EQ(out[801], log ? 3 : 2);
    EXPECT_EQ(out[802], out[801]);
    EXPECT_EQ(out[800], 50);
    EXPECT_EQ(platform::load_be16(out.data() + 804), 1);
    // Building the string from a pointer stops at the first NUL, so this also requires the name
    // field to be terminated.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + 36)), "a.dpx");
    // All bits set is how DPX marks a header field as undefined; zero would count as a real value.
    EXPECT_EQ(be32(out, 1416), 0xFFFFFFFFu);
    ASSERT_TRUE(photodoc::write_cineon(px, 1, 1, 3, {16, std::uint8_t(log), "", ""}, out, &error)) << error;
    EXPECT_EQ(be32(out, 0), 0x802A5FD7u);
    // Channel records are 28 bytes each from offset 196, and their second byte numbers red, green
    // and blue as 1, 2 and 3. A single grey channel gets 0, as checked further down.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(out[196 + 28 * k + 1], k + 1);
    EXPECT_EQ(out[196 + 28 * 3 + 2], 0) << "unused channel records stay zero";
    // Cineon reference codes scale with the depth: at 16 bits, 95 * 65535 / 1023 gives 6086 and
    // 685 gives 43882.
    EXPECT_FLOAT_EQ(be_float(out, 196 + 12), log ? 6086.0f : 0.0f);
    EXPECT_FLOAT_EQ(be_float(out, 196 + 20), log ? 43882.0f : 65535.0f);
    EXPECT_EQ(out[681], 3);
  }
  // Long and odd names: cut at 99, unprintable bytes replaced.
  ASSERT_TRUE(photodoc::write_dpx(px, 1, 1, 1, {8, 0, std::string(150, 'c'), "tab\there\xC3\xA9"}, out, &error));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + 160)), std::string(99, 'c'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data() + 36)), "tab_here__");
  EXPECT_EQ(out[800], 6);
  ASSERT_TRUE(photodoc::write_cineon(px, 1, 1, 1, {10, 0, "", ""}, out, &error));
  EXPECT_EQ(out[196 + 1], 0);
  EXPECT_EQ(out[681], 5);
}

// Checks the exact sentence for each refused input. The buffer holds four samples while some cases
// claim millions, so a refusal must come from the dimensions before any sample is read.
TEST(FilmWriter, refusals) {
  const std::uint16_t px[4] = {};
  struct Case {
    std::uint32_t width;
    std::int32_t height, channels, bits;
    const char* sentence;
  };
  // The pixel limit is tested at its edge: 30720 * 8739 = 268462080 exceeds 268435456, while 8738
  // rows give 268431360 and pass the check below.
  const Case cases[] = {
      {1, 1, 2, 10, "DPX: 2 channels \u2014 this writer emits 3 (RGB) or 1 (Luma); the format's alpha descriptors are "
                    "deliberately not used."},
      {1, 1, 4, 10, "DPX: 4 channels \u2014 this writer emits 3 (RGB) or 1 (Luma); the format's alpha descriptors are "
                    "deliberately not used."},
      {1, 1, 3, 11, "DPX: 11-bit samples are not written (8, 10, 12 and 16 are)."},
      {0, 1, 3, 10, "DPX: the image is empty (0\u00d71)."},
      {30720, 8739, 1, 10, "DPX: the image is too large (30720\u00d78739; this writer's limits are 30720\u00d732767 and "
                           "268435456 pixels, which is what the reader accepts)."},
  };
  Bytes out;
  std::string error;
  for (const Case& c : cases) {
    photodoc::FilmWriteOptions options;
    options.bits = c.bits;
    EXPECT_FALSE(photodoc::write_dpx(px, c.width, c.height, c.channels, options, out, &error));
    EXPECT_EQ(error, c.sentence);
  }
  // Passes with default options, so the default depth must be a supported one. The format name
  // supplies the prefix of the error sentences.
  EXPECT_TRUE(photodoc::check_film_write(px, 30720, 8738, 1, {}, "DPX", &error));
  EXPECT_FALSE(photodoc::write_cineon(nullptr, 1, 1, 1, {}, out, &error));
  EXPECT_EQ(error, "Cineon: no samples to encode.");
}

// Lets other programs decode our files, which catches mistakes that our own writer and reader
// might share. Each program is optional and its part is left out when it is not installed.
TEST(FilmFiles, imagemagick_and_openimageio_read_our_dpx_values) {
  korvi::testing::TempDir dir;
  constexpr int w = 7, h = 3;  // 21 samples: the last 10-bit word of a row is part filled
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint16_t>(i * 3119 % 65536);
  // Counts finished pixel comparisons. The test reports a skip only at the end if there were none,
  // so the writer calls and the Cineon checks still run.
  int checked = 0;
  for (const int bits : {8, 10, 12, 16}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    Bytes out;
    std::string error, why;
    ASSERT_TRUE(photodoc::write_dpx(samples.data(), w, h, 3, {bits, 0, "Korvi", "x.dpx"}, out, &error)) << error;
    const auto dpx = dir / ("x" + std::to_string(bits) + ".dpx");
    ASSERT_TRUE(platform::write_file_atomically(dpx, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()),
                                                nullptr, 0644));
    const double step = 65535.0 / ((1 << bits) - 1);
    // OpenImageIO widens codes by shifting, not by scaling (4095 reads as
    // 65520): two steps.
    const auto compare = [&](const std::filesystem::path& pam, const char* peer, std::size_t count) {
      fixtures::ReferenceImage image;
      ASSERT_TRUE(fixtures::read_pam(pam, &image)) << peer;
      ASSERT_EQ(image.width, w) << peer;
      ASSERT_EQ(image.channels, 3) << peer;
      for (std::size_t i = 0; i < count; ++i) {
        // Dividing by maxval brings the program's samples to the 16-bit scale of the source,
        // whatever depth its PAM has.
        ASSERT_NEAR(image.samples[i] * 65535.0 / image.maxval, samples[i], 2 * step + 1) << peer << " sample " << i;
      }
      ++checked;
    };
    if (korvi::testing::program_on_path("convert")) {
      const auto pam = dir / ("im" + std::to_string(bits) + ".pam");
      ASSERT_TRUE(korvi::testing::run_program({"convert", dpx.string(), "-depth", "16", pam.string()}, {}, &why)) << why;
      compare(pam, "ImageMagick", samples.size());
    }
    if (korvi::testing::program_on_path("oiiotool") && korvi::testing::program_on_path("convert")) {
      const auto tif = dir / ("oiio" + std::to_string(bits) + ".tif");
      const auto pam = dir / ("oiio" + std::to_string(bits) + ".pam");
      ASSERT_TRUE(korvi::testing::run_program({"oiiotool", dpx.string(), "-d", "uint16", "-o", tif.string()}, {}, &why))
          << why;
      // read_pam needs a PAM, so the TIFF from oiiotool takes a detour through convert, and this
      // comparison needs both programs.
      ASSERT_TRUE(korvi::testing::run_program({"convert", tif.string(), pam.string()}, {}, &why)) << why;
      // 8-bit rows are padded to 32-bit words, as ImageMagick and FFmpeg
      // read and write them; OpenImageIO reads them unpadded, so only its
      // first row can agree.
      compare(pam, "OpenImageIO", bits == 8 ? static_cast<std::size_t>(w) * 3 : samples.size());
    }
    // Cineon: both peers must take the file; its code values are log by convention.
    ASSERT_TRUE(photodoc::write_cineon(samples.data(), w, h, 3, {bits, 1, "", "x.cin"}, out, &error)) << error;
    const auto cin = dir / ("x" + std::to_string(bits) + ".cin");
    ASSERT_TRUE(platform::write_file_atomically(cin, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()),
                                                nullptr, 0644));
    if (korvi::testing::program_on_path("identify")) {
      std::string report;
      ASSERT_TRUE(korvi::testing::run_program_output({"identify", "-format", "%m %wx%h", cin.string()}, &report, {}, &why))
          << why;
      // Cineon pixels are not compared; the detected format and size show that the header was
      // understood.
      EXPECT_EQ(report, "CIN 7x3");
    }
    if (korvi::testing::program_on_path("oiiotool")) {
      std::string report;
      ASSERT_TRUE(korvi::testing::run_program_output({"oiiotool", "--info", cin.string()}, &report, {}, &why)) << why;
      EXPECT_NE(report.find("7 x    3, 3 channel"), std::string::npos) << report;
    }
  }
  if (checked == 0) GTEST_SKIP() << "neither ImageMagick nor OpenImageIO is installed";
}

}  // namespace
