// WBMP and XBM, the one-bit formats: their headers and signature tests,
// the bit orders both ways, the text helpers XBM shares with XPM, and the
// refusals of sources that are not Bitmap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/tests/historical/retro_test_image.h"
#include "raster-formats/historical/wbmp_format.h"
#include "raster-formats/historical/xbm_format.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using photodoc::Mode;

// The cast is unchecked and the lookup is dereferenced at once, so a test must have asserted that
// decoding succeeded before calling this. The reference points into `doc` and lives no longer than
// it does.
const photodoc::PixelLayer& layer_of(const photodoc::DivuzDocument& doc) {
  return static_cast<const photodoc::PixelLayer&>(*doc.layers.find(doc.active_layer));
}

using retro_test::Image;

// One row of pixels of grey `values` with alpha `alpha`.
Image row_of(const std::vector<std::uint8_t>& values, std::uint8_t alpha = 255, int kind = 3) {
  // Writers take four bytes per pixel, so each grey value is repeated for red, green and blue. The
  // default kind 3 is the one both one-bit writers accept; the refusal tests below show 1 named as
  // Grayscale and 0 as RGB.
  std::vector<std::uint8_t> px;
  for (std::uint8_t v : values) px.insert(px.end(), {v, v, v, alpha});
  return Image(static_cast<int>(values.size()), 1, kind, px);
}

TEST(Wbmp, header_signature_and_pixels) {
  // Type 0, fixed header 0, width 8, height 2, then one byte per row. 0xA5 is 1010 0101 and reads
  // the same from either end, so row 0 only proves that a set bit is white. 0x0F settles the
  // order: its pixel 7 is white only if the top bit is the leftmost pixel.
  const Bytes file = {0, 0, 8, 2, 0xA5, 0x0F};
  EXPECT_TRUE(photodoc::is_wbmp(file.data(), file.size()));
  std::string error;
  auto doc = photodoc::decode_wbmp(file.data(), file.size(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->mode, Mode::Bitmap);
  EXPECT_EQ(doc->width, 8);
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[0], 255);
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[1], 0);
  EXPECT_EQ(layer_of(*doc).planes[0].row(1)[7], 255);

  Bytes typed = file;
  typed[0] = 1;
  EXPECT_FALSE(photodoc::decode_wbmp(typed.data(), typed.size(), &error));
  EXPECT_EQ(error, "WBMP: not a type-0 wireless bitmap (type / fix header / size fields do not parse)");
  // The signature test bounds what may follow the raster: three spare bytes pass and a fourth
  // fails. The decoder has no such bound and still reads the file with four.
  Bytes extra = file;
  extra.insert(extra.end(), {0, 0, 0});
  EXPECT_TRUE(photodoc::is_wbmp(extra.data(), extra.size()));
  extra.push_back(0);
  EXPECT_FALSE(photodoc::is_wbmp(extra.data(), extra.size()));
  EXPECT_TRUE(photodoc::decode_wbmp(extra.data(), extra.size(), &error)) << error;
  // Two rows of one byte each are needed and only one is there.
  const Bytes cut = {0, 0, 8, 2, 0xA5};
  EXPECT_FALSE(photodoc::decode_wbmp(cut.data(), cut.size(), &error));
  EXPECT_EQ(error, "WBMP: truncated raster (1 bytes, need 2)");
}

TEST(Wbmp, multibyte_sizes_and_their_limits) {
  photodoc::WbmpHeader header;
  // Sizes come in groups of seven bits, high group first, with the top bit meaning that another
  // group follows. 0x81 0x48 is 1 * 128 + 72 = 200, which packs into 25 bytes a row. One raster
  // byte follows, so parsing the header does not depend on the raster being complete.
  const Bytes wide = {0, 0, 0x81, 0x48, 1, 0};
  ASSERT_TRUE(photodoc::parse_wbmp_header(wide.data(), wide.size(), header));
  EXPECT_EQ(header.width, 200u);
  EXPECT_EQ(header.row_bytes, 25u);
  // The second size is 1 * 16384 + 112 * 128 + 1 = 30721. The first would be a plain 8 without its
  // empty leading group, so it is the spelling that is refused, not the value.
  const Bytes cases[] = {
      {0, 0, 0x80, 0x08, 1, 0},        // leading zero group
      {0, 0, 0x81, 0xF0, 0x01, 1, 0},  // 30721
      {0, 0, 8, 0, 0},                 // height 0
      {0, 0, 0x81, 0x81, 0x81, 0x81, 0x81, 0x01, 1},  // six bytes
  };
  for (const Bytes& c : cases) EXPECT_FALSE(photodoc::parse_wbmp_header(c.data(), c.size(), header));
}

TEST(Wbmp, writer_sets_white_bits_and_refuses_other_kinds) {
  // 10 pixels: rows of two bytes, the last 6 bits clear.
  Image img = row_of({255, 0, 255, 255, 0, 0, 0, 0, 255, 255});
  // The first eight pixels give 1011 0000 = 0xB0. The last two give 11 in the top bits, 0xC0, with
  // the padding left at zero.
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(photodoc::write_wbmp(img.retro, out, error)) << error;
  EXPECT_EQ(out, (Bytes{0, 0, 10, 1, 0xB0, 0xC0}));
  // Half-transparent black: 128 alpha composites to 127 (black), 127 to 128 (white).
  for (const auto& [alpha, byte] : {std::pair{128, 0x00}, std::pair{127, 0x80}}) {
    // A single pixel lands in the top bit of the last byte, so 0x80 means white and 0x00 black.
    // The two alphas sit on either side of the cut between 127 and 128.
    Image t = row_of({0}, static_cast<std::uint8_t>(alpha));
    ASSERT_TRUE(photodoc::write_wbmp(t.retro, out, error));
    EXPECT_EQ(out.back(), byte) << alpha;
  }
  Image grey = row_of({1}, 255, 1);
  EXPECT_FALSE(photodoc::write_wbmp(grey.retro, out, error));
  // `out` still held the last image written by the loop, so this shows that a refusal empties the
  // buffer.
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(error,
            "WBMP: the Wireless Bitmap holds one bit per pixel, and this document is Grayscale. Convert it with Mode "
            "▸ Bitmap first.");
}

TEST(XbmText, helpers) {
  // 5 is a marker: a refused string must leave the caller's value alone, which the loop below
  // checks after each failure.
  std::int64_t v = 5;
  EXPECT_TRUE(photodoc::parse_decimal("+8", v));
  EXPECT_EQ(v, 8);
  // The limit is 2^40 = 1099511627776. It is accepted here with a minus sign, and one more than it
  // is refused below.
  EXPECT_TRUE(photodoc::parse_decimal("-1099511627776", v));
  EXPECT_EQ(v, -1099511627776);
  for (const char* bad : {"", "+", " 1", "1a", "0x10", "1099511627777"}) {
    v = 5;
    EXPECT_FALSE(photodoc::parse_decimal(bad, v)) << bad;
    EXPECT_EQ(v, 5);
  }
  // Leading blanks and runs of separators produce no empty strings.
  EXPECT_EQ(photodoc::split_whitespace(" a\tbc\r\n d "), (std::vector<std::string>{"a", "bc", "d"}));
  // Only ASCII letters are lowered; the bytes of the accented letter must come through unchanged,
  // as they would not under a Latin-1 conversion.
  EXPECT_EQ(photodoc::to_lower_copy("AbZ-é"), "abz-é");
  // Defines are matched by the end of their name. Values that are not plain decimals, here 0x10
  // and 16L, are passed over and the search goes on, so the third define supplies 12. A comment
  // after the number does no harm.
  EXPECT_TRUE(photodoc::find_define_value("#define x_width 0x10\n#define y_width 16L\n#define z_width 12 /* */\n",
                                          "_width", v));
  EXPECT_EQ(v, 12);
}

TEST(XbmReader, signature_cases) {
  const std::pair<std::string, bool> cases[] = {
      {"#define a_width 8\n#define a_height 1\n", true},
      {"/* c */ /*/ x */\n#define a_width 8\n#define a_height 1\n", true},
      {"// c\n#define a_width 8\n#define a_height 1\n", false},
      {"#define a_w 8\n#define a_h 1\n", false},
      {"#define a_width 8\n", false},  // 18 bytes: too short
      {"#define a" + std::string(4100, ' ') + "_width 8", false},
  };
  for (const auto& [source, expected] : cases) {
    EXPECT_EQ(photodoc::is_xbm(reinterpret_cast<const std::uint8_t*>(source.data()), source.size()), expected)
        << source.substr(0, 40);
  }
}

TEST(XbmReader, x11_and_x10_bit_orders) {
  struct Case {
    const char* label;
    std::string source;
    int width;
    std::vector<int> black;  // pixel indices, row-major
  };
  // A set bit is black here, the reverse of WBMP, and the lowest bit is the leftmost pixel. In
  // x11, 0x80 in the second row is pixel 8 + 7 = 15. The `short` array holds 16 pixels per value,
  // so 0x0100 (bit 8) is pixel 8. In a `char` array only the low byte counts: 257 is 0x101, which
  // leaves 0x01.
  const Case cases[] = {
      {"x11", "#define a_width 8\n#define a_height 2\nstatic unsigned char a_bits[] = { 0x01, 0x80 };\n", 8, {0, 15}},
      {"x10", "#define a_width 16\n#define a_height 1\nstatic short a_bits[] = { 0x0100 };\n", 16, {8}},
      {"decimal low byte", "#define a_width 8\n#define a_height 1\nstatic char a_bits[] = { 257 }", 8, {0}},
      {"define after the array", "#define a_height 1\nstatic char a_bits[] = { 3, };\n#define a_width +8\n", 8, {0, 1}},
  };
  for (const Case& c : cases) {
    std::string error;
    auto doc = photodoc::decode_xbm(reinterpret_cast<const std::uint8_t*>(c.source.data()), c.source.size(), &error);
    ASSERT_TRUE(doc) << c.label << ": " << error;
    EXPECT_EQ(doc->mode, Mode::Bitmap);
    EXPECT_EQ(layer_of(*doc).name, "Background");
    // Every pixel is compared, so a stray black one fails as surely as a missing one.
    for (int i = 0; i < doc->width * doc->height; ++i) {
      const bool black = std::find(c.black.begin(), c.black.end(), i) != c.black.end();
      EXPECT_EQ(layer_of(*doc).planes[0].row(i / c.width)[i % c.width], black ? 0 : 255) << c.label << " pixel " << i;
    }
  }
}

TEST(XbmReader, refusals_name_the_fault) {
  // Offsets count from the start of the file. The two defines take 18 + 19 = 37 bytes and the
  // brace is at 37, so `junk` starts at 44. For a bare `0x` at 39 the offset is 41, where its
  // digits should begin. The size refusal concerns the pixel count: 16384×16384 gets past it in
  // the check after the loop, and one more row does not.
  const std::pair<std::string, std::string> cases[] = {
      {"#define", "XBM: file too short"},
      {"#define a_width 0x10\n#define a_height 1\n{0}", "XBM: no `#define …_width`"},
      {"#define a_width 8\n{0}", "XBM: no `#define …_height`"},
      {"#define a_width 16384\n#define a_height 16385\n{0}", "XBM: image size out of range (16384×16385)"},
      {"#define a_width 8\n#define a_height 1\n", "XBM: no `{` starting the bits array"},
      {"#define a_width 8\n#define a_height 1\n{ 0x01 junk }", "XBM: unreadable token in the bits array at offset 44"},
      {"#define a_width 8\n#define a_height 1\n{ 0x }", "XBM: unreadable token in the bits array at offset 41"},
      {"#define a_width 9\n#define a_height 1\n{ 0x01 }", "XBM: bits array holds 1 values, need 2"},
  };
  for (const auto& [source, sentence] : cases) {
    std::string error;
    EXPECT_FALSE(photodoc::decode_xbm(reinterpret_cast<const std::uint8_t*>(source.data()), source.size(), &error));
    EXPECT_EQ(error, sentence) << source;
  }
  // A large image claimed by a small file is refused before the plane exists.
  const std::string big = "#define a_width 16384\n#define a_height 16384\n{ 0x01 }";
  std::string error;
  EXPECT_FALSE(photodoc::decode_xbm(reinterpret_cast<const std::uint8_t*>(big.data()), big.size(), &error));
  // 16384 pixels take 2048 bytes a row, and 2048 * 16384 = 33554432.
  EXPECT_EQ(error, "XBM: bits array holds 1 values, need 33554432");
}

TEST(XbmWriter, layout_and_bits) {
  // Black pixels 0 and 8 are each the lowest bit of their byte, hence 0x01 twice. The three bits
  // past pixel 12 stay clear.
  Image thirteen = row_of({0, 255, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 255});
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(photodoc::write_xbm(thirteen.retro, "dot", out, error)) << error;
  EXPECT_EQ(std::string(out.begin(), out.end()),
            "#define dot_width 13\n#define dot_height 1\nstatic unsigned char dot_bits[] = {\n   0x01, 0x01};\n");
  // 97 pixels need 13 bytes, one more than the 12 that fit on a line, so the list wraps. The empty
  // name falls back to `image`.
  Image wide = row_of(std::vector<std::uint8_t>(97, 255));
  ASSERT_TRUE(photodoc::write_xbm(wide.retro, "", out, error)) << error;
  const std::string s(out.begin(), out.end());
  EXPECT_NE(s.find("image_bits[] = {\n   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,\n   0x00};\n"),
            std::string::npos)
      << s;
  // Reads back to the same pixels.
  auto doc = photodoc::decode_xbm(thirteen.rgba.data(), 0, &error);
  // A length of zero is refused although the pointer is valid.
  EXPECT_FALSE(doc);
  // `out` was overwritten by the wide image, so the small one has to be written again before it is
  // read back.
  ASSERT_TRUE(photodoc::write_xbm(thirteen.retro, "dot", out, error));
  doc = photodoc::decode_xbm(out.data(), out.size(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[8], 0);
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[9], 255);
  // Transparent composites to white; alpha 127 to 128 (white), 129 to 126 (black).
  for (const auto& [alpha, value] : {std::pair{0, "0x00"}, std::pair{127, "0x00"}, std::pair{129, "0x01"}}) {
    Image t = row_of({0}, static_cast<std::uint8_t>(alpha));
    ASSERT_TRUE(photodoc::write_xbm(t.retro, "t", out, error));
    // The indent before the value and the brace after it pin the match to an array of exactly one
    // byte.
    EXPECT_NE(std::string(out.begin(), out.end()).find(std::string("   ") + value + "};"), std::string::npos) << alpha;
  }
  // The pixel is pure black and would fit in one bit, so the refusal goes by the document's kind,
  // not by its pixels.
  for (const auto& [kind, name] : {std::pair{1, "Grayscale"}, std::pair{0, "RGB"}}) {
    Image g = row_of({0}, 255, kind);
    EXPECT_FALSE(photodoc::write_xbm(g.retro, "g", out, error));
    EXPECT_EQ(error, std::string("XBM: the X bitmap holds one bit per pixel, and this document is ") + name +
                         ". Convert it with Mode ▸ Bitmap first.");
  }
}

}  // namespace
