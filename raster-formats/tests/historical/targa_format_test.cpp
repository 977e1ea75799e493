// Targa: origins, run-length packets, colour maps, 16-bit pixels, the
// extension area's alpha rules, the header refusals and the writer's
// packets, sizes and footer.
#include "raster-formats/historical/targa_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The defaults describe a valid 1 × 1 uncompressed true-colour picture at 24 bits, so a test sets
// only the fields it is about.
struct Header {
  std::uint8_t id_length = 0, map_type = 0, type = 2;
  std::uint16_t map_first = 0, map_length = 0;
  std::uint8_t map_bits = 0;
  std::uint16_t width = 1, height = 1;
  std::uint8_t depth = 24, descriptor = 0;
};

// Writes the 18-byte header with its 16-bit fields low byte first and leaves bytes 8 to 11, the
// picture's origin, at zero. Everything after the header, colour map and pixels alike, comes from
// `rest` in file order, and nothing checks that it matches the header.
Bytes make_tga(const Header& h, const Bytes& rest) {
  Bytes f(18, 0);
  f[0] = h.id_length;
  f[1] = h.map_type;
  f[2] = h.type;
  f[3] = static_cast<std::uint8_t>(h.map_first);
  f[4] = static_cast<std::uint8_t>(h.map_first >> 8);
  f[5] = static_cast<std::uint8_t>(h.map_length);
  f[6] = static_cast<std::uint8_t>(h.map_length >> 8);
  f[7] = h.map_bits;
  f[12] = static_cast<std::uint8_t>(h.width);
  f[13] = static_cast<std::uint8_t>(h.width >> 8);
  f[14] = static_cast<std::uint8_t>(h.height);
  f[15] = static_cast<std::uint8_t>(h.height >> 8);
  f[16] = h.depth;
  f[17] = h.descriptor;
  f.insert(f.end(), rest.begin(), rest.end());
  return f;
}

// Appends an extension area whose attributes type is `attributes`, and the footer.
void add_extension(Bytes& f, std::uint8_t attributes) {
  // The footer has to name where the extension area starts, so the offset is taken before anything
  // is appended.
  const std::uint32_t offset = static_cast<std::uint32_t>(f.size());
  Bytes ext(495, 0);
  ext[0] = 495 & 0xFF;
  ext[1] = 495 >> 8;
  ext[494] = attributes;
  f.insert(f.end(), ext.begin(), ext.end());
  // The 26-byte footer is this little-endian offset, four zero bytes for an absent developer
  // directory, and the signature with its closing zero. It must be the last thing in the file, so
  // add_extension is called once the pixels are in place.
  for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
  f.insert(f.end(), 4, 0);
  const char sig[] = "TRUEVISION-XFILE.";
  f.insert(f.end(), sig, sig + 17);
  f.push_back(0);
}

// Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. After a
// failed read the caller still gets an image, and its own checks then fail as well.
phototiff::TargaImage read(const Bytes& f, bool keep_palette = false) {
  phototiff::TargaImage image;
  std::string error;
  phototiff::TargaReadOptions options;
  options.keep_palette = keep_palette;
  EXPECT_TRUE(phototiff::read_targa(f.data(), f.size(), &image, &error, options)) << error;
  return image;
}

TEST(TargaReader, origins_place_rows_and_columns) {
  // 2 x 2 grey: stored 1, 2 / 3, 4.
  struct Case {
    std::uint8_t descriptor;
    Bytes expected;
  };
  // Bit 32 means the top row is stored first and bit 16 that each row runs from right to left.
  // With neither, the second stored row is the top one, giving 3, 4, 1, 2; with 16 alone that
  // result is also mirrored, giving 4, 3, 2, 1.
  const Case cases[] = {{0, {3, 4, 1, 2}}, {32, {1, 2, 3, 4}}, {16, {4, 3, 2, 1}}, {48, {2, 1, 4, 3}}};
  for (const Case& c : cases) {
    Header h;
    h.type = 3;
    h.depth = 8;
    h.width = h.height = 2;
    h.descriptor = c.descriptor;
    const phototiff::TargaImage image = read(make_tga(h, {1, 2, 3, 4}));
    EXPECT_EQ(image.kind, 0);
    EXPECT_EQ(image.pixels, c.expected) << int(c.descriptor);
  }
}

TEST(TargaReader, run_packets_cross_rows) {
  Header h;
  h.type = 11;
  h.depth = 8;
  h.width = 100;
  h.height = 2;
  h.descriptor = 32;
  // A run of 128 sevens, then a raw packet of 72 values.
  Bytes rest = {0xFF, 7, 71};
  for (int i = 0; i < 72; ++i) rest.push_back(static_cast<std::uint8_t>(i));
  const phototiff::TargaImage image = read(make_tga(h, rest));
  // The run of 128 covers the whole first row of 100 and 28 pixels of the second. Index 127 is its
  // last pixel, 128 the first raw value and 199 the last, so 128 + 72 fills the 200 pixels
  // exactly.
  EXPECT_EQ(image.pixels[99], 7);
  EXPECT_EQ(image.pixels[127], 7);
  EXPECT_EQ(image.pixels[128], 0);
  EXPECT_EQ(image.pixels[199], 71);
}

TEST(TargaReader, colour_maps_define_only_their_entries) {
  Header h;
  h.type = 1;
  h.map_type = 1;
  h.map_first = 10;
  h.map_length = 5;
  h.map_bits = 24;
  h.depth = 8;
  h.width = 2;
  Bytes rest;
  // The five stored entries stand for indices 10 to 14, and the blue value tells them apart: index
  // 12 is the third stored entry, with blue 2.
  for (int i = 0; i < 5; ++i) rest.insert(rest.end(), {static_cast<std::uint8_t>(i), 0, 200});  // B, G, R
  // Index 12 is defined, while 3 lies below the map's first entry. An indexed read keeps the 3 and
  // leaves it unmarked in palette_used; an RGB read turns it into black.
  rest.insert(rest.end(), {12, 3});
  const phototiff::TargaImage indexed = read(make_tga(h, rest), true);
  EXPECT_EQ(indexed.kind, 4);
  EXPECT_EQ(indexed.pixels, (Bytes{12, 3}));
  EXPECT_EQ(indexed.palette[12 * 3], 200);
  EXPECT_EQ(indexed.palette[12 * 3 + 2], 2);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(indexed.palette_used[i], i >= 10 && i <= 14 ? 1 : 0) << i;
  const phototiff::TargaImage rgb = read(make_tga(h, rest), false);
  EXPECT_EQ(rgb.kind, 2);
  EXPECT_EQ(rgb.pixels, (Bytes{200, 0, 2, 0, 0, 0}));

  // 16-bit indices never stay indexed.
  h.depth = 16;
  // Keeps the 15 map bytes and swaps the two pixels for little-endian 16-bit indices 10 and 11.
  // The result is RGB even though the palette was asked for.
  rest.resize(15);
  rest.insert(rest.end(), {10, 0, 11, 0});
  EXPECT_EQ(read(make_tga(h, rest), true).kind, 2);
}

TEST(TargaReader, sixteen_bit_alpha_and_the_extension_rules) {
  Header h;
  h.depth = 16;
  // The low bits of the descriptor give the number of alpha bits, here one, which makes bit 15 of
  // each pixel count as alpha.
  h.descriptor = 1;
  h.width = 2;
  // 0x7C00 red with bit 15 clear, 0x83E0 green with bit 15 set.
  phototiff::TargaImage image = read(make_tga(h, {0x00, 0x7C, 0xE0, 0x83}));
  EXPECT_EQ(image.kind, 3);
  EXPECT_EQ(image.pixels, (Bytes{255, 0, 0, 0, 0, 255, 0, 255}));
  // Now bit 15 is clear in both pixels. Alpha that is zero everywhere would hide the whole
  // picture, so the reader reports it as empty and makes the pixels opaque.
  image = read(make_tga(h, {0x00, 0x7C, 0xE0, 0x03}));
  EXPECT_TRUE(image.alpha_was_empty);
  EXPECT_EQ(image.pixels[3], 255);
  EXPECT_EQ(image.pixels[7], 255);

  Header h32;
  h32.depth = 32;
  h32.descriptor = 8;
  Bytes premultiplied = make_tga(h32, {64, 64, 64, 128});
  add_extension(premultiplied, 4);
  image = read(premultiplied);
  EXPECT_TRUE(image.header.has_extension);
  // Attributes type 4 marks colour already multiplied by alpha. Dividing it out gives 64 × 255 /
  // 128 = 127.5, rounded to 128.
  EXPECT_EQ(image.pixels, (Bytes{128, 128, 128, 128}));
  Bytes ignored = make_tga(h32, {64, 64, 64, 128});
  add_extension(ignored, 0);
  image = read(ignored);
  // Attributes type 0 says the fourth byte is not alpha, so it is dropped: three samples remain
  // and the colour is left undivided.
  EXPECT_EQ(image.kind, 2);
  EXPECT_EQ(image.pixels, (Bytes{64, 64, 64}));
}

TEST(TargaReader, header_refusals) {
  struct Case {
    Header h;
    // The number of bytes to cut the file to; 0 leaves it whole.
    std::size_t keep;
    const char* sentence;
  };
  // The colour-mapped headers are built in a chain: each copies the one before, mends its fault
  // and brings in the next. The order of these assignments therefore matters, and a change to an
  // early header reaches the later ones.
  Header none, odd, w0, tc, nomap, idx, entry, empty, grey, map_cut, pixels_cut, rle_cut;
  none.type = 0;
  odd.type = 5;
  w0.width = 0;
  tc.depth = 8;
  nomap.type = 1;
  nomap.depth = 8;
  idx = nomap;
  idx.map_type = 1;
  idx.depth = 4;
  entry = idx;
  entry.depth = 8;
  entry.map_bits = 12;
  empty = entry;
  empty.map_bits = 24;
  grey.type = 3;
  grey.depth = 24;
  map_cut = empty;
  map_cut.map_length = 100;
  pixels_cut.width = 10;
  rle_cut.type = 10;
  rle_cut.width = 2;
  const Case cases[] = {
      {{}, 10, "the file is too short to be a Targa file"},
      {none, 0, "the Targa file contains no image data"},
      {odd, 0,
       "Targa image type 5 is not supported (only colour-mapped, true-colour and grey, uncompressed or run-length "
       "encoded)"},
      {w0, 0, "the Targa image has no pixels (0 × 1)"},
      {tc, 0, "a true-colour Targa file needs 15, 16, 24 or 32 bits per pixel, not 8"},
      {nomap, 0, "the colour-mapped Targa file has no colour map"},
      {idx, 0, "a colour-mapped Targa file needs 8- or 16-bit indices, not 4"},
      {entry, 0, "the Targa colour map has 12-bit entries (15, 16, 24 or 32 are defined)"},
      {empty, 0, "the Targa colour map is empty"},
      {grey, 0, "a grey Targa file needs 8 (or 16 = grey + alpha) bits per pixel, not 24"},
      {map_cut, 0, "the Targa file is truncated (in its colour map)"},
      {pixels_cut, 0, "the Targa file is truncated (3 of 30 pixel bytes)"},
      {rle_cut, 0, "the Targa file is truncated (in its RLE data)"},
  };
  for (const Case& c : cases) {
    // Three bytes follow each header. They are 3 of the 30 that ten 24-bit pixels need, and too
    // few for a map of 100 entries. Read as packets, 0x80 starts a run of one pixel, whose three
    // bytes are cut off after two.
    Bytes f = make_tga(c.h, {0x80, 1, 2});
    if (c.keep) f.resize(c.keep);
    phototiff::TargaImage image;
    std::string error;
    EXPECT_FALSE(phototiff::read_targa(f.data(), f.size(), &image, &error)) << c.sentence;
    EXPECT_EQ(error, c.sentence);
  }
}

TEST(TargaReader, a_small_file_claiming_65535_squared_is_refused_before_allocating) {
  Header h;
  h.type = 10;
  h.depth = 32;
  h.width = h.height = 65535;
  // Each packet here is 0xFF and four sample bytes and covers 128 pixels, so 1000 bytes describe
  // 25,600 pixels of more than four billion. Decoded in full, the picture would need about 17 GB.
  const Bytes f = make_tga(h, Bytes(1000, 0xFF));
  phototiff::TargaImage image;
  std::string error;
  EXPECT_FALSE(phototiff::read_targa(f.data(), f.size(), &image, &error));
  EXPECT_EQ(error, "the Targa file is truncated (in its RLE data)");
}

TEST(TargaWriter, grey_runs_shorter_than_three_are_literals_and_colour_runs_of_two_are_runs) {
  const Bytes grey = {5, 5, 5, 5, 5, 9, 9};
  phototiff::TargaWriteOptions options;
  // Depth 2 asks for grey, 1 for 24-bit and 0 for 32-bit, and each accepts only certain sample
  // counts.
  options.depth = 2;
  options.rle = true;
  options.top_to_bottom = true;
  Bytes out;
  std::string error;
  ASSERT_TRUE(phototiff::write_targa(grey.data(), 7, 1, 7, 1, options, &out, &error)) << error;
  EXPECT_EQ(out[2], 11);
  EXPECT_EQ(out[17], 32);
  // 132 is 128 + 5 - 1, a run of five. The two 9s follow as a raw packet, whose header is the
  // count less one.
  EXPECT_EQ(Bytes(out.begin() + 18, out.end()), (Bytes{132, 5, 1, 9, 9}));
  Bytes rgb;
  for (std::uint8_t v : grey) rgb.insert(rgb.end(), {v, v, v});
  options.depth = 1;
  ASSERT_TRUE(phototiff::write_targa(rgb.data(), 7, 1, 21, 3, options, &out, &error)) << error;
  // A colour run of two takes four bytes where the two pixels alone take six, so here the 9s
  // become a run with header 129.
  EXPECT_EQ(Bytes(out.begin() + 18, out.end()), (Bytes{132, 5, 5, 5, 129, 9, 9, 9}));
  phototiff::TargaImage image;
  ASSERT_TRUE(phototiff::read_targa(out.data(), out.size(), &image, &error)) << error;
  EXPECT_EQ(image.pixels, rgb);
}

TEST(TargaWriter, bottom_up_rgba_with_footer_reads_back) {
  const Bytes rgba = {1, 2, 3, 255, 4, 5, 6, 128};
  phototiff::TargaWriteOptions options;
  options.footer = true;
  Bytes out;
  std::string error;
  ASSERT_TRUE(phototiff::write_targa(rgba.data(), 1, 2, 4, 4, options, &out, &error)) << error;
  ASSERT_EQ(out.size(), 18u + 8u + 26u);
  EXPECT_EQ(out[17], 8);
  // By default the bottom row is written first, and each pixel as blue, green, red, alpha. The
  // descriptor of 8 above gives the alpha bits and leaves the top-first bit clear.
  EXPECT_EQ(Bytes(out.begin() + 18, out.begin() + 26), (Bytes{6, 5, 4, 128, 3, 2, 1, 255}));
  EXPECT_EQ(std::memcmp(out.data() + out.size() - 18, "TRUEVISION-XFILE.\0", 18), 0);
  phototiff::TargaImage image;
  ASSERT_TRUE(phototiff::read_targa(out.data(), out.size(), &image, &error)) << error;
  EXPECT_TRUE(image.header.has_footer);
  EXPECT_EQ(image.kind, 3);
  EXPECT_EQ(image.pixels, rgba);
}

TEST(TargaWriter, refusals) {
  // Large enough for the widest case below, 65536 RGBA pixels, so that no call is given dimensions
  // beyond the buffer.
  const Bytes px(65536 * 4, 0);
  Bytes out;
  std::string error;
  phototiff::TargaWriteOptions options;
  EXPECT_TRUE(phototiff::write_targa(px.data(), 65535, 1, 65535 * 4, 4, options, &out, &error)) << error;
  struct Case {
    int width, height, samples, depth;
    std::uint64_t stride;
    const char* sentence;
  };
  // Strides are in bytes: four RGBA pixels need 16, so 15 is one short. The sample counts are
  // wrong for the requested depth in the three cases before it.
  const Case cases[] = {
      {65536, 1, 4, 0, 65536 * 4, "a Targa file holds at most 65535 × 65535 pixels"},
      {0, 10, 4, 0, 0, "a Targa file cannot hold an image with no pixels"},
      {1, 1, 3, 0, 4, "32-bit Targa needs RGBA pixels"},
      {1, 1, 1, 1, 4, "24-bit Targa needs RGB or RGBA pixels"},
      {1, 1, 3, 2, 4, "grey Targa needs one sample per pixel"},
      {4, 1, 4, 0, 15, "the source rows are shorter than the image"},
  };
  for (const Case& c : cases) {
    options.depth = static_cast<std::uint8_t>(c.depth);
    EXPECT_FALSE(phototiff::write_targa(px.data(), c.width, c.height, c.stride, c.samples, options, &out, &error));
    EXPECT_EQ(error, c.sentence);
  }
}

}  // namespace
