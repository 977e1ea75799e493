// Photoshop image resources: collect, encode, parse and apply, with the
// blocks Korvi does not model carried through unchanged.

#include <gtest/gtest.h>

#include "platform/byte_order.h"
#include "raster-formats/bytes/byte_reader.h"
#include "raster-formats/psd/image_resources.h"

namespace {

using photodoc::DivuzDocument;
using phototiff::Bytes;
using phototiff::ImageResources;

// The data of the block with `id`, or empty.
Bytes block_data(const Bytes& section, std::uint16_t id) {
  // Walks the blocks without checking signatures, so blocks under other signatures are stepped
  // over as well. An absent block and one with no data both give an empty result.
  phototiff::ByteReader r(section.data(), section.size());
  // 12 bytes is the smallest block: signature 4, id 2, an empty name padded to 2, and length 4.
  while (r.remaining() >= 12) {
    r.read_fourcc();
    const std::uint16_t have = r.read_u16();
    r.read_pascal_string(2);
    const std::uint32_t length = r.read_u32();
    const std::uint8_t* data = r.take_span(length);
    // Odd data is followed by a padding byte that the length leaves out. Without this skip every
    // later block would be read one byte off.
    if (length & 1) r.skip(1);
    if (have == id && data) return Bytes(data, data + length);
  }
  return {};
}

// The values are picked so that loss shows: a name outside ASCII, a half-unit guide, an opacity
// that is stored as a percentage, and a dpi of 0 that cannot be written as it is.
std::unique_ptr<DivuzDocument> document() {
  auto doc = DivuzDocument::create(photodoc::Mode::RGB, 300, 300, false, 0);
  doc->dpi = 0;
  photodoc::AlphaChannel channel;
  channel.name = "\xC3\x89paule";
  channel.plane = photodoc::Plane8::allocate(300, 300);
  channel.overlayRGBA = 0x10A0F0FFu;
  channel.overlayOpacity = 128;
  doc->alpha_channels.push_back(std::move(channel));
  doc->guides = {{true, 100.5}, {false, 20}};
  doc->clipping_path = "Outline";
  doc->icc_profile = {1, 2, 3};
  return doc;
}

TEST(ImageResources, a_document_round_trips_through_the_blocks) {
  auto doc = document();
  const Bytes section = phototiff::encode_image_resources(phototiff::collect_image_resources(*doc), 300, 300);
  const Bytes resolution = block_data(section, 1005);
  ASSERT_EQ(resolution.size(), 16u);
  EXPECT_EQ(Bytes(resolution.begin(), resolution.begin() + 4), (Bytes{0, 72, 0, 0})) << "0 dpi is written as 72";
  // É turns into "?" in the Pascal names, so the full name can only return through the Unicode
  // names of 1045.
  EXPECT_EQ(block_data(section, 1006), (Bytes{6, '?', 'p', 'a', 'u', 'l', 'e'}));
  const Bytes guides = block_data(section, 1032);
  ASSERT_EQ(guides.size(), 16u + 10u);
  // Each guide takes 5 bytes after a 16-byte header. 100.5 x 32 = 3216 = 0x0C90, and the final 0
  // marks a vertical guide.
  EXPECT_EQ(Bytes(guides.begin() + 16, guides.begin() + 21), (Bytes{0, 0, 0x0C, 0x90, 0})) << "100.5 x 32, vertical";
  const Bytes display = block_data(section, 1077);
  ASSERT_EQ(display.size(), 4u + 13u) << "the version, then 13 bytes per channel";
  // After the version and a zero colour space, each 8-bit colour is doubled to fill 16 bits: 0x10
  // becomes 0x1010.
  EXPECT_EQ(Bytes(display.begin(), display.begin() + 12), (Bytes{0, 0, 0, 1, 0, 0, 0x10, 0x10, 0xA0, 0xA0, 0xF0, 0xF0}));
  // 128 / 255 is 50.2 percent, stored as 50. Reading gives 50 percent of 255 = 127.5, rounded to
  // 128, so this value survives the trip.
  EXPECT_EQ(display[15], 50) << "opacity 128 is 50 percent";
  // The count of 7 is six letters and the terminating zero.
  EXPECT_EQ(block_data(section, 1045), (Bytes{0, 0, 0, 7, 0, 0xC9, 0, 'p', 0, 'a', 0, 'u', 0, 'l', 0, 'e', 0, 0}))
      << "the Unicode names, 0-terminated";
  EXPECT_TRUE(block_data(section, 1053).empty()) << "1053 holds alpha identifiers, which Korvi does not write";
  EXPECT_EQ(block_data(section, 1039), (Bytes{1, 2, 3}));

  auto back = DivuzDocument::create(photodoc::Mode::RGB, 300, 300, false);
  // The channel is added before the resources are applied, for its name, colour and opacity to be
  // set on it.
  photodoc::AlphaChannel channel;
  channel.plane = photodoc::Plane8::allocate(300, 300);
  back->alpha_channels.push_back(std::move(channel));
  ImageResources record;
  ASSERT_TRUE(phototiff::parse_image_resources(section.data(), section.size(), record, 300, 300));
  phototiff::apply_image_resources(record, *back);
  // The 72 put in place of 0 is what comes back; the original 0 is not restored.
  EXPECT_DOUBLE_EQ(back->dpi, 72);
  EXPECT_EQ(back->alpha_channels[0].name, "\xC3\x89paule") << "1045 names take precedence over 1006";
  EXPECT_EQ(back->alpha_channels[0].overlayRGBA, 0x10A0F0FFu);
  EXPECT_EQ(back->alpha_channels[0].overlayOpacity, 128);
  ASSERT_EQ(back->guides.size(), 2u);
  EXPECT_DOUBLE_EQ(back->guides[0].pos, 100.5);
  EXPECT_TRUE(back->guides[0].vertical);
  EXPECT_FALSE(back->guides[1].vertical);
  EXPECT_EQ(back->clipping_path, "Outline");
  EXPECT_EQ(back->icc_profile, (Bytes{1, 2, 3}));
  // Blocks that were turned into document fields must not be kept raw too, or a later save could
  // write them twice.
  EXPECT_TRUE(back->raw_resources.empty());
}

// The guides made in the program live in the paths text; the guides block
// holds them after the document's own, and only those of its guides layer.
TEST(ImageResources, the_guides_block_holds_the_guides_of_the_paths_text_too) {
  auto doc = document();
  // In the guides group an "h" line gives its y and a "v" line its x, and the line without a guide
  // attribute is skipped. The vertical line at 9 stands outside the group and must not appear.
  doc->paths_svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"300\">"
      "<path id=\"path-1\" data-bq-kind=\"work\" d=\"M0,0L5,5\"/>"
      "<g id=\"wexo_guides_layer\"><line data-wexo-guide=\"h\" x1=\"0\" y1=\"64.25\" x2=\"300\" y2=\"64.25\"/>"
      "<line data-wexo-guide=\"v\" x1=\"7\" y1=\"0\" x2=\"7\" y2=\"300\"/><line x1=\"1\" y1=\"1\"/></g>"
      "<line data-wexo-guide=\"v\" x1=\"9\" y1=\"0\" x2=\"9\" y2=\"300\"/></svg>";
  const Bytes section = phototiff::encode_image_resources(phototiff::collect_image_resources(*doc), 300, 300);
  auto back = DivuzDocument::create(photodoc::Mode::RGB, 300, 300, false);
  ImageResources record;
  ASSERT_TRUE(phototiff::parse_image_resources(section.data(), section.size(), record, 300, 300));
  phototiff::apply_image_resources(record, *back);
  ASSERT_EQ(back->guides.size(), 4u);
  // The document's own two guides first, then those of the paths text in their order there. 64.25
  // x 32 = 2056 is whole, so the comparison can be exact.
  const std::pair<bool, double> want[] = {{true, 100.5}, {false, 20}, {false, 64.25}, {true, 7}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(back->guides[i].vertical, want[i].first) << i;
    EXPECT_DOUBLE_EQ(back->guides[i].pos, want[i].second) << i;
  }
  // Without a guides layer the block holds the document's guides alone.
  doc->paths_svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
  EXPECT_EQ(phototiff::collect_image_resources(*doc).guides.size(), 2u);
}

// The count ahead of each name includes the closing zero, so u"X" is written as a count of 2, the
// unit and a zero.
Bytes unicode_strings(const std::vector<std::u16string>& names) {
  Bytes o;
  for (const std::u16string& name : names) {
    platform::append_be32(&o, static_cast<std::uint32_t>(name.size() + 1));
    for (char16_t u : name) platform::append_be16(&o, u);
    platform::append_be16(&o, 0);
  }
  return o;
}

// Names follow each other with no padding between them. The length is a single byte, so a name may
// have 255 bytes at most.
Bytes pascal_strings(const std::vector<std::string>& names) {
  Bytes o;
  for (const std::string& name : names) {
    o.push_back(static_cast<std::uint8_t>(name.size()));
    o.insert(o.end(), name.begin(), name.end());
  }
  return o;
}

// One channel display record: colour space 0, RGB doubled, percent, kind;
// `padded` adds the padding byte of the 14-byte form.
Bytes display_record(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint16_t percent, bool padded) {
  // Thirteen bytes: colour space 2, three doubled components 6, an unused fourth 2, percent 2 and
  // kind 1.
  Bytes o = {0, 0, r, r, g, g, b, b, 0, 0, static_cast<std::uint8_t>(percent >> 8), static_cast<std::uint8_t>(percent), 1};
  if (padded) o.push_back(0);
  return o;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes o;
  for (const Bytes& p : parts) o.insert(o.end(), p.begin(), p.end());
  return o;
}

// The resolution block's 16.16 value is taken only when it is a usable
// resolution: about zero, 1 or less keeps the document's 72.
TEST(ImageResources, a_resolution_about_zero_leaves_the_document_at_72) {
  // The stored integer divided by 65536 is the resolution, so 72 x 65536 + 0x8000 is 72.5, and the
  // largest value falls just short of 65536.
  const std::pair<std::uint32_t, double> cases[] = {
      {1, 72},                   // 1/65536 ppi
      {0x8000, 72},              // half a pixel per inch
      {0x10000, 72},             // 1 ppi
      {0, 72},
      {300u << 16, 300},
      {(72u << 16) | 0x8000, 72.5},
      {0xFFFFFFFFu, 65535.0 + 65535.0 / 65536},
  };
  for (const auto& [fixed, dpi] : cases) {
    SCOPED_TRACE(fixed);
    Bytes data;
    // The 16 bytes are the resolution and two 16-bit fields, once for each direction. Both
    // directions get the same value.
    platform::append_be32(&data, fixed);
    platform::append_be16(&data, 1);
    platform::append_be16(&data, 1);
    platform::append_be32(&data, fixed);
    platform::append_be16(&data, 1);
    platform::append_be16(&data, 1);
    Bytes section;
    phototiff::put_resource_block(section, 1005, "", data);
    ImageResources record;
    ASSERT_TRUE(phototiff::parse_image_resources(section.data(), section.size(), record, 10, 10));
    auto doc = DivuzDocument::create(photodoc::Mode::RGB, 10, 10, false);
    // Confirms the starting value, since the rejected cases are recognised only by the 72 staying
    // in place.
    ASSERT_DOUBLE_EQ(doc->dpi, 72);
    phototiff::apply_image_resources(record, *doc);
    EXPECT_DOUBLE_EQ(doc->dpi, dpi);
  }
}

TEST(ImageResources, alpha_names_and_display_read_from_the_photoshop_ids_and_from_earlier_korvi_files) {
  using Blocks = std::vector<std::pair<std::uint16_t, Bytes>>;
  struct Case {
    const char* name;
    Blocks blocks;
    std::vector<std::string> names;
    std::vector<std::uint32_t> colours;
  };
  const Bytes ids = {0, 0, 0, 9, 0, 0, 0, 10};  // two alpha identifiers
  const Bytes red_half = display_record(255, 0, 0, 50, false), blue_full = display_record(0, 0, 255, 100, false);
  // The expected colours end in FF whatever the percent is: the record with 0 percent still gives
  // 0x090909FF. In the last case 1045 holds display records and 1053 the names, and the Pascal
  // names "?cran" and "B?" agree with them once characters outside ASCII are read as "?".
  const Case cases[] = {
      {"as Photoshop writes them",
       {{1006, pascal_strings({"A", "B"})}, {1045, unicode_strings({u"\u00C9cran", u"B\u2605"})}, {1053, ids},
        {1077, concat({Bytes{0, 0, 0, 1}, red_half, blue_full})}},
       {"\xC3\x89" "cran", "B\xE2\x98\x85"}, {0xFF0000FFu, 0x0000FFFFu}},
      {"the display of old Photoshop files (1007)",
       {{1006, pascal_strings({"A", "B"})}, {1007, concat({display_record(0, 255, 0, 30, true), display_record(9, 9, 9, 0, true)})}},
       {"A", "B"}, {0x00FF00FFu, 0x090909FFu}},
      {"1077 wins over 1007",
       {{1006, pascal_strings({"A"})}, {1007, display_record(0, 255, 0, 30, true)}, {1077, concat({Bytes{0, 0, 0, 1}, red_half})}},
       {"A"}, {0xFF0000FFu}},
      {"as earlier Korvi builds wrote them",
       {{1006, pascal_strings({"?cran", "B?"})}, {1045, concat({display_record(255, 0, 0, 50, true), display_record(0, 0, 255, 100, true)})},
        {1053, unicode_strings({u"\u00C9cran", u"B\u2605"})}},
       {"\xC3\x89" "cran", "B\xE2\x98\x85"}, {0xFF0000FFu, 0x0000FFFFu}},
  };
  for (const Case& c : cases) {
    Bytes section;
    for (const auto& [id, data] : c.blocks) phototiff::put_resource_block(section, id, "", data);
    ImageResources record;
    ASSERT_TRUE(phototiff::parse_image_resources(section.data(), section.size(), record, 1, 1)) << c.name;
    auto doc = DivuzDocument::create(photodoc::Mode::RGB, 1, 1, false);
    // One channel for each expected name. All start as "Alpha", so a name that was not applied
    // shows up.
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      photodoc::AlphaChannel channel;
      channel.name = "Alpha";
      channel.plane = photodoc::Plane8::allocate(1, 1);
      doc->alpha_channels.push_back(std::move(channel));
    }
    phototiff::apply_image_resources(record, *doc);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(doc->alpha_channels[i].name, c.names[i]) << c.name << " " << i;
      if (i < c.colours.size()) EXPECT_EQ(doc->alpha_channels[i].overlayRGBA, c.colours[i]) << c.name << " " << i;
    }
    EXPECT_TRUE(doc->raw_resources.empty()) << c.name << ": every alpha resource is read, none kept";
  }
  // Without the Pascal names to match, the earlier layout is not assumed:
  // 1045 is read as Unicode names, which these display bytes are not.
  Bytes section;
  // One Pascal name against two Unicode names in 1053, so the two lists cannot match.
  phototiff::put_resource_block(section, 1006, "", pascal_strings({"A"}));
  phototiff::put_resource_block(section, 1045, "", concat({display_record(255, 0, 0, 50, true), display_record(0, 0, 255, 100, true)}));
  phototiff::put_resource_block(section, 1053, "", unicode_strings({u"X", u"Y"}));
  ImageResources record;
  ASSERT_TRUE(phototiff::parse_image_resources(section.data(), section.size(), record, 1, 1));
  EXPECT_TRUE(record.alpha_display.empty());
  // Pins down only that 1053 was not taken for names. What the display bytes turn into when read
  // as Unicode is left open.
  EXPECT_NE(record.alpha_names, (std::vector<std::string>{"X", "Y"}));
}

TEST(ImageResources, unknown_blocks_are_kept_whole_and_written_back_last_but_the_thumbnail_is_dropped) {
  Bytes section;
  // Nine bytes, an odd length, so the parser also has to step over a padding byte to find the next
  // block.
  phototiff::put_resource_block(section, 1036, "", Bytes(9, 1));   // thumbnail
  phototiff::put_resource_block(section, 1057, "v", Bytes{0, 0, 0, 1});
  // A whole block under another signature: id 0x03E8 = 1000, an empty padded name, length 2 and
  // two data bytes.
  Bytes mesa = {'M', 'e', 'S', 'a', 0x03, 0xE8, 0, 0, 0, 0, 0, 2, 7, 7};
  section.insert(section.end(), mesa.begin(), mesa.end());
  ImageResources record;
  ASSERT_TRUE(phototiff::parse_image_resources(section.data(), section.size(), record, 10, 10));
  // Parsing keeps the thumbnail as well. It is dropped somewhere between applying the record and
  // encoding it again, as the check on 1036 shows.
  ASSERT_EQ(record.kept_blocks.size(), 3u);
  // The kept bytes include the signature and header, which lets a "MeSa" block return under its
  // own signature.
  EXPECT_EQ(record.kept_blocks[2], mesa);
  auto doc = DivuzDocument::create(photodoc::Mode::RGB, 10, 10, false);
  phototiff::apply_image_resources(record, *doc);
  const Bytes again = phototiff::encode_image_resources(phototiff::collect_image_resources(*doc), 10, 10);
  EXPECT_TRUE(block_data(again, 1036).empty()) << "a stale thumbnail is not written back";
  EXPECT_EQ(block_data(again, 1057), (Bytes{0, 0, 0, 1}));
  // The section must end with this block, so nothing may be written after the kept ones.
  EXPECT_EQ(Bytes(again.end() - static_cast<std::ptrdiff_t>(mesa.size()), again.end()), mesa);
}

TEST(ImageResources, paths_and_their_fixed_point_knots_round_trip) {
  ImageResources record;
  phototiff::ResourcePath path;
  path.resource_id = 1500;  // outside 2000..2998: takes the running id
  path.name = "Outline";
  path.fill_flag = true;
  phototiff::ResourceSubpath sub;
  sub.closed = true;
  // Each knot lists its anchor, incoming and outgoing points as x, y pairs, then the smooth flag.
  // Here the incoming point is 140, 70 and the outgoing one 160, 80.
  sub.knots.push_back({150, 75, 140, 70, 160, 80, true});
  sub.knots.push_back({10, 20, 10, 20, 10, 20, false});
  path.subpaths.push_back(sub);
  record.paths.push_back(path);
  // Height 100 comes before width 300. Coordinates are stored as fractions of these, so parsing
  // needs the same two numbers to restore them.
  const Bytes section = phototiff::encode_image_resources(record, 100, 300);
  const Bytes data = block_data(section, 2000);
  // Three records come before the two knots, each 26 bytes long.
  ASSERT_EQ(data.size(), 26u * 5);
  // The first knot record's anchor x: 150 / 300 = 0.5 as 8.24 fixed point.
  EXPECT_EQ(Bytes(data.begin() + 3 * 26 + 2 + 12, data.begin() + 3 * 26 + 2 + 16), (Bytes{0, 0x80, 0, 0}));
  ImageResources back;
  ASSERT_TRUE(phototiff::parse_image_resources(section.data(), section.size(), back, 100, 300));
  ASSERT_EQ(back.paths.size(), 1u);
  EXPECT_EQ(back.paths[0].resource_id, 2000);
  EXPECT_EQ(back.paths[0].name, "Outline");
  EXPECT_TRUE(back.paths[0].fill_flag);
  ASSERT_EQ(back.paths[0].subpaths.size(), 1u);
  ASSERT_EQ(back.paths[0].subpaths[0].knots.size(), 2u);
  const phototiff::ResourceKnot& k = back.paths[0].subpaths[0].knots[0];
  // Compared with a tolerance because 70 / 100 has no exact 8.24 value. One step is 300 / 2^24,
  // about 0.00002, well inside 0.0001.
  EXPECT_NEAR(k.anchor_x, 150, 1e-4);
  EXPECT_NEAR(k.in_y, 70, 1e-4);
  EXPECT_NEAR(k.out_x, 160, 1e-4);
  EXPECT_TRUE(k.smooth);
  EXPECT_FALSE(back.paths[0].subpaths[0].knots[1].smooth);
}

TEST(ImageResources, damaged_sections_are_refused_with_the_block_at_fault) {
  Bytes good;
  // This block is 14 bytes long, 12 of header and 2 of data, which is the offset the signature
  // error below names.
  phototiff::put_resource_block(good, 1046, "", Bytes{1, 0});
  struct Case {
    const char* name;
    Bytes section;
    const char* error;
  };
  Bytes bad_signature = good;
  // Twelve bytes, enough for a complete header, so the fault found is the signature and not the
  // lack of space.
  Bytes tail = {'8', 'B', 'I', 'X', 0, 0, 0, 0, 0, 0, 0, 0};
  bad_signature.insert(bad_signature.end(), tail.begin(), tail.end());
  Bytes truncated;
  phototiff::put_resource_block(truncated, 1005, "", Bytes(20, 0));
  // Bytes 8 to 11 hold the big-endian length. 0x03E8 = 1000 is declared while 20 bytes are there.
  truncated[11] = 0xE8, truncated[10] = 0x03;  // 1000 bytes declared
  const Case cases[] = {
      {"unknown signature", bad_signature, "image resources: unknown block signature at 14"},
      {"truncated", truncated, "image resources: block 1005 truncated"},
  };
  for (const Case& c : cases) {
    ImageResources record;
    std::string error;
    EXPECT_FALSE(phototiff::parse_image_resources(c.section.data(), c.section.size(), record, 1, 1, &error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  // A null pointer with length 0 counts as a valid empty section, and the record passed in is left
  // as it was and not reset.
  ImageResources untouched;
  untouched.indexed_count = 9;
  EXPECT_TRUE(phototiff::parse_image_resources(nullptr, 0, untouched, 1, 1));
  EXPECT_EQ(untouched.indexed_count, 9);
}

}  // namespace
