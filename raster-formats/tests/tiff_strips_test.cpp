// Strip decoding of the images the native reader takes: strip geometry,
// byte counts, bilevel bits, 16-bit samples, the predictor, planar order.

#include <gtest/gtest.h>

#include "raster-formats/compression/lzw.h"
#include "raster-formats/tests/tiff_fixtures.h"
#include "raster-formats/tiff/tiff_strips.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using fixtures::TiffMaker;
using photodoc::Plane16;
using photodoc::Plane8;

// `view` points into `file`, so the two must stay together. Moving a Parsed keeps the vector's
// buffer and the view valid; a copy's view would still point into the original's bytes.
struct Parsed {
  Bytes file;
  phototiff::TiffBytes view;
  phototiff::TiffIfd ifd;
  phototiff::TiffLayout layout;
};

Parsed parse(Bytes file) {
  Parsed p;
  p.file = std::move(file);
  // The view is set only after the bytes have moved into `p`, so that it refers to the buffer `p`
  // owns.
  p.view = {p.file.data(), p.file.size()};
  EXPECT_TRUE(phototiff::check_tiff_header(p.view));
  EXPECT_TRUE(phototiff::read_ifd(p.view, p.view.first_ifd, p.ifd));
  phototiff::read_tiff_layout(p.ifd, p.layout);
  return p;
}

// Grey image, `rows` rows of 4 pixels: value 10 * row + column.
Bytes grey_rows(int rows) {
  Bytes b;
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < 4; ++x) b.push_back(static_cast<std::uint8_t>(10 * y + x));
  }
  return b;
}

// Gives "ok" or the decoder's sentence, so one comparison covers success and failure. The plane
// starts as 0xEE (238), a value grey_rows(3) does not contain, so a pixel left unwritten shows up.
std::string decode_grey(Parsed& p, Plane8& plane) {
  plane = Plane8::allocate(static_cast<std::int32_t>(p.layout.height), static_cast<std::int32_t>(p.layout.width), 0xEE);
  std::string error;
  return phototiff::decode_strips8(p.view, p.layout, {&plane}, &error) ? "ok" : error;
}

// Leaves out the strip tags (273, 278, 279) for the caller to set, and SamplesPerPixel (277),
// which the decoder must then take as one.
void grey_tags(TiffMaker& t, int rows, std::uint32_t compression = 1) {
  t.entry(256, 4, {4}), t.entry(257, 4, {static_cast<std::uint32_t>(rows)}), t.entry(258, 3, {8});
  t.entry(259, 3, {compression}), t.entry(262, 3, {1});
}

TEST(TiffStrips, strip_geometry_and_byte_counts_follow_the_tags) {
  // RowsPerStrip missing: one strip; byte count missing: read as expected length.
  {
    TiffMaker t(false);
    const std::uint32_t at = t.data(grey_rows(3));
    grey_tags(t, 3);
    t.entry(273, 4, {at});
    Parsed p = parse(t.finish());
    Plane8 plane;
    ASSERT_EQ(decode_grey(p, plane), "ok");
    EXPECT_EQ(plane.row(2)[3], 23);
  }
  // Two strips of two rows and one; the last strip's offset counts.
  {
    TiffMaker t(true);
    const Bytes rows = grey_rows(3);
    // The second strip is stored ahead of the first, at 8 and 12, so a decoder that ignored
    // StripOffsets and read straight on would mix up the rows.
    const std::uint32_t second = t.data(Bytes(rows.begin() + 8, rows.end()));
    const std::uint32_t first = t.data(Bytes(rows.begin(), rows.begin() + 8));
    grey_tags(t, 3);
    // Three rows at two per strip make two strips, of 8 bytes and 4 bytes.
    t.entry(273, 4, {first, second}), t.entry(278, 4, {2}), t.entry(279, 4, {8, 4});
    Parsed p = parse(t.finish());
    Plane8 plane;
    ASSERT_EQ(decode_grey(p, plane), "ok");
    EXPECT_EQ(plane.row(0)[0], 0);
    EXPECT_EQ(plane.row(2)[1], 21);
  }
  struct Failure {
    const char* name;
    std::uint32_t compression;
    std::vector<std::uint32_t> offsets, counts;
    const char* error;
  };
  // The image needs strips of 8 and 4 bytes, and offset 8 is the block just behind the header.
  // Missing counts matter only for compressed data, as the length of a raw strip follows from its
  // geometry. In the PackBits row the single byte 0x00 announces one literal byte, but the strip
  // ends before it.
  const Failure failures[] = {
      {"compressed without counts", 32773, {8, 8}, {}, "missing StripByteCounts"},
      {"too few offsets", 1, {8}, {4, 4}, "StripOffsets has fewer entries than the image needs"},
      {"offset past the end", 1, {8, 100000}, {8, 4}, "strip 1 lies outside the file"},
      {"last strip cut by the file end", 1, {8, 0xFFFF}, {8, 4}, "strip 1 truncated"},
      {"LZW garbage", 5, {8, 8}, {8, 4}, "LZW strip 0 is corrupt (or old-style LSB LZW)"},
      {"Deflate garbage", 8, {8, 8}, {8, 4}, "Deflate strip 0 is corrupt"},
      {"PackBits too short", 32773, {8, 8}, {1, 1}, "PackBits strip 0 is corrupt"},
  };
  for (const Failure& f : failures) {
    TiffMaker t(false);
    t.data(Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
    grey_tags(t, 3, f.compression);
    std::vector<std::uint32_t> offsets = f.offsets;
    Bytes file;
    t.entry(278, 4, {2});
    t.entry(273, 4, offsets);
    if (!f.counts.empty()) t.entry(279, 4, f.counts);
    file = t.finish();
    // 0xFFFF marks the case whose offset depends on the file's length, known only once a file has
    // been built. The second build has entries of the same sizes, so its length is equal and
    // `last` still leaves 2 of the 4 bytes needed: the strip starts inside the file but is cut
    // short.
    if (offsets.size() > 1 && offsets[1] == 0xFFFF) {
      // Point the last strip at the final two bytes of the file.
      const std::uint32_t last = static_cast<std::uint32_t>(file.size() - 2);
      TiffMaker again(false);
      again.data(Bytes{0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07});
      grey_tags(again, 3, f.compression);
      again.entry(278, 4, {2});
      again.entry(273, 4, {8, last});
      again.entry(279, 4, f.counts);
      file = again.finish();
    }
    Parsed p = parse(file);
    Plane8 plane;
    EXPECT_EQ(decode_grey(p, plane), f.error) << f.name;
  }
}

TEST(TiffStrips, bilevel_bits_decode_to_black_and_white_in_either_convention) {
  // Bits 1 0 1 1 0 0 0 0 1 1 (10 pixels) with FillOrder 1; the same pixels
  // stored WhiteIsZero (bits inverted) and with FillOrder 2 (bits reversed).
  const Bytes bits = {0xB0, 0xC0};
  // The unused low six bits of the second byte are inverted too, giving 0x3F; only its top two
  // bits belong to pixels.
  const Bytes inverted = {0x4F, 0x3F};
  // Each byte is mirrored on its own: 10110000 becomes 00001101, and 11000000 becomes 00000011.
  const Bytes reversed = {0x0D, 0x03};
  struct Case {
    const char* name;
    Bytes data;
    std::uint32_t photometric, fill_order;
  };
  const Case cases[] = {{"BlackIsZero", bits, 1, 1}, {"WhiteIsZero", inverted, 0, 1}, {"FillOrder 2", reversed, 1, 2}};
  const std::uint8_t expected[10] = {255, 0, 255, 255, 0, 0, 0, 0, 255, 255};
  for (const Case& c : cases) {
    TiffMaker t(false);
    const std::uint32_t at = t.data(c.data);
    // BitsPerSample is left out, so the layout has to arrive at one bit by default, which the
    // bilevel assertion below confirms.
    t.entry(256, 4, {10}), t.entry(257, 4, {1}), t.entry(262, 3, {c.photometric}), t.entry(273, 4, {at});
    t.entry(266, 3, {c.fill_order});
    Parsed p = parse(t.finish());
    ASSERT_TRUE(p.layout.bilevel) << c.name;
    // 0x77 is neither black nor white, so a pixel the decoder skipped fails the comparison.
    Plane8 plane = Plane8::allocate(1, 10, 0x77);
    ASSERT_TRUE(phototiff::decode_strips8(p.view, p.layout, {&plane})) << c.name;
    for (int x = 0; x < 10; ++x) EXPECT_EQ(plane.row(0)[x], expected[x]) << c.name << " pixel " << x;
  }
}

TEST(TiffStrips, sixteen_bit_samples_keep_their_value_and_give_their_high_byte) {
  for (bool big : {true, false}) {
    // Both spellings mean 0x1234 in their own file's byte order, so the expected results do not
    // depend on `big`.
    const Bytes sample = big ? Bytes{0x12, 0x34} : Bytes{0x34, 0x12};
    const Bytes file = fixtures::simple_tiff(big, 1, 1, 1, 16, 1, sample);
    Parsed p = parse(file);
    Plane16 wide = Plane16::allocate(1, 1, 0);
    Plane8 narrow = Plane8::allocate(1, 1, 0);
    // One call fills both planes: the full sample in `wide` and its high byte in `narrow`.
    ASSERT_TRUE(phototiff::decode_strips16(p.view, p.layout, {&wide}, {&narrow}, big));
    EXPECT_EQ(wide.row(0)[0], 0x1234);
    EXPECT_EQ(narrow.row(0)[0], 0x12);
  }
}

TEST(TiffStrips, the_predictor_adds_the_sample_a_pixel_before_and_planar_strips_go_plane_by_plane) {
  // Chunky RGB, 3 pixels, differences stored, LZW compressed.
  const Bytes diffs = {10, 20, 30, 1, 2, 3, 250, 0, 1};
  Bytes packed;
  // The differences are what gets compressed, so the decoder must unpack LZW before it adds them
  // up.
  phototiff::lzw_compress(diffs.data(), diffs.size(), packed);
  TiffMaker t(true);
  const std::uint32_t at = t.data(packed);
  t.entry(256, 4, {3}), t.entry(257, 4, {1}), t.entry(258, 3, {8, 8, 8}), t.entry(259, 3, {5});
  t.entry(262, 3, {2}), t.entry(273, 4, {at}), t.entry(277, 3, {3}), t.entry(279, 4, {static_cast<std::uint32_t>(packed.size())});
  t.entry(317, 3, {2});
  Parsed p = parse(t.finish());
  Plane8 r = Plane8::allocate(1, 3), g = Plane8::allocate(1, 3), b = Plane8::allocate(1, 3);
  ASSERT_TRUE(phototiff::decode_strips8(p.view, p.layout, {&r, &g, &b}));
  EXPECT_EQ((Bytes{r.row(0)[0], r.row(0)[1], r.row(0)[2]}), (Bytes{10, 11, 5}));
  EXPECT_EQ((Bytes{b.row(0)[0], b.row(0)[1], b.row(0)[2]}), (Bytes{30, 33, 34}));

  // Planar RGB, two rows, one row per strip: strips 0-1 red, 2-3 green, 4-5 blue.
  TiffMaker planar(false);
  std::vector<std::uint32_t> offsets;
  // Strip k holds one row of two pixels, 10k and 10k + 1, so a decoded value tells which strip it
  // came from.
  for (int k = 0; k < 6; ++k) offsets.push_back(planar.data(Bytes{static_cast<std::uint8_t>(k * 10), static_cast<std::uint8_t>(k * 10 + 1)}));
  planar.entry(256, 4, {2}), planar.entry(257, 4, {2}), planar.entry(258, 3, {8, 8, 8}), planar.entry(262, 3, {2});
  planar.entry(273, 4, offsets), planar.entry(277, 3, {3}), planar.entry(278, 4, {1});
  // Three planes of two one-row strips make six counts of 2 bytes; PlanarConfiguration 2 stores
  // the channels apart.
  planar.entry(279, 4, std::vector<std::uint32_t>(6, 2)), planar.entry(284, 3, {2});
  Parsed q = parse(planar.finish());
  Plane8 pr = Plane8::allocate(2, 2), pg = Plane8::allocate(2, 2), pb = Plane8::allocate(2, 2);
  ASSERT_TRUE(phototiff::decode_strips8(q.view, q.layout, {&pr, &pg, &pb}));
  // 11 is the second pixel of strip 1 (red, row 1), 20 the first of strip 2 (green, row 0) and 50
  // the first of strip 5 (blue, row 1).
  EXPECT_EQ(pr.row(1)[1], 11);
  EXPECT_EQ(pg.row(0)[0], 20);
  EXPECT_EQ(pb.row(1)[0], 50);
}

TEST(TiffStrips, sample_conversions_invert_flip_and_unpremultiply) {
  Plane8 p = Plane8::allocate(1, 3, 0);
  p.row(0)[0] = 0, p.row(0)[1] = 128, p.row(0)[2] = 255;
  // Inverting gives 255 - v, so 128 becomes 127.
  phototiff::invert_plane8(p);
  EXPECT_EQ((Bytes{p.row(0)[0], p.row(0)[1], p.row(0)[2]}), (Bytes{255, 127, 0}));
  // This works on the inverted values and toggles the top bit: 255 becomes 127, 127 becomes 255
  // and 0 becomes 128.
  phototiff::flip_sign8(p);
  EXPECT_EQ((Bytes{p.row(0)[0], p.row(0)[1], p.row(0)[2]}), (Bytes{127, 255, 128}));
  Plane16 w = Plane16::allocate(1, 1, 0);
  phototiff::flip_sign16(w);
  EXPECT_EQ(w.row(0)[0], 32768);
  Plane8 colour = Plane8::allocate(1, 3, 0), alpha = Plane8::allocate(1, 3, 0);
  colour.row(0)[0] = 50, colour.row(0)[1] = 64, colour.row(0)[2] = 200;
  alpha.row(0)[0] = 0, alpha.row(0)[1] = 128, alpha.row(0)[2] = 100;
  // Colour is scaled by 255 / alpha: 64 x 255 / 128 = 127.5 rounds to 128, and 200 x 255 / 100 =
  // 510 is capped at 255. Alpha 0 must give 0 rather than divide by zero.
  phototiff::unpremultiply8(colour, alpha);
  EXPECT_EQ((Bytes{colour.row(0)[0], colour.row(0)[1], colour.row(0)[2]}), (Bytes{0, 128, 255}));
}

}  // namespace
