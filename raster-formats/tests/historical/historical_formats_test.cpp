// The historical formats by code: which codes are writable, Targa opened by
// extension or code into documents (read through the file, with no more
// memory than the document's planes, and refused before allocating when
// damaged or beyond the import allowance), raw pixel data read as described (and
// refused before allocating when the description does not fit the file),
// and the composite written atomically.
#include "raster-formats/historical/historical_formats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raster-engine/document/pixel_layer.h"
#include "raster-decode/decode_limits.h"
#include "raster-formats/historical/targa_format.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/tests/allocation_meter.h"
#include "testing/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using photodoc::Mode;

// The cast is unchecked and the result of find is dereferenced straight away, so a test has to
// know that the document opened before it asks for its layer. The reference points into the
// document and lasts no longer than it does.
const photodoc::PixelLayer& layer_of(const photodoc::DivuzDocument& doc) {
  return static_cast<const photodoc::PixelLayer&>(*doc.layers.find(doc.active_layer));
}

// The stream is a temporary that is flushed and closed at the end of the statement, so all the
// bytes are in the file before a test opens it.
void write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Builds a one-row, uncompressed 32-bit Targa: an 18-byte header with image type 2, 32 bits a
// pixel and 8 alpha bits, then the pixels. The width is stored low byte first, so 30721 (0x7801)
// becomes 0x01, 0x78.
Bytes tga_32(std::uint16_t width, std::uint8_t alpha) {
  Bytes f(18, 0);
  f[2] = 2;
  f[12] = static_cast<std::uint8_t>(width);
  f[13] = static_cast<std::uint8_t>(width >> 8);
  f[14] = 1;
  f[16] = 32;
  f[17] = 8;
  // Targa stores blue, green, red, alpha, so each pixel is red 10, green 20, blue 30. At most four
  // are written whatever the width, which leaves a very wide header with almost no pixel data
  // behind it.
  for (int i = 0; i < width && i < 4; ++i) f.insert(f.end(), {30, 20, 10, alpha});
  return f;
}

TEST(HistoricalCodes, writable_classes) {
  // The range runs from -1 to 13 so that codes in neither class are tried as well: -1, 0, 2, 6 and
  // 13 must answer false to both questions.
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
  // With code -1 the last extension of the file name decides, in either letter case: a .tga
  // followed by .bak or sitting in a directory's name does not count. Code 11 opens the .bak file
  // by its content, while codes 5 and 9 refuse a file that really is a Targa.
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
    // The alpha is 255 in both pixels, and such a picture opens as a Background. The file with
    // alpha 9 further down becomes Layer 1 with an alpha plane.
    EXPECT_EQ(layer_of(*doc).name, "Background");
    // Plane 0 is red, the third byte of the stored pixel; a reader that kept the file's order
    // would give 30 here.
    EXPECT_EQ(layer_of(*doc).planes[0].row(0)[1], 10);
  }
  std::string error;
  // A null request leaves the choice to the extension, just as code -1 does.
  auto doc = photodoc::open_historical((dir / "t.tga").c_str(), nullptr, &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(layer_of(*doc).name, "Layer 1");
  EXPECT_EQ(layer_of(*doc).alpha->row(0)[0], 9);
  // A null path and a missing file each have their own sentence, distinct from the one for an
  // unsupported format.
  EXPECT_FALSE(photodoc::open_historical(nullptr, nullptr, &error));
  EXPECT_EQ(error, "no path");
  EXPECT_FALSE(photodoc::open_historical((dir / "missing.tga").c_str(), nullptr, &error));
  EXPECT_EQ(error, "the file could not be opened");
}

TEST(HistoricalOpen, targa_beyond_the_document_limits_is_refused_on_its_header) {
  // One pixel more than the widest document, 30720. The file also lacks nearly all of its pixels,
  // so getting the size sentence and not the truncation one shows that the header is judged first.
  const Bytes wide = tga_32(30721, 255);
  std::string error;
  EXPECT_FALSE(photodoc::decode_targa(wide.data(), wide.size(), &error));
  EXPECT_EQ(error, "the file's pixel size is out of range");
}

TEST(HistoricalOpen, colour_mapped_targa_is_indexed_with_its_palette) {
  Bytes f(18, 0);
  // Together these header bytes describe a palette that is present (byte 1), image type 1, two
  // palette entries of 24 bits each, and a 2 x 1 picture with 8-bit indices.
  f[1] = 1;
  f[2] = 1;
  f[5] = 2;
  f[7] = 24;
  f[12] = 2;
  f[14] = 1;
  f[16] = 8;
  // The two palette entries are stored blue first: 0, 0, 255 is red and 255, 0, 0 is blue. The
  // last two bytes are the pixels, index 1 and then index 0.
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

constexpr std::size_t kMiB = std::size_t(1) << 20;

// A width x height picture: RGBA with a soft alpha edge, or opaque RGB, in
// long runs and noisy stretches so that run-length files hold both kinds of
// packet (and packets that run on into the next row).
Bytes picture(int width, int height, int samples) {
  Bytes px(static_cast<std::size_t>(width) * height * samples);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * width + x) * samples];
      // Tiles of 97 x 31 pixels alternate between flat and noisy. Their width does not divide the
      // 1280-pixel rows, so row ends fall inside a tile.
      const bool flat = (x / 97 + y / 31) % 2 == 0;
      // In a flat tile the colour does not depend on x: the top rows hold 0, 40, 80, which can be
      // packed as runs. In a noisy tile each step in x adds 7, so neighbouring pixels differ.
      for (int c = 0; c < 3; ++c) p[c] = flat ? static_cast<std::uint8_t>(40 * c + y / 50) : static_cast<std::uint8_t>(x * 7 + y * 3 + c * 11);
      // Alpha climbs 0, 4, 8 up to 252 over the first 64 columns and is 255 from there on, so the
      // soft edge breaks up runs even where the colour is flat.
      if (samples == 4) p[3] = static_cast<std::uint8_t>(x < 64 ? x * 4 : 255);
    }
  return px;
}

// Packs the rows with no gap between them, so the stride is width times samples. The check is an
// EXPECT because gtest's ASSERT macros return without a value and cannot be used in a function
// that returns one.
Bytes targa_of(const Bytes& px, int width, int height, int samples, bool rle) {
  phototiff::TargaWriteOptions options;
  options.depth = samples == 4 ? 0 : 1;
  options.rle = rle;
  Bytes out;
  std::string error;
  EXPECT_TRUE(phototiff::write_targa(px.data(), width, height, static_cast<std::uint64_t>(width) * samples, samples,
                                     options, &out, &error))
      << error;
  return out;
}

TEST(HistoricalOpen, targa_files_open_through_the_file_with_no_more_memory_than_the_planes) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted only under AddressSanitizer";
  korvi::testing::TempDir dir;
  constexpr int kWidth = 1280, kHeight = 720;
  struct Case {
    const char* label;
    int samples;
    bool rle;
  };
  const Case cases[] = {{"32-bit", 4, false}, {"32-bit run-length", 4, true}, {"24-bit run-length", 3, true}};
  for (const Case& c : cases) {
    const Bytes px = picture(kWidth, kHeight, c.samples);
    const std::filesystem::path path = dir / (std::string(c.rle ? "rle" : "raw") + std::to_string(c.samples) + ".tga");
    write(path, targa_of(px, kWidth, kHeight, c.samples, c.rle));
    // One byte for each sample: 1280 x 720 x 4 is 3686400 bytes, and 2764800 for the 24-bit case.
    // Holding a second copy of that size would go past the 2 MiB of slack allowed below.
    const std::size_t planes = static_cast<std::size_t>(kWidth) * kHeight * static_cast<std::size_t>(c.samples);
    // Each file is opened along both roads, the import dispatcher and open_historical, and both
    // must stay within the same limit.
    for (const bool historical : {false, true}) {
      std::string error;
      std::unique_ptr<photodoc::DivuzDocument> doc;
      std::size_t peak = 0;
      {
        // The meter lives just for the open, and its peak is read before the block closes. The
        // document is declared outside the block because its pixels are compared afterwards.
        fixtures::AllocationMeter meter;
        doc = historical ? photodoc::open_historical(path.c_str(), nullptr, &error)
                         : photodoc::open_file(path.string(), &error);
        peak = meter.peak_bytes();
      }
      ASSERT_TRUE(doc) << c.label << ": " << error;
      // The planes and a read buffer: neither the file nor a decoded copy of it.
      EXPECT_LT(peak, planes + 2 * kMiB) << c.label << (historical ? " (Open As)" : "") << " allocated " << peak
                                         << " bytes for " << planes << " bytes of planes";
      const photodoc::PixelLayer& layer = layer_of(*doc);
      // This has to stop the test, since the comparison below dereferences the alpha plane in the
      // four-sample cases.
      ASSERT_EQ(layer.alpha.has_value(), c.samples == 4) << c.label;
      // bad_x also serves as the stop flag for both loops, so a damaged picture reports its first
      // wrong pixel once and not hundreds of thousands of times.
      int bad_x = -1, bad_y = -1;
      for (int y = 0; y < kHeight && bad_x < 0; ++y)
        for (int x = 0; x < kWidth && bad_x < 0; ++x) {
          const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kWidth + x) * c.samples];
          // With three samples the test short-circuits before it touches the alpha plane, which
          // such a document does not have.
          bool same = c.samples == 3 || layer.alpha->row(y)[x] == p[3];
          for (int k = 0; k < 3; ++k) same = same && layer.planes[static_cast<std::size_t>(k)].row(y)[x] == p[k];
          if (!same) bad_x = x, bad_y = y;
        }
      EXPECT_EQ(bad_x, -1) << c.label << " differs at " << bad_x << ", " << bad_y;
    }
  }
}

// A 4000 x 3000 run-length file whose packets stop halfway, and others cut short.
Bytes targa_runs(std::size_t packets, std::uint8_t type = 10) {
  Bytes f(18, 0);
  f[2] = type;
  f[12] = 4000 & 0xFF;
  f[13] = 4000 >> 8;
  f[14] = 3000 & 0xFF;
  f[15] = 3000 >> 8;
  f[16] = 32;
  f[17] = 8;
  // In 0xFF the top bit marks a run and the low seven bits give its length less one: 128 pixels
  // from one stored pixel. 46875 such packets make 6000000 pixels, half of 4000 x 3000.
  for (std::size_t i = 0; i < packets; ++i) f.insert(f.end(), {0xFF, 1, 2, 3, 4});
  return f;
}

TEST(HistoricalOpen, damaged_targa_files_are_refused_before_their_image_is_allocated) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted only under AddressSanitizer";
  korvi::testing::TempDir dir;
  // Under type 2 the same bytes are plain pixel data: 2000 packets of 5 bytes give the 10000 bytes
  // named in the expected sentence, against 4000 x 3000 x 4 = 48000000.
  Bytes raw_cut = targa_runs(2000, 2);
  Bytes runs_then_raw = targa_runs(46875);
  // A raw packet of 128 pixels with one pixel's bytes after it.
  runs_then_raw.insert(runs_then_raw.end(), {0x7F, 1, 2, 3, 4});
  struct Case {
    const char* label;
    Bytes file;
    const char* sentence;
  };
  const Case cases[] = {
      {"run packets for half the pixels", targa_runs(46875), "the Targa file is truncated (in its RLE data)"},
      {"a last raw packet cut short", runs_then_raw, "the Targa file is truncated (in its RLE data)"},
      {"30000 x 30000 in 1000 bytes", [] {
         // 200 packets expand to 25600 pixels out of 900 million. A side of 30000 is within the
         // document limits, so the size check lets this header through and the refusal has to come
         // from the run-length data.
         Bytes f = targa_runs(200);
         f[12] = 30000 & 0xFF;
         f[13] = 30000 >> 8;
         f[14] = 30000 & 0xFF;
         f[15] = 30000 >> 8;
         return f;
       }(),
       "the Targa file is truncated (in its RLE data)"},
      {"uncompressed pixels cut short", raw_cut, "the Targa file is truncated (10000 of 48000000 pixel bytes)"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path path = dir / "damaged.tga";
    write(path, c.file);
    for (const bool from_file : {false, true}) {
      std::string error;
      // A fresh meter for each road. The largest file here is under 240 KB, so staying below 1 MiB
      // leaves room for reading it but not for the 48 MB picture that its header announces.
      fixtures::AllocationMeter meter;
      const auto doc = from_file ? photodoc::open_file(path.string(), &error)
                                 : photodoc::decode_targa(c.file.data(), c.file.size(), &error);
      const std::size_t peak = meter.peak_bytes();
      EXPECT_FALSE(doc) << c.label;
      EXPECT_EQ(error, c.sentence) << c.label;
      EXPECT_LT(peak, kMiB) << c.label << (from_file ? " (by path)" : "") << " allocated " << peak << " bytes";
    }
  }
}

TEST(HistoricalOpen, targa_planes_are_taken_from_the_import_allowance_before_they_are_allocated) {
  if (!fixtures::AllocationMeter::available()) GTEST_SKIP() << "allocations are counted only under AddressSanitizer";
  const Bytes px = picture(600, 400, 4);
  const Bytes file = targa_of(px, 600, 400, 4, false);
  const std::uint64_t planes = 600ull * 400 * 4;
  for (const bool fits : {true, false}) {
    photodoc::ImportScope scope;
    // Uses up the allowance until it is 8 bytes more than the 960000 bytes of planes, or 64 bytes
    // less. Subtracting -64 from an unsigned number wraps round and so adds 64 to what is
    // reserved.
    ASSERT_TRUE(photodoc::reserve_import_bytes(photodoc::import_bytes_left() - planes - (fits ? 8 : -64)));
    std::string error;
    fixtures::AllocationMeter meter;
    const auto doc = photodoc::decode_targa(file.data(), file.size(), &error);
    EXPECT_EQ(static_cast<bool>(doc), fits) << error;
    if (fits) continue;
    EXPECT_EQ(error, "The image needs 1 MB to open, more than can be opened.");
    // A quarter of the planes is 240000 bytes, the size of a single 600 x 400 channel, so not even
    // the first plane may have been allocated before the refusal.
    EXPECT_LT(meter.peak_bytes(), planes / 4);
  }
}

TEST(RawPixels, interleaved_planar_header_and_extra_channels) {
  // 2 x 1, 3 channels, header of 2.
  const Bytes interleaved = {99, 99, 1, 2, 3, 4, 5, 6};
  // The same two pixels as above, (1, 2, 3) and (4, 5, 6), stored as all the reds, then the
  // greens, then the blues. Both layouts must therefore give identical planes, once the two header
  // bytes of 99 are skipped.
  const Bytes planar = {99, 99, 1, 4, 2, 5, 3, 6};
  for (const bool inter : {true, false}) {
    // The mode is left at its default, which the check below expects to be RGB.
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
  // Grey and transparency alternate, so the second pixel is grey 20 with alpha 7.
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
    // Rows come before columns here, while the sentences print width × height: 32768 rows of one
    // column read as 1×32768.
    std::int32_t rows, cols, channels, header;
    Mode mode;
    const char* sentence;
  };
  // The first case is the largest document allowed, with 16 channels; its byte count does not fit
  // in 32 bits, so the sum has to be done in 64. In the fourth, 100 pixel bytes would fit exactly
  // but for the one header byte. The last fits the file easily and fails on its channel count
  // alone.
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
  // Two RGBA pixels, the second fully transparent but still holding a colour.
  const Bytes rgba = {1, 2, 3, 255, 4, 5, 6, 0};
  const std::filesystem::path tga = dir / "out.tga";
  write(tga, {1, 2, 3});
  std::string error;
  ASSERT_TRUE(photodoc::write_historical(rgba.data(), 1, 2, 11, tga.c_str(), &error, 72)) << error;
  // 18 bytes of header, two pixels of 4 bytes and the 26-byte Targa footer. The old three bytes
  // are gone, so the file was replaced and not added to.
  EXPECT_EQ(std::filesystem::file_size(tga), 18u + 8u + 26u);
  auto doc = photodoc::open_historical(tga.c_str(), nullptr, &error);
  ASSERT_TRUE(doc) << error;
  // The blue of the transparent pixel survives, so colours are stored as given and not multiplied
  // by alpha.
  EXPECT_EQ(layer_of(*doc).planes[2].row(0)[1], 6);
  EXPECT_EQ(layer_of(*doc).alpha->row(0)[1], 0);

  const std::filesystem::path raw = dir / "out.raw";
  ASSERT_TRUE(photodoc::write_historical(rgba.data(), 1, 2, 9, raw.c_str(), &error, 72)) << error;
  // Raw output keeps three channels and drops alpha: 2 pixels of 3 bytes.
  EXPECT_EQ(std::filesystem::file_size(raw), 6u);

  // Code 5 counts as writable in the class test above, yet write_historical refuses it and must
  // leave no file behind.
  EXPECT_FALSE(photodoc::write_historical(rgba.data(), 1, 2, 5, (dir / "x.pct").c_str(), &error, 72));
  EXPECT_EQ(error, photodoc::kLegacyUnsupported);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.pct"));
  EXPECT_FALSE(photodoc::write_historical(rgba.data(), 0, 2, 11, tga.c_str(), &error, 72));
  EXPECT_EQ(error, "empty image");
  // The refused empty image must leave the earlier Targa in place at its full 52 bytes.
  EXPECT_EQ(std::filesystem::file_size(tga), 18u + 8u + 26u);
}

}  // namespace
