// The narrow RGB PSD of layered vector artwork: its PackBits packets, layer
// records, and whole files read back by the PSD reader.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/pixel_layer.h"
#include "raster-formats/psd/artwork_psd_writer.h"
#include "raster-formats/psd/psd_reader.h"

namespace {

using phototiff::WexoPSDLayerBitmap;
using Bytes = std::vector<std::uint8_t>;

// Big-endian read without a bounds check, so `at` + 3 must lie inside the buffer. The bytes are
// widened to unsigned first, because a byte of 0x80 or more shifted by 24 would not fit a signed
// int.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// The width and height only decide how many RGBA pixels are written; the bitmap does not record
// them here. A layer without a box is taken to cover the canvas, so a smaller one needs its box
// set by the caller.
WexoPSDLayerBitmap solid(std::string name, std::int32_t w, std::int32_t h, std::array<std::uint8_t, 4> px) {
  WexoPSDLayerBitmap layer;
  layer.name = std::move(name);
  for (std::int32_t i = 0; i < w * h; ++i) layer.rgba.insert(layer.rgba.end(), px.begin(), px.end());
  return layer;
}

TEST(ArtworkPsdWriter, packbits_rows_make_the_packets_photoshop_reads) {
  struct Case {
    const char* name;
    Bytes row;
    Bytes packed;
  };
  Bytes run200(200, 7);
  // A repeat packet starts with 257 minus the run length, and 128 is the longest run: 257 - 128 =
  // 0x81, and 257 - 72 = 0xB9 for the rest.
  Bytes packed200 = {0x81, 7, 0xB9, 7};
  // A literal packet starts with its byte count minus one, so three bytes start with 2. Three
  // equal bytes are enough for a repeat, 257 - 3 = 0xFE, while the pairs 5 5 and 6 6 stay in one
  // literal of five.
  const Case cases[] = {
      {"200 equal bytes: repeats of 128 and 72", run200, packed200},
      {"three distinct then three equal", {1, 2, 3, 9, 9, 9}, {2, 1, 2, 3, 0xFE, 9}},
      {"pairs stay inside a literal", {5, 5, 1, 6, 6}, {4, 5, 5, 1, 6, 6}},
      {"one byte", {42}, {0, 42}},
  };
  for (const Case& c : cases) EXPECT_EQ(phototiff::packBitsRow(c.row.data(), c.row.size()), c.packed) << c.name;
  // A channel: compression 1, each row's length, then the rows.
  const Bytes plane = {1, 1, 1, 1, 2, 3, 4, 5};
  // The row lengths are 16-bit values, here 2 and 5. The first row is a repeat of four, 257 - 4 =
  // 0xFD; the second has no run and grows from 4 bytes to 5.
  EXPECT_EQ(phototiff::packBitsChannel(plane.data(), 4, 2), (Bytes{0, 1, 0, 2, 0, 5, 0xFD, 1, 3, 2, 3, 4, 5}));
}

TEST(ArtworkPsdWriter, layer_names_are_padded_pascal_text_and_unicode) {
  struct Case {
    std::string name;
    std::size_t pascal;  // length byte, text and padding
    Bytes text;
    std::uint32_t units;
  };
  // The Pascal field is padded to a multiple of four with its length byte counted: "abc" fills 4
  // exactly and "abcd" needs 5, so it takes 8. An empty name becomes "Layer" in the Pascal field
  // only, and its Unicode name stays at 0 units.
  const Case cases[] = {
      {"abc", 4, {'a', 'b', 'c'}, 3},
      {"abcd", 8, {'a', 'b', 'c', 'd'}, 4},
      {"", 8, {'L', 'a', 'y', 'e', 'r'}, 0},
      // é is 0x8E in Mac OS Roman; a character without one becomes "?".
      {"caf\xC3\xA9 \xE2\x9C\x93", 8, {'c', 'a', 'f', 0x8E, ' ', '?'}, 6},
  };
  for (const Case& c : cases) {
    const Bytes extra = phototiff::layerExtraData(c.name);
    // Two empty length fields take 8 bytes, and the Unicode block's signature, key, length and
    // unit count take 16. The check comes first because the reads below are not bounds checked.
    ASSERT_GE(extra.size(), 8 + c.pascal + 16) << c.name;
    EXPECT_EQ(be32(extra, 0), 0u);
    EXPECT_EQ(be32(extra, 4), 0u);
    EXPECT_EQ(extra[8], c.text.size()) << c.name;
    EXPECT_EQ(Bytes(extra.begin() + 9, extra.begin() + 9 + static_cast<std::ptrdiff_t>(c.text.size())), c.text)
        << c.name;
    const std::size_t luni = 8 + c.pascal;
    EXPECT_EQ(std::string(extra.begin() + static_cast<std::ptrdiff_t>(luni),
                          extra.begin() + static_cast<std::ptrdiff_t>(luni + 8)),
              "8BIMluni")
        << c.name;
    // The length covers the 4-byte unit count and two bytes per unit, so "abc" gives 10. No
    // terminator is counted.
    EXPECT_EQ(be32(extra, luni + 8), 4 + 2 * c.units) << c.name;
    EXPECT_EQ(be32(extra, luni + 12), c.units) << c.name;
    // Nothing follows the last unit: "abc" ends at 8 + 4 + 16 + 6 = 34 bytes.
    EXPECT_EQ(extra.size(), luni + 16 + 2 * c.units) << c.name;
  }
}

TEST(ArtworkPsdWriter, one_pixel_file_has_the_fixed_layout) {
  WexoPSDLayerBitmap layer = solid("Layer", 1, 1, {10, 20, 30, 255});
  layer.visible = false;
  layer.opacity = 0.5;
  const Bytes composite = {10, 20, 30};
  const std::optional<Bytes> file = phototiff::assemblePSD(1, 1, {layer}, composite);
  ASSERT_TRUE(file);
  const Bytes& f = *file;
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "8BPS");
  // The 16-bit header fields are checked by their low bytes: version at 5, channel count at 13,
  // depth at 23 and colour mode at 25, where 3 is RGB.
  EXPECT_EQ(f[5], 1);
  EXPECT_EQ(f[13], 3);
  EXPECT_EQ(be32(f, 14), 1u);
  EXPECT_EQ(be32(f, 18), 1u);
  EXPECT_EQ(f[23], 8);
  EXPECT_EQ(f[25], 3);
  // The colour mode data and the image resources are both empty sections, just a zero length each,
  // which puts the layer section at 34.
  EXPECT_EQ(be32(f, 26), 0u);
  EXPECT_EQ(be32(f, 30), 0u);
  const std::uint32_t info = be32(f, 38);
  EXPECT_EQ(info % 2, 0u);
  // The outer length also counts the layer info's own length field and the global mask's, 4 bytes
  // each.
  EXPECT_EQ(be32(f, 34), info + 8);
  // Layer count, the record's rectangle, four channels, blend, then the
  // opacity byte and flags.
  EXPECT_EQ(f[42], 0);
  EXPECT_EQ(f[43], 1);
  EXPECT_EQ(be32(f, 44), 0u);
  EXPECT_EQ(be32(f, 48), 0u);
  EXPECT_EQ(be32(f, 52), 1u);
  EXPECT_EQ(be32(f, 56), 1u);
  EXPECT_EQ(f[61], 4);
  // Channel entries take 6 bytes from offset 62, so the fourth starts at 62 + 18 = 80.
  EXPECT_EQ(f[80], 0xFF);  // transparency channel id -1
  EXPECT_EQ(f[81], 0xFF);
  EXPECT_EQ(std::string(f.begin() + 86, f.begin() + 94), "8BIMnorm");
  // 0.5 x 255 = 127.5, rounded up to 128.
  EXPECT_EQ(f[94], 128);
  // Bit 1 of the flags marks a hidden layer.
  EXPECT_EQ(f[96], 2);
  EXPECT_EQ(be32(f, 42 + info), 0u);  // global mask info
  // The merged image: compression 1, three row lengths of 2, three rows.
  const Bytes tail(f.end() - 14, f.end());
  // A row of one sample packs to a 0 and the sample, hence the lengths of 2. The total is 2 + 6 +
  // 6 = 14 bytes.
  EXPECT_EQ(tail, (Bytes{0, 1, 0, 2, 0, 2, 0, 2, 0, 10, 0, 20, 0, 30}));
  EXPECT_EQ(f.size(), 42 + info + 4 + 14);
}

TEST(ArtworkPsdWriter, files_read_back_with_names_visibility_opacity_and_pixels) {
  WexoPSDLayerBitmap bottom = solid("Sky \xC3\xA9t\xC3\xA9", 4, 3, {0, 0, 255, 255});
  WexoPSDLayerBitmap cropped = solid("Dot", 2, 1, {255, 0, 0, 128});
  // Two pixels wide and one high, starting at x 1, y 2. It reads back as top 2, left 1, bottom 3,
  // right 3.
  cropped.box = WexoPSDLayerBitmap::Box{1, 2, 2, 1};
  cropped.opacity = 0.25;
  // No pixels and a default box: the layer must still keep its place, name and visibility.
  WexoPSDLayerBitmap empty;
  empty.name = "Nothing drawn";
  empty.visible = false;
  empty.box = WexoPSDLayerBitmap::Box{};
  // The composite has three bytes per pixel and no alpha, unlike the layers' four.
  const Bytes composite(4 * 3 * 3, 200);
  std::string error;
  const std::optional<Bytes> file = phototiff::assemblePSD(4, 3, {bottom, cropped, empty}, composite, &error);
  ASSERT_TRUE(file) << error;
  std::string message;
  phototiff::PsdCapture capture;
  const auto doc = phototiff::read_psd(file->data(), file->size(), &message, &capture);
  ASSERT_TRUE(doc) << message;
  EXPECT_TRUE(capture.layers_read);
  ASSERT_EQ(doc->layers.roots.size(), 3u);
  // A layer of any other class gives null here, which the ASSERT below catches before use.
  const auto* sky = dynamic_cast<const photodoc::PixelLayer*>(doc->layers.roots[0].get());
  const auto* dot = dynamic_cast<const photodoc::PixelLayer*>(doc->layers.roots[1].get());
  ASSERT_TRUE(sky && dot);
  EXPECT_EQ(sky->name, "Sky \xC3\xA9t\xC3\xA9");
  EXPECT_TRUE(sky->visible);
  EXPECT_EQ(sky->opacity, 255);
  EXPECT_EQ(sky->planes[2].row(2)[3], 255);
  EXPECT_EQ(dot->name, "Dot");
  // 0.25 x 255 = 63.75, rounded to 64.
  EXPECT_EQ(dot->opacity, 64);
  EXPECT_EQ(dot->bounds, (photodoc::IRect{2, 1, 3, 3}));
  ASSERT_TRUE(dot->alpha);
  // Rows and columns count from the layer's own corner, so this is the canvas pixel at x 2, y 2.
  EXPECT_EQ(dot->alpha->row(0)[1], 128);
  EXPECT_EQ(dot->planes[0].row(0)[0], 255);
  EXPECT_EQ(doc->layers.roots[2]->name, "Nothing drawn");
  EXPECT_FALSE(doc->layers.roots[2]->visible);
}

TEST(ArtworkPsdWriter, refuses_what_a_psd_cannot_hold_with_a_sentence) {
  const WexoPSDLayerBitmap one = solid("a", 2, 2, {1, 2, 3, 4});
  const Bytes composite(12, 0);
  WexoPSDLayerBitmap short_layer = one;
  // A 2 x 2 layer needs 16 bytes, so this one is a single byte short.
  short_layer.rgba.resize(15);
  WexoPSDLayerBitmap outside = solid("b", 2, 2, {1, 2, 3, 4});
  // 1 + 2 = 3 runs past the canvas side of 2, although the pixel data matches the box.
  outside.box = WexoPSDLayerBitmap::Box{1, 1, 2, 2};
  struct Case {
    const char* name;
    std::int32_t w, h;
    std::vector<WexoPSDLayerBitmap> layers;
    Bytes composite;
  };
  const Case cases[] = {
      {"width 0", 0, 2, {one}, composite},
      {"height 0", 2, 0, {one}, composite},
      {"no layers", 2, 2, {}, composite},
      {"short composite", 2, 2, {one}, Bytes(11, 0)},
      {"short layer", 2, 2, {short_layer}, composite},
      {"layer past the canvas", 2, 2, {outside}, composite},
      {"side over 30000", 30001, 1, {one}, Bytes(30001 * 3, 0)},
  };
  // Refusal means an empty optional and a message ending in a full stop. Which message belongs to
  // which case is not checked.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(phototiff::assemblePSD(c.w, c.h, c.layers, c.composite, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(error.back(), '.') << c.name;
  }
}

}  // namespace
