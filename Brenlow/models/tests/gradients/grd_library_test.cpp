// GRD libraries: version 3 and 5 reading on fixtures built here from the
// files' public layout, the version 5 writer read back, and merged stops.
#include "Brenlow/models/swatch-library/WexoGRDLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/WexoPSReader.h"
#include "Brenlow/models/swatch-library/WexoPSWriter.h"
#include "Brenlow/models/tests/gradients/descriptor_bombs.h"
#include "platform/byte_order.h"

namespace brenlow {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Numbers in these libraries are big-endian, so the fixtures go through these two helpers whatever
// the host's byte order.
void be16(Bytes& out, std::uint16_t v) { platform::append_be16(&out, v); }
void be32(Bytes& out, std::uint32_t v) { platform::append_be32(&out, v); }

// One version 3 colour stop as raw file values, in the order they are written: location out of
// 4096, midpoint in percent, colour model, four 16-bit components and kind. Nothing is checked
// here, so a test can write values the reader must refuse.
struct V3Stop {
  std::uint32_t location;
  std::uint32_t midpoint = 50;
  std::uint16_t model = 0;
  std::uint16_t c[4] = {0, 0, 0, 0};
  // Kind 0 marks the foreground colour, 1 the background colour, and 2 a stop that uses its own
  // colour.
  std::uint16_t kind = 2;
};

struct V3Gradient {
  std::string name;
  std::vector<V3Stop> stops;
  // Written as it stands, apart from the size of the list below, so that a gradient can declare
  // more transparency stops than it has. A test that adds opacities must set this too.
  std::uint16_t opacityCount = 0;
  std::vector<std::array<std::uint32_t, 3>> opacities;  // location, midpoint, percent
};

// Writes a whole version 3 library. A declared count of 0 means the real number of gradients;
// another value is written as given, to make a library that promises more than it holds.
Bytes version3(const std::vector<V3Gradient>& gradients, std::uint16_t declared = 0) {
  Bytes out = {'8', 'B', 'G', 'R'};
  be16(out, 3);
  be16(out, declared ? declared : static_cast<std::uint16_t>(gradients.size()));
  for (const auto& g : gradients) {
    out.push_back(static_cast<std::uint8_t>(g.name.size()));
    out.insert(out.end(), g.name.begin(), g.name.end());
    // The length byte and the name together fill an even number of bytes. "Ok" takes 3 and gets
    // one zero, and an empty name takes 1 and gets one too.
    if ((1 + g.name.size()) % 2) out.push_back(0);
    be16(out, static_cast<std::uint16_t>(g.stops.size()));
    for (const auto& s : g.stops) {
      be32(out, s.location);
      be32(out, s.midpoint);
      be16(out, s.model);
      for (auto c : s.c) be16(out, c);
      be16(out, s.kind);
    }
    be16(out, g.opacityCount);
    for (const auto& o : g.opacities) {
      be32(out, o[0]);
      be32(out, o[1]);
      be16(out, static_cast<std::uint16_t>(o[2]));
    }
  }
  return out;
}

// A colour stop in the library's own units, with location and midpoint as fractions of 1 rather
// than file values.
WexoGRDStop colorStop(double location, WexoPresetRGB c, double midpoint = 0.5) {
  WexoGRDStop s;
  s.location = location;
  s.midpoint = midpoint;
  s.color = c;
  return s;
}

WexoGRDStop opacityStop(double location, double opacity) {
  WexoGRDStop s;
  s.location = location;
  s.opacity = opacity;
  return s;
}

TEST(GRDLibraryTest, ContainerRefusalsCarryTheirMessages) {
  struct Case {
    Bytes bytes;
    int version;
    std::string message;
  };
  // Four bytes of correct signature without a version give the same refusal as a foreign file,
  // with version 0. Once a version could be read it is reported even when the library is refused,
  // as the last three cases show.
  const std::vector<Case> cases = {
      {{'8', 'B', 'G', 'R'}, 0, "This is not a GRD gradient library (the file does not start with 8BGR)."},
      {{'8', 'B', 'P', 'S', 0, 5}, 0, "This is not a GRD gradient library (the file does not start with 8BGR)."},
      {{'8', 'B', 'G', 'R', 0, 4}, 4, "Gradient libraries of version 4 are not supported (versions 3 and 5 are)."},
      {{'8', 'B', 'G', 'R', 0, 3, 0, 0}, 3, "This version 3 library declares no gradients."},
      {{'8', 'B', 'G', 'R', 0, 5, 0, 0, 0, 16}, 5, "No gradients were found in this version 5 library."},
  };
  for (const auto& c : cases) {
    const auto r = WexoGRDLibrary::read(c.bytes);
    EXPECT_TRUE(r.gradients.empty());
    EXPECT_EQ(r.version, c.version);
    EXPECT_EQ(r.message, c.message);
  }
  // Four matching bytes are enough for isGRD, although read() refuses the same four because no
  // version follows.
  EXPECT_TRUE(WexoGRDLibrary::isGRD(Bytes{'8', 'B', 'G', 'R'}));
  EXPECT_FALSE(WexoGRDLibrary::isGRD(Bytes{'8', 'B', 'G'}));
  EXPECT_FALSE(WexoGRDLibrary::isGRD(Bytes{'[', '{', '"', 'a'}));
}

TEST(GRDLibraryTest, Version3ReadsModelsKindsAndNames) {
  V3Gradient first;
  // Components run to 65535. Hue 21845 is a third of that, so 120 degrees. In the CMYK stop 65535
  // means no ink: no cyan, full magenta and yellow, no black, which makes red.
  first.stops = {
      {0, 50, 0, {65535, 0, 0, 0}, 0},
      {2048, 25, 1, {21845, 65535, 65535, 0}, 1},
      {4096, 100, 2, {65535, 0, 0, 65535}, 2},
  };
  first.opacityCount = 2;
  first.opacities = {{{0, 50, 100}}, {{4096, 50, 40}}};
  // Models 8 and 7 count to 10000 instead: grey 5000 is half, 127.5 rounded to 128, and a
  // lightness of 10000 with both other components 0 is white.
  V3Gradient second{"Grau", {{0, 50, 8, {5000, 0, 0, 0}}, {4096, 50, 7, {10000, 0, 0, 0}}}};
  const auto r = WexoGRDLibrary::read(version3({first, second}));
  EXPECT_EQ(r.message, std::nullopt);
  ASSERT_EQ(r.gradients.size(), 2u);
  const auto& a = r.gradients[0];
  // An empty name in a version 3 library is replaced by the gradient's position, counted from 1.
  EXPECT_EQ(a.name, "Gradient 1");
  ASSERT_EQ(a.colorStops.size(), 3u);
  EXPECT_EQ(a.colorStops[0].color, (WexoPresetRGB{255, 0, 0}));
  EXPECT_TRUE(a.colorStops[0].usesForeground);
  // 2048 of 4096 gives 0.5, and a midpoint of 25 percent gives 0.25.
  EXPECT_EQ(a.colorStops[1].location, 0.5);
  EXPECT_EQ(a.colorStops[1].midpoint, 0.25);
  EXPECT_EQ(a.colorStops[1].color, (WexoPresetRGB{0, 255, 0})) << "hue 120";
  EXPECT_TRUE(a.colorStops[1].usesBackground);
  EXPECT_EQ(a.colorStops[2].color, (WexoPresetRGB{255, 0, 0})) << "65535 is no ink";
  EXPECT_FALSE(a.colorStops[2].usesForeground || a.colorStops[2].usesBackground);
  ASSERT_EQ(a.opacityStops.size(), 2u);
  EXPECT_EQ(a.opacityStops[1].opacity, 0.4);
  EXPECT_EQ(r.gradients[1].name, "Grau");
  EXPECT_EQ(r.gradients[1].colorStops[0].color, (WexoPresetRGB{128, 128, 128}));
  EXPECT_EQ(r.gradients[1].colorStops[1].color, (WexoPresetRGB{255, 255, 255}));
}

TEST(GRDLibraryTest, Version3StopsWhereTheFileGoesWrong) {
  const V3Gradient good{"Ok", {{0, 50}, {4096, 50}}};
  // 4096 is the end of the gradient, so 4097 is the smallest location out of range.
  V3Gradient farLocation{"Far", {{0, 50}, {4097, 50}}};
  V3Gradient noStops{"None", {}};
  V3Gradient badOpacity = good;
  badOpacity.opacityCount = 2;
  // The second midpoint is 101 percent, one over the limit. The first stop is valid and has to
  // survive.
  badOpacity.opacities = {{{0, 50, 100}}, {{0, 101, 100}}};
  V3Gradient hugeOpacityCount = good;
  // 5000 is declared and no stop follows. The reader takes it as no transparency stops and skips
  // no bytes, so the next gradient is still found.
  hugeOpacityCount.opacityCount = 5000;
  struct Case {
    Bytes bytes;
    std::size_t read;
    std::optional<std::string> message;
  };
  Bytes truncated = version3({good, good});
  // One such gradient takes 48 bytes: 4 for the name, 2 for the count, 40 for two colour stops and
  // 2 for the opacity count. Cutting 30 leaves 12 bytes of the second gradient's first stop.
  truncated.resize(truncated.size() - 30);
  // A failure ends the reading but keeps the gradients before it. A fault in the colour stops
  // drops that gradient, while a fault in the transparency stops keeps it. The third case
  // therefore gives 2 gradients, and the good one behind the fault is not reached.
  const std::vector<Case> cases = {
      {version3({good, farLocation}), 1, "The file ends inside the color stops of gradient 2."},
      {version3({noStops}), 0, "Gradient 1 declares an impossible number of color stops."},
      {version3({good, badOpacity, good}), 2, "The file ends inside the transparency stops of gradient 2."},
      {version3({hugeOpacityCount, good}), 2, std::nullopt},
      {version3({good}, 2), 1, "The file ends inside gradient 2 of 2."},
      {truncated, 1, "The file ends inside the color stops of gradient 2."},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto r = WexoGRDLibrary::read(cases[i].bytes);
    EXPECT_EQ(r.gradients.size(), cases[i].read) << i;
    EXPECT_EQ(r.message, cases[i].message) << i;
  }
  // The gradient with the bad midpoint keeps the one transparency stop read before it.
  const auto kept = WexoGRDLibrary::read(version3({good, badOpacity}));
  EXPECT_EQ(kept.gradients[1].opacityStops.size(), 1u);
}

TEST(GRDLibraryTest, ColourConversions) {
  struct Case {
    WexoPresetRGB got;
    WexoPresetRGB expected;
  };
  // Hues wrap, so -60 is 300 degrees, magenta, and 360 is red again. Unit values are clamped to 0
  // to 1, and NaN counts as 0. Hex text loses surrounding blanks and its hash, three digits are
  // doubled (abc is aabbcc), and digits after the sixth are ignored. Five digits or a letter
  // beyond F give black.
  const std::vector<Case> cases = {
      {WexoPresetRGB::fromHSB(120, 1, 1), {0, 255, 0}},
      {WexoPresetRGB::fromHSB(-60, 1, 1), {255, 0, 255}},
      {WexoPresetRGB::fromHSB(360, 0.5, 1), {255, 128, 128}},
      {WexoPresetRGB::fromCMYK(0, 100, 100, 0), {255, 0, 0}},
      {WexoPresetRGB::fromCMYK(0, 0, 0, 50), {128, 128, 128}},
      {WexoPresetRGB::fromLab(50, 0, 0), {119, 119, 119}},
      {WexoPresetRGB::fromLab(100, 0, 0), {255, 255, 255}},
      {WexoPresetRGB::fromUnit(0.5, -1, 2), {128, 0, 255}},
      {WexoPresetRGB::fromUnit(std::nan(""), 1, 1), {0, 255, 255}},
      {WexoPresetRGB::fromHex(" #1a2B3c\t"), {26, 43, 60}},
      {WexoPresetRGB::fromHex("abc"), {170, 187, 204}},
      {WexoPresetRGB::fromHex("12345"), {0, 0, 0}},
      {WexoPresetRGB::fromHex("1234567"), {0x12, 0x34, 0x56}},
      {WexoPresetRGB::fromHex("#12G456"), {0, 0, 0}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].expected) << i;
}

// A version 5 gradient entry with the given items, under the library's
// list; `after` is a value (type id first) of a second item of the library.
Bytes version5(const std::vector<std::pair<std::string, Bytes>>& gradients, const Bytes& after = {}) {
  WexoPSWriter w;
  for (char c : std::string("8BGR")) w.bytes().push_back(static_cast<std::uint8_t>(c));
  // The library version 5 in two bytes, then the descriptor version 16 in four, ahead of the root
  // descriptor.
  w.bytes().insert(w.bytes().end(), {0, 5, 0, 0, 0, 16});
  // The declared item count has to match what follows. A wrong count would make the reader look
  // for an item that is not there, or miss the second one.
  w.appendDescriptorHeader("null", after.empty() ? 1 : 2);
  w.appendKey("GrdL");
  w.appendFourCC("VlLs");
  w.appendU32(gradients.size());
  for (const auto& [name, items] : gradients) {
    w.appendFourCC("Objc");
    // Each list entry is an object with two items, the name and the gradient proper, which is a
    // descriptor of its own.
    w.appendDescriptorHeader("Grdn", 2);
    w.appendKey("Nm  ");
    w.appendFourCC("TEXT");
    w.appendUnicodeString(name);
    w.appendKey("Grad");
    w.appendFourCC("Objc");
    // The items arrive with their own descriptor header, as colourGradient and noiseGradient build
    // them, so no header is written here.
    w.appendBytes(items);
  }
  if (!after.empty()) {
    w.appendKey("Aftr");
    w.appendBytes(after);
  }
  return w.bytes();
}

Bytes noiseGradient() {
  WexoPSWriter w;
  w.appendDescriptorHeader("Grdn", 1);
  // The first GrdF is the item's key and the second is the enumeration's type. The value ClNs is
  // what makes the reader count the gradient as noise.
  w.appendKey("GrdF");
  w.appendFourCC("enum");
  w.appendKey("GrdF");
  w.appendKey("ClNs");
  return w.bytes();
}

// One colour stop whose colour descriptor has the class and items given.
Bytes colourGradient(std::string_view cls, const std::vector<std::pair<std::string, double>>& items,
                     double location = 1024) {
  WexoPSWriter w;
  w.appendDescriptorHeader("Grdn", 1);
  w.appendKey("Clrs");
  w.appendFourCC("VlLs");
  w.appendU32(1);
  w.appendFourCC("Objc");
  w.appendDescriptorHeader("Clrt", 2);
  w.appendKey("Clr ");
  w.appendFourCC("Objc");
  // The class names the colour model, and the count follows the items, so a test can leave out a
  // component or use an unknown class.
  w.appendDescriptorHeader(cls, static_cast<std::uint32_t>(items.size()));
  for (const auto& [key, v] : items) {
    w.appendKey(key);
    w.appendFourCC("doub");
    w.appendDouble(v);
  }
  w.appendKey("Lctn");
  w.appendFourCC("doub");
  // The location is out of 4096 here as well, so the default of 1024 reads back as 0.25.
  w.appendDouble(location);
  return w.bytes();
}

TEST(GRDLibraryTest, Version5ReadsColourModelsNamesAndCountsNoise) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Eight entries, of which the noise one is counted and left out, so the indexes below run over
  // seven. The Lab colour lacks one component, which reads as 0 and gives the neutral grey 119.
  // One NaN component turns the whole colour black, not just its channel, and so does an unknown
  // colour class.
  const auto r = WexoGRDLibrary::read(version5({
      {"Rot", colourGradient("RGBC", {{"Rd  ", 255}, {"Grn ", 0}, {"Bl  ", 0}})},
      {"", colourGradient("HSBC", {{"H   ", 240}, {"Strt", 100}, {"Brgh", 100}})},
      {"Noise", noiseGradient()},
      {"Lab", colourGradient("LbCl", {{"Lmnc", 50}, {"Bcky", 0}})},
      {"Grey", colourGradient("Grsc", {{"Gry ", 50}})},
      {"Cmyk", colourGradient("CMYC", {{"Cyn ", 0}, {"Mgnt", 100}, {"Ylw ", 100}, {"Blck", 0}})},
      {"NaN", colourGradient("RGBC", {{"Rd  ", nan}, {"Grn ", 9}, {"Bl  ", 9}}, nan)},
      {"Odd", colourGradient("XYZC", {{"X   ", 1}})},
  }));
  EXPECT_EQ(r.message, std::nullopt);
  EXPECT_EQ(r.version, 5);
  EXPECT_EQ(r.noiseSkipped, 1);
  ASSERT_EQ(r.gradients.size(), 7u);
  // A nameless version 5 gradient is called "Gradient" without a number, unlike one in version 3.
  const std::vector<std::pair<std::string, WexoPresetRGB>> expected = {
      {"Rot", {255, 0, 0}},    {"Gradient", {0, 0, 255}}, {"Lab", {119, 119, 119}}, {"Grey", {128, 128, 128}},
      {"Cmyk", {255, 0, 0}},   {"NaN", {0, 0, 0}},         {"Odd", {0, 0, 0}},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.gradients[i].name, expected[i].first);
    ASSERT_EQ(r.gradients[i].colorStops.size(), 1u);
    EXPECT_EQ(r.gradients[i].colorStops[0].color, expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(r.gradients[0].colorStops[0].location, 0.25);
  EXPECT_EQ(r.gradients[5].colorStops[0].location, 0.0) << "a NaN location reads as the default";

  // A library with nothing but noise gradients is no failure: there is no message, and the count
  // tells the caller why the list is empty.
  const auto noiseOnly = WexoGRDLibrary::read(version5({{"a", noiseGradient()}, {"b", noiseGradient()}}));
  EXPECT_TRUE(noiseOnly.gradients.empty());
  EXPECT_EQ(noiseOnly.noiseSkipped, 2);
  EXPECT_EQ(noiseOnly.message, std::nullopt);
}

TEST(GRDLibraryTest, Version5DeepNestingIsCutWithoutExhaustingTheStack) {
  WexoPSWriter w;
  for (char c : std::string("8BGR")) w.bytes().push_back(static_cast<std::uint8_t>(c));
  // The library version goes straight into the root descriptor here. The descriptor version 16
  // that version5() writes is left out.
  w.bytes().insert(w.bytes().end(), {0, 5});
  w.appendDescriptorHeader("null", 1);
  w.appendKey("GrdL");
  // Each round opens a list whose single element is the next list, so the valid gradient at the
  // end sits 200000 levels down. The reader gives up long before that depth and reports an empty
  // library instead of recursing all the way.
  for (int i = 0; i < 200000; ++i) {
    w.appendFourCC("VlLs");
    w.appendU32(1);
  }
  w.appendFourCC("Objc");
  w.appendBytes(colourGradient("RGBC", {{"Rd  ", 1}, {"Grn ", 2}, {"Bl  ", 3}}));
  const auto r = WexoGRDLibrary::read(w.bytes());
  EXPECT_TRUE(r.gradients.empty());
  EXPECT_EQ(r.message, "No gradients were found in this version 5 library.");
}

TEST(GRDLibraryTest, Version5PastTheDescriptorBudgetIsRefusedWithASentence) {
  const Bytes red = colourGradient("RGBC", {{"Rd  ", 255}, {"Grn ", 0}, {"Bl  ", 0}});
  // The control: the same gradient with a small second item reads well, so the refusal below comes
  // from the size of that item and not from its being there.
  ASSERT_EQ(WexoGRDLibrary::read(version5({{"Rot", red}}, Bytes{'l', 'o', 'n', 'g', 0, 0, 0, 1})).gradients.size(), 1u);
  const auto r = WexoGRDLibrary::read(version5({{"Rot", red}}, booleanListsPastTheBudget()));
  EXPECT_TRUE(r.gradients.empty()) << "a library is taken whole or not at all";
  EXPECT_EQ(r.version, 5);
  // The limit is kept in bytes, and shifting by 20 gives the megabytes named in the message.
  EXPECT_EQ(r.message, "This gradient library is too large to read: its gradient descriptions need more than " +
                           std::to_string(kWexoPSMaxTreeBytes >> 20) + " MB of memory.");
}

TEST(GRDLibraryTest, WrittenLibrariesHaveTheFixedHeadAndReadBack) {
  const auto empty = WexoGRDLibrary::write({});
  // 4 bytes of signature, 2 of version, 4 of descriptor version, then an empty name stored as one
  // zero unit (6), the class Grdn after its zero length (8), the item count 1 (4), the key Grds
  // (8), its type VlLs (4) and the list count 0 (4): 44 in all.
  const Bytes head = {0x38, 0x42, 0x47, 0x52, 0, 5,    0,    0,    0,    0x10, 0, 0, 0, 1, 0, 0,    0,    0,    0,    0,    0x47, 0x72,
                      0x64, 0x6E, 0,    0, 0, 1, 0, 0, 0, 0, 0x47, 0x72, 0x64, 0x73, 0x56, 0x6C, 0x4C, 0x73, 0, 0, 0, 0};
  EXPECT_EQ(empty, head);
  EXPECT_EQ(empty.size(), 44u);

  WexoGRDGradient g;
  g.name = "Sonne \xE2\x98\x80";
  // Out of order and partly out of range on purpose. The writer clamps 1.2 to 1 and -0.1 to 0 but
  // does not sort, so the stops read back in this order.
  g.colorStops = {colorStop(0.5, {10, 20, 30}), colorStop(1.2, {255, 0, 0}, 0.25), colorStop(-0.1, {1, 2, 3})};
  g.colorStops[0].usesForeground = true;
  g.colorStops[2].usesBackground = true;
  g.opacityStops = {opacityStop(0.3, 0.333), opacityStop(1, 1)};
  WexoGRDGradient plain;
  plain.name = "Zwei";
  plain.colorStops = {colorStop(0, {0, 0, 0}), colorStop(1, {255, 255, 255})};
  const auto bytes = WexoGRDLibrary::write({g, plain});
  const auto r = WexoGRDLibrary::read(bytes);
  EXPECT_EQ(r.message, std::nullopt);
  ASSERT_EQ(r.gradients.size(), 2u);
  const auto& back = r.gradients[0];
  EXPECT_EQ(back.name, g.name);
  ASSERT_EQ(back.colorStops.size(), 3u);
  EXPECT_EQ(back.colorStops[0].location, 0.5);
  EXPECT_EQ(back.colorStops[1].location, 1.0);
  EXPECT_EQ(back.colorStops[2].location, 0.0);
  EXPECT_EQ(back.colorStops[1].midpoint, 0.25);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.colorStops[i].color, g.colorStops[i].color);
    EXPECT_EQ(back.colorStops[i].usesForeground, g.colorStops[i].usesForeground);
    EXPECT_EQ(back.colorStops[i].usesBackground, g.colorStops[i].usesBackground);
  }
  ASSERT_EQ(back.opacityStops.size(), 2u);
  EXPECT_NEAR(back.opacityStops[0].opacity, 0.333, 1e-12);
  // Locations are stored as whole steps of 4096: 0.3 is 1228.8 steps, saved as 1229, and comes
  // back as about 0.30005. Stops at 0, 0.5 and 1 fall on exact steps and return unchanged.
  EXPECT_EQ(back.opacityStops[0].location, std::round(0.3 * 4096) / 4096);
  EXPECT_EQ(r.gradients[1].colorStops, plain.colorStops);

  // The opacity is stored as 33.3 percent, not rounded.
  const auto library = WexoPSValue::findDescriptor(bytes, 6, 512, WexoGRDLibrary::containsGradient);
  ASSERT_TRUE(library.has_value());
  // The writer puts its list under Grds while the version 5 fixtures above use GrdL, and the
  // reader accepts both.
  const auto& grad = *library->value("Grds")->elements[0].value("Grad");
  const auto& opct = *grad.value("Trns")->elements[0].value("Opct");
  EXPECT_EQ(opct.unit, "#Prc");
  EXPECT_NEAR(opct.real, 33.3, 1e-12);
  // 0.5 of 4096 is 2048. Location and midpoint are integers in the file, unlike the opacity, which
  // is a double with a percent unit.
  EXPECT_EQ(grad.value("Clrs")->elements[0].value("Lctn")->integer, 2048);
  EXPECT_EQ(grad.value("Clrs")->elements[0].value("Mdpn")->integer, 50);
}

TEST(GRDLibraryTest, MergedStopsBlendColourAndOpacityAtEveryLocation) {
  const WexoPresetRGB red{255, 0, 0}, blue{0, 0, 255}, fg{1, 2, 3}, bg{4, 5, 6};
  // The colour stops come in reverse, so the merge has to sort them. The result has one stop for
  // each distinct location. At 0.5 the colour is halfway from red to blue, 127.5 rounded to 128,
  // and past the last transparency stop its opacity of 0 holds on to location 1.
  const auto merged = WexoGRDLibrary::mergedStops({colorStop(1, blue), colorStop(0, red)},
                                                  {opacityStop(0, 1), opacityStop(0.5, 0)}, fg, bg);
  const std::vector<WexoGRDMergedStop> expected = {{0, red, 1}, {0.5, {128, 0, 128}, 0}, {1, blue, 0}};
  EXPECT_EQ(merged, expected);

  // The stored colour 9, 9, 9 must not show up: a flagged stop takes the foreground or background
  // colour passed in.
  auto fgStop = colorStop(0, {9, 9, 9});
  fgStop.usesForeground = true;
  auto bgStop = colorStop(1, {9, 9, 9});
  bgStop.usesBackground = true;
  const auto flags = WexoGRDLibrary::mergedStops({fgStop, bgStop}, {}, fg, bg);
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(flags[0].color, fg);
  EXPECT_EQ(flags[1].color, bg);
  // Without a colour stop there is nothing to blend, and transparency stops alone give no result.
  EXPECT_TRUE(WexoGRDLibrary::mergedStops({}, {opacityStop(0, 1)}, fg, bg).empty());

  // Midpoints of 0 and 1 act as 0.001 and 0.999.
  const WexoPresetRGB black{0, 0, 0}, white{255, 255, 255};
  EXPECT_EQ(WexoGRDLibrary::colorAt({colorStop(0, black, 0), colorStop(1, white)}, 0.001, fg, bg),
            (WexoPresetRGB{128, 128, 128}));
  EXPECT_EQ(WexoGRDLibrary::colorAt({colorStop(0, black, 1), colorStop(1, white)}, 0.999, fg, bg),
            (WexoPresetRGB{128, 128, 128}));
  // The midpoint is where the blend is half done, so with 0.25 the middle grey already appears at
  // a quarter of the way.
  EXPECT_EQ(WexoGRDLibrary::colorAt({colorStop(0, black, 0.25), colorStop(1, white)}, 0.25, fg, bg),
            (WexoPresetRGB{128, 128, 128}));
  // Two stops at one location leave a span of no width, and the first of them supplies the colour.
  // With no stops at all the colour is black.
  EXPECT_EQ(WexoGRDLibrary::colorAt({colorStop(0.5, black), colorStop(0.5, white)}, 0.5, fg, bg), black);
  EXPECT_EQ(WexoGRDLibrary::colorAt({}, 0.5, fg, bg), black);
}

}  // namespace

}  // namespace brenlow
