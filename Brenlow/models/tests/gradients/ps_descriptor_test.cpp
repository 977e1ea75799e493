// Descriptor values, the cursor's primitive reads and the writer, on byte
// fixtures built here from the descriptors' public layout.
#include "Brenlow/models/swatch-library/WexoPSReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/WexoPSValue.h"
#include "Brenlow/models/swatch-library/WexoPSWriter.h"
#include "Brenlow/models/tests/gradients/descriptor_bombs.h"

namespace brenlow {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Kind = WexoPSValue::Kind;

// Joins byte pieces in order, so a fixture reads like the layout it stands for.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes ascii(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Four big-endian bytes made with the writer under test. PSWriterTest compares the writer's output
// with literal bytes, so a mistake made alike in reader and writer does not pass unseen.
Bytes u32(std::uint32_t v) {
  WexoPSWriter w;
  w.appendU32(v);
  return w.bytes();
}

// A 4-character key or type id with its zero length.
Bytes key(std::string_view k) {
  WexoPSWriter w;
  w.appendKey(k);
  return w.bytes();
}

// An empty name, the class id and the item count. The count is free to differ from the items that
// follow, which the cut and over-limit cases rely on.
Bytes descriptorHeader(std::string_view cls, std::uint32_t count) {
  WexoPSWriter w;
  w.appendDescriptorHeader(cls, count);
  return w.bytes();
}

// A complete descriptor item: key, type and a 32-bit value.
Bytes longItem(std::string_view k, std::uint32_t v) { return cat({key(k), ascii("long"), u32(v)}); }

TEST(PSReaderTest, PrimitiveReadsConsumeWhatTheyReadAndStopAtTheEnd) {
  const Bytes bytes = {0x12, 0x34, 0x56, 0x78, 0x9A};
  WexoPSReader r(bytes);
  EXPECT_EQ(r.readU16(), 0x1234);
  // Three bytes are left and four are needed. The position stays at 2, so the readBytes call below
  // still gets all three.
  EXPECT_EQ(r.readU32(), std::nullopt);
  EXPECT_EQ(r.position(), 2) << "a short number read leaves the position";
  // A negative length gives no value and does not move the position, which the next read shows.
  EXPECT_EQ(r.readBytes(-1), std::nullopt);
  EXPECT_EQ(r.readBytes(3), (Bytes{0x56, 0x78, 0x9A}));
  EXPECT_EQ(r.readU16(), std::nullopt);
  EXPECT_EQ(r.position(), 5);
  // With the top bit set the number must stay 4294967295 and not turn into -1.
  const Bytes high = cat({u32(0xFFFFFFFFu), u32(1)});
  WexoPSReader full(high);
  EXPECT_EQ(full.readU32(), 0xFFFFFFFFu);
}

TEST(PSReaderTest, FourCCWithAHighByteIsUnreadableButConsumed) {
  // 0x80 is outside ASCII, so the id has no value, yet its four bytes are passed over. The two
  // left behind are too few for another id and stay unread.
  const Bytes bytes = {'a', 0x80, 'c', 'd', 'w', 'x'};
  WexoPSReader r(bytes);
  EXPECT_EQ(r.readFourCC(), std::nullopt);
  EXPECT_EQ(r.position(), 4);
  EXPECT_EQ(r.readFourCC(), std::nullopt);
  EXPECT_EQ(r.position(), 4) << "fewer than 4 bytes are not consumed";
}

TEST(PSReaderTest, UnicodeStringsDropOnlyOneTrailingZero) {
  struct Case {
    Bytes bytes;
    std::optional<std::string> text;
    std::int64_t end;
  };
  // The count is in 16-bit units, not bytes. Of two zero units one goes as the terminator and the
  // other stays as text. The pair D83D DE00 is a single character, four bytes in UTF-8. When the
  // units run short, the 4-byte count stays consumed, so the position is 4.
  const std::vector<Case> cases = {
      {cat({u32(2), {0x00, 0x41, 0x00, 0x00}}), "A", 8},
      {cat({u32(2), {0x00, 0x00, 0x00, 0x00}}), std::string(1, '\0'), 8},
      {u32(0), "", 4},
      {cat({u32(2), {0xD8, 0x3D, 0xDE, 0x00}}), "\xF0\x9F\x98\x80", 8},
      {cat({u32(3), {0x00, 0x41}}), std::nullopt, 4},
  };
  for (const auto& c : cases) {
    WexoPSReader r(c.bytes);
    EXPECT_EQ(r.readUnicodeString(), c.text);
    EXPECT_EQ(r.position(), c.end);
  }
}

TEST(PSReaderTest, PascalStringsPadAndFallBackToLatin1) {
  struct Case {
    Bytes bytes;
    int padding;
    std::optional<std::string> text;
    std::int64_t end;
  };
  // Length byte and text are padded together: with padding 2, "abc" fills 4 bytes and needs
  // nothing, "abcd" fills 5 and skips one more. A pad byte missing at the end of the data is no
  // failure. Text that is valid UTF-8 is kept, and other text is read as Latin-1, so E9 becomes C3
  // A9. After a text cut short only the length byte is consumed.
  const std::vector<Case> cases = {
      {cat({{3}, ascii("abc"), {9, 9}}), 2, "abc", 4},
      {cat({{4}, ascii("abcd"), {9, 9}}), 2, "abcd", 6},
      {cat({{4}, ascii("abcd")}), 2, "abcd", 5},
      {cat({{3}, ascii("abc"), {9}}), 1, "abc", 4},
      {{2, 0xE9, 0x74}, 1, "\xC3\xA9t", 3},
      {{2, 0xC3, 0xA9}, 1, "\xC3\xA9", 3},
      {{5, 'a'}, 1, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    WexoPSReader r(c.bytes);
    EXPECT_EQ(r.readPascalString(c.padding), c.text);
    EXPECT_EQ(r.position(), c.end);
  }
}

TEST(PSReaderTest, KeysOfLengthZeroAreFourCharacterIds) {
  // A length of 0 stands for four characters, any other length for itself. The extra byte at the
  // end shows that the key read stops in time.
  const Bytes fourBytes = cat({u32(0), ascii("Grdn"), {1}});
  WexoPSReader four(fourBytes);
  EXPECT_EQ(four.readKey(), "Grdn");
  EXPECT_EQ(four.position(), 8);
  const Bytes sevenBytes = cat({u32(7), ascii("Gradien"), {1}});
  WexoPSReader seven(sevenBytes);
  EXPECT_EQ(seven.readKey(), "Gradien");
  EXPECT_EQ(seven.position(), 11);
  const Bytes cutBytes = cat({u32(7), ascii("Gr")});
  WexoPSReader cut(cutBytes);
  EXPECT_EQ(cut.readKey(), std::nullopt);
}

TEST(PSReaderTest, ValuesOfEveryTypeRead) {
  struct Case {
    std::string type;
    Bytes body;
    WexoPSValue expected;
  };
  WexoPSWriter d;
  d.appendDouble(0.25);
  WexoPSWriter text;
  text.appendUnicodeString("Hi");
  // A unit list cut after one of three numbers keeps that one, and a list whose second element is
  // a reference keeps the first. Any non-zero byte is true. The class types begin with a name,
  // here empty, before the class id. The 32-bit and 64-bit integers are signed.
  const std::vector<Case> cases = {
      {"doub", d.bytes(), WexoPSValue::makeDouble(0.25)},
      {"UntF", cat({ascii("#Ang"), d.bytes()}), WexoPSValue::makeUnitDouble("#Ang", 0.25)},
      {"UnFl", cat({ascii("#Pxl"), u32(2), d.bytes(), d.bytes()}), WexoPSValue::makeUnitDoubleList("#Pxl", {0.25, 0.25})},
      {"UnFl", cat({ascii("#Pxl"), u32(3), d.bytes()}), WexoPSValue::makeUnitDoubleList("#Pxl", {0.25})},
      {"TEXT", text.bytes(), WexoPSValue::makeText("Hi")},
      {"enum", cat({key("GrdF"), key("CstS")}), WexoPSValue::makeEnumerated("GrdF", "CstS")},
      {"long", {0xFF, 0xFF, 0xFF, 0xFE}, WexoPSValue::makeInteger(-2)},
      {"comp", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, WexoPSValue::makeLargeInteger(-1)},
      {"bool", {2}, WexoPSValue::makeBoolean(true)},
      {"type", cat({u32(0), key("Grdn")}), WexoPSValue::makeClass("Grdn")},
      {"GlbC", cat({u32(0), key("Clr ")}), WexoPSValue::makeClass("Clr ")},
      {"tdta", cat({u32(3), {1, 2, 3}}), WexoPSValue::makeRaw({1, 2, 3})},
      {"VlLs", cat({u32(2), ascii("long"), u32(7), ascii("bool"), {0}}),
       WexoPSValue::makeList({WexoPSValue::makeInteger(7), WexoPSValue::makeBoolean(false)})},
      {"VlLs", cat({u32(3), ascii("long"), u32(7), ascii("obj "), u32(0)}),
       WexoPSValue::makeList({WexoPSValue::makeInteger(7)})},
      {"Objc", cat({descriptorHeader("Clr ", 1), longItem("Rd  ", 5)}),
       WexoPSValue::makeDescriptor("Clr ", {{"Rd  ", WexoPSValue::makeInteger(5)}})},
  };
  for (const auto& c : cases) {
    WexoPSReader r(c.body);
    const auto v = r.readValue(c.type);
    ASSERT_TRUE(v.has_value()) << c.type;
    EXPECT_EQ(*v, c.expected) << c.type;
  }
  // The first two types are ones the reader does not decode, and the last is known but needs 8
  // bytes where there are 3.
  for (const char* unreadable : {"obj ", "????", "doub"}) {
    const Bytes three = {1, 2, 3};
    WexoPSReader r(three);
    EXPECT_EQ(r.readValue(unreadable), std::nullopt) << unreadable;
  }
}

TEST(PSReaderTest, AnUnreadableItemEndsTheDescriptorKeepingWhatCameBefore) {
  // The reader has no value for a reference and so cannot tell where the item ends. The valid
  // third item is therefore lost along with it.
  const Bytes refItem = cat({key("Rfrn"), ascii("obj "), u32(0)});
  const Bytes bytes = cat({descriptorHeader("Grdn", 3), longItem("Frst", 1), refItem, longItem("Thrd", 3)});
  WexoPSReader r(bytes);
  const auto v = r.readDescriptor();
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->cls, "Grdn");
  ASSERT_EQ(v->items.size(), 1u);
  EXPECT_EQ(v->items[0].first, "Frst");

  // An unreadable key ends the descriptor the same way: the item before it stays, and the
  // descriptor is still returned.
  const Bytes highByte = cat({descriptorHeader("Grdn", 2), longItem("Frst", 1), u32(0), {'K', 0xC0, 'y', 's'}});
  WexoPSReader h(highByte);
  EXPECT_EQ(h.readDescriptor()->items.size(), 1u);
}

TEST(PSReaderTest, CountsOverTheirLimitsGiveNoValue) {
  // Descriptors may declare up to 99999 items, while both kinds of list are refused at 1000000.
  // The fixtures hold no items at all, so a refusal comes from the count alone.
  const Bytes over = descriptorHeader("Grdn", 100000), most = descriptorHeader("Grdn", 99999);
  const Bytes listOver = u32(1000000), unitOver = cat({ascii("#Pxl"), u32(1000000)});
  const Bytes none = descriptorHeader("null", 0);
  WexoPSReader items(over);
  EXPECT_EQ(items.readDescriptor(), std::nullopt);
  WexoPSReader accepted(most);
  EXPECT_EQ(accepted.readDescriptor()->items.size(), 0u) << "99999 is read, the items then run out";
  WexoPSReader list(listOver);
  EXPECT_EQ(list.readValue("VlLs"), std::nullopt);
  WexoPSReader unitList(unitOver);
  EXPECT_EQ(unitList.readValue("UnFl"), std::nullopt);
  WexoPSReader empty(none);
  EXPECT_EQ(empty.readDescriptor(), WexoPSValue::makeDescriptor("null", {}));
}

TEST(PSReaderTest, DeepNestingIsCutAtTheDepthLimit) {
  // Lists inside lists far deeper than the limit: the innermost integer
  // sits past it, so the outer levels survive without it.
  constexpr int kLevels = 100000;
  Bytes bytes;
  // The type of the outermost list is passed to readValue, so each round writes only a count of 1
  // and the type of the list inside it.
  for (int i = 0; i < kLevels; ++i) {
    const Bytes level = cat({u32(1), ascii("VlLs")});
    bytes.insert(bytes.end(), level.begin(), level.end());
  }
  // Closes the innermost list with one integer, which gives the tree something to look for.
  const Bytes tail = cat({u32(1), ascii("long"), u32(9)});
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  WexoPSReader r(bytes);
  const auto v = r.readValue("VlLs");
  ASSERT_TRUE(v.has_value());
  int depth = 0;
  // Follows the first element down to the empty list where reading was cut, one step for each
  // level that survived.
  for (const WexoPSValue* at = &*v; !at->elements.empty(); at = &at->elements[0]) ++depth;
  EXPECT_LT(depth, kWexoPSMaxDepth);
  EXPECT_FALSE(v->anyInTree([](const WexoPSValue& x) { return x.kind == Kind::integer; }));
}

TEST(PSReaderTest, TheWholeTreeDrawsOnOneBudgetAndPastItNothingIsRead) {
  // Every list is under its own cap; together they hold more values than
  // the budget. The tree is refused, not handed back cut.
  const Bytes tree = cat({descriptorHeader("null", 2), longItem("Frst", 1), key("Lsts"), booleanListsPastTheBudget()});
  // The small integer before the big lists reads without trouble, and it still goes: a spent
  // budget voids the whole tree, unlike an unreadable item, which keeps what came before.
  WexoPSReader r(tree);
  EXPECT_EQ(r.readDescriptor(), std::nullopt);
  EXPECT_TRUE(r.budget().exhausted);
  // What would not fit is not charged, so the amount used stays within the limit even after a
  // refusal.
  EXPECT_LE(r.budget().used, kWexoPSMaxTreeBytes);
  EXPECT_EQ(r.readValue("long"), std::nullopt) << "nothing more is read once the budget is spent";
  EXPECT_EQ(WexoPSValue::findDescriptor(tree, 0, 512, [](const WexoPSValue&) { return true; }), std::nullopt);

  // The attempts of one search share the budget they are given: the room
  // one read took is not there for the next.
  const Bytes body = cat({descriptorHeader("Grdn", 1), longItem("Lctn", 4)});
  const auto any = [](const WexoPSValue&) { return true; };
  // Measures what one successful search costs, so the limit below follows the size of a value
  // instead of a fixed number of bytes.
  WexoPSBudget room;
  ASSERT_TRUE(WexoPSValue::findDescriptor(body, 0, 8, any, &room));
  ASSERT_GT(room.used, 0u);
  // Room for exactly two searches: the first two succeed and the third, on the same bytes, finds
  // the budget spent.
  WexoPSBudget twice{.limit = 2 * room.used};
  EXPECT_TRUE(WexoPSValue::findDescriptor(body, 0, 8, any, &twice));
  EXPECT_TRUE(WexoPSValue::findDescriptor(body, 0, 8, any, &twice));
  EXPECT_FALSE(WexoPSValue::findDescriptor(body, 0, 8, any, &twice));
  EXPECT_TRUE(twice.exhausted);
}

TEST(PSValueTest, LookupsTakeTheFirstItemWithTheKey) {
  // Two items share the key "Nm  ", text first and a number second, to show that a lookup stops at
  // the first even when its type does not fit.
  const auto v = WexoPSValue::makeDescriptor(
      "Grdn", {{"Nm  ", WexoPSValue::makeText("x")},
               {"Nm  ", WexoPSValue::makeDouble(4)},
               {"Intr", WexoPSValue::makeUnitDouble("#Prc", 4096)},
               {"Lctn", WexoPSValue::makeInteger(-3)},
               {"Big ", WexoPSValue::makeLargeInteger(1LL << 40)},
               {"Flag", WexoPSValue::makeBoolean(true)}});
  EXPECT_EQ(v.value("Nm  ")->kind, Kind::text);
  EXPECT_EQ(v.number("Nm  "), std::nullopt) << "text, and the later double is not consulted";
  // The fallback stands in when the first match is not a number, just as it does for a missing
  // key.
  EXPECT_EQ(v.number("Nm  ", 7.5), 7.5);
  EXPECT_EQ(v.number("Intr"), 4096.0);
  EXPECT_EQ(v.number("Lctn"), -3.0);
  // 2 to the power of 40 does not fit in 32 bits but is exact in a double, so equality is a fair
  // test.
  EXPECT_EQ(v.number("Big "), std::ldexp(1.0, 40));
  EXPECT_EQ(v.number("Flag"), 1.0);
  EXPECT_EQ(v.number("None"), std::nullopt);
  // Lookups by key work on descriptors. A list gives no item even when a descriptor inside it has
  // the key, and number() returns its fallback.
  const auto list = WexoPSValue::makeList({v});
  EXPECT_EQ(list.value("Nm  "), nullptr);
  EXPECT_EQ(list.number("Intr", 2.0), 2.0);
}

TEST(PSValueTest, FindDescriptorSkipsTheVersionAndHonoursTheWindowAndTest) {
  const Bytes body = cat({descriptorHeader("Grdn", 1), longItem("Lctn", 4)});
  const auto isGradient = [](const WexoPSValue& v) { return v.cls == "Grdn"; };
  // Six bytes, the length of a GRD signature and version, so the search starts at 6 as it does for
  // a real library.
  const Bytes junk = {1, 2, 3, 4, 5, 6};
  const auto plain = WexoPSValue::findDescriptor(cat({junk, body}), 6, 512, isGradient);
  // The same body behind a descriptor version of 16 must give an equal result, because files come
  // with and without it.
  const auto versioned = WexoPSValue::findDescriptor(cat({junk, u32(16), body}), 6, 512, isGradient);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain, versioned);
  EXPECT_EQ(plain->number("Lctn"), 4.0);

  // The body starts at offset 40. A window of 64 reaches it, while a window of 40 tries offsets 0
  // to 39 and just misses.
  const Bytes late = cat({Bytes(40, 0xEE), body});
  EXPECT_TRUE(WexoPSValue::findDescriptor(late, 0, 64, isGradient).has_value());
  EXPECT_FALSE(WexoPSValue::findDescriptor(late, 0, 40, isGradient).has_value());
  EXPECT_FALSE(WexoPSValue::findDescriptor(late, 0, 64, [](const WexoPSValue&) { return false; }).has_value());
  // Starting at the end of the data finds nothing, and the largest possible window in the next
  // check ends with the data.
  EXPECT_FALSE(WexoPSValue::findDescriptor(late, late.size(), 64, isGradient).has_value());
  EXPECT_FALSE(WexoPSValue::findDescriptor(late, 0, SIZE_MAX, [](const WexoPSValue&) { return false; }));
}

TEST(PSWriterTest, WhatIsWrittenReadsBackUnchanged) {
  WexoPSWriter w;
  w.appendDescriptorHeader("Grdn", 3);
  w.appendKey("Nm  ");
  w.appendFourCC("TEXT");
  w.appendUnicodeString("Blau \xF0\x9F\x98\x80");
  // Seven characters, so the key is written with its length, while the four-character keys around
  // it get a length of 0.
  w.appendKey("longKey");
  w.appendFourCC("doub");
  w.appendDouble(-1.5);
  w.appendKey("Intr");
  w.appendFourCC("UntF");
  w.appendFourCC("#Prc");
  w.appendDouble(4096);
  // The header opens with an empty name, stored as a count of 1 and a single zero unit rather than
  // a count of 0.
  EXPECT_EQ(Bytes(w.bytes().begin(), w.bytes().begin() + 6), (Bytes{0, 0, 0, 1, 0, 0}));
  WexoPSReader r(w.bytes());
  const auto v = r.readDescriptor();
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, WexoPSValue::makeDescriptor("Grdn", {{"Nm  ", WexoPSValue::makeText("Blau \xF0\x9F\x98\x80")},
                                                     {"longKey", WexoPSValue::makeDouble(-1.5)},
                                                     {"Intr", WexoPSValue::makeUnitDouble("#Prc", 4096)}}));
  // Nothing left over means the writer's lengths and counts agree with what it wrote.
  EXPECT_EQ(r.remaining(), 0);
  WexoPSWriter big;
  // A wider value is cut to its low 32 bits: 0x123456789 loses its leading 1. Callers pass sizes
  // such as gradients.size() straight in.
  big.appendU32(0x1'2345'6789ULL);
  EXPECT_EQ(big.bytes(), (Bytes{0x23, 0x45, 0x67, 0x89}));
}

}  // namespace

}  // namespace brenlow
