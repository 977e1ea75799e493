// Portable Float Maps: header forms, row order and byte order on reading,
// the exact layout written, and both against netpbm, ImageMagick and
// OpenImageIO, which must read our files' values and whose files open here.
#include "raster-formats/flat/pfm_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/real_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a file from its header text and the bits of each float, lowest byte first when little is
// true: 1.0f, 0x3F800000, becomes 00 00 80 3F, or 3F 80 00 00 otherwise. The values go out as
// given, so a caller lists the bottom row first.
Bytes file(const std::string& head, const std::vector<float>& values, bool little) {
  Bytes b(head.begin(), head.end());
  for (float v : values) {
    std::uint32_t w = std::bit_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(w >> (8 * (little ? k : 3 - k))));
  }
  return b;
}

// Copies one row of a 16-bit plane, row 0 being the top. The const_cast is there to call
// active_pixel_layer on a const document; the layer is only read.
std::vector<std::uint16_t> deep_row(const photodoc::DivuzDocument& doc, int plane, int y) {
  const photodoc::PixelLayer* layer = const_cast<photodoc::DivuzDocument&>(doc).active_pixel_layer();
  const std::uint16_t* row = layer->deep_planes[plane].row(y);
  return {row, row + doc.width};
}

TEST(PfmReader, header_forms_row_order_and_byte_order) {
  struct Case {
    const char* name;
    Bytes bytes;
    photodoc::Mode mode;
    std::vector<std::uint16_t> top, bottom;  // plane 0
  };
  // As a 2 × 2 image the first two values are the bottom row and the last two the top. 0.5 becomes
  // 32768 (32767.5 rounded up), 2.0 is clamped to 65535, and -1 and NaN both become 0.
  const std::vector<float> four = {0.5f, 2.0f, -1.0f, std::nanf("")};
  // The sign of the scale gives the byte order, negative for little-endian. Its size must not
  // change the samples, so -0.5 gives the same rows as -1. The colour case has a single row, which
  // is both top and bottom.
  const Case cases[] = {
      {"gray little-endian, bottom row first", file("Pf\n2 2\n-1\n", four, true), photodoc::Mode::Grayscale,
       {65535 - 65535, 0}, {32768, 65535}},
      {"big-endian with a comment", file("Pf\n# made by hand\n2 2\n1.0\n", four, false), photodoc::Mode::Grayscale,
       {0, 0}, {32768, 65535}},
      {"scale magnitude ignored", file("Pf 2 2 -0.5\n", four, true), photodoc::Mode::Grayscale, {0, 0},
       {32768, 65535}},
      {"colour", file("PF\n1 1\n-1\n", {1.0f, 0.25f, 0.0f}, true), photodoc::Mode::RGB, {65535}, {65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto doc = photodoc::decode_pfm(c.bytes.data(), c.bytes.size(), &error);
    ASSERT_NE(doc, nullptr) << error;
    EXPECT_EQ(doc->mode, c.mode);
    EXPECT_EQ(doc->depth, 16);
    EXPECT_EQ(doc->active_pixel_layer()->name, "Background");
    EXPECT_EQ(deep_row(*doc, 0, 0), c.top);
    EXPECT_EQ(deep_row(*doc, 0, doc->height - 1), c.bottom);
  }
  // A CR LF line end: only the CR ends the header, the LF is a sample byte.
  Bytes crlf = file("Pf\n1 1\n-1\r", {0.0f}, true);
  // Overwrites the first of the four sample bytes. A reader that took CR LF as one line end would
  // have only 3 bytes left for a sample of 4 and would refuse the file.
  crlf[crlf.size() - 4] = '\n';
  std::string error;
  auto doc = photodoc::decode_pfm(crlf.data(), crlf.size(), &error);
  ASSERT_NE(doc, nullptr) << error;
}

// Each input breaks one rule of the header or the data, and the whole sentence is compared, so a
// changed wording must be changed here too.
TEST(PfmReader, refusals_end_in_a_sentence) {
  struct Case {
    Bytes bytes;
    const char* sentence;
  };
  const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  // Three limits are tried: a width over 30720, a zero side, and more than 268,435,456 pixels.
  // 16384 × 16385 is 268,451,840, one row too many, though both sides are allowed. These inputs
  // carry no samples, so the size must be refused before the data is measured. In "1 1 # -1" the
  // comment swallows the scale, which leaves the header short.
  const Case cases[] = {
      {text("P6\n1 1\n255\n"), "PFM: bad magic (not PF/Pf)"},
      {text("Pf\n1 1"), "PFM: truncated header (width, height and scale expected)"},
      {text("Pf\n1 1 # -1\n"), "PFM: truncated header (width, height and scale expected)"},
      {text("Pf\n3x 1\n-1\n"), "PFM: bad width \"3x\""},
      {text("Pf\n3 y\n-1\n"), "PFM: bad height \"y\""},
      {text("Pf\n3 1\n0\n"), "PFM: bad scale \"0\""},
      {text("Pf\n0 1\n-1\n"), "PFM: image size out of range (0\u00d71)"},
      {text("Pf\n30721 1\n-1\n"), "PFM: image size out of range (30721\u00d71)"},
      {text("Pf\n16384 16385\n-1\n"), "PFM: image size out of range (16384\u00d716385)"},
      {text("Pf\n1 1\n-1#"), "PFM: header not terminated by whitespace"},
      {file("Pf\n2 1\n-1\n", {0.5f}, true), "PFM: truncated sample data (4 bytes, need 8)"},
      {text("PF\n30720 32767\n-1\n"), "PFM: image size out of range (30720\u00d732767)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(photodoc::decode_pfm(c.bytes.data(), c.bytes.size(), &error), nullptr) << c.sentence;
    EXPECT_EQ(error, c.sentence);
  }
}

TEST(PfmWriter, layout_and_round_trip) {
  const std::uint16_t white_black[3] = {65535, 0, 65535};
  Bytes out;
  std::string error;
  ASSERT_TRUE(photodoc::write_pfm(white_black, 1, 1, 3, out, &error)) << error;
  // Scale -1 and little-endian floats are the one form written; 65535 becomes exactly 1.0.
  EXPECT_EQ(out, file("PF\n1 1\n-1\n", {1.0f, 0.0f, 1.0f}, true));
  // The channel count and the size are refused with their own sentences.
  EXPECT_FALSE(photodoc::write_pfm(white_black, 1, 1, 2, out, &error));
  EXPECT_EQ(error, "PFM: 2 channels \u2014 the format has a magic only for 3 (PF, colour) and 1 (Pf, gray).");
  EXPECT_FALSE(photodoc::write_pfm(white_black, 30721, 1, 1, out, &error));
  EXPECT_EQ(error,
            "PFM: the image is too large (30721\u00d71; this writer's limits are 30720\u00d732767 and 268435456 "
            "pixels, which is what the reader accepts).");
  // Every 16-bit value comes back.
  std::vector<std::uint16_t> all(65536);
  // Each of the 65536 codes appears once, row y of the 256 × 256 image starting at y * 256.
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint16_t>(i);
  ASSERT_TRUE(photodoc::write_pfm(all.data(), 256, 256, 1, out, &error)) << error;
  auto doc = photodoc::decode_pfm(out.data(), out.size(), &error);
  ASSERT_NE(doc, nullptr) << error;
  for (int y = 0; y < 256; ++y) {
    const std::vector<std::uint16_t> row = deep_row(*doc, 0, y);
    // 512 bytes are the 256 samples of a row. As every row differs, a row order that writer and
    // reader do not share would fail here; the peers below catch an order that both have wrong.
    ASSERT_EQ(std::memcmp(row.data(), all.data() + y * 256, 512), 0) << "row " << y;
  }
}

// Works in both directions: the peers convert our file to samples that must match the ramp, then
// make files of their own from the same ramp that must open here. Peers not installed are left
// out.
TEST(PfmFiles, peers_read_our_values_and_their_files_open) {
  korvi::testing::TempDir dir;
  // A 5 x 3 colour ramp; the top row is brightest.
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // The three channels run differently so that swapped channels, columns or rows show. The
      // extremes, 65535 - 40000 = 25535, 4 * 16000 = 64000 and 1000 + 24000 = 25000, all fit in 16
      // bits.
      samples.insert(samples.end(), {static_cast<std::uint16_t>(65535 - y * 20000), static_cast<std::uint16_t>(x * 16000),
                                     static_cast<std::uint16_t>(1000 + x * y * 3000)});
    }
  }
  Bytes ours;
  std::string error, why;
  ASSERT_TRUE(photodoc::write_pfm(samples.data(), 5, 3, 3, ours, &error)) << error;
  const auto pfm = dir / "ours.pfm";
  ASSERT_TRUE(platform::write_file_atomically(pfm, std::string_view(reinterpret_cast<const char*>(ours.data()), ours.size()),
                                              nullptr, 0644));
  int checked = 0;
  // Reads a peer's result and compares it with the ramp. An ASSERT in here leaves only the lambda,
  // so the test goes on to the next peer, but the failure is recorded and the result is not
  // counted.
  const auto expect_samples = [&](const std::filesystem::path& pam, const char* peer) {
    fixtures::ReferenceImage image;
    ASSERT_TRUE(fixtures::read_pam(pam, &image)) << peer;
    ASSERT_EQ(image.width, 5) << peer;
    ASSERT_EQ(image.samples.size(), samples.size()) << peer;
    for (std::size_t i = 0; i < samples.size(); ++i) {
      // Scales the peer's samples to 16 bits and allows one of its own steps: 1 at a maxval of
      // 65535, 257 at 255.
      EXPECT_NEAR(image.samples[i] * 65535.0 / image.maxval, samples[i], 65535.0 / image.maxval) << peer << " " << i;
    }
    ++checked;
  };
  if (korvi::testing::program_on_path("convert")) {
    ASSERT_TRUE(korvi::testing::run_program({"convert", pfm.string(), "-depth", "16", (dir / "im.pam").string()}, {}, &why))
        << why;
    expect_samples(dir / "im.pam", "ImageMagick");
  }
  if (korvi::testing::program_on_path("pfmtopam")) {
    std::string pam;
    ASSERT_TRUE(korvi::testing::run_program_output({"pfmtopam", "-maxval", "65535", pfm.string()}, &pam, {}, &why)) << why;
    ASSERT_TRUE(platform::write_file_atomically(dir / "netpbm.pam", pam, nullptr, 0644));
    expect_samples(dir / "netpbm.pam", "netpbm");
  }
  if (korvi::testing::program_on_path("oiiotool")) {
    ASSERT_TRUE(korvi::testing::run_program(
        {"oiiotool", pfm.string(), "-d", "uint16", "-o", (dir / "oiio.tif").string()}, {}, &why))
        << why;
    ASSERT_TRUE(korvi::testing::run_program({"convert", (dir / "oiio.tif").string(), (dir / "oiio.pam").string()}, {}, &why))
        << why;
    expect_samples(dir / "oiio.pam", "OpenImageIO");
  }
  // Their files, from a 16-bit PPM of the same ramp.
  std::string ppm = "P6\n5 3\n65535\n";
  // A PPM with a maxval above 255 stores two bytes a sample, high byte first: 25535, 0x63BF, is
  // written as 63 BF.
  for (std::uint16_t s : samples) ppm.append({static_cast<char>(s >> 8), static_cast<char>(s & 255)});
  ASSERT_TRUE(platform::write_file_atomically(dir / "ramp.ppm", ppm, nullptr, 0644));
  std::vector<std::pair<const char*, std::filesystem::path>> theirs;
  if (korvi::testing::program_on_path("convert")) {
    ASSERT_TRUE(korvi::testing::run_program({"convert", (dir / "ramp.ppm").string(), (dir / "im.pfm").string()}, {}, &why))
        << why;
    theirs.emplace_back("ImageMagick", dir / "im.pfm");
  }
  if (korvi::testing::program_on_path("pamtopfm")) {
    std::string out;
    ASSERT_TRUE(korvi::testing::run_program_output({"pamtopfm", (dir / "ramp.ppm").string()}, &out, {}, &why)) << why;
    ASSERT_TRUE(platform::write_file_atomically(dir / "netpbm.pfm", out, nullptr, 0644));
    theirs.emplace_back("netpbm", dir / "netpbm.pfm");
  }
  // The ramp is stored top row first and the document's rows count from the top, so a peer's
  // bottom-up file must come back the right way round.
  for (const auto& [peer, path] : theirs) {
    SCOPED_TRACE(peer);
    auto doc = photodoc::open_file(path.string(), &error);
    ASSERT_NE(doc, nullptr) << error;
    ASSERT_EQ(doc->mode, photodoc::Mode::RGB);
    const photodoc::PixelLayer* layer = doc->active_pixel_layer();
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        for (int c = 0; c < 3; ++c) {
          // One code of slack allows for the peer's own rounding between 16-bit integers and
          // floats.
          EXPECT_NEAR(layer->deep_planes[c].row(y)[x], samples[(y * 5 + x) * 3 + c], 1) << x << "," << y << "," << c;
        }
      }
    }
    ++checked;
  }
  // Counts comparisons in both directions, so a run in which nothing was compared shows as skipped
  // instead of passed.
  if (checked == 0) GTEST_SKIP() << "neither ImageMagick, netpbm nor OpenImageIO is installed";
}

}  // namespace
