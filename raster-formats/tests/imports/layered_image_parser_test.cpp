// The layered import: PSD layer records and TIFF layer blocks built byte by
// byte, pages written with libtiff, and the SVG text made of the layers.

#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "raster-decode/decode_limits.h"
#include "raster-formats/import/layered_image_parser.h"

namespace {

using phototiff::LayeredImport;
using phototiff::WexoImportedLayer;
using phototiff::WexoLayeredImageParser;
using Bytes = std::vector<std::uint8_t>;

// Big-endian, or little-endian with four-character codes reversed, as a
// little-endian TIFF stores its layer block.
struct Out {
  // Bytes are only appended and never patched later, so a length has to be known before it is
  // written; nested parts are built in an Out of their own first.
  Bytes b;
  // Looked at on each write, so it must be set before the first number or code goes in.
  bool big = true;
  void u8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
  void u16(unsigned v) {
    // Bits above the low sixteen are dropped, which lets callers pass negative values cast to
    // unsigned. 0x1234 becomes 12 34, or 34 12 when little-endian.
    if (big) {
      u8(v >> 8), u8(v);
    } else {
      u8(v), u8(v >> 8);
    }
  }
  // u16 swaps the bytes within a half and this swaps the halves, which together reverse all four:
  // 0x12345678 becomes 78 56 34 12.
  void u32(std::uint32_t v) {
    if (big) {
      u16(v >> 16), u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF), u16(v >> 16);
    }
  }
  // Takes exactly four characters, so the argument must hold at least that many. Little-endian
  // output turns "8BIM" into "MIB8".
  void code(const char* c) {
    std::string s(c, 4);
    if (!big) s = std::string(s.rbegin(), s.rend());
    b.insert(b.end(), s.begin(), s.end());
  }
  // Copied as they are in either byte order, so the caller must have encoded them in the order of
  // the surrounding data.
  void bytes(const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
  // Writes neither a length nor a terminating zero; callers add whichever the format wants.
  void text(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
};

// One channel of a layer. Its header goes into the layer record while its data goes after all the
// records, which is why layer_info walks the channels twice.
struct Channel {
  // 0, 1 and 2 are red, green and blue, -1 is the layer's transparency and -2 its user mask.
  std::int16_t id = 0;
  // 0 is raw, 1 PackBits rows, 2 ZIP and 3 ZIP of row differences.
  std::uint16_t compression = 0;
  Bytes data;  // after the compression word
};

struct Record {
  // Bottom and right are exclusive, so the height is bottom - top. Edges may be negative, and the
  // default of all zeros describes a layer without pixels.
  std::int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<Channel> channels;
  std::uint8_t opacity = 255;
  // The bit of value 2 hides the layer; zero leaves it visible.
  std::uint8_t flags = 0;
  // Written as raw bytes behind a one-byte length, so it can hold at most 255 bytes.
  std::string name;
  Bytes blocks;  // additional layer information, already encoded
};

// Wraps data as an additional-information block: signature, key, length, data.
Bytes block(const char* key, const Bytes& data, bool big = true) {
  Out o;
  o.big = big;
  o.code("8BIM");
  o.code(key);
  o.u32(static_cast<std::uint32_t>(data.size()));
  o.bytes(data);
  // The padding byte is not part of the stored length: three bytes of data store length 3 but
  // occupy four, and a reader has to skip the extra one to find the next block.
  if (data.size() % 2) o.u8(0);
  return o.b;
}

Bytes u32_data(std::uint32_t v, bool big = true) {
  Out o;
  o.big = big;
  o.u32(v);
  return o.b;
}

// Big-endian only, as Out starts out, so it suits PSD records and not a little-endian TIFF.
Bytes unicode_name(const std::u16string& name) {
  Out o;
  // The count is in UTF-16 units rather than bytes: "Named" stores 5 and is followed by 10 bytes.
  o.u32(static_cast<std::uint32_t>(name.size()));
  for (char16_t c : name) o.u16(c);
  return o.b;
}

// Raw channels of one colour each (and an alpha when asked).
std::vector<Channel> solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, int alpha = -1) {
  const std::size_t n = static_cast<std::size_t>(w) * h;
  std::vector<Channel> c = {{0, 0, Bytes(n, r)}, {1, 0, Bytes(n, g)}, {2, 0, Bytes(n, b)}};
  // Any value from 0 to 255 adds a transparency channel after the colours; the default of -1
  // leaves it out, and the layer should then come out opaque.
  if (alpha >= 0) c.push_back({-1, 0, Bytes(n, static_cast<std::uint8_t>(alpha))});
  return c;
}

// One row of PackBits per row: runs of the whole row.
Channel rle_solid(std::int16_t id, int w, int h, std::uint8_t value) {
  // The table of packed row lengths comes before the rows themselves; each row packs to two bytes,
  // a header and a value.
  Out o;
  for (int y = 0; y < h; ++y) o.u16(2);
  // As a signed byte the header -n repeats the next byte n + 1 times: for w = 3 it is -2, stored
  // as 0xFE, giving three copies. This holds for widths from 1 to 128.
  for (int y = 0; y < h; ++y) o.u8(static_cast<std::uint8_t>(1 - w)), o.u8(value);
  return {id, 1, o.b};
}

// Encodes the layer count, then one record per layer, then the channel data of all the layers in
// the same order. Records carry lengths but no offsets, so a reader that skips a wrong number of
// bytes for one channel misreads those after it.
Bytes layer_info(const std::vector<Record>& records, std::optional<std::int16_t> count, bool big) {
  Out o;
  o.big = big;
  // A given count replaces the true one without changing the records that follow, so a test can
  // declare 0, 8000 or a negative number.
  o.u16(static_cast<std::uint16_t>(count ? *count : static_cast<std::int16_t>(records.size())));
  for (const Record& r : records) {
    // The format's order is top, left, bottom, right: vertical before horizontal.
    o.u32(static_cast<std::uint32_t>(r.top)), o.u32(static_cast<std::uint32_t>(r.left));
    o.u32(static_cast<std::uint32_t>(r.bottom)), o.u32(static_cast<std::uint32_t>(r.right));
    o.u16(static_cast<std::uint16_t>(r.channels.size()));
    for (const Channel& c : r.channels) {
      o.u16(static_cast<std::uint16_t>(c.id));
      // The stored length includes the two bytes of the compression word, so an empty channel
      // declares 2.
      o.u32(static_cast<std::uint32_t>(c.data.size() + 2));
    }
    o.code("8BIM");
    o.code("norm");
    // Opacity, clipping, flags and a filler byte.
    o.u8(r.opacity), o.u8(0), o.u8(r.flags), o.u8(0);
    // Built apart because its total length has to be written in front of it.
    Out extra;
    extra.big = big;
    // Zero lengths for the layer mask and the blending ranges. These eight bytes are what the
    // padding below subtracts.
    extra.u32(0), extra.u32(0);
    // Length byte and name together are padded to a multiple of four: "abc" takes 4 bytes and
    // "abcd" takes 8.
    extra.u8(static_cast<unsigned>(r.name.size()));
    extra.text(r.name);
    while ((extra.b.size() - 8) % 4) extra.u8(0);
    extra.bytes(r.blocks);
    o.u32(static_cast<std::uint32_t>(extra.b.size()));
    o.bytes(extra.b);
  }
  // The second pass must follow the order of the first, since position alone ties data to its
  // channel.
  for (const Record& r : records)
    for (const Channel& c : r.channels) {
      o.u16(c.compression);
      o.bytes(c.data);
    }
  return o.b;
}

// An 8-bit file of `mode` and `depth` with the given records and a raw
// merged image of one grey level (none when `merged` is false).
Bytes psd(int w, int h, const std::vector<Record>& records, std::optional<std::int16_t> count = std::nullopt,
          bool merged = true, int depth = 8, int mode = 3) {
  // The sections follow in the order a PSD needs: header, colour mode data, resources, layers,
  // merged image.
  Out o;
  o.text("8BPS");
  o.u16(1);
  for (int i = 0; i < 6; ++i) o.u8(0);
  // Three channels, then height before width.
  o.u16(3), o.u32(static_cast<std::uint32_t>(h)), o.u32(static_cast<std::uint32_t>(w));
  o.u16(static_cast<std::uint16_t>(depth)), o.u16(static_cast<std::uint16_t>(mode));
  o.u32(0);  // colour mode data
  o.u32(0);  // image resources
  // An empty list alone writes a section of length zero; an explicit count still writes a layer
  // section, even when that count is 0.
  if (records.empty() && !count) {
    o.u32(0);
  } else {
    const Bytes info = layer_info(records, count, true);
    // The outer length covers the layer info plus two four-byte lengths, that of the info and that
    // of the global mask.
    o.u32(static_cast<std::uint32_t>(info.size() + 4 + 4));
    o.u32(static_cast<std::uint32_t>(info.size()));
    o.bytes(info);
    o.u32(0);  // global mask
  }
  if (merged) {
    // Compression 0, so the planes follow raw, one after another. At 16 bits a 4 x 3 plane takes 4
    // * 3 * 16 / 8 = 24 bytes.
    o.u16(0);
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < w * h * depth / 8; ++i) o.u8(90);
  }
  return o.b;
}

std::optional<LayeredImport> parse(const Bytes& b, std::string_view ext = "psd") {
  return WexoLayeredImageParser::parse(std::span<const std::uint8_t>(b.data(), b.size()), ext);
}

// Names in the parser's order, which runs from the bottom layer to the top one.
std::vector<std::string> names(const LayeredImport& imported) {
  std::vector<std::string> out;
  for (const WexoImportedLayer& l : imported.layers) out.push_back(l.name);
  return out;
}

// Place and size are given vertical first, top, left, h, w, while solid takes the width first.
Record pixel_layer(std::string name, int top, int left, int h, int w, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                   int alpha = -1) {
  Record rec;
  rec.top = top, rec.left = left, rec.bottom = top + h, rec.right = left + w;
  rec.channels = solid(w, h, r, g, b, alpha);
  rec.name = std::move(name);
  return rec;
}

// A record that marks a group rather than a picture. Type 3 lies below the group's members and
// starts it, reading from the bottom; type 1 or 2 is the group's own record above them, whose
// name, opacity and flags apply to the group.
Record divider(std::uint32_t type, std::string name = "</Layer group>", std::uint8_t opacity = 255,
               std::uint8_t flags = 0) {
  Record rec;
  rec.name = std::move(name);
  rec.opacity = opacity;
  rec.flags = flags;
  // Channels without samples still write a compression word each, eight bytes in all, which the
  // parser must step over to reach the next layer's data.
  rec.channels = {{0, 0, {}}, {1, 0, {}}, {2, 0, {}}, {-1, 0, {}}};
  rec.blocks = block("lsct", u32_data(type));
  return rec;
}

// The low layer is raw with transparency and lies inside the canvas; the high one is PackBits
// without transparency, hidden, and starts one row above the canvas.
TEST(LayeredImport, psd_layers_keep_their_place_pixels_visibility_and_opacity) {
  Record low = pixel_layer("Low", 1, 2, 3, 4, 10, 20, 30, 200);
  Record high;
  high.top = -1, high.left = 5, high.bottom = 1, high.right = 8;
  high.channels = {rle_solid(0, 3, 2, 7), rle_solid(1, 3, 2, 8), rle_solid(2, 3, 2, 9)};
  high.name = "High";
  high.opacity = 128;
  high.flags = 2;
  const std::optional<LayeredImport> imported = parse(psd(10, 6, {low, high}));
  ASSERT_TRUE(imported);
  EXPECT_EQ(imported->width, 10);
  EXPECT_EQ(imported->height, 6);
  ASSERT_EQ(names(*imported), (std::vector<std::string>{"Low", "High"}));
  const WexoImportedLayer& a = imported->layers[0];
  // The record's top 1 and left 2 come out as y 1 and x 2, unclipped; the second layer likewise
  // keeps its y of -1.
  EXPECT_EQ((std::vector<int>{a.x, a.y, a.width, a.height}), (std::vector<int>{2, 1, 4, 3}));
  EXPECT_TRUE(a.visible);
  EXPECT_DOUBLE_EQ(a.opacity, 1.0);
  ASSERT_TRUE(a.image);
  EXPECT_EQ(a.image->rgba, ([] {
              Bytes px;
              for (int i = 0; i < 12; ++i) px.insert(px.end(), {10, 20, 30, 200});
              return px;
            }()));
  const WexoImportedLayer& b = imported->layers[1];
  EXPECT_EQ((std::vector<int>{b.x, b.y, b.width, b.height}), (std::vector<int>{5, -1, 3, 2}));
  EXPECT_FALSE(b.visible);
  EXPECT_DOUBLE_EQ(b.opacity, 128 / 255.0);
  ASSERT_TRUE(b.image);
  // The layer has no transparency channel, so its fourth sample has to be filled in as 255.
  for (std::size_t i = 0; i < b.image->rgba.size(); i += 4)
    ASSERT_EQ(Bytes(b.image->rgba.begin() + i, b.image->rgba.begin() + i + 4), (Bytes{7, 8, 9, 255})) << i;
}

// A negative count means its absolute value, here three layers. The other cases fall back to the
// merged image, which arrives as one layer named "Background" that covers the canvas.
TEST(LayeredImport, layer_counts_and_refused_structures_choose_between_layers_and_the_merged_image) {
  const std::vector<Record> three = {pixel_layer("A", 0, 0, 2, 2, 1, 1, 1), pixel_layer("B", 0, 0, 2, 2, 2, 2, 2),
                                     pixel_layer("C", 0, 0, 2, 2, 3, 3, 3)};
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"negative count (merged alpha)", psd(4, 3, three, -3), {"A", "B", "C"}},
      {"count 0", psd(4, 3, three, 0), {"Background"}},
      {"count 8000", psd(4, 3, three, 8000), {"Background"}},
      {"no layer section", psd(4, 3, {}), {"Background"}},
      {"16 bits", psd(4, 3, three, std::nullopt, true, 16), {"Background"}},
      {"Grayscale mode", psd(4, 3, three, std::nullopt, true, 8, 1), {"Background"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<LayeredImport> imported = parse(c.file);
    ASSERT_TRUE(imported);
    EXPECT_EQ(names(*imported), c.expected);
    EXPECT_EQ(imported->width, 4);
    EXPECT_EQ(imported->height, 3);
    if (c.expected.front() == "Background") {
      const WexoImportedLayer& flat = imported->layers.front();
      ASSERT_TRUE(flat.image);
      EXPECT_EQ((std::vector<int>{flat.width, flat.height}), (std::vector<int>{4, 3}));
    }
  }
  // A wrong blend signature refuses the records; without a merged image
  // nothing is left.
  Bytes broken = psd(4, 3, three, std::nullopt, false);
  // Searching for signature and blend mode together finds the first layer record and not some
  // other use of "8BIM".
  const std::size_t at = std::string(broken.begin(), broken.end()).find("8BIMnorm");
  ASSERT_NE(at, std::string::npos);
  broken[at] = 'X';
  EXPECT_FALSE(parse(broken));
  // A bare signature ends before the header does, and other formats are not taken up at all, so
  // both give no result.
  EXPECT_FALSE(parse(Bytes{'8', 'B', 'P', 'S'}));
  EXPECT_FALSE(parse(Bytes{'G', 'I', 'F', '8'}, "gif"));
}

// The inner group sits inside the outer one, so records 1 and 3 open two levels and the next two
// group records close them, innermost first.
TEST(LayeredImport, groups_dissolve_and_carry_their_visibility_and_opacity_down) {
  // Bottom first: the bounding divider, the members, the group's own record.
  const std::vector<Record> records = {
      pixel_layer("Under", 0, 0, 1, 1, 1, 1, 1),
      divider(3),
      pixel_layer("Member", 0, 0, 1, 1, 2, 2, 2),
      divider(3),
      pixel_layer("Inner", 0, 0, 1, 1, 3, 3, 3),
      divider(1, "Inner group", 51),
      divider(2, "Outer group", 128, 2),
      pixel_layer("Over", 0, 0, 1, 1, 4, 4, 4),
  };
  const std::optional<LayeredImport> imported = parse(psd(2, 2, records));
  ASSERT_TRUE(imported);
  // Neither dividers nor group records become layers; just the four pixel layers are left.
  ASSERT_EQ(names(*imported), (std::vector<std::string>{"Under", "Member", "Inner", "Over"}));
  const std::vector<bool> visible = {true, false, false, true};
  // Opacities multiply on the way down: "Inner" gets 128/255 * 51/255, about 0.1. It is also
  // hidden, because the outer group is, although its own group is visible.
  const std::vector<double> opacity = {1.0, 128 / 255.0, 128 / 255.0 * 51 / 255.0, 1.0};
  for (std::size_t i = 0; i < visible.size(); ++i) {
    EXPECT_EQ(imported->layers[i].visible, visible[i]) << i;
    EXPECT_NEAR(imported->layers[i].opacity, opacity[i], 1e-12) << i;
    ASSERT_TRUE(imported->layers[i].image) << i;
    // The layers were filled with 1 to 4 from the bottom up, so a slip in the channel data would
    // show as a wrong level.
    EXPECT_EQ(imported->layers[i].image->rgba[0], i + 1) << "channel data after a divider stays in step";
  }
}

// The kind is recognised by the key of a block, whose contents are zero bytes here, so the key
// alone has to be enough.
TEST(LayeredImport, names_are_made_unique_and_carry_the_kind_word) {
  Record text = pixel_layer("Title", 0, 0, 1, 1, 0, 0, 0);
  text.blocks = block("TySh", Bytes(6, 0));
  Record fill = pixel_layer("Colour", 0, 0, 1, 1, 0, 0, 0);
  fill.blocks = block("SoCo", Bytes(4, 0));
  Record curves = pixel_layer("Curves", 0, 0, 1, 1, 0, 0, 0);
  curves.blocks = block("curv", Bytes(2, 0));
  Record placed = pixel_layer("Logo", 0, 0, 1, 1, 0, 0, 0);
  placed.blocks = block("PlLd", Bytes(3, 0));
  Record unicode = pixel_layer("Ascii", 0, 0, 1, 1, 0, 0, 0);
  // The Unicode name takes precedence over the record's byte name, so "Ascii" must not appear in
  // the result.
  unicode.blocks = block("luni", unicode_name(u"Caf\u00e9 <1>"));
  Record roman = pixel_layer(std::string("Caf\x8E", 4), 0, 0, 1, 1, 0, 0, 0);  // Mac OS Roman é
  Record empty;  // no bounds: no image and the plain name
  empty.channels = {{0, 0, {}}, {1, 0, {}}, {2, 0, {}}};
  const std::vector<Record> records = {
      pixel_layer("Layer 1", 0, 0, 1, 1, 0, 0, 0),
      pixel_layer("Layer 1", 0, 0, 1, 1, 0, 0, 0),
      pixel_layer("", 0, 0, 1, 1, 0, 0, 0),
      pixel_layer("Layer 2", 0, 0, 1, 1, 0, 0, 0),
      pixel_layer("", 0, 0, 1, 1, 0, 0, 0),
      text, fill, curves, placed, unicode, roman, empty,
  };
  const std::optional<LayeredImport> imported = parse(psd(1, 1, records));
  ASSERT_TRUE(imported);
  // A taken name gets the first free number from 2 up. The unnamed layers start from "Layer": the
  // first is free to use it, the second finds "Layer 2" taken and becomes "Layer 3", and the last
  // becomes "Layer 4".
  EXPECT_EQ(names(*imported),
            (std::vector<std::string>{"Layer 1", "Layer 1 2", "Layer", "Layer 2", "Layer 3", "Testo: Title",
                                      "Riempimento: Colour", "Regolazione: Curves", "Smart Object: Logo",
                                      "Caf\u00e9 <1>", "Caf\u00e9", "Layer 4"}));
  const WexoImportedLayer& last = imported->layers.back();
  EXPECT_FALSE(last.image);
  EXPECT_EQ(last.width, 0);
  EXPECT_EQ(last.height, 0);
  EXPECT_TRUE(imported->layers[5].image) << "a text layer keeps what its channels hold";
}

// One layer that cannot be decoded must not cost the file its other layers.
TEST(LayeredImport, undecodable_layers_keep_their_name_and_bounds_and_the_next_layer_still_decodes) {
  Record zip = pixel_layer("Zipped", 0, 0, 2, 2, 0, 0, 0);
  // None of these is a zlib stream. Their lengths differ, so the next layer is found only if each
  // stored length is used.
  zip.channels = {{0, 2, Bytes(9, 0x78)}, {1, 2, Bytes(5, 1)}, {2, 2, Bytes(7, 2)}};
  Record grey = pixel_layer("Grey", 0, 0, 2, 2, 0, 0, 0);
  // One colour channel out of three is not enough to make an RGB picture.
  grey.channels = {{0, 0, Bytes(4, 50)}};
  Record short_data = pixel_layer("Short", 0, 0, 2, 2, 0, 0, 0);
  // A 2 x 2 plane needs four samples and blue now has three; the stored length shrinks with it, so
  // the layers that follow stay aligned.
  short_data.channels[2].data.resize(3);
  Record opaque = pixel_layer("No alpha", 0, 0, 2, 2, 5, 6, 7);
  Record masked = pixel_layer("Masked", 0, 0, 2, 2, 8, 9, 10, 77);
  masked.channels.push_back({-2, 2, Bytes(6, 0x78)});  // a ZIP user mask takes nothing away
  const std::optional<LayeredImport> imported = parse(psd(2, 2, {zip, grey, short_data, opaque, masked}));
  ASSERT_TRUE(imported);
  EXPECT_EQ(names(*imported),
            (std::vector<std::string>{"Livello non supportato: Zipped", "Livello non supportato: Grey",
                                      "Livello non supportato: Short", "No alpha", "Masked"}));
  // The bounds survive without an image.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(imported->layers[i].image) << i;
    EXPECT_EQ(imported->layers[i].width, 2);
  }
  ASSERT_TRUE(imported->layers[3].image);
  EXPECT_EQ(Bytes(imported->layers[3].image->rgba.begin(), imported->layers[3].image->rgba.begin() + 4),
            (Bytes{5, 6, 7, 255}));
  ASSERT_TRUE(imported->layers[4].image);
  EXPECT_EQ(Bytes(imported->layers[4].image->rgba.begin(), imported->layers[4].image->rgba.begin() + 4),
            (Bytes{8, 9, 10, 77}));
}

// zlib's stream of `samples` (rows of `w`), of each row's differences when
// `predicted`.
Bytes zipped(Bytes samples, int w, bool predicted) {
  // Runs from right to left so that each subtraction still sees the original left neighbour. A row
  // of 10, 15, 12 becomes 10, 5, 253, the last being -3 modulo 256; the first sample of a row
  // stays as it is.
  if (predicted)
    for (std::size_t row = 0; row < samples.size(); row += static_cast<std::size_t>(w))
      for (int x = w - 1; x > 0; --x)
        samples[row + x] = static_cast<std::uint8_t>(samples[row + x] - samples[row + x - 1]);
  // The size goes in as the room available and comes back as the bytes used, hence the resize
  // after the call.
  uLongf size = compressBound(static_cast<uLong>(samples.size()));
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, samples.data(), static_cast<uLong>(samples.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

// Checks both ZIP compressions against the same picture, then streams that do not match their
// declared compression.
TEST(LayeredImport, zip_channels_inflate_with_and_without_prediction) {
  constexpr int w = 5, h = 3;
  // Channel c (alpha as 3) at x, y; rows that vary so that prediction shows.
  const auto sample = [](int c, int x, int y) { return static_cast<std::uint8_t>(x * 40 + y * 7 + c * 50 + x * x); };
  // Channels are stored as whole planes, one after another.
  std::vector<Bytes> planes(4);
  for (int c = 0; c < 4; ++c)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) planes[c].push_back(sample(c, x, y));
  // The parser returns the samples interleaved as RGBA, so the channel loop is the innermost here.
  Bytes expected;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) expected.push_back(sample(c, x, y));
  struct Case {
    const char* what;
    std::uint16_t compression;
    bool predicted;
    // Six bytes hold the start of a stream but not its end.
    std::size_t keep;  // bytes of each stream kept; 0 for all
    // When false, either no image or a wrong one is accepted, but never the expected pixels.
    bool decodes;
  };
  const Case cases[] = {
      {"ZIP", 2, false, 0, true},
      {"ZIP with prediction", 3, true, 0, true},
      {"predicted rows stored as ZIP without", 2, true, 0, false},
      {"a stream cut short", 2, false, 6, false},
      {"an unknown compression", 4, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Record zip = pixel_layer("Z", 0, 0, h, w, 0, 0, 0);
    zip.channels.clear();
    for (int k = 0; k < 4; ++k) {
      Bytes stream = zipped(planes[k], w, c.predicted);
      if (c.keep != 0) stream.resize(c.keep);
      // The fourth plane is the transparency, whose id is -1 and not 3.
      zip.channels.push_back({static_cast<std::int16_t>(k == 3 ? -1 : k), c.compression, stream});
    }
    const std::optional<LayeredImport> imported = parse(psd(w, h, {zip, pixel_layer("Next", 0, 0, 1, 1, 9, 8, 7)}));
    ASSERT_TRUE(imported);
    ASSERT_EQ(imported->layers.size(), 2u);
    const WexoImportedLayer& layer = imported->layers[0];
    EXPECT_EQ((std::vector<int>{layer.width, layer.height}), (std::vector<int>{w, h}));
    if (c.decodes) {
      EXPECT_EQ(layer.name, "Z");
      ASSERT_TRUE(layer.image);
      EXPECT_EQ(layer.image->rgba, expected);
    } else if (layer.image) {
      // Row differences declared as plain ZIP still inflate to the right number of bytes, so the
      // parser may return an image; it just cannot equal the original.
      EXPECT_NE(layer.image->rgba, expected);
    } else {
      EXPECT_EQ(layer.name, "Livello non supportato: Z");
    }
    ASSERT_TRUE(imported->layers[1].image) << "the next layer's channels stay in step";
    EXPECT_EQ(imported->layers[1].image->rgba, (Bytes{9, 8, 7, 255}));
  }
}

// Lengths 0, 3, 4 and 7 make 1, 4, 5 and 8 bytes with the length byte, padded to 4, 4, 8 and 8. A
// wrong padding rule would miss the "luni" block, and the byte name would appear instead of
// "Named".
TEST(LayeredImport, names_take_a_multiple_of_four_bytes_with_their_length) {
  for (const std::string name : {"", "abc", "abcd", "abcdefg"}) {
    SCOPED_TRACE(name);
    Record first = pixel_layer(name, 0, 0, 1, 1, 11, 0, 0);
    first.blocks = block("luni", unicode_name(u"Named"));
    const std::optional<LayeredImport> imported = parse(psd(1, 1, {first, pixel_layer("Next", 0, 0, 1, 1, 22, 0, 0)}));
    ASSERT_TRUE(imported);
    EXPECT_EQ(names(*imported), (std::vector<std::string>{"Named", "Next"})) << "blocks are found after the padding";
  }
}

TEST(LayeredImport, implausible_layer_sizes_are_left_without_pixels) {
  // A layer claiming 100000 x 100000 pixels in a file of a few hundred
  // bytes, raw and as RLE rows.
  Record huge_raw;
  // Top and left stay 0, so the layer claims 10 billion pixels; channels of eight bytes cannot
  // fill it.
  huge_raw.bottom = 100000, huge_raw.right = 100000;
  huge_raw.channels = {{0, 0, Bytes(8, 0)}, {1, 0, Bytes(8, 0)}, {2, 0, Bytes(8, 0)}};
  huge_raw.name = "Huge";
  Record huge_rle = huge_raw;
  huge_rle.channels = {{0, 1, Bytes(8, 0)}, {1, 1, Bytes(8, 0)}, {2, 1, Bytes(8, 0)}};
  // ZIP streams that would inflate to the whole layer: far more pixels than
  // their bytes can hold.
  Record huge_zip = huge_raw;
  huge_zip.channels.clear();
  // Each stream inflates to 1 MiB of zeros, so the streams themselves are valid and only the
  // declared size is out of proportion.
  for (std::int16_t id = 0; id < 3; ++id)
    huge_zip.channels.push_back({id, 3, zipped(Bytes(1 << 20, 0), 1024, false)});
  // Gives the whole import one shared pixel allowance; the small layer at the end must still find
  // room in it after three refusals.
  const photodoc::ImportScope scope;
  // Written without a merged image, so the result can come only from the layer records.
  const std::optional<LayeredImport> imported = parse(
      psd(2, 2, {huge_raw, huge_rle, huge_zip, pixel_layer("Small", 0, 0, 1, 1, 3, 3, 3)}, std::nullopt, false));
  ASSERT_TRUE(imported);
  // Equal names are numbered after the kind word has been added, so the number comes last.
  EXPECT_EQ(names(*imported), (std::vector<std::string>{"Livello non supportato: Huge", "Livello non supportato: Huge 2",
                                                        "Livello non supportato: Huge 3", "Small"}));
  EXPECT_TRUE(imported->layers[3].image);
}

// The file mixes groups, PackBits, a Unicode name and raw data, so that the cuts fall inside each
// of these structures.
TEST(LayeredImport, every_cut_of_a_layered_file_is_read_within_its_bytes) {
  Record rle = pixel_layer("R", 0, 0, 3, 3, 0, 0, 0);
  rle.channels = {rle_solid(0, 3, 3, 1), rle_solid(1, 3, 3, 2), rle_solid(2, 3, 3, 3), rle_solid(-1, 3, 3, 4)};
  rle.blocks = block("luni", unicode_name(u"Unicode"));
  const Bytes whole = psd(3, 3, {divider(3), rle, divider(1, "G"), pixel_layer("P", 1, 1, 2, 2, 5, 5, 5)});
  for (std::size_t n = 0; n < whole.size(); ++n) {
    // A separate vector of n bytes, so a read past the cut does not land in the rest of the file.
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    const std::optional<LayeredImport> imported = parse(cut);
    // A cut may give nothing, but a result without layers is not allowed.
    if (imported) ASSERT_FALSE(imported->layers.empty()) << n;
  }
  // Shows that the uncut file is sound, as otherwise the loop could pass by refusing everything.
  ASSERT_TRUE(parse(whole));
}

// A TIFF holding only the tags the layered import reads and the layer block.
Bytes layered_tiff(bool big, const Bytes& layers_key_data, const char* key = "Layr", bool sized = true) {
  Out o;
  o.big = big;
  o.text(big ? "MM" : "II");
  o.u16(42);
  // The directory starts right after the eight-byte header.
  o.u32(8);
  Out data;
  data.big = big;
  // The layer data begins with this text and its terminating zero, in the same order for both byte
  // orders.
  data.text("Adobe Photoshop Document Data Block");
  data.u8(0);
  // An unrelated block of odd length comes first, so the parser has to skip it with its padding
  // before it reaches the layers.
  data.bytes(block("Patt", Bytes(3, 0), big));
  data.bytes(block(key, layers_key_data, big));
  const int entries = sized ? 3 : 1;
  o.u16(static_cast<unsigned>(entries));
  // Header 8, entry count 2, twelve per entry and four for the next directory: the data starts at
  // 50 with three entries and at 26 with one.
  const std::uint32_t data_at = 8 + 2 + 12 * entries + 4;
  if (sized) {
    // Width 6 as a 16-bit value fills the first half of the four-byte value field, so two zero
    // bytes follow. The height in the next entry is 32-bit and fills the field, which makes the
    // parser handle both types.
    o.u16(256), o.u16(3), o.u32(1), o.u16(6), o.u16(0);
    o.u16(257), o.u16(4), o.u32(1), o.u32(4);
  }
  // The block does not fit in the value field, so the entry holds its offset instead.
  o.u16(37724), o.u16(7), o.u32(static_cast<std::uint32_t>(data.b.size())), o.u32(data_at);
  // No further directory: the file has a single page.
  o.u32(0);
  o.bytes(data.b);
  return o.b;
}

// The same two layers are written in four ways, with each byte order and with or without the size
// tags, and must read the same.
TEST(LayeredImport, tiff_layer_blocks_read_alike_in_both_byte_orders) {
  const std::vector<Record> records = {pixel_layer("One", 0, 0, 2, 3, 1, 2, 3), pixel_layer("Two", 2, 4, 3, 5, 4, 5, 6)};
  std::vector<LayeredImport> results;
  for (const bool big : {true, false}) {
    for (const bool sized : {true, false}) {
      SCOPED_TRACE(std::string(big ? "MM" : "II") + (sized ? " sized" : " unsized"));
      // The layer info has to be encoded in the byte order of the TIFF around it.
      const std::optional<LayeredImport> imported = parse(layered_tiff(big, layer_info(records, {}, big), "Layr", sized), "tif");
      ASSERT_TRUE(imported);
      EXPECT_EQ(names(*imported), (std::vector<std::string>{"One", "Two"}));
      // Without ImageWidth and ImageLength the canvas reaches the layers' far edges.
      EXPECT_EQ(imported->width, sized ? 6 : 9);
      // The second layer starts at row 2, column 4 and is 3 high and 5 wide, so the far edges are
      // 4 + 5 = 9 and 2 + 3 = 5.
      EXPECT_EQ(imported->height, sized ? 4 : 5);
      ASSERT_TRUE(imported->layers[1].image);
      EXPECT_EQ(Bytes(imported->layers[1].image->rgba.begin(), imported->layers[1].image->rgba.begin() + 4),
                (Bytes{4, 5, 6, 255}));
    }
  }
  // 16-bit layer data only: a single-image file gives nothing.
  EXPECT_FALSE(parse(layered_tiff(true, layer_info(records, {}, true), "Lr16"), "tif"));
}

std::string temp_path(const char* name) { return ::testing::TempDir() + name; }

// Pages of `w` x `h` RGB, each one grey level.
Bytes pages_tiff(const std::vector<std::pair<int, int>>& sizes, const std::vector<std::uint8_t>& levels) {
  // libtiff writes to a path, so the pages go through a temporary file that is read back and
  // removed. The name is fixed, so calls have to run one after another.
  const std::string path = temp_path("layered_import_pages.tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  EXPECT_NE(tif, nullptr);
  for (std::size_t p = 0; p < sizes.size(); ++p) {
    const auto [w, h] = sizes[p];
    // The tags are set anew for each page, because writing a directory starts the next one empty.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Puts the whole page in one strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    Bytes row(static_cast<std::size_t>(w) * 3, levels[p]);
    for (int y = 0; y < h; ++y) TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0);
    // Ends the page; the next pass of the loop begins another.
    TIFFWriteDirectory(tif);
  }
  // The file must be closed before it is read back, so that all of it is on disk.
  TIFFClose(tif);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  Bytes bytes;
  // An int keeps the byte 0xFF apart from EOF, which a char could not.
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(f);
  std::remove(path.c_str());
  return bytes;
}

// Layers are listed from the bottom up, so the last page comes first in the list and page one
// comes last, on top. The pages differ in size and level, which shows which page each layer came
// from.
TEST(LayeredImport, tiff_pages_without_a_layer_block_become_layers_first_page_on_top) {
  const std::optional<LayeredImport> imported = parse(pages_tiff({{4, 3}, {6, 5}}, {40, 200}), "tiff");
  ASSERT_TRUE(imported);
  EXPECT_EQ(names(*imported), (std::vector<std::string>{"Layer 2", "Layer 1"}));
  EXPECT_EQ(imported->width, 6) << "the canvas is the last page's";
  EXPECT_EQ(imported->height, 5);
  ASSERT_TRUE(imported->layers[0].image && imported->layers[1].image);
  EXPECT_EQ(imported->layers[0].image->rgba[0], 200);
  EXPECT_EQ(imported->layers[1].image->rgba[0], 40);
  EXPECT_EQ(imported->layers[1].width, 4);
  EXPECT_FALSE(parse(pages_tiff({{4, 3}}, {40}), "tiff")) << "a single page is no layered file";
}

// The three layers cover an image with opacity, a hidden layer and one with bounds but no image;
// their names hold the characters that XML needs escaped.
TEST(LayeredImport, svg_text_holds_one_group_per_layer) {
  std::vector<WexoImportedLayer> layers(3);
  layers[0].name = "Half & <half>";
  // 128/255 is 0.50196..., written with three decimals as 0.502.
  layers[0].opacity = 128 / 255.0;
  layers[0].x = -2, layers[0].y = 3, layers[0].width = 1, layers[0].height = 1;
  layers[0].image = phototiff::ImportedImage{1, 1, {255, 0, 0, 255}};
  layers[1].name = "Hidden \"q\" 'a'";
  layers[1].visible = false;
  // So close to 1 that no opacity attribute is expected, as for a fully opaque layer.
  layers[1].opacity = 0.9995;
  layers[2].name = "Empty";
  layers[2].width = 5, layers[2].height = 5;  // no image: the title only
  const std::string svg = WexoLayeredImageParser::svgFromLayers(7, 4, layers);
  const std::string ns(phototiff::kLayeredImportNamespace);
  // Stops a few characters into the base64 text, where PNG files are still alike; the compressed
  // bytes further on may vary with the encoder.
  const std::string expected_start =
      "<svg width=\"7\" height=\"4\" viewBox=\"0 0 7 4\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:se=\"" + ns +
      "\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
      " <g class=\"layer\" opacity=\"0.502\">\n"
      "  <se:title>Half &amp; &lt;half&gt;</se:title>\n"
      "  <image x=\"-2\" y=\"3\" width=\"1\" height=\"1\" xlink:href=\"data:image/png;base64,iVBORw0KGgo";
  EXPECT_EQ(svg.substr(0, expected_start.size()), expected_start);
  const std::string expected_end =
      "\"/>\n"
      " </g>\n"
      " <g class=\"layer\" display=\"none\">\n"
      "  <se:title>Hidden &quot;q&quot; &apos;a&apos;</se:title>\n"
      " </g>\n"
      " <g class=\"layer\">\n"
      "  <se:title>Empty</se:title>\n"
      " </g>\n"
      "</svg>\n";
  // Without this the subtraction below would wrap around for a short text, and substr would throw.
  ASSERT_GE(svg.size(), expected_end.size());
  EXPECT_EQ(svg.substr(svg.size() - expected_end.size()), expected_end);
}

// A read either returns the whole value and advances, or returns nothing and stays where it was.
TEST(LayeredImport, reader_reads_only_what_is_there) {
  const Bytes data = {'8', 'B', 'I', 'M', 0x12, 0x34, 0x56};
  // Starts at offset 0 as little-endian, so codes come out reversed and the bytes 12 34 read as
  // 0x3412.
  WexoLayeredImageParser::Reader little{data, 0, false};
  EXPECT_EQ(little.readFourCC(), "MIB8");
  EXPECT_EQ(little.readU16(), 0x3412);
  EXPECT_FALSE(little.readU32()) << "two bytes short";
  EXPECT_EQ(little.pos, 6) << "a failed read moves nothing";
  EXPECT_FALSE(little.read(-1));
  EXPECT_FALSE(little.read(2));
  // The failed reads before this left the last byte in place, so it can still be read.
  EXPECT_EQ(little.read(1), (Bytes{0x56}));
  WexoLayeredImageParser::Reader big{data, 4, true};
  EXPECT_EQ(big.readU16(), 0x1234);
  // A code must be ASCII, and 0x80 is the first value beyond it.
  const Bytes non_ascii = {0x80, 'A', 'B', 'C'};
  WexoLayeredImageParser::Reader r{non_ascii, 0, true};
  EXPECT_FALSE(r.readFourCC());
  // Offset 3 is the last at which four bytes fit into seven: 'M' is 0x4D, followed by 12 34 56.
  // Offset 4 would need an eighth byte.
  EXPECT_EQ(WexoLayeredImageParser::u32At(data, 3, true), 0x4D123456u);
  EXPECT_FALSE(WexoLayeredImageParser::u32At(data, 4, true));
  // A negative offset is refused rather than turned into a huge unsigned one.
  EXPECT_FALSE(WexoLayeredImageParser::u16At(data, -1, true));
}

}  // namespace
