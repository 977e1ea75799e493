// DPX and Cineon reading: our own files at every depth, the orientations,
// packing B, truncation and size refusals, and the files ImageMagick and
// OpenImageIO write.
#include "raster-formats/flat/film_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/flat/film_writer.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/real_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// Unequal sides expose swapped axes. At 3 channels of 16 bits a row takes 5 * 3 * 2 = 30 bytes and
// the image 90, the figure the truncation messages below quote.
constexpr int kW = 5, kH = 3;

// Interleaved samples that step by 4099 and wrap at 65536: sample 15 is 61485 and sample 16 is 48.
// Only sample 0 is zero, which lets the orientation cases recognise the first stored pixel by its
// value.
std::vector<std::uint16_t> ramp(int channels) {
  std::vector<std::uint16_t> s(static_cast<std::size_t>(kW) * kH * channels);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint16_t>(i * 4099 % 65536);
  return s;
}

// Reads one 16-bit sample from a decoded document. The cast only gives access to
// active_pixel_layer() and nothing is written. There is no range check, so callers must first know
// that the document is not null and has this plane.
std::uint16_t deep_at(const photodoc::DivuzDocument& doc, int plane, int x, int y) {
  return const_cast<photodoc::DivuzDocument&>(doc).active_pixel_layer()->deep_planes[plane].row(y)[x];
}

// Round trip through our own writer and reader for each format, channel count and bit depth. The
// reader must also recognise the file by its bytes and always deliver a 16-bit document, whatever
// depth was stored.
TEST(FilmReader, our_files_come_back_at_every_depth) {
  for (const bool cineon : {false, true}) {
    for (const int channels : {1, 3}) {
      for (const int bits : {8, 10, 12, 16}) {
        SCOPED_TRACE(std::string(cineon ? "Cineon " : "DPX ") + std::to_string(channels) + "x" + std::to_string(bits));
        const std::vector<std::uint16_t> samples = ramp(channels);
        Bytes file;
        std::string error;
        const photodoc::FilmWriteOptions options{bits, 0, "", ""};
        ASSERT_TRUE(cineon ? photodoc::write_cineon(samples.data(), kW, kH, channels, options, file, &error)
                           : photodoc::write_dpx(samples.data(), kW, kH, channels, options, file, &error))
            << error;
        EXPECT_TRUE(cineon ? photodoc::is_cineon(file.data(), file.size()) : photodoc::is_dpx(file.data(), file.size()));
        auto doc = cineon ? photodoc::decode_cineon(file.data(), file.size(), &error)
                          : photodoc::decode_dpx(file.data(), file.size(), &error);
        ASSERT_NE(doc, nullptr) << error;
        EXPECT_EQ(doc->depth, 16);
        EXPECT_EQ(doc->mode, channels == 3 ? photodoc::Mode::RGB : photodoc::Mode::Grayscale);
        EXPECT_EQ(doc->active_pixel_layer()->name, "Background");
        // Distance between neighbouring codes in 16-bit levels: 65535 / 1023 is about 64.06 at 10
        // bits, and exactly 1 at 16 bits.
        const double step = 65535.0 / ((1 << bits) - 1);
        for (int y = 0; y < kH; ++y) {
          for (int x = 0; x < kW; ++x) {
            for (int c = 0; c < channels; ++c) {
              // The writer takes interleaved samples while the document holds one plane per
              // channel, hence the index. Rounding to the nearest code loses at most half a step,
              // and the extra 1 covers rounding on the way back, so 10 bits allow about 33. At 16
              // bits nothing may change.
              ASSERT_NEAR(deep_at(*doc, c, x, y), samples[(y * kW + x) * channels + c], bits == 16 ? 0 : step / 2 + 1)
                  << x << "," << y << "," << c;
            }
          }
        }
      }
    }
  }
}

TEST(FilmReader, orientation_packing_and_refusals) {
  const std::vector<std::uint16_t> samples = ramp(3);
  Bytes dpx;
  std::string error;
  // The base file for the patches below. 16 bits keep the samples exact, and the file is a
  // 2048-byte header plus 90 bytes of pixels.
  ASSERT_TRUE(photodoc::write_dpx(samples.data(), kW, kH, 3, {16, 0, "", ""}, dpx, &error)) << error;
  // One header patch: value is stored in size bytes at byte offset field, high byte first to match
  // the file. The flips say where the first stored pixel must land.
  struct Case {
    const char* name;
    std::size_t field;
    int size;
    std::uint32_t value;
    bool flip_x, flip_y;
  };
  // Bit 0 of the orientation mirrors columns and bit 1 mirrors rows, so 3 does both. 0xFFFF is
  // DPX's undefined marker and must read as the normal orientation, not as two set bits.
  const Case flips[] = {{"mirrored columns", 768, 2, 1, true, false}, {"mirrored rows", 768, 2, 2, false, true},
                        {"both", 768, 2, 3, true, true},           {"undefined", 768, 2, 0xFFFF, false, false}};
  for (const Case& c : flips) {
    SCOPED_TRACE(c.name);
    Bytes file = dpx;
    platform::store_uint(file.data() + c.field, c.value, c.size, false);
    auto doc = photodoc::decode_dpx(file.data(), file.size(), &error);
    ASSERT_NE(doc, nullptr) << error;
    // With both flips the first stored pixel lands at x = 4, y = 2.
    const int x = c.flip_x ? kW - 1 : 0, y = c.flip_y ? kH - 1 : 0;
    EXPECT_EQ(deep_at(*doc, 0, x, y), samples[0]);
  }
  // Method B at 10 bits: samples in bits 29..0.
  Bytes b = Bytes(2048 + 4, 0);
  {
    // The writer packs by method A, so it only supplies a valid 1x1 header here; the packing field
    // and the single pixel word are then replaced by hand.
    Bytes proto;
    const std::uint16_t px[3] = {0, 0, 0};
    ASSERT_TRUE(photodoc::write_dpx(px, 1, 1, 3, {10, 0, "", ""}, proto, &error));
    b = proto;
    platform::store_uint(b.data() + 804, 2, 2, false);
    platform::store_be32(b.data() + 2048, 1023u << 20 | 512u << 10 | 1u);
  }
  auto doc = photodoc::decode_dpx(b.data(), b.size(), &error);
  ASSERT_NE(doc, nullptr) << error;
  // Read as method A, the top ten bits of this word would give 255 instead of 1023, so full scale
  // here proves the packing field was honoured.
  EXPECT_EQ(deep_at(*doc, 0, 0, 0), 65535);
  // Code 512 widens to 512 * 65535 / 1023 = 32799.5, rounded to 32800.
  EXPECT_EQ(deep_at(*doc, 1, 0, 0), 32800);
  EXPECT_EQ(deep_at(*doc, 2, 0, 0), (1 << 6) | 0);

  struct Refusal {
    const char* name;
    std::size_t field;
    int size;
    std::uint32_t value;
    const char* sentence;
  };
  // Each entry spoils a single field of a file that otherwise decodes, so the exact sentence shows
  // which check refused it. Width 30721 is one past the limit, and 4 rows of 30 bytes need 120
  // where 90 are present.
  const Refusal refusals[] = {
      {"orientation 4", 768, 2, 4, "unsupported image orientation 4 (transposed rasters are not read)"},
      {"too wide", 772, 4, 30721, "implausible image size (30721\u00d73)"},
      {"float samples", 803, 1, 32, "DPX: 32-bit floating-point samples are not read yet (8/10/12/16-bit are)"},
      {"descriptor 100", 800, 1, 100,
       "DPX: image descriptor 100 is not read (RGB 50, RGBA 51, ABGR 52 and the single-component descriptors are)"},
      {"signed", 780, 4, 1, "DPX: signed sample data is not read"},
      {"run-length", 806, 2, 1, "DPX: run-length encoded image data is not read"},
      {"packing 7", 804, 2, 7, "DPX: unsupported packing 7"},
      {"more rows than data", 776, 4, 4, "DPX: truncated image data (90 bytes, need 120)"},
  };
  for (const Refusal& r : refusals) {
    Bytes file = dpx;
    platform::store_uint(file.data() + r.field, r.value, r.size, false);
    EXPECT_EQ(photodoc::decode_dpx(file.data(), file.size(), &error), nullptr) << r.name;
    EXPECT_EQ(error, r.sentence) << r.name;
  }
  Bytes cut(dpx.begin(), dpx.end() - 1);
  EXPECT_EQ(photodoc::decode_dpx(cut.data(), cut.size(), &error), nullptr);
  EXPECT_EQ(error, "DPX: truncated image data (89 bytes, need 90)");
  // Prefixes from empty up to 2134 of the 2138 bytes: all but the last end inside the header. Only
  // the null result is checked, since the sentence may depend on where the cut falls.
  for (std::size_t n = 0; n < dpx.size(); n += 97) EXPECT_EQ(photodoc::decode_dpx(dpx.data(), n, &error), nullptr);
  Bytes cin;
  ASSERT_TRUE(photodoc::write_cineon(samples.data(), kW, kH, 3, {10, 0, "", ""}, cin, &error));
  // Overwrites the channel count in the Cineon header, which the writer set to 3.
  cin[193] = 2;
  EXPECT_EQ(photodoc::decode_cineon(cin.data(), cin.size(), &error), nullptr);
  EXPECT_EQ(error, "Cineon: 2-channel images are not read (1, 3 and 4 are)");
}

TEST(FilmFiles, files_of_imagemagick_and_openimageio_open) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const auto png = dir / "src.png";
  std::string why;
  // The gradient's end colours differ per channel (red starts at 0x10, blue at 0x30), so swapped
  // channels would exceed the tolerances below.
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", "-size", "23x11", "gradient:#102030-#F0E0D0", "-depth", "16", png.string()}, {}, &why))
      << why;
  // The PAM copy of the same PNG is the reference, so the expected values do not pass through our
  // reader.
  ASSERT_TRUE(korvi::testing::run_program({"convert", png.string(), (dir / "src.pam").string()}, {}, &why)) << why;
  fixtures::ReferenceImage source;
  ASSERT_TRUE(fixtures::read_pam(dir / "src.pam", &source));
  struct Made {
    const char* name;
    std::vector<std::string> argv;  // the output path goes last
    double tolerance;               // in 16-bit levels
  };
  // Tolerances are one code step of the stored depth: about 64 levels at 10 bits and 257 at 8.
  std::vector<Made> made = {
      {"im.dpx", {"convert", png.string()}, 65535.0 / 1023},
      // ImageMagick labels its 16-bit Cineon rows as 32-bit words of two
      // samples but writes them without the word padding; 8 bits is what
      // it writes from everyday files.
      {"im.cin", {"convert", png.string(), "-depth", "8"}, 65535.0 / 255},
  };
  if (korvi::testing::program_on_path("oiiotool")) {
    made.push_back({"oiio10.dpx", {"oiiotool", png.string(), "-d", "uint10", "-o"}, 65535.0 / 1023});
    made.push_back({"oiio16.dpx", {"oiiotool", png.string(), "-d", "uint16", "-o"}, 1});
  }
  for (Made& m : made) {
    SCOPED_TRACE(m.name);
    // The path completes the command: it is convert's output argument and the value of oiiotool's
    // trailing -o.
    m.argv.push_back((dir / m.name).string());
    ASSERT_TRUE(korvi::testing::run_program(m.argv, {}, &why)) << why;
    std::string error;
    // Goes through the general import entry point with nothing but a path, so choosing the right
    // reader is tested too.
    auto doc = photodoc::open_file((dir / m.name).string(), &error);
    ASSERT_NE(doc, nullptr) << error;
    ASSERT_EQ(doc->width, 23);
    ASSERT_EQ(doc->depth, 16);
    if (std::string(m.name).ends_with(".cin")) continue;  // Cineon code values are log: ImageMagick converts
    for (int y = 0; y < 11; ++y) {
      for (int x = 0; x < 23; ++x) {
        for (int c = 0; c < 3; ++c) {
          ASSERT_NEAR(deep_at(*doc, c, x, y), source.at(x, y, c), m.tolerance) << x << "," << y << "," << c;
        }
      }
    }
  }
}

}  // namespace
