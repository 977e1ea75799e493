// Paint Shop Pro files from a small writer of the documented layout (no
// Debian package writes them), cross-read by GIMP's loader where it exists.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <set>

#include "raster-engine/compositor/layer_blend.h"
#include "platform/byte_order.h"
#include "raster-formats/import/import_dispatcher.h"
#include "raster-formats/psp/psp_reader.h"
#include "raster-formats/tests/allocation_meter.h"
#include "raster-formats/tests/layered_fixtures.h"

namespace {

using fixtures::Bytes;
using photodoc::DivuzDocument;
using photodoc::IRect;
using photodoc::PixelLayer;

// Samples are held before compression; channel_block packs them and writes both lengths. The tests
// fill this struct and the next by position, so the order of the fields is part of how they are
// used.
struct PspChannel {
  std::uint16_t bitmap_type = 0;  // 0 image, 1 transparency, 2 user mask
  std::uint16_t channel_type = 0;  // 0 first, 1 red, 2 green, 3 blue
  Bytes samples;                  // stored rows (packed for 1- and 4-bit files)
};

// The corner is relative to the canvas and may be negative. The writer stores right and bottom as
// left + width and top + height, and for a mask layer puts the rectangle in the mask's slot
// instead of the image's. Zero flags make a hidden layer.
struct PspLayer {
  std::string name;
  std::uint8_t type = 1;  // 1 raster, 6 mask, 3 vector
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  std::uint8_t opacity = 255, blend = 0, flags = 1;
  std::vector<PspChannel> channels;
};

// The defaults give a version 5 file with RLE data, 24 bits deep and 8 × 6 pixels, so a test sets
// only the fields it is about.
struct PspSpec {
  std::uint16_t major = 5;
  std::uint16_t compression = 1;
  std::uint16_t depth = 24;
  bool greyscale = false;
  std::int32_t width = 8, height = 6;
  // Declared length of the attributes chunk, with the four bytes of this field counted in:
  // 4+4+4+8+1+2+2+2+4+1+4+4+2+4 = 46. Changing it changes only the number written, not the bytes
  // that follow, so a test can declare a chunk that is too short.
  std::uint32_t attributes_chunk = 46;
  std::vector<std::array<std::uint8_t, 3>> palette;  // RGB
  std::vector<PspLayer> layers;
  Bytes jpeg_composite;  // a composite bank holding this JPEG stream
};

// Numbers are stored low byte first: major version 5 becomes 05 00. The version 2.1 case patches a
// single byte of each version field and depends on this.
void u16(Bytes& out, std::uint32_t v) { platform::append_uint(&out, v, 2, true); }
void u32(Bytes& out, std::uint32_t v) { platform::append_uint(&out, v, 4, true); }
// The file order is left, top, right, bottom, while IRect in the expectations below is written
// top, left, bottom, right.
void rect(Bytes& out, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  for (std::int32_t v : {l, t, r, b}) u32(out, static_cast<std::uint32_t>(v));
}

// A block: the marker, the id, for version 3 the initial length, the total.
void block(Bytes& out, const PspSpec& spec, std::uint16_t id, const Bytes& data, std::uint32_t initial = 0) {
  // This header is 4 + 2 + 4 = 10 bytes long, or 14 in version 3 with the extra length.
  // channels_sharing_one_stream finds its fields by the 10.
  out.insert(out.end(), {'~', 'B', 'K', 0});
  u16(out, id);
  // The initial length covers the fields ahead of any nested block or packed data. Other versions
  // have no place for it, so callers may pass it whatever the version.
  if (spec.major == 3) u32(out, initial);
  // The total counts the data after the header, not the header itself.
  u32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
}

// Compression 0 stores the bytes as they are, 2 uses zlib, and any other value falls through to
// RLE. That includes 3, which a refusal test declares without needing real JPEG data.
Bytes compress(const PspSpec& spec, const Bytes& raw) {
  if (spec.compression == 0) return raw;
  if (spec.compression == 2) {
    // compressBound gives the largest size the result can have, so compress2 has room enough. It
    // then sets size to the bytes used, and the buffer is cut to that.
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), raw.size(), 6);
    out.resize(size);
    return out;
  }
  Bytes out;  // RLE: repeats where three or more bytes agree, copies between
  std::size_t i = 0;
  while (i < raw.size()) {
    // A run stops at 127 because its count byte is 128 + run, and 128 + 127 = 255 is the most a
    // byte holds. Longer runs are split into several pairs.
    std::size_t run = 1;
    while (i + run < raw.size() && raw[i + run] == raw[i] && run < 127) ++run;
    if (run >= 3) {
      // Five equal bytes of value 9 become the pair 133, 9.
      out.push_back(static_cast<std::uint8_t>(128 + run));
      out.push_back(raw[i]);
      i += run;
      continue;
    }
    // A copy is not searched for runs: 1, 2, 2, 2 is written as 4, 1, 2, 2, 2. The limit of 100
    // keeps the count under 128, where repeat counts begin.
    const std::size_t n = std::min<std::size_t>(raw.size() - i, 100);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(i), raw.begin() + static_cast<std::ptrdiff_t>(i + n));
    i += n;
  }
  return out;
}

Bytes channel_block(const PspSpec& spec, const PspChannel& channel) {
  const Bytes packed = compress(spec, channel.samples);
  Bytes data;
  // The chunk length includes itself: 4 + 4 + 4 + 2 + 2 = 16. A reader finds the packed bytes by
  // skipping this many from the start of the block's data.
  if (spec.major >= 4) u32(data, 16);
  // The packed length comes first and the unpacked length second.
  u32(data, static_cast<std::uint32_t>(packed.size()));
  u32(data, static_cast<std::uint32_t>(channel.samples.size()));
  u16(data, channel.bitmap_type);
  u16(data, channel.channel_type);
  // Taken before the packed bytes are added, so a version 3 block gets 12, the size of the fields
  // alone.
  const auto initial = static_cast<std::uint32_t>(data.size());
  data.insert(data.end(), packed.begin(), packed.end());
  Bytes out;
  block(out, spec, 5, data, initial);
  return out;
}

// Version 3 writes fields at set offsets with one channel count; later versions write two chunks
// that carry their own lengths. Both end with the channel blocks nested in the layer block, so its
// total length covers them.
Bytes layer_block(const PspSpec& spec, const PspLayer& layer) {
  Bytes data;
  const bool mask = layer.type == 6;
  // Each of the two helpers writes a pair of rectangles, the place on the canvas and then the same
  // size from the origin. Just one pair is filled and the other is zero, depending on whether the
  // layer is a mask.
  const auto image_rect = [&](Bytes& out) {
    if (mask) {
      rect(out, 0, 0, 0, 0);
      rect(out, 0, 0, 0, 0);
    } else {
      rect(out, layer.left, layer.top, layer.left + layer.width, layer.top + layer.height);
      rect(out, 0, 0, layer.width, layer.height);
    }
  };
  const auto mask_rect = [&](Bytes& out) {
    if (mask) {
      rect(out, layer.left, layer.top, layer.left + layer.width, layer.top + layer.height);
      rect(out, 0, 0, layer.width, layer.height);
    } else {
      rect(out, 0, 0, 0, 0);
      rect(out, 0, 0, 0, 0);
    }
  };
  Bytes channels;
  for (const PspChannel& c : layer.channels) {
    const Bytes b = channel_block(spec, c);
    channels.insert(channels.end(), b.begin(), b.end());
  }
  if (spec.major == 3) {
    Bytes name(256, 0);
    // At most 255 bytes are copied into the zeroed 256, so a long name is cut and still ends in a
    // zero byte.
    std::memcpy(name.data(), layer.name.data(), std::min<std::size_t>(layer.name.size(), 255));
    data = name;
    data.push_back(layer.type);
    image_rect(data);
    data.insert(data.end(), {layer.opacity, layer.blend, layer.flags, 0, 0});
    mask_rect(data);
    data.insert(data.end(), {0, 0});
    // The fields so far take 256 + 1 + 32 + 5 + 32 + 2 = 328 bytes; zeros fill the rest, which
    // puts the channel count at offset 373.
    data.resize(373, 0);
    u16(data, static_cast<std::uint32_t>(layer.channels.size()));
    // This is 375: the 373 bytes and the two of the channel count. The channel blocks start right
    // after it.
    const auto initial = static_cast<std::uint32_t>(data.size());
    data.insert(data.end(), channels.begin(), channels.end());
    Bytes out;
    block(out, spec, 4, data, initial);
    return out;
  }
  Bytes info;
  // Here the name has a length in front and no terminator, so the offsets of the fields after it
  // depend on the name.
  u16(info, static_cast<std::uint32_t>(layer.name.size()));
  info.insert(info.end(), layer.name.begin(), layer.name.end());
  info.push_back(layer.type);
  image_rect(info);
  info.insert(info.end(), {layer.opacity, layer.blend, layer.flags, 0, 0});
  mask_rect(info);
  info.insert(info.end(), {1, 0, 0});  // mask linked, enabled, not inverted
  u16(info, 5);                        // blend ranges, all open
  // The ten groups of four are two for each of the five ranges.
  for (int k = 0; k < 10; ++k) info.insert(info.end(), {0, 0, 255, 255});
  // The length counts its own four bytes, which are not part of info. For "Upper" info has 122
  // bytes and the field says 126.
  u32(data, static_cast<std::uint32_t>(info.size() + 4));
  data.insert(data.end(), info.begin(), info.end());
  // Its length is 4 + 2 + 2 = 8, again counting itself.
  u32(data, 8);  // bitmap information chunk
  std::set<std::uint16_t> bitmaps;  // image and transparency mask count apart
  // Red, green, blue and transparency make four channels but only two bitmaps, since the three
  // colours share type 0.
  for (const PspChannel& c : layer.channels) bitmaps.insert(c.bitmap_type);
  u16(data, static_cast<std::uint32_t>(bitmaps.size()));
  u16(data, static_cast<std::uint32_t>(layer.channels.size()));
  data.insert(data.end(), channels.begin(), channels.end());
  Bytes out;
  block(out, spec, 4, data);
  return out;
}

// The order is signature, version, attributes, palette, composite bank, layer bank. The palette
// and the composite are written only when the spec has them; the layer bank is written even when
// empty.
Bytes write_psp(const PspSpec& spec) {
  Bytes out(27);
  std::memcpy(out.data(), "Paint Shop Pro Image File\n\x1a", 27);
  // The 27 signature bytes are filled up to 32. The major version then sits at offset 32, the
  // minor at 34 and the first block at 36, offsets the tests use as plain numbers.
  out.resize(32, 0);
  u16(out, spec.major);
  u16(out, 0);
  Bytes attributes;
  if (spec.major >= 4) u32(attributes, spec.attributes_chunk);
  u32(attributes, static_cast<std::uint32_t>(spec.width));
  u32(attributes, static_cast<std::uint32_t>(spec.height));
  const double dpi = 118.11;  // pixels per centimetre: 300 dpi
  // The double is written as its raw 64 bits. 118.11 × 2.54 = 299.9994, which is why the
  // resolution is checked with a tolerance.
  platform::append_uint(&attributes, std::bit_cast<std::uint64_t>(dpi), 8, true);
  attributes.push_back(2);
  u16(attributes, spec.compression);
  u16(attributes, spec.depth);
  u16(attributes, spec.depth == 24 ? 3 : 1);
  // The colour count follows from the depth: 16 for 4 bits, 256 for 8. It is the count the depth
  // allows, not the number of palette entries written.
  u32(attributes, spec.depth <= 8 ? 1u << spec.depth : 1u << 24);
  attributes.push_back(spec.greyscale ? 1 : 0);
  u32(attributes, 0);
  u32(attributes, 0);
  u16(attributes, static_cast<std::uint32_t>(spec.layers.size()));
  if (spec.major >= 4) u32(attributes, 1);
  block(out, spec, 0, attributes);
  if (!spec.palette.empty()) {
    Bytes colours;
    if (spec.major >= 4) u32(colours, 8);
    u32(colours, static_cast<std::uint32_t>(spec.palette.size()));
    // Entries are stored blue, green, red and a zero byte, so the colour 10, 20, 30 is written as
    // 30, 20, 10, 0.
    for (const auto& c : spec.palette) colours.insert(colours.end(), {c[2], c[1], c[0], 0});
    block(out, spec, 2, colours);
  }
  if (!spec.jpeg_composite.empty()) {
    Bytes bank, attr, jpeg;
    // The composite's attributes add up to 4+4+4+2+2+2+4+2 = 24 with the length itself.
    if (spec.major >= 4) u32(attr, 24);
    u32(attr, static_cast<std::uint32_t>(spec.width));
    u32(attr, static_cast<std::uint32_t>(spec.height));
    u16(attr, 24);
    u16(attr, 3);  // JPEG
    u16(attr, 1);
    u32(attr, 0);
    u16(attr, 1);  // the thumbnail-type composite
    block(bank, spec, 17, attr);
    // The chunk is 4 + 4 + 4 + 2 = 14 bytes. The JPEG stream follows it directly and runs to the
    // end of the block.
    if (spec.major >= 4) u32(jpeg, 14);
    u32(jpeg, static_cast<std::uint32_t>(spec.jpeg_composite.size()));
    u32(jpeg, 0);
    u16(jpeg, 0);
    jpeg.insert(jpeg.end(), spec.jpeg_composite.begin(), spec.jpeg_composite.end());
    block(bank, spec, 18, jpeg);
    block(out, spec, 16, bank);
  }
  Bytes bank;
  // Layers are written in spec order, bottom first. A mask layer comes right after the layer it is
  // expected to attach to.
  for (const PspLayer& layer : spec.layers) {
    const Bytes b = layer_block(spec, layer);
    bank.insert(bank.end(), b.begin(), b.end());
  }
  block(out, spec, 3, bank);
  return out;
}

// The cast wraps at 256: at x 7, y 5, channel 2 the sum 203 + 35 + 160 = 398 is stored as 142.
// Neighbouring samples and channels differ, so swapped planes or shifted rows show up.
std::uint8_t sample(int x, int y, int c) { return static_cast<std::uint8_t>(x * 29 + y * 7 + c * 80); }

// The colour channels of a width × height layer of the test pattern.
std::vector<PspChannel> rgb_channels(int width, int height, bool transparency) {
  std::vector<PspChannel> channels;
  for (int c = 0; c < 3; ++c) {
    // Colour channels are numbered from 1, so plane c of the decoded layer comes from channel type
    // c + 1.
    PspChannel ch{0, static_cast<std::uint16_t>(c + 1), {}};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) ch.samples.push_back(sample(x, y, c));
    }
    channels.push_back(ch);
  }
  if (transparency) {
    PspChannel alpha{1, 0, {}};
    for (int y = 0; y < height; ++y) {
      // The two left columns are fully transparent and the others lose 10 a row, so column 4 of
      // row 3 holds 255 - 30 = 225.
      for (int x = 0; x < width; ++x) alpha.samples.push_back(static_cast<std::uint8_t>(x < 2 ? 0 : 255 - y * 10));
    }
    channels.push_back(alpha);
  }
  return channels;
}

// Background covering the canvas, a hidden multiply layer with transparency
// placed off the corner at half opacity, and a mask layer for it.
PspSpec layered_spec(std::uint16_t major, std::uint16_t compression) {
  PspSpec spec;
  spec.major = major;
  spec.compression = compression;
  spec.layers.push_back({"Background", 1, 0, 0, 8, 6, 255, 0, 1, rgb_channels(8, 6, false)});
  // Left -2, top 3 and 5 × 4 pixels reach from row 3 to 7 and from column -2 to 3, past the left
  // and bottom edges of the 8 × 6 canvas. The reader is expected to keep the whole layer and not
  // clip it.
  spec.layers.push_back({"Upper", 1, -2, 3, 5, 4, 128, 7, 0, rgb_channels(5, 4, true)});
  PspLayer mask{"Mask", 6, -1, 3, 3, 2, 255, 0, 1, {}};
  // The mask is 3 wide and 2 high, so the last value, 250, is column 2 of row 1.
  mask.channels.push_back({2, 0, {0, 50, 100, 150, 200, 250}});
  spec.layers.push_back(mask);
  return spec;
}

std::unique_ptr<DivuzDocument> decode(const Bytes& bytes, std::string* error, photodoc::CompositeRange* range = nullptr) {
  return photodoc::decode_psp(bytes.data(), bytes.size(), error, range);
}

// Version 3 files have no layer types, so no mask layers.
void expect_layered(const DivuzDocument& document, bool with_mask) {
  EXPECT_EQ(document.mode, photodoc::Mode::RGB);
  EXPECT_NEAR(document.dpi, 300, 0.01);
  // Three layers are written but two roots come back, because the mask layer joins "Upper" or is
  // dropped. An ASSERT in this helper leaves only the helper, not the test that called it.
  ASSERT_EQ(document.layers.roots.size(), 2u);
  const auto& background = static_cast<const PixelLayer&>(*document.layers.roots[0]);
  const auto& upper = static_cast<const PixelLayer&>(*document.layers.roots[1]);
  EXPECT_TRUE(background.background);
  EXPECT_FALSE(background.alpha.has_value());
  EXPECT_EQ(upper.name, "Upper");
  // Top 3, left -2, bottom 3 + 4 = 7, right -2 + 5 = 3.
  EXPECT_EQ(upper.bounds, (IRect{3, -2, 7, 3}));
  EXPECT_EQ(upper.opacity, 128);
  EXPECT_FALSE(upper.visible);
  EXPECT_EQ(upper.blend, static_cast<photodoc::LayerBlend>(photodoc::kBlendMultiply));
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) ASSERT_EQ(upper.planes[c].row(y)[x], sample(x, y, c)) << c << " " << x << "," << y;
    }
  }
  ASSERT_TRUE(upper.alpha && upper.alpha->has_data());
  EXPECT_EQ(upper.alpha->row(1)[0], 0);
  EXPECT_EQ(upper.alpha->row(3)[4], 225);
  // Version 3 ends here, so the active layer is checked only for files with a mask.
  if (!with_mask) {
    EXPECT_FALSE(upper.mask.has_value());
    return;
  }
  ASSERT_TRUE(upper.mask.has_value());
  EXPECT_EQ(upper.mask->bounds, (IRect{3, -1, 5, 2}));
  EXPECT_EQ(upper.mask->plane.row(1)[2], 250);
  // Pixels of the layer outside the mask's rectangle take this value, so the mask hides them.
  EXPECT_EQ(upper.mask->default_value, 0);
  EXPECT_EQ(document.active_layer, background.id);
}

TEST(PspReader, layered_files_of_every_version_and_compression_read_alike) {
  // The pairs are version and compression; each must decode to the same layers, apart from the
  // mask in version 3.
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {{5, 0}, {5, 1}, {5, 2}, {4, 1}, {3, 0}, {3, 2}};
  for (const auto& [major, compression] : cases) {
    SCOPED_TRACE("version " + std::to_string(major) + " compression " + std::to_string(compression));
    const Bytes bytes = write_psp(layered_spec(major, compression));
    fixtures::keep_for_fuzzing("v" + std::to_string(major) + "c" + std::to_string(compression) + ".psp", bytes);
    ASSERT_TRUE(photodoc::is_psp(bytes.data(), bytes.size()));
    std::string error;
    auto document = decode(bytes, &error);
    ASSERT_TRUE(document) << error;
    expect_layered(*document, major >= 4);
  }
}

TEST(PspReader, palette_and_greyscale_files_take_their_modes) {
  PspSpec palette;
  palette.depth = 8;
  palette.compression = 2;
  palette.palette = {{10, 20, 30}, {200, 100, 50}};
  // All 48 indices are 1, so each of the 8 × 6 pixels must take the second palette entry: 200,
  // 100, 50.
  palette.layers.push_back({"P", 1, 0, 0, 8, 6, 255, 0, 1, {{0, 0, Bytes(48, 1)}}});
  std::string error;
  auto document = decode(write_psp(palette), &error);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ(document->mode, photodoc::Mode::RGB);
  const auto& p = static_cast<const PixelLayer&>(*document->layers.roots[0]);
  EXPECT_EQ(p.planes[0].row(2)[3], 200);
  EXPECT_EQ(p.planes[2].row(2)[3], 50);

  // The same indices are now grey samples. With the palette cleared no palette block is written,
  // and one plane must come back in place of three.
  PspSpec grey = palette;
  grey.greyscale = true;
  grey.palette.clear();
  document = decode(write_psp(grey), &error);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ(document->mode, photodoc::Mode::Grayscale);
  EXPECT_EQ(static_cast<const PixelLayer&>(*document->layers.roots[0]).planes.size(), 1u);

  // A 4-bit layer 3 wide keeps rows of 4 bytes, two of them padding.
  PspSpec nibble;
  nibble.depth = 4;
  nibble.compression = 0;
  nibble.width = 3;
  nibble.height = 2;
  nibble.palette = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}};
  // Each byte holds two indices, the high half first: 0x12 0x30 gives 1, 2, 3 and a spare 0. The
  // 0xEE bytes would read as index 14, past the six palette entries, if padding were taken for
  // pixels.
  nibble.layers.push_back({"N", 1, 0, 0, 3, 2, 255, 0, 1, {{0, 0, {0x12, 0x30, 0xEE, 0xEE, 0x45, 0x10, 0xEE, 0xEE}}}});
  document = decode(write_psp(nibble), &error);
  ASSERT_TRUE(document) << error;
  const auto& n = static_cast<const PixelLayer&>(*document->layers.roots[0]);
  // Palette entry k is the grey k, k, k, so the plane value shows which index was read.
  const std::uint8_t expected[2][3] = {{1, 2, 3}, {4, 5, 1}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(n.planes[0].row(y)[x], expected[y][x]);
  }
}

TEST(PspReader, layers_left_out_are_told_in_the_open_note) {
  PspSpec vector = layered_spec(5, 1);
  // The vector layer goes between the two raster layers, so skipping it must not disturb the
  // layers on either side or the mask.
  vector.layers.insert(vector.layers.begin() + 1, {"Shape", 3, 0, 0, 8, 6, 255, 0, 1, {}});
  PspSpec three = vector;
  three.layers.push_back({"Text", 3, 0, 0, 8, 6, 255, 0, 1, {}});
  // A raster layer without its green and blue channels is left out too and counts towards the
  // note.
  three.layers.push_back({"Half", 1, 0, 0, 8, 6, 255, 0, 1, {{0, 1, Bytes(48, 9)}}});  // red only
  PspSpec empty = layered_spec(5, 1);
  // A layer without any area is dropped silently: the note stays empty.
  empty.layers.push_back({"Nothing", 1, 0, 0, 0, 0, 255, 0, 1, {}});
  const std::pair<PspSpec, std::string> cases[] = {
      {layered_spec(5, 1), ""},
      {vector, "Left out a non-raster (vector / adjustment / group) layer."},
      {three, "Left out a non-raster (vector / adjustment / group) layer and 2 more."},
      {empty, ""},
  };
  for (const auto& [spec, note] : cases) {
    std::string error;
    auto document = decode(write_psp(spec), &error);
    ASSERT_TRUE(document) << error;
    EXPECT_EQ(document->layers.roots.size(), 2u);
    EXPECT_EQ(document->open_note, note);
  }
}

TEST(PspReader, refusals_name_their_reason) {
  const Bytes good = write_psp(layered_spec(5, 1));
  PspSpec old_version = layered_spec(5, 1);
  Bytes v2 = good;
  // These are the low bytes of the major and minor version, which turns 5.0 into 2.1.
  v2[32] = 2;
  v2[34] = 1;
  PspSpec short_chunk = layered_spec(5, 1);
  // One less than the 46 bytes the attributes take.
  short_chunk.attributes_chunk = 45;
  PspSpec deep = layered_spec(5, 1);
  deep.depth = 48;
  PspSpec jpeg = layered_spec(5, 3);
  PspSpec vector_only;
  vector_only.layers.push_back({"Shape", 3, 0, 0, 8, 6, 255, 0, 1, {}});
  PspSpec too_far = layered_spec(5, 1);
  too_far.layers.erase(too_far.layers.begin() + 1, too_far.layers.end());
  // The file's only layer lies wholly outside the 8 × 6 canvas, at 1048576, and is reported as an
  // empty layer.
  too_far.layers[0].left = 1048576;
  PspSpec wide = layered_spec(5, 1);
  wide.width = 30721;
  const std::pair<Bytes, std::string> cases[] = {
      {Bytes(good.begin(), good.begin() + 35), "PSP: bad signature (not a Paint Shop Pro image)"},
      {v2, "PSP: unsupported file format version 2.1 (3.0 is the oldest documented one)"},
      {write_psp(short_chunk), "PSP: short image attributes chunk"},
      {write_psp(deep), "PSP: 16 bits per channel (depth 48) is not supported yet"},
      {write_psp(jpeg), "PSP: unsupported compression type 3 (JPEG)"},
      {write_psp(vector_only), "PSP: no raster layer could be read (skipped a non-raster (vector / adjustment / group) layer)"},
      {write_psp(too_far), "PSP: no raster layer could be read (skipped an empty raster layer)"},
      {write_psp(wide), "PSP: canvas size out of range (30721\u00d76)"},
  };
  // The whole sentence is compared, so changing a message in the reader means changing it here.
  // The first case ends at byte 35, one short of the 36-byte file header, and counts as a bad
  // signature.
  for (const auto& [bytes, sentence] : cases) {
    std::string error;
    EXPECT_FALSE(decode(bytes, &error));
    EXPECT_EQ(error, sentence);
  }
}

TEST(PspReader, a_jpeg_composite_is_handed_to_the_caller) {
  korvi::testing::TempDir dir;
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick is not installed";
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({"/usr/bin/convert", fixtures::write_ppm(dir, "a.ppm", 8, 6).string(),
                                           (dir / "a.jpg").string()},
                                          {}, &error));
  PspSpec spec;
  spec.jpeg_composite = fixtures::read(dir / "a.jpg");
  spec.layers.push_back({"Shape", 3, 0, 0, 8, 6, 255, 0, 1, {}});
  const Bytes bytes = write_psp(spec);
  // The range starts with values that cannot be right, so the checks below pass only if the reader
  // sets it.
  photodoc::CompositeRange range{1, 1};
  EXPECT_FALSE(decode(bytes, &error, &range));
  EXPECT_EQ(error, "PSP: the composite image is JPEG-compressed");
  ASSERT_EQ(range.length, spec.jpeg_composite.size());
  EXPECT_EQ(0, std::memcmp(bytes.data() + range.offset, spec.jpeg_composite.data(), range.length));
  // Without a range to fill, the reader reports the missing raster layers instead of the
  // composite.
  EXPECT_FALSE(decode(bytes, &error));
  EXPECT_EQ(error.rfind("PSP: no raster layer could be read", 0), 0u) << error;
  // The dispatcher opens the composite in its place.
  auto document = photodoc::open_bytes(bytes.data(), bytes.size(), "a.pspimage", &error, true);
  ASSERT_TRUE(document) << error;
  EXPECT_EQ(document->width, 8);
}

TEST(PspReader, cut_and_damaged_files_never_crash) {
  for (const Bytes& whole : {write_psp(layered_spec(5, 1)), write_psp(layered_spec(3, 2))}) {
    // Cutting starts at 36, where the file header is complete, so the block parsing is what gets
    // tested. Some cuts may still decode; only a refusal has to carry the prefix.
    for (std::size_t cut = 36; cut < whole.size(); cut += 7) {
      std::string error;
      if (!decode(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)), &error)) {
        EXPECT_EQ(error.rfind("PSP: ", 0), 0u) << cut;
      }
    }
    for (std::size_t at = 36; at < whole.size(); at += 3) {
      Bytes damaged = whole;
      // Flipping all bits hits lengths, ids and packed data alike. The damaged file may open or be
      // refused, but a refusal needs a message.
      damaged[at] ^= 0xFF;
      std::string error;
      if (!decode(damaged, &error)) {
        EXPECT_FALSE(error.empty()) << at;
      }
    }
  }
}

// `layers` zlib files of size x size whose channel blocks hold only their
// fields and point past their own block at one stream at the end of the
// file, which no block owns.
Bytes channels_sharing_one_stream(int layers, std::int32_t size) {
  PspSpec spec;
  spec.compression = 2;
  spec.width = size;
  spec.height = size;
  for (int i = 0; i < layers; ++i) {
    PspLayer layer{"L" + std::to_string(i), 1, 0, 0, size, size, 255, 0, 1, {}};
    for (std::uint16_t c = 1; c <= 3; ++c) layer.channels.push_back({0, c, {}});
    spec.layers.push_back(layer);
  }
  Bytes out = write_psp(spec);
  // Size 2048 gives 4,194,304 equal bytes, which zlib packs into a few kilobytes.
  const Bytes stream = compress(spec, Bytes(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0x55));
  // The stream will start after the 10-byte header of the block added next, so its offset is known
  // before it is written.
  const std::size_t at = out.size() + 10;
  block(out, spec, 21, stream);
  // The start of a channel block: the marker and id 5, low byte first.
  const std::uint8_t header[] = {'~', 'B', 'K', 0, 5, 0};
  for (auto it = std::search(out.begin(), out.end(), std::begin(header), std::end(header)); it != out.end();
       it = std::search(it + 1, out.end(), std::begin(header), std::end(header))) {
    const std::size_t data = static_cast<std::size_t>(it - out.begin()) + 10;
    // The first field is the chunk length, so the packed data is looked for at data + (at - data)
    // = at. The next field gets the stream's true length. Both are overwritten in place, which
    // keeps the iterators valid.
    platform::store_uint(out.data() + data, at - data, 4, true);
    platform::store_uint(out.data() + data + 4, stream.size(), 4, true);
  }
  return out;
}

// A crafted file opens or is refused in memory in proportion to its size:
// each channel decodes its own bytes only.
TEST(PspReader, channels_pointing_at_one_stream_are_not_read) {
  // Expanding the stream for all 16 × 3 = 48 channels would take 192 MiB.
  const Bytes bytes = channels_sharing_one_stream(16, 2048);
  std::string error;
  std::size_t peak = 0;
  {
    // The meter lives only in this scope, so the peak is read before it ends and the checks below
    // are not measured.
    fixtures::AllocationMeter meter;
    EXPECT_FALSE(decode(bytes, &error));
    peak = meter.peak_bytes();
  }
  EXPECT_EQ(error, "PSP: no raster layer could be read (skipped a layer whose channel data could not be read)");
  if (fixtures::AllocationMeter::available()) {
    // 64 times this small file is still less than the 4 MiB of one decoded plane, so even a single
    // expansion would fail here.
    EXPECT_LT(peak, 64 * bytes.size()) << bytes.size() << " bytes cost " << peak;
  }
}

TEST(PspReader, blend_values_map_through_one_table) {
  // Two file values, 3 and 17, lead to the same hue mode, and 21 comes back as normal.
  EXPECT_EQ(photodoc::psp_blend_mode(3), photodoc::kBlendHue);
  EXPECT_EQ(photodoc::psp_blend_mode(17), photodoc::kBlendHue);
  EXPECT_EQ(photodoc::psp_blend_mode(7), photodoc::kBlendMultiply);
  EXPECT_EQ(photodoc::psp_blend_mode(16), photodoc::kBlendExclusion);
  EXPECT_EQ(photodoc::psp_blend_mode(21), photodoc::kBlendNormal);
}

// GIMP's own PSP loader reads our writer's files as we do.
TEST(PspReader, gimp_reads_the_written_files_alike) {
  if (!korvi::testing::program_on_path("gimp")) GTEST_SKIP() << "GIMP is not installed";
  korvi::testing::TempDir dir;
  fixtures::write(dir / "a.psp", write_psp(layered_spec(5, 1)));
  // The script fetches the layer by name and saves it alone, so the PNG holds the pixels of
  // "Upper" and not the merged image.
  const std::string script =
      "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"" + (dir / "a.psp").string() + "\" \"a.psp\"))) "
      "(upper (car (gimp-image-get-layer-by-name image \"Upper\")))) "
      "(file-png-save-defaults RUN-NONINTERACTIVE image upper \"" + (dir / "upper.png").string() + "\" \"u.png\"))";
  // GIMP is installed: its failing on our file is a failure of ours.
  std::string error;
  // The exit status alone does not prove that the script did its work, so the PNG must exist as
  // well.
  ASSERT_TRUE(korvi::testing::run_program({"gimp", "-i", "-b", script, "-b", "(gimp-quit 0)"}, {}, &error) &&
              std::filesystem::exists(dir / "upper.png"))
      << "GIMP could not load the file: " << error;
  const Bytes png = fixtures::read(dir / "upper.png");
  auto theirs = photodoc::open_bytes(png.data(), png.size(), "upper.png", &error, true);
  ASSERT_TRUE(theirs) << error;
  auto ours = decode(write_psp(layered_spec(5, 1)), &error);
  ASSERT_TRUE(ours) << error;
  // The PNG has a single layer, while "Upper" is the second root of our document. Sizes are
  // compared, positions are not.
  const auto& a = static_cast<const PixelLayer&>(*theirs->layers.roots[0]);
  const auto& b = static_cast<const PixelLayer&>(*ours->layers.roots[1]);
  ASSERT_EQ(a.bounds.width(), b.bounds.width());
  ASSERT_EQ(a.bounds.height(), b.bounds.height());
  for (int y = 0; y < b.bounds.height(); ++y) {
    for (int x = 0; x < b.bounds.width(); ++x) {
      ASSERT_EQ(a.alpha->row(y)[x], b.alpha->row(y)[x]) << x << "," << y;
      // Colour under zero alpha is invisible and may be dropped on saving, so it is compared only
      // where the pixel shows.
      if (b.alpha->row(y)[x] == 0) continue;
      for (int c = 0; c < 3; ++c) ASSERT_EQ(a.planes[c].row(y)[x], b.planes[c].row(y)[x]) << x << "," << y;
    }
  }
}

}  // namespace
