// The ASE and ACO readers and their dispatch, on byte fixtures built here
// from the files' public layouts.
#include "Brenlow/models/swatch-library/WexoASEReader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/WexoSwatch.h"
#include "platform/byte_order.h"

namespace brenlow {

namespace {

using Bytes = std::vector<std::uint8_t>;
using WexoASEReader::Entry;

void be16(Bytes& out, std::uint16_t v) { platform::append_be16(&out, v); }
void be32(Bytes& out, std::uint32_t v) { platform::append_be32(&out, v); }
// Both callers store name.size() + 1 as the length, so the closing zero unit is part of the count
// and has to be written for the two to agree.
void utf16(Bytes& out, std::u16string_view text, bool terminate = true) {
  for (char16_t unit : text) be16(out, unit);
  if (terminate) be16(out, 0);
}

struct AseFile {
  Bytes blocks;
  std::uint32_t count = 0;
  // Writes the type, then the body's length in bytes, then the body itself, so a reader can step
  // over a type it does not know. Returning the object lets a test chain its blocks in file order.
  AseFile& block(std::uint16_t type, const Bytes& body) {
    be16(blocks, type);
    be32(blocks, static_cast<std::uint32_t>(body.size()));
    blocks.insert(blocks.end(), body.begin(), body.end());
    ++count;
    return *this;
  }
  // Copies exactly four characters of the model, hence the padded "RGB " and "LAB " in the
  // callers. The number of values is not checked against the model, which lets a test build an RGB
  // colour with a single value.
  AseFile& colour(std::u16string_view name, const char* model, std::vector<float> values) {
    Bytes body;
    be16(body, static_cast<std::uint16_t>(name.size() + 1));
    utf16(body, name);
    body.insert(body.end(), model, model + 4);
    for (float v : values) be32(body, std::bit_cast<std::uint32_t>(v));
    be16(body, 2);
    return block(0x0001, body);
  }
  AseFile& groupStart(std::u16string_view name) {
    Bytes body;
    be16(body, static_cast<std::uint16_t>(name.size() + 1));
    utf16(body, name);
    return block(0xC001, body);
  }
  // The claimed count overrides the real one in the header and leaves the blocks untouched, so a
  // test can make the two disagree. The header is twelve bytes: the signature, a four-byte version
  // and the count.
  Bytes bytes(std::optional<std::uint32_t> claimed = std::nullopt) const {
    Bytes out{'A', 'S', 'E', 'F', 0, 1, 0, 0};
    be32(out, claimed.value_or(count));
    out.insert(out.end(), blocks.begin(), blocks.end());
    return out;
  }
};

struct AcoRecord {
  std::uint16_t space, w1, w2, w3, w4;
  std::u16string name;
};

// A record takes ten bytes, five words. Version 2 adds a four-byte name length, counted in UTF-16
// units with the terminator, and the name; other versions drop the names given here.
Bytes acoSection(std::uint16_t version, const std::vector<AcoRecord>& records) {
  Bytes out;
  be16(out, version);
  be16(out, static_cast<std::uint16_t>(records.size()));
  for (const AcoRecord& r : records) {
    for (std::uint16_t w : {r.space, r.w1, r.w2, r.w3, r.w4}) be16(out, w);
    if (version == 2) {
      be32(out, static_cast<std::uint32_t>(r.name.size() + 1));
      utf16(out, r.name);
    }
  }
  return out;
}

Bytes join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(SwatchFileReaders, ase_colours_models_groups_and_truncation) {
  AseFile file;
  file.groupStart(u"Brand")
      .colour(u"Hot", "RGB ", {1.2f, -0.1f, 0.5f})
      .colour(u"Mid", "Gray", {0.5f})
      .block(0xC002, {})
      .block(0x0002, {1, 2, 3})
      .colour(u"Ink", "CMYK", {0, 1, 1, 0})
      .colour(u"Paper", "LAB ", {100, 0, 0})
      .colour(u"Grey50", "LAB ", {50, 0, 0})
      .colour(u"Odd", "HSV ", {1, 1, 1})
      .colour(u"Short", "RGB ", {1})
      .groupStart(u"")
      .colour(u"Grün", "LAB ", {0, 0, 0});
  const std::vector<Entry> got = WexoASEReader::parseASE(file.bytes());
  ASSERT_EQ(got.size(), 6u);
  // The channels are held to 0..1 before scaling: 1.2 gives FF, -0.1 gives 00 and 0.5 gives 127.5,
  // rounded to 128 or 80 in hex.
  EXPECT_EQ(got[0], (Entry{"Hot", "#FF0080", std::nullopt, "Brand"}));
  EXPECT_EQ(got[1], (Entry{"Mid", "#808080", std::nullopt, "Brand"}));
  EXPECT_EQ(got[2].name, "Ink");
  // The 0xC002 block after Mid closed Brand, so Ink has no group. The unknown 0x0002 block in
  // between is stepped over by its length.
  EXPECT_FALSE(got[2].group);
  EXPECT_EQ(got[2].cmyk, (WexoCMYKPercent{0, 100, 100, 0}));
  EXPECT_EQ(got[2].hex, hexOfInks(0, 100, 100, 0));
  EXPECT_EQ(got[3].hex, "#FFFFFF");
  EXPECT_EQ(got[4].hex, "#777777");
  // This is the sixth entry because Odd has an unsupported model and Short too few values, and
  // both are skipped without ending the list. A group start with an empty name leaves the colour
  // ungrouped.
  EXPECT_EQ(got[5], (Entry{"Grün", "#000000", std::nullopt, std::nullopt}));

  // The claimed block count ends the reading, other block types count too.
  EXPECT_EQ(WexoASEReader::parseASE(file.bytes(5)).size(), 2u);
  EXPECT_TRUE(WexoASEReader::parseASE(file.bytes(0)).empty());
  // A last block claiming more than remains ends the list before it.
  Bytes cut = file.bytes();
  // Cuts into the body of the last colour while its length field still states the full size.
  cut.resize(cut.size() - 3);
  EXPECT_EQ(WexoASEReader::parseASE(cut).size(), 5u);
  EXPECT_TRUE(WexoASEReader::parseASE(Bytes{'A', 'S', 'E', 'F', 0, 1}).empty());
  Bytes wrong = file.bytes();
  wrong[0] = 'B';
  EXPECT_TRUE(WexoASEReader::parseASE(wrong).empty());
}

TEST(SwatchFileReaders, aco_sections_spaces_and_names) {
  const std::vector<AcoRecord> colours = {
      {0, 65535, 0, 32768, 0, u"Hot"},      {2, 65535, 0, 0, 65535, u"Ink"},   {8, 0, 0, 0, 0, u"White"},
      {8, 10000, 0, 0, 0, u"Black"},        {8, 5000, 0, 0, 0, u"Mid"},        {7, 10000, 0, 0, 0, u"Paper"},
      {7, 5000, 0x8000, 0, 0, u"Clamped"}, {1, 0, 65535, 65535, 0, u"Red"},   {3, 1, 2, 3, 4, u"Pantone"},
  };
  const std::vector<Entry> named = WexoASEReader::parseACO(join(acoSection(1, colours), acoSection(2, colours)));
  ASSERT_EQ(named.size(), 8u) << "the named section replaces the plain one";
  // A 16-bit channel is scaled by 65535: 32768 * 255 / 65535 is just over 127.5 and rounds to 128,
  // or 80 in hex.
  EXPECT_EQ(named[0], (Entry{"Hot", "#FF0080", std::nullopt, std::nullopt}));
  // Ink words are stored inverted, so 65535 means no ink and 0 means 100 percent.
  EXPECT_EQ(named[1].cmyk, (WexoCMYKPercent{0, 100, 100, 0}));
  EXPECT_EQ(named[2].hex, "#FFFFFF");
  EXPECT_EQ(named[3].hex, "#000000");
  EXPECT_EQ(named[4].hex, "#808080");
  EXPECT_EQ(named[5].hex, "#FFFFFF");
  // 0x8000 is read as a signed word, -32768. In hundredths that is -327.68, which is held to -128.
  EXPECT_EQ(named[6].hex, hexRGB(labToRgb(50, -128, 0).r, labToRgb(50, -128, 0).g, labToRgb(50, -128, 0).b));
  EXPECT_EQ(named[7].hex, "#FF0000");

  const std::vector<Entry> plain = WexoASEReader::parseACO(acoSection(1, colours));
  ASSERT_EQ(plain.size(), 8u);
  EXPECT_EQ(plain[0].name, "");

  // A named section cut after its first record replaces the whole plain list.
  Bytes cut = join(acoSection(1, colours), acoSection(2, colours));
  // Keeps the four-byte section header, the first record's ten bytes plus name length, the eight
  // bytes of "Hot" with its terminator, and five of the ten bytes the second record needs.
  cut.resize(acoSection(1, colours).size() + 4 + 14 + 8 + 5);
  const std::vector<Entry> one = WexoASEReader::parseACO(cut);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].name, "Hot");
  // A named section of unsupported spaces leaves the plain entries.
  EXPECT_EQ(WexoASEReader::parseACO(join(acoSection(1, colours), acoSection(2, {{3, 0, 0, 0, 0, u"X"}}))).size(), 8u);
  EXPECT_TRUE(WexoASEReader::parseACO(acoSection(3, colours)).empty());
  // A name length far past the data ends the reading without reading past it.
  Bytes huge = acoSection(2, {});
  // Sets the low byte of the big-endian record count, so the empty section now announces one
  // record. Its five words follow in full, leaving the name length as the sole thing that cannot
  // be met.
  huge[3] = 1;
  for (std::uint16_t w : {0, 1, 2, 3, 4}) be16(huge, w);
  // Doubled into bytes, this length no longer fits a signed 32-bit integer, so a bounds check has
  // to hold without that product wrapping round.
  be32(huge, 0x7FFFFFFF);
  EXPECT_TRUE(WexoASEReader::parseACO(huge).empty());
}

TEST(SwatchFileReaders, dispatch_by_first_bytes_then_extension_and_naming) {
  const Bytes aco = acoSection(1, {{0, 65535, 32896, 0, 0, u""}, {2, 65535, 0, 0, 65535, u""}});
  // The bytes lack the ASE signature, so they are read as ACO although the extension says
  // otherwise. 32896 is 128 * 257 and scales to exactly 128.
  const std::vector<Entry> byBytes = WexoASEReader::entries(aco, "colours.ase");
  ASSERT_EQ(byBytes.size(), 2u);
  EXPECT_EQ(byBytes[0].name, "R=255 G=128 B=0 #FF8000");
  EXPECT_EQ(byBytes[1].name, "C=0 M=100 Y=100 K=0");
  EXPECT_TRUE(WexoASEReader::entries(Bytes{7}, "x.ase").empty());
  EXPECT_TRUE(WexoASEReader::entries(Bytes{}, "x.ACO").empty());

  AseFile file;
  // A name of spaces counts as missing and is replaced by the colour's values, while a name with
  // visible text keeps its outer spaces.
  file.colour(u"  ", "RGB ", {1, 0, 0}).colour(u" Word ", "RGB ", {0, 0, 1});
  const std::vector<Entry> ase = WexoASEReader::entries(file.bytes(), "x.aco");
  ASSERT_EQ(ase.size(), 2u);
  EXPECT_EQ(ase[0].name, "R=255 G=0 B=0 #FF0000");
  EXPECT_EQ(ase[1].name, " Word ");
}

}  // namespace

}  // namespace brenlow
