// The layer and mask information as Korvi writes it: record layout, group
// boundaries, channel coding and the id list.

#include <gtest/gtest.h>

#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/group_layer.h"
#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/compression/packbits.h"
#include "raster-formats/psd/layer_info_writer.h"

namespace {

using photodoc::DivuzDocument;
using photodoc::GroupLayer;
using photodoc::IRect;
using photodoc::Mode;
using photodoc::PixelLayer;
using photodoc::Plane8;
using phototiff::ByteReader;
using phototiff::Bytes;

// Colour samples are 40 and alpha samples 200, so a test can tell from a value which plane it
// reads. EXPECT is used because ASSERT needs a function that returns void.
std::unique_ptr<PixelLayer> layer(const std::string& name, const IRect& rect, bool alpha = true) {
  auto l = std::make_unique<PixelLayer>();
  l->name = name;
  EXPECT_TRUE(l->allocate_planes(rect, 3, alpha, 40, 200));
  return l;
}

std::unique_ptr<DivuzDocument> canvas(Mode mode = Mode::RGB) {
  auto doc = std::make_unique<DivuzDocument>();
  doc->mode = mode;
  doc->height = 4;
  doc->width = 5;
  return doc;
}

// What a test reads back of one record.
struct Record {
  IRect rect;
  // Channel id and data length. The length is 64 bits wide because PSB stores eight bytes for it.
  std::vector<std::pair<std::int16_t, std::uint64_t>> channels;
  std::string key;
  std::uint8_t opacity = 0, clipping = 0, flags = 0;
  std::uint32_t mask_length = 0;
  std::uint8_t mask_flags = 0;
  std::string pascal;
  std::vector<std::string> blocks;
  // Stays 0 when the record has no lsct block.
  std::uint32_t section = 0;
  // UTF-16 units in the luni name; 0 can mean an empty name as well as no block.
  std::uint32_t unicode_count = 0;
};

// A small parser independent of the reader, so a mistake shared by reader and writer can't hide.
// It goes through the records and can report where the channel data begins.
std::vector<Record> parse(const Bytes& info, bool psb, std::uint64_t* data_start = nullptr) {
  ByteReader r(info.data(), info.size());
  // Read as signed: a negative count would give no records here, so the size checks in the tests
  // also require a positive one.
  const auto count = static_cast<std::int16_t>(r.read_u16());
  std::vector<Record> records;
  for (int i = 0; i < count; ++i) {
    Record rec;
    // The reads happen in the order top, left, bottom, right, because a braced list is evaluated
    // from left to right.
    rec.rect = {static_cast<std::int32_t>(r.read_u32()), static_cast<std::int32_t>(r.read_u32()),
                static_cast<std::int32_t>(r.read_u32()), static_cast<std::int32_t>(r.read_u32())};
    const std::uint16_t channels = r.read_u16();
    for (int c = 0; c < channels; ++c) {
      // Read in its own statement because the order in which function arguments are evaluated is
      // not fixed.
      const auto id = static_cast<std::int16_t>(r.read_u16());
      rec.channels.emplace_back(id, psb ? r.read_u64() : r.read_u32());
    }
    EXPECT_EQ(r.read_signature(), "8BIM");
    rec.key = r.read_signature();
    rec.opacity = r.read_u8();
    rec.clipping = r.read_u8();
    rec.flags = r.read_u8();
    r.read_u8();
    const std::uint32_t extra = r.read_u32();
    // Taken right after the length is read, so it marks the end of the extra data; the loop over
    // the blocks stops there.
    const std::uint64_t end = r.position() + extra;
    rec.mask_length = r.read_u32();
    if (rec.mask_length >= 20) {
      // The rectangle (16) and the default value (1) come before the flags. For 20 bytes, 17 + 1
      // leaves 2 of padding to skip.
      r.skip(17);
      rec.mask_flags = r.read_u8();
      r.skip(rec.mask_length - 18);
    }
    r.skip(r.read_u32());
    rec.pascal = r.read_pascal_string(4);
    while (r.position() < end) {
      EXPECT_EQ(r.read_signature(), "8BIM");
      const std::string key = r.read_signature();
      const std::uint32_t length = r.read_u32();
      // The loop expects no pad byte after a block, so the written length itself has to be even.
      EXPECT_EQ(length % 2, 0u) << key;
      // The block gets its own reader, limited to its length, while the outer one moves on to the
      // next block however much of this one is used.
      ByteReader block(r.take_span(length), length);
      if (key == "lsct") rec.section = block.read_u32();
      if (key == "luni") rec.unicode_count = block.read_u32();
      rec.blocks.push_back(key);
    }
    records.push_back(rec);
  }
  if (data_start) *data_start = r.position();
  EXPECT_FALSE(r.failed());
  return records;
}

Bytes written(const DivuzDocument& doc, std::vector<std::uint64_t>* ids = nullptr, int depth = 8, bool psb = false) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(phototiff::write_layer_info(doc, nullptr, out, ids, &error, depth, psb)) << error;
  return out;
}

TEST(LayerInfoWriter, groups_open_with_a_divider_and_close_with_their_record) {
  auto doc = canvas();
  const std::uint64_t x = doc->layers.insert(layer("X", {0, 0, 4, 5}), 0, -1);
  auto group = std::make_unique<GroupLayer>();
  group->name = "A";
  group->groupOpen = false;
  group->visible = false;
  const std::uint64_t a = doc->layers.insert(std::move(group), 0, -1);
  const std::uint64_t b = doc->layers.insert(layer("B", {1, 1, 2, 2}), a, -1);
  const std::uint64_t c = doc->layers.insert(layer("C", {1, 1, 2, 2}), a, -1);
  auto pass = std::make_unique<GroupLayer>();
  pass->name = "P";
  pass->passThrough = true;
  const std::uint64_t p = doc->layers.insert(std::move(pass), 0, -1);
  const std::uint64_t y = doc->layers.insert(layer("Y", {0, 0, 1, 1}), p, -1);

  std::vector<std::uint64_t> ids;
  const Bytes info = written(*doc, &ids);
  // One id per record in file order: a divider stands as 0 before the children, and the group's id
  // comes after them.
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{x, 0, b, c, a, 0, y, p}));
  const std::vector<Record> records = parse(info, false);
  ASSERT_EQ(records.size(), 8u);
  EXPECT_EQ(records[1].pascal, "</Layer group>");
  EXPECT_EQ(records[1].flags, 24);
  EXPECT_EQ(records[1].section, 3u);
  // The divider carries "pass" even though its group A is written as "norm".
  EXPECT_EQ(records[1].key, "pass");
  EXPECT_EQ(records[4].pascal, "A");
  EXPECT_EQ(records[4].section, 2u) << "collapsed";
  // The 24 that the divider has, plus bit 2 for hidden.
  EXPECT_EQ(records[4].flags, 26) << "hidden";
  EXPECT_EQ(records[4].key, "norm");
  EXPECT_EQ(records[7].section, 1u) << "expanded";
  EXPECT_EQ(records[7].key, "pass");
  EXPECT_EQ(records[4].rect, IRect{});
  EXPECT_EQ(info.size() % 2, 0u);
}

TEST(LayerInfoWriter, records_carry_the_background_channels_names_and_blocks_as_documented) {
  auto doc = canvas();
  auto background = layer("Background", {0, 0, 4, 5}, false);
  background->background = true;
  doc->layers.insert(std::move(background), 0, -1);
  auto opaque = layer("\xC3\xA9" "tat", {0, 1, 2, 3}, false);
  opaque->locked = true;
  opaque->clipToBelow = true;
  // Pass-through belongs to groups; set on a pixel layer, it must be written as "norm".
  opaque->blend = photodoc::LayerBlend(photodoc::kBlendPassThrough);
  doc->layers.insert(std::move(opaque), 0, -1);
  auto masked = layer("", {0, 0, 1, 1});
  photodoc::LayerMask mask;
  mask.plane = Plane8::allocate(2, 2, 9);
  mask.bounds = {0, 0, 2, 2};
  mask.enabled = false;
  masked->mask = std::move(mask);
  masked->blend = photodoc::LayerBlend(photodoc::kBlendScreen);
  doc->layers.insert(std::move(masked), 0, -1);
  doc->layers.insert(std::make_unique<PixelLayer>(), 0, -1);  // empty
  // Cleared after the insert, which assigns an id of its own.
  doc->layers.roots.back()->id = 0;

  const std::vector<Record> r = parse(written(*doc), false);
  ASSERT_EQ(r.size(), 4u);
  // The Background has no transparency channel.
  EXPECT_EQ(r[0].channels.size(), 3u);
  EXPECT_EQ(r[0].channels[0].first, 0);
  // A layer without transparency that is not the Background gets -1 of 255s.
  ASSERT_EQ(r[1].channels.size(), 4u);
  EXPECT_EQ(r[1].channels[0].first, -1);
  // The é turns into a question mark in the Pascal name, while the Unicode name keeps all four
  // characters.
  EXPECT_EQ(r[1].pascal, "?tat");
  EXPECT_EQ(r[1].unicode_count, 4u);
  EXPECT_EQ(r[1].key, "norm") << "a pixel layer never writes pass";
  EXPECT_EQ(r[1].clipping, 1);
  // The locked layer has lspf; the unlocked empty one below is written without it.
  EXPECT_EQ(r[1].blocks, (std::vector<std::string>{"luni", "lyid", "lclr", "lspf"}));
  // The disabled mask: 20 bytes of mask data with flags 2, channel -2 last.
  EXPECT_EQ(r[2].mask_length, 20u);
  EXPECT_EQ(r[2].mask_flags, 2);
  EXPECT_EQ(r[2].channels.back().first, -2);
  EXPECT_EQ(r[2].pascal, "Layer");
  EXPECT_EQ(r[2].unicode_count, 0u);
  EXPECT_EQ(r[2].key, "scrn");
  // An empty layer: rectangle 0, flags 24, two-byte channels -1, 0, 1, 2.
  EXPECT_EQ(r[3].flags, 24);
  ASSERT_EQ(r[3].channels.size(), 4u);
  // Two bytes are the compression code alone, since there are no rows to store.
  for (const auto& [id, length] : r[3].channels) EXPECT_EQ(length, 2u) << id;
  EXPECT_EQ(r[3].blocks, (std::vector<std::string>{"luni", "lclr"})) << "id 0: no lyid";
}

TEST(LayerInfoWriter, channels_pack_rows_with_two_or_four_byte_counts) {
  auto doc = canvas();
  // The same 8-bit layer is written at both depths, so depth 16 makes the writer widen the
  // samples.
  doc->layers.insert(layer("L", {0, 0, 3, 5}), 0, -1);
  for (bool psb : {false, true}) {
    for (int depth : {8, 16}) {
      std::uint64_t data = 0;
      const Bytes info = written(*doc, nullptr, depth, psb);
      const std::vector<Record> r = parse(info, psb, &data);
      ASSERT_EQ(r.size(), 1u);
      // The first channel (-1, the 200s): compression 1, three row counts, rows.
      ByteReader in(info.data() + data, r[0].channels[0].second);
      EXPECT_EQ(in.read_u16(), 1u);
      std::vector<std::uint32_t> counts;
      for (int row = 0; row < 3; ++row) counts.push_back(psb ? in.read_u32() : in.read_u16());
      // Five samples: 5 bytes at depth 8 and 10 at depth 16.
      Bytes row(static_cast<std::size_t>(5 * depth / 8));
      // The packed rows start right after the last count, so counts[0] covers the first row.
      const std::uint8_t* packed = in.take_span(counts[0]);
      ASSERT_TRUE(packed);
      ASSERT_TRUE(phototiff::packbits_decode(packed, counts[0], row.data(), row.size())) << psb << depth;
      EXPECT_EQ(row[0], 200);
      if (depth == 16) {
        // 200 becomes 200 * 257 = 0xC8C8, so both bytes of the sample are 200.
        EXPECT_EQ(row[1], 200) << "the byte doubled";
      }
    }
  }
}

TEST(LayerInfoWriter, refusals_name_the_layer_or_the_document) {
  struct Case {
    const char* name;
    std::function<void(DivuzDocument&)> build;
    const char* error;
  };
  const Case cases[] = {
      {"Indexed", [](DivuzDocument& d) { d.mode = Mode::Indexed; }, "Indexed documents carry no layer info"},
      {"wrong plane count",
       [](DivuzDocument& d) {
         // Made by hand because the layer helper gives three planes.
         auto l = std::make_unique<PixelLayer>();
         l->name = "Two";
         l->allocate_planes({0, 0, 1, 1}, 2, false, 0, 0);
         d.layers.insert(std::move(l), 0, -1);
       },
       "layer 'Two' has 2 colour planes, the document needs 3"},
      {"alpha of another size",
       [](DivuzDocument& d) {
         auto l = layer("Odd", {0, 0, 2, 2});
         // Replaced after the planes are made, so the alpha is 1 by 1 under bounds of 2 by 2.
         l->alpha = Plane8::allocate(1, 1);
         d.layers.insert(std::move(l), 0, -1);
       },
       "layer 'Odd': alpha plane is not bounds-sized"},
  };
  for (const Case& c : cases) {
    auto doc = canvas();
    c.build(*doc);
    // Starts with two bytes in it to show that a refused write leaves the output empty and not
    // with old content.
    Bytes out{1, 2};
    std::string error;
    EXPECT_FALSE(phototiff::write_layer_info(*doc, nullptr, out, nullptr, &error, 8, false)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_TRUE(out.empty());
  }
  auto doc = canvas();
  Bytes out;
  std::string error;
  EXPECT_FALSE(phototiff::write_layer_info(*doc, nullptr, out, nullptr, &error, 32, false));
  EXPECT_EQ(error, "layer info depth must be 8 or 16 bits per channel");
  ASSERT_TRUE(phototiff::write_layer_info(*doc, nullptr, out, nullptr, &error, 8, false));
  // A document without layers is written as a count of zero, which the reader refuses as a block
  // that declares no layers.
  EXPECT_EQ(out, (Bytes{0, 0}));

  // A provider that refuses a layer fails the write with its own sentence.
  doc->layers.insert(layer("Smart", {0, 0, 1, 1}), 0, -1);
  // Returning false stops the write, and the refusal text reaches the caller unchanged, without a
  // prefix from the writer.
  const phototiff::RasterProvider refuse = [](const photodoc::Layer& l, phototiff::LayerRaster& raster) {
    raster.refusal = "cannot render '" + l.name + "'";
    return false;
  };
  EXPECT_FALSE(phototiff::write_layer_info(*doc, &refuse, out, nullptr, &error, 8, false));
  EXPECT_EQ(error, "cannot render 'Smart'");
}

}  // namespace
