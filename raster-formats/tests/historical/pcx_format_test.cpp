// PCX: the reader's shapes (depths, planes, palettes and the mode each
// chooses), its refusals and run-length edge cases, and the writer's
// layouts, runs and header fields, read back by the reader.
#include "raster-formats/historical/pcx_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/tests/historical/retro_test_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using photodoc::Mode;

// The defaults describe a 4×2 image of 8 bits in one plane, so an uncompressed body is 8 bytes.
// `bpl` 0 asks make_pcx to work out the packed row length.
struct Shape {
  int bits = 8, planes = 1, width = 4, height = 2, bpl = 0, encoding = 0, palette_info = 1;
};

// A header and an uncompressed body whose scan-line bytes are `body`.
Bytes make_pcx(const Shape& s, const Bytes& body, const Bytes& header_palette = {}) {
  // Bytes left at zero matter too: the rectangle starts at 0,0, so the last column and row written
  // below are width - 1 and height - 1. Only the low byte of each 16-bit field is set, so a test
  // needing larger values patches the header afterwards.
  Bytes f(128, 0);
  f[0] = 10;
  f[1] = 5;
  f[2] = static_cast<std::uint8_t>(s.encoding);
  f[3] = static_cast<std::uint8_t>(s.bits);
  f[8] = static_cast<std::uint8_t>(s.width - 1);
  f[10] = static_cast<std::uint8_t>(s.height - 1);
  f[12] = 72;
  // This is the shortest row that holds the pixels, with no padding to an even length: 2 pixels of
  // 4 bits give (8 + 7) / 8 = 1.
  const int bpl = s.bpl ? s.bpl : (s.width * s.bits + 7) / 8;
  f[65] = static_cast<std::uint8_t>(s.planes);
  f[66] = static_cast<std::uint8_t>(bpl);
  f[68] = static_cast<std::uint8_t>(s.palette_info);
  // The palette area runs from byte 16 to 63, so at most 16 colours fit before a longer list would
  // reach the plane count at 65.
  std::copy(header_palette.begin(), header_palette.end(), f.begin() + 16);
  // The body goes in as given even when `encoding` is 1, so run-length tests must pass bytes that
  // are already encoded.
  f.insert(f.end(), body.begin(), body.end());
  return f;
}

// A marker byte 12 and 256 colours, 769 bytes to append after the pixels. Without `ramp` the green
// channel runs backwards, so entry 10 is 10, 245, 10 and the palette cannot pass for a grey ramp.
Bytes vga_palette(bool ramp) {
  Bytes p{12};
  for (int i = 0; i < 256; ++i) {
    p.insert(p.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(ramp ? i : 255 - i),
                       static_cast<std::uint8_t>(i)});
  }
  return p;
}

const photodoc::PixelLayer& layer_of(const photodoc::DivuzDocument& doc) {
  return static_cast<const photodoc::PixelLayer&>(*doc.layers.find(doc.active_layer));
}

TEST(PcxReader, one_bit_palettes_choose_bitmap_or_indexed) {
  // One scan line of one byte: bit pattern 1000 0000 -> pixel 0 set.
  struct Case {
    const char* label;
    Bytes header_palette;
    Mode mode;
    std::uint8_t set_pixel, clear_pixel;  // the plane values
  };
  // Entry 0 colours clear bits and entry 1 set bits. Black and white in either order give Bitmap,
  // with white first turning the values round. Equal entries tell nothing apart, so set bits
  // become white as with an empty palette; the 9 belongs to entry 2 and is not considered. Other
  // colours keep the bits as indices 0 and 1.
  const Case cases[] = {
      {"zero palette", {}, Mode::Bitmap, 255, 0},
      {"white then black", {255, 255, 255, 0, 0, 0}, Mode::Bitmap, 0, 255},
      {"two equal entries", {0, 0, 0, 0, 0, 0, 9}, Mode::Bitmap, 255, 0},
      {"red and blue", {255, 0, 0, 0, 0, 255}, Mode::Indexed, 1, 0},
  };
  for (const Case& c : cases) {
    Shape s;
    s.bits = 1;
    s.width = 2;
    s.height = 1;
    const Bytes file = make_pcx(s, {0x80}, c.header_palette);
    std::string error;
    auto doc = photodoc::decode_pcx(file.data(), file.size(), &error);
    ASSERT_TRUE(doc) << c.label << ": " << error;
    EXPECT_EQ(doc->mode, c.mode) << c.label;
    const auto& plane = layer_of(*doc).planes[0];
    EXPECT_EQ(plane.row(0)[0], c.set_pixel) << c.label;
    EXPECT_EQ(plane.row(0)[1], c.clear_pixel) << c.label;
    if (c.mode == Mode::Indexed) {
      EXPECT_EQ(doc->color_table.r[0], 255);
      EXPECT_EQ(doc->color_table.b[1], 255);
    }
  }
}

TEST(PcxReader, eight_bit_files_are_grayscale_unless_a_colour_palette_follows) {
  struct Case {
    const char* label;
    bool vga, ramp;
    int palette_info;
    Mode mode;
  };
  // Grayscale with a palette needs both signs: a grey ramp and a palette field of 2. Either one
  // alone gives Indexed, as the last two cases show.
  const Case cases[] = {
      {"no palette", false, false, 1, Mode::Grayscale},
      {"ramp marked grey", true, true, 2, Mode::Grayscale},
      {"ramp not marked", true, true, 1, Mode::Indexed},
      {"colour palette", true, false, 2, Mode::Indexed},
  };
  for (const Case& c : cases) {
    Shape s;
    s.palette_info = c.palette_info;
    Bytes body = {10, 20, 30, 40, 50, 60, 70, 80};
    if (c.vga) {
      const Bytes p = vga_palette(c.ramp);
      body.insert(body.end(), p.begin(), p.end());
    }
    const Bytes file = make_pcx(s, body);
    std::string error;
    auto doc = photodoc::decode_pcx(file.data(), file.size(), &error);
    ASSERT_TRUE(doc) << c.label << ": " << error;
    EXPECT_EQ(doc->mode, c.mode) << c.label;
    // 80 is the last body byte, directly before the palette, so this also checks that the palette
    // is not taken for pixels.
    EXPECT_EQ(layer_of(*doc).planes[0].row(1)[3], 80) << c.label;
    if (c.mode == Mode::Indexed) EXPECT_EQ(doc->color_table.g[10], c.ramp ? 10 : 245) << c.label;
  }
}

TEST(PcxReader, planes_combine_into_indices_with_the_standard_palette) {
  // 4 bits, 1 plane: pixels 0x3 and 0xC in one byte.
  Shape s4;
  s4.bits = 4;
  s4.width = 2;
  s4.height = 1;
  // The high half of the byte is the left pixel. No header palette is passed, so the colours
  // checked below come from the reader's standard 16.
  Bytes file = make_pcx(s4, {0x3C});
  std::string error;
  auto doc = photodoc::decode_pcx(file.data(), file.size(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->mode, Mode::Indexed);
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[0], 3);
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[1], 12);
  EXPECT_EQ(doc->color_table.b[3], 170);   // 0, 170, 170
  EXPECT_EQ(doc->color_table.r[12], 255);  // 255, 85, 85
  EXPECT_EQ(doc->color_table.r[200], 0);   // past the 16 entries: black

  // 2 bits in 4 planes: plane k adds its value shifted by 2k bits.
  Shape s2;
  s2.bits = 2;
  s2.planes = 4;
  s2.width = 1;
  s2.height = 1;
  // Each byte is the scan line of one plane, and its only pixel sits in the top two bits: 0x40 is
  // 01, 0x80 is 10, 0xC0 is 11.
  file = make_pcx(s2, {0x40, 0x80, 0xC0, 0x40});  // values 1, 2, 3, 1
  doc = photodoc::decode_pcx(file.data(), file.size(), &error);
  ASSERT_TRUE(doc) << error;
  // 1 + 8 + 48 + 64 = 121, an index beyond the 16 standard colours, which is why its red is 0
  // below.
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[0], 1 + (2 << 2) + (3 << 4) + (1 << 6));
  EXPECT_EQ(doc->color_table.r[1 + (2 << 2) + (3 << 4) + (1 << 6)], 0);
}

TEST(PcxReader, a_fourth_plane_is_transparency_only_when_it_is_not_opaque) {
  for (const std::uint8_t alpha : {std::uint8_t{255}, std::uint8_t{9}}) {
    Shape s;
    s.planes = 4;
    s.width = 2;
    s.height = 1;
    // One row is stored plane after plane, two bytes each: red 1 2, green 3 4, blue 5 6, then the
    // fourth plane. With 9, a single byte below 255 is enough to keep the plane as alpha and turn
    // the Background into a layer.
    const Bytes file = make_pcx(s, {1, 2, 3, 4, 5, 6, 255, alpha});
    std::string error;
    auto doc = photodoc::decode_pcx(file.data(), file.size(), &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->mode, Mode::RGB);
    const auto& layer = layer_of(*doc);
    EXPECT_EQ(layer.name, alpha == 255 ? "Background" : "Layer 0");
    EXPECT_EQ(layer.planes[0].row(0)[1], 2);
    EXPECT_EQ(layer.planes[2].row(0)[0], 5);
    if (alpha != 255) EXPECT_EQ(layer.alpha->row(0)[1], 9);
  }
}

// Each case starts from a file that matches its shape, overwrites at most one header byte and then
// cuts the file to `keep` bytes, so only one fault is present.
TEST(PcxReader, refusals_name_the_fault) {
  struct Case {
    const char* label;
    Shape shape;
    std::size_t keep;  // 0: whole
    int poke_at;
    std::uint8_t poke;
    const char* sentence;
  };
  Shape rle;
  rle.encoding = 1;
  // Byte 4 is the left edge: 10 lies beyond the right edge at 3, which leaves an empty rectangle.
  // A cut at 133 leaves 133 - 128 = 5 body bytes. In the run-length case the values below 0xC0 are
  // literals, so three bytes decode to three.
  const Case cases[] = {
      {"short", {}, 100, -1, 0, "PCX: file too short for the 128-byte header"},
      {"version 1", {}, 0, 1, 1, "PCX: unsupported version 1"},
      {"encoding 2", {}, 0, 2, 2, "PCX: unsupported encoding 2 (0 = none, 1 = RLE)"},
      {"shape", {}, 0, 65, 2, "PCX: unsupported pixel shape: 8 bits × 2 planes"},
      {"empty rectangle", {}, 0, 4, 10, "PCX: empty image rectangle"},
      {"narrow stride", {}, 0, 66, 3, "PCX: BytesPerLine 3 is smaller than the packed row (4 bytes)"},
      {"truncated", {}, 133, -1, 0, "PCX: truncated uncompressed body (5 bytes, need 8)"},
      {"rle truncated", rle, 131, -1, 0, "PCX: truncated RLE stream at byte 3 of 8"},
  };
  for (const Case& c : cases) {
    Bytes file = make_pcx(c.shape, {1, 2, 3, 4, 5, 6, 7, 8});
    if (c.poke_at >= 0) file[static_cast<std::size_t>(c.poke_at)] = c.poke;
    if (c.keep) file.resize(c.keep);
    std::string error;
    EXPECT_FALSE(photodoc::decode_pcx(file.data(), file.size(), &error)) << c.label;
    EXPECT_EQ(error, c.sentence) << c.label;
  }
  // Width 30721: xmax 30720.
  Bytes wide = make_pcx({}, {});
  // 0x7800 is 30720, and counting from column 0 makes 30721 columns. The scan-line length becomes
  // 0x7801 = 30721 as well, so the row is long enough and the size is what gets refused.
  wide[8] = 0x00;
  wide[9] = 0x78;
  wide[66] = 0x01;
  wide[67] = 0x78;
  std::string error;
  EXPECT_FALSE(photodoc::decode_pcx(wide.data(), wide.size(), &error));
  EXPECT_EQ(error, "PCX: image size out of range (30721×2)");
}

TEST(PcxReader, runs_are_clipped_to_the_body_and_a_last_run_header_is_refused) {
  Shape s;
  s.encoding = 1;
  // Seven literals then a run of 5: only one byte is still needed.
  Bytes file = make_pcx(s, {1, 2, 3, 4, 5, 6, 7, 0xC5, 9});
  std::string error;
  auto doc = photodoc::decode_pcx(file.data(), file.size(), &error);
  ASSERT_TRUE(doc) << error;
  // 0xC5 is 0xC0 plus a count of 5, with 9 as its value. Seven of the 8 bytes are already filled,
  // so one copy is used and the other four are dropped without an error.
  EXPECT_EQ(layer_of(*doc).planes[0].row(1)[3], 9);
  // Here the file ends on the run header, with no value byte to repeat. This has its own message,
  // apart from a stream that simply stops short.
  file = make_pcx(s, {1, 2, 3, 0xC5});
  EXPECT_FALSE(photodoc::decode_pcx(file.data(), file.size(), &error));
  EXPECT_EQ(error, "PCX: RLE run header at end of file");
}

TEST(PcxReader, a_small_file_claiming_a_huge_body_costs_no_more_than_its_runs) {
  // 30720 x 8738 with 4 planes of 65535-byte scan lines claims 2 GB of body.
  Shape s;
  s.encoding = 1;
  s.planes = 4;
  // The 40 bytes form 20 pairs, each a run of 63 bytes of 255, so the input can expand to no more
  // than 1260 bytes.
  Bytes file = make_pcx(s, Bytes(40, 0xFF));
  file[8] = 0xFF;
  file[9] = 0x77;
  file[10] = 0x21;
  file[11] = 0x22;
  file[66] = 0xFF;
  file[67] = 0xFF;
  std::string error;
  EXPECT_FALSE(photodoc::decode_pcx(file.data(), file.size(), &error));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves the byte counts open.
  EXPECT_EQ(error.rfind("PCX: truncated RLE stream at byte ", 0), 0u) << error;
}

using retro_test::Image;

TEST(PcxWriter, grayscale_rows_are_padded_even_with_a_ramp_palette_and_read_back) {
  Image img(3, 1, 1, {10, 10, 10, 255, 200, 200, 200, 255, 0, 0, 0, 0});
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(photodoc::write_pcx(img.retro, out, error)) << error;
  // Three pixels are padded to an even 4 bytes per line. The reader has to use this length and not
  // the width to step through rows.
  EXPECT_EQ(out[66] | out[67] << 8, 4);
  // The field must be 2: with 1 the reader would take the same ramp palette as colours and return
  // Indexed.
  EXPECT_EQ(out[68], 2);
  // 10, 193 200, then 255 (transparent over white) as 193 255, then padding 0.
  EXPECT_EQ(Bytes(out.begin() + 128, out.begin() + 134), (Bytes{10, 193, 200, 193, 255, 0}));
  ASSERT_EQ(out.size(), 134u + 769u);
  EXPECT_EQ(out[134], 12);
  // Colours start at 135, after the marker, with three bytes each; the extra 1 picks green, which
  // in a ramp equals the index.
  EXPECT_EQ(out[135 + 100 * 3 + 1], 100);
  auto doc = photodoc::decode_pcx(out.data(), out.size(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->mode, Mode::Grayscale);
  EXPECT_EQ(doc->width, 3);
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[2], 255);
}

TEST(PcxWriter, long_runs_split_at_63_and_resolution_rounds) {
  std::vector<std::uint8_t> px;
  for (int i = 0; i < 100; ++i) px.insert(px.end(), {7, 7, 7, 255});
  Image img(100, 1, 1, px);
  img.retro.resolution = 299.6;
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(photodoc::write_pcx(img.retro, out, error)) << error;
  // A run count has six bits, so 100 equal pixels become 63 + 37. The width is even, so no padding
  // byte follows the second run.
  EXPECT_EQ(Bytes(out.begin() + 128, out.begin() + 132), (Bytes{192 + 63, 7, 192 + 37, 7}));
  EXPECT_EQ(out[12] | out[13] << 8, 300);
  EXPECT_EQ(out[14] | out[15] << 8, 300);
  // With no usable resolution the writer falls back to 72.
  img.retro.resolution = 0;
  ASSERT_TRUE(photodoc::write_pcx(img.retro, out, error));
  EXPECT_EQ(out[12], 72);
}

TEST(PcxWriter, indexed_sources_get_a_palette_up_to_256_colours_then_three_planes) {
  for (const int colours : {5, 257}) {
    std::vector<std::uint8_t> px;
    // Red carries the low byte of `i` and green the high one, so colour 256 is 0, 1, 50 and stays
    // distinct from colour 0 at 0, 0, 50. That makes 257 colours, one too many for a palette.
    for (int i = 0; i < colours; ++i) px.insert(px.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 50, 255});
    Image img(colours, 1, 2, px);
    std::vector<std::uint8_t> out;
    std::string error;
    ASSERT_TRUE(photodoc::write_pcx(img.retro, out, error)) << error;
    EXPECT_EQ(out[65], colours <= 256 ? 1 : 3);
    auto doc = photodoc::decode_pcx(out.data(), out.size(), &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->mode, colours <= 256 ? Mode::Indexed : Mode::RGB);
    const auto& layer = layer_of(*doc);
    if (colours <= 256) {
      // The order of the palette is the writer's choice, so the test follows the stored index to
      // its colour and does not expect index 4.
      const std::uint8_t index = layer.planes[0].row(0)[4];
      EXPECT_EQ(doc->color_table.r[index], 4);
      EXPECT_EQ(doc->color_table.b[index], 50);
    } else {
      EXPECT_EQ(layer.planes[0].row(0)[256], 0);
      EXPECT_EQ(layer.planes[1].row(0)[256], 1);
      EXPECT_EQ(layer.planes[2].row(0)[256], 50);
    }
  }
}

TEST(PcxWriter, bitmap_is_one_bit_with_set_bits_white) {
  Image img(10, 1, 3, {});
  for (int x = 0; x < 10; ++x) {
    const std::uint8_t v = x % 3 == 0 ? 0 : 255;
    img.rgba.insert(img.rgba.end(), {v, v, v, 255});
  }
  // Filling the vector may have moved its storage, so the image must be pointed at the pixels
  // again before writing.
  img.retro.pixels = img.rgba.data();
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(photodoc::write_pcx(img.retro, out, error)) << error;
  EXPECT_EQ(out[3], 1);
  // Ten bits need two bytes, which is already an even length.
  EXPECT_EQ(out[66], 2);
  auto doc = photodoc::decode_pcx(out.data(), out.size(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->mode, Mode::Bitmap);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(layer_of(*doc).planes[0].row(0)[x], x % 3 == 0 ? 0 : 255) << x;
}

}  // namespace
