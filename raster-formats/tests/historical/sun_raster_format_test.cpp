// Sun Raster: depths, types and colour maps as the reader takes them, its
// refusals, the byte encoding in both directions and the writer's layouts.
#include "raster-formats/historical/sun_raster_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/tests/historical/retro_test_image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using photodoc::Mode;

// The two length fields are taken from the vectors passed in, so a file built here always agrees
// with itself. The data length is that of the stored bytes, which for type 2 is the encoded stream
// and not the expanded picture. A test that needs a length field to disagree patches it
// afterwards.
Bytes make_sun(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t type, std::uint32_t map_type,
               const Bytes& map, const Bytes& data) {
  Bytes f;
  // Eight big-endian words make the 32-byte header: depth lands at offset 12, data length at 16,
  // type at 20, map type at 24 and map length at 28. The writer tests below read the same offsets.
  for (std::uint32_t v : {0x59A66A95u, width, height, depth, static_cast<std::uint32_t>(data.size()), type, map_type,
                          static_cast<std::uint32_t>(map.size())}) {
    platform::append_be32(&f, v);
  }
  f.insert(f.end(), map.begin(), map.end());
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

// The document needs an active layer that really is a PixelLayer, because the cast is unchecked.
// The reference points into the document and is valid only as long as it.
const photodoc::PixelLayer& layer_of(const photodoc::DivuzDocument& doc) {
  return static_cast<const photodoc::PixelLayer&>(*doc.layers.find(doc.active_layer));
}

TEST(SunRasterReader, one_bit_maps_choose_bitmap_or_indexed) {
  struct Case {
    const char* label;
    std::uint32_t map_type;
    Bytes map;  // planar: reds, greens, blues
    Mode mode;
    // The plane value expected for a pixel whose bit is 1: a grey level in Bitmap mode, but a
    // palette index in Indexed mode.
    std::uint8_t set_pixel;
  };
  // Two-entry maps hold two reds, two greens, then two blues. {255, 0, 0, 0, 0, 255} is therefore
  // red for entry 0 and blue for entry 1, which no black and white bitmap can hold. In the "black,
  // white" map entry 1 is white, so a set bit reads as 255 rather than 0.
  const Case cases[] = {
      {"no map", 0, {}, Mode::Bitmap, 0},
      {"white, black", 1, {255, 0, 255, 0, 255, 0}, Mode::Bitmap, 0},
      {"black, white", 1, {0, 255, 0, 255, 0, 255}, Mode::Bitmap, 255},
      {"red, blue", 1, {255, 0, 0, 0, 0, 255}, Mode::Indexed, 1},
      {"raw map type without bytes", 2, {}, Mode::Bitmap, 0},
  };
  for (const Case& c : cases) {
    // Three one-bit pixels fill one byte, and the second byte pads the row to an even length. 0x80
    // sets only the leftmost pixel, the one checked below.
    const Bytes file = make_sun(3, 1, 1, 1, c.map_type, c.map, {0x80, 0});
    std::string error;
    auto doc = photodoc::decode_sun_raster(file.data(), file.size(), &error);
    ASSERT_TRUE(doc) << c.label << ": " << error;
    EXPECT_EQ(doc->mode, c.mode) << c.label;
    EXPECT_EQ(layer_of(*doc).planes[0].row(0)[0], c.set_pixel) << c.label;
  }
}

TEST(SunRasterReader, depths_and_byte_orders) {
  std::string error;
  // Depth 8 with 256 entries is Indexed; without a map Grayscale.
  Bytes map(768);
  // Only the first 256 bytes are filled, so this also checks that maps are read plane by plane:
  // r[3] is 255 - 3 = 252, where an interleaved reading would take byte 9 and give 246.
  for (int i = 0; i < 256; ++i) map[i] = static_cast<std::uint8_t>(255 - i);
  Bytes file = make_sun(2, 1, 8, 1, 1, map, {3, 4});
  auto doc = photodoc::decode_sun_raster(file.data(), file.size(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->mode, Mode::Indexed);
  EXPECT_EQ(doc->color_table.r[3], 252);
  file = make_sun(2, 1, 8, 1, 0, {}, {3, 4});
  doc = photodoc::decode_sun_raster(file.data(), file.size(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->mode, Mode::Grayscale);

  // The same 24-bit bytes as blue-green-red (type 1) and red-green-blue (type 3); one pad byte a row.
  for (const std::uint32_t type : {1u, 3u}) {
    file = make_sun(1, 1, 24, type, 0, {}, {10, 20, 30, 0});
    doc = photodoc::decode_sun_raster(file.data(), file.size(), &error);
    ASSERT_TRUE(doc) << error;
    // Plane 0 is red. Type 1 stores blue first, so red is the third byte, 30; type 3 stores red
    // first, so it is 10.
    EXPECT_EQ(layer_of(*doc).planes[0].row(0)[0], type == 3 ? 10 : 30);
    EXPECT_EQ(layer_of(*doc).planes[2].row(0)[0], type == 3 ? 30 : 10);
  }
  // Depth 32: a constant first byte is padding, a varying one alpha.
  for (const std::uint8_t second : {std::uint8_t{0}, std::uint8_t{128}}) {
    // Each pixel is one extra byte, then blue, green and red. The extra bytes are 0 and 0 in the
    // first pass, 0 and 128 in the second, and only the second pass yields an alpha plane and the
    // name "Layer 0". The last red is 6 either way.
    file = make_sun(2, 1, 32, 1, 0, {}, {0, 1, 2, 3, second, 4, 5, 6});
    doc = photodoc::decode_sun_raster(file.data(), file.size(), &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(layer_of(*doc).name, second == 0 ? "Background" : "Layer 0");
    EXPECT_EQ(layer_of(*doc).planes[0].row(0)[1], 6);
    if (second != 0) EXPECT_EQ(layer_of(*doc).alpha->row(0)[0], 0);
  }
}

TEST(SunRasterReader, refusals_name_the_fault) {
  struct Case {
    const char* label;
    Bytes file;
    const char* sentence;
  };
  // Sizes are chosen to break one rule at a time: 771 map bytes are 257 × 3, a 4 × 4 picture at
  // depth 8 needs 16 bytes, and {0x80, 5, 1} expands to six. The "wide" file has no data at all,
  // so its size must be refused before the data length is looked at.
  const Case cases[] = {
      {"short", Bytes(20, 0), "Sun Raster: bad magic or file shorter than the 32-byte header"},
      {"tiff", make_sun(1, 1, 8, 4, 0, {}, {0, 0}), "Sun Raster: type 4 wraps a foreign TIFF/IFF file, not Sun raster data"},
      {"experimental", make_sun(1, 1, 8, 65535, 0, {}, {0, 0}), "Sun Raster: experimental type is not readable"},
      {"type 7", make_sun(1, 1, 8, 7, 0, {}, {0, 0}), "Sun Raster: unsupported type 7"},
      {"depth 4", make_sun(1, 1, 4, 1, 0, {}, {0, 0}), "Sun Raster: unsupported depth 4 (1, 8, 24 or 32)"},
      {"map type 3", make_sun(1, 1, 8, 1, 3, {}, {0, 0}), "Sun Raster: unsupported colour map type 3"},
      {"wide", make_sun(30721, 1, 8, 1, 0, {}, {}), "Sun Raster: image size out of range (30721×1)"},
      {"raw map", make_sun(1, 1, 8, 1, 2, Bytes(6), {0, 0}), "Sun Raster: raw (uninterpreted) colour maps are not supported"},
      {"257 entries", make_sun(1, 1, 8, 1, 1, Bytes(771), {0, 0}), "Sun Raster: colour map holds 257 entries"},
      {"truncated", make_sun(4, 4, 8, 1, 0, {}, Bytes(10)), "Sun Raster: truncated image data (10 bytes, need 16)"},
      {"rle truncated", make_sun(4, 4, 8, 2, 0, {}, {0x80, 5, 1}), "Sun Raster: truncated RLE stream (6 bytes, need 16)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(photodoc::decode_sun_raster(c.file.data(), c.file.size(), &error)) << c.label;
    EXPECT_EQ(error, c.sentence) << c.label;
  }
  Bytes past = make_sun(1, 1, 8, 1, 1, {}, {});
  // Offset 28 is the map length. The file ends at byte 32, so a map of 600 bytes cannot fit;
  // make_sun alone could not produce this mismatch.
  platform::store_be32(past.data() + 28, 600);
  std::string error;
  EXPECT_FALSE(photodoc::decode_sun_raster(past.data(), past.size(), &error));
  EXPECT_EQ(error, "Sun Raster: colour map runs past the end of the file");
}

TEST(SunRasterReader, byte_encoded_rows_without_padding_are_accepted) {
  // 3 x 2 at depth 8: rows of 3 bytes, padded 4; the encoder left the padding out.
  const Bytes file = make_sun(3, 2, 8, 2, 0, {}, {0x80, 5, 9});
  std::string error;
  auto doc = photodoc::decode_sun_raster(file.data(), file.size(), &error);
  ASSERT_TRUE(doc) << error;
  // The stream expands to six 9s, although padded rows would need eight bytes. The last pixel is
  // byte 5 when rows are 3 bytes apart; with a step of 4 it would be byte 6, past the end.
  EXPECT_EQ(layer_of(*doc).planes[0].row(1)[2], 9);
}

using retro_test::Image;

TEST(SunRasterWriter, encoding_escapes_and_runs) {
  struct Case {
    Bytes grey;
    Bytes encoded;
  };
  // A run is 0x80, the count less one, then the value, so ten 7s become 0x80, 9, 7. A lone 0x80
  // has to be escaped as 0x80, 0, and a pair of them is shorter as a run. Two 5s stay literal,
  // since a run would take three bytes instead of two.
  const Case cases[] = {
      {Bytes(10, 7), {0x80, 9, 7}},
      {{0x80}, {0x80, 0, 0}},  // the odd row's pad byte follows as a literal 0
      {{0x80, 0x80}, {0x80, 1, 0x80}},
      {{5, 5}, {5, 5}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> px;
    // Each grey value becomes an opaque RGBA pixel with equal channels, the form the writer takes
    // its pixels in.
    for (std::uint8_t v : c.grey) px.insert(px.end(), {v, v, v, 255});
    Image img(static_cast<int>(c.grey.size()), 1, 1, px);
    std::vector<std::uint8_t> out;
    std::string error;
    ASSERT_TRUE(photodoc::write_sun_raster(img.retro, 1, out, error)) << error;
    // Offset 20 holds the type: asking for encoding with the argument 1 must give type 2.
    EXPECT_EQ(platform::load_be32(out.data() + 20), 2u);
    EXPECT_EQ(Bytes(out.begin() + 32, out.end()), c.encoded);
    auto doc = photodoc::decode_sun_raster(out.data(), out.size(), &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(layer_of(*doc).planes[0].row(0)[0], c.grey[0]);
  }
}

TEST(SunRasterWriter, layouts_by_kind_read_back) {
  // A 3 x 1 Bitmap: rows of 2 bytes, black bits set.
  Image bitmap(3, 1, 3, {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255});
  std::vector<std::uint8_t> out;
  std::string error;
  ASSERT_TRUE(photodoc::write_sun_raster(bitmap.retro, 0, out, error)) << error;
  EXPECT_EQ(platform::load_be32(out.data() + 12), 1u);
  EXPECT_EQ(platform::load_be32(out.data() + 16), 2u);
  EXPECT_EQ(platform::load_be32(out.data() + 20), 1u);
  EXPECT_EQ(platform::load_be32(out.data() + 24), 0u);
  EXPECT_EQ(Bytes(out.begin() + 32, out.end()), (Bytes{0xA0, 0}));
  auto doc = photodoc::decode_sun_raster(out.data(), out.size(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->mode, Mode::Bitmap);
  EXPECT_EQ(layer_of(*doc).planes[0].row(0)[1], 255);

  Image indexed(2, 1, 2, {200, 10, 20, 255, 1, 2, 3, 255});
  // The same vector is passed to each write. The exact comparisons of its tail hold only because
  // the writer replaces what was there instead of appending.
  ASSERT_TRUE(photodoc::write_sun_raster(indexed.retro, 0, out, error)) << error;
  // Two distinct colours at three bytes each make a 6-byte map.
  EXPECT_EQ(platform::load_be32(out.data() + 28), 6u);
  doc = photodoc::decode_sun_raster(out.data(), out.size(), &error);
  ASSERT_TRUE(doc) << error;
  EXPECT_EQ(doc->mode, Mode::Indexed);
  // The colour is looked up through the stored index, so the test does not depend on the order in
  // which the writer lists its entries.
  EXPECT_EQ(doc->color_table.r[layer_of(*doc).planes[0].row(0)[0]], 200);
  EXPECT_EQ(doc->color_table.b[layer_of(*doc).planes[0].row(0)[1]], 3);

  Image colour(1, 1, 0, {200, 10, 20, 255});
  ASSERT_TRUE(photodoc::write_sun_raster(colour.retro, 0, out, error)) << error;
  // The pixel is stored as blue, green, red. The fourth byte is row padding and must be 0, not the
  // source's alpha of 255.
  EXPECT_EQ(Bytes(out.begin() + 32, out.end()), (Bytes{20, 10, 200, 0}));
}

}  // namespace
