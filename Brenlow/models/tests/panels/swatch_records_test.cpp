// Swatch records: their JSON coding, colour descriptions, tint arithmetic,
// gradient readers, the list's colours and the sort orders.
#include "Brenlow/models/swatch-library/WexoSwatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>

#include "Brenlow/models/swatch-library/swatch_orders.h"
#include "Brenlow/models/swatch-library/swatch_row_colors.h"
#include "platform/base64.h"

namespace brenlow {

namespace {

using nlohmann::json;

// The hex is stored unchecked and the inks stay unset, so a test can pass texts such as "NONE" or
// "zz", and the swatch does not count as CMYK.
WexoSwatch rgb(std::string name, std::string hex) {
  WexoSwatch s;
  s.name = std::move(name);
  s.hex = std::move(hex);
  return s;
}

// The hex is derived from the inks so that the two agree, as they do in a tint recomputed from a
// CMYK parent.
WexoSwatch cmyk(std::string name, double c, double m, double y, double k) {
  WexoSwatch s;
  s.name = std::move(name);
  s.c = c;
  s.m = m;
  s.y = y;
  s.k = k;
  s.hex = hexOfInks(c, m, y, k);
  return s;
}

TEST(SwatchRecords, json_reads_required_keys_strictly_and_writes_only_present_fields) {
  // The id, name and hex must be there and be text, so null fails for them. An optional field may
  // be null, which reads as absent, but a wrong type fails the record. A gradient needs its stops
  // and a stop its colour. Unknown keys are ignored, and "#0" passes because the hex is not
  // checked here.
  struct Case {
    const char* text;
    bool reads;
  } cases[] = {
      {R"({"id":"a","name":"n","hex":"#000000"})", true},
      {R"({"id":"a","hex":"#000000"})", false},
      {R"({"id":"a","name":"n","hex":"#000000","tintPercent":"50"})", false},
      {R"({"id":"a","name":"n","hex":"#000000","c":null,"gradient":null,"usage":4})", true},
      {R"({"id":"a","name":null,"hex":"#000000"})", false},
      {R"({"id":"a","name":"n","hex":"#0","gradient":{"type":"linear"}})", false},
      {R"({"id":"a","name":"n","hex":"#0","gradient":{"type":"linear","stops":[]}})", true},
      {R"({"id":"a","name":"n","hex":"#0","gradient":{"type":"linear","stops":[],"coords":{"x1":"0"}}})", false},
      {R"({"id":"a","name":"n","hex":"#0","gradient":{"type":"linear","stops":[{"offset":0}]}})", false},
      {R"({"id":"a","name":"n","hex":"#0","groupOrder":["A",2]})", false},
  };
  for (const Case& c : cases) {
    std::string err;
    const bool read = swatchFromJson(json::parse(c.text), &err).has_value();
    EXPECT_EQ(read, c.reads) << c.text;
    if (!c.reads) {
      EXPECT_FALSE(err.empty()) << c.text;
    }
  }
  // One bad record fails the whole library.
  EXPECT_FALSE(decodeSwatchLibrary(R"([{"id":"a","name":"n","hex":"#0"},{"id":"b","hex":"#0"}])"));
  EXPECT_FALSE(decodeSwatchLibrary(std::string(200, '[') + std::string(200, ']')));

  const WexoSwatch plain = *swatchFromJson(json::parse(R"({"id":"a","name":"n","hex":"#000000","usage":3})"));
  // The unknown usage key is not carried over, and absent fields are left out instead of being
  // written as null.
  EXPECT_EQ(swatchToJson(plain), json::parse(R"({"id":"a","name":"n","hex":"#000000"})"));
  const WexoSwatch three = *swatchFromJson(json::parse(R"({"id":"a","name":"n","hex":"#ff8000","c":1,"m":2,"y":3})"));
  // Three inks are not enough for CMYK, so the description falls back to the hex: ff, 80 and 00
  // are 255, 128 and 0.
  EXPECT_FALSE(three.isCMYK());
  EXPECT_EQ(three.componentsDescription(), "R=255 G=128 B=0");

  const char* full =
      R"([{"id":"g","name":"Ramp","hex":"#000000","gradient":{"type":"radial","units":"objectBoundingBox",
      "coords":{"cx":0.25,"fx":0.5},"angle":30,"stops":[{"offset":0,"color":"#FF0000"},
      {"offset":1,"color":"#0000FF","opacity":0.5}]},"group":"G","groupOrder":["G","H"]},
      {"id":"t","name":"Ink 40%","hex":"#F0F0F0","c":0,"m":40,"y":40,"k":0,"parentId":"g","tintPercent":40,
      "spotLibrary":"Lib"}])";
  const std::vector<WexoSwatch> library = *decodeSwatchLibrary(full);
  ASSERT_EQ(library.size(), 2u);
  EXPECT_FALSE(library[0].gradient->stops[0].opacity);
  // Comparing parsed values leaves the encoder free in its spacing and key order. The next check
  // goes the other way and shows that the records themselves survive encoding.
  EXPECT_EQ(json::parse(encodeSwatchLibrary(library)), json::parse(full));
  EXPECT_EQ(*decodeSwatchLibrary(encodeSwatchLibrary(library)), library);
}

TEST(SwatchRecords, descriptions_and_generated_names) {
  WexoSwatch none = rgb("[None]", "NONE");
  EXPECT_TRUE(none.isNone());
  EXPECT_EQ(none.valueDescription(), "[None]");
  EXPECT_FALSE(none.hasGeneratedName());
  // The None swatch has no colour to mix, so a tint returns its marker text as it is.
  EXPECT_EQ(none.tintedHex(30), "NONE");
  EXPECT_EQ(rgb("x", "#ff8000").valueDescription(), "R=255 G=128 B=0 #FF8000");
  WexoSwatch inks = cmyk("x", 12.5, 0, 99.5, 0);
  // Halves round up, 12.5 to 13 and 99.5 to 100. The hex is appended for RGB values but not for
  // inks.
  EXPECT_EQ(inks.componentsDescription(), "C=13 M=0 Y=100 K=0");
  EXPECT_EQ(inks.valueDescription(), "C=13 M=0 Y=100 K=0");
  // Unreadable hex is described as black and does not fail.
  EXPECT_EQ(rgb("x", "zz").componentsDescription(), "R=0 G=0 B=0");

  // A name counts as generated when it is blank or repeats the swatch's own hex, its components,
  // or both, whatever the case. Leading spaces are ignored but a leading newline is not, so that
  // name is taken as the user's own.
  struct Case {
    WexoSwatch swatch;
    bool generated;
  } cases[] = {
      {rgb("  r=255 g=128 b=0 #ff8000", "#ff8000"), true},
      {rgb("   ", "#ff8000"), true},
      {rgb("#FF8000", "#ff8000"), true},
      {rgb("R=255 G=128 B=0", "#ff8000"), true},
      {rgb("Orange", "#ff8000"), false},
      {rgb("\nR=255 G=128 B=0", "#ff8000"), false},
      {cmyk("c=13 m=0 y=100 k=0", 12.5, 0, 99.5, 0), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.swatch.hasGeneratedName(), c.generated) << c.swatch.name;
  // The empty name would count as generated on a plain swatch. The parent and percentage make this
  // one a tint, which is exempt.
  WexoSwatch tint = rgb("", "#ff8000");
  tint.parentId = "p";
  tint.tintPercent = 50;
  EXPECT_FALSE(tint.hasGeneratedName());
}

TEST(SwatchRecords, tints_mix_towards_white_or_scale_the_inks) {
  const WexoSwatch red = rgb("Red", "#FF0000");
  // The percentage is held to 0..100 and the rest is filled with white: at 50 a channel of 0
  // becomes 127.5, rounded to 80 in hex, while 255 stays.
  struct Case {
    double percent;
    const char* hex;
  } cases[] = {{50, "#FF8080"}, {0, "#FFFFFF"}, {-5, "#FFFFFF"}, {100, "#FF0000"}, {250, "#FF0000"}};
  for (const Case& c : cases) EXPECT_EQ(red.tintedHex(c.percent), c.hex) << c.percent;
  // A full tint hands back the stored hex without formatting it anew, so the small letters
  // survive.
  EXPECT_EQ(rgb("r", "#ff0000").tintedHex(100), "#ff0000") << "the stored text comes back as it is";
  // A percentage that is not a number is treated as 100.
  EXPECT_EQ(red.tintedHex(NAN), "#FF0000");

  const WexoSwatch ink = cmyk("Red", 0, 100, 100, 0);
  EXPECT_EQ(ink.tintedHex(40), hexOfInks(0, 40, 40, 0));
  EXPECT_NE(ink.tintedHex(40), ink.hex);

  WexoSwatch tint = rgb("Red 40%", "#000000");
  tint.parentId = ink.id;
  tint.tintPercent = 40;
  // Recomputes the tint's own inks and hex from the parent passed in: 40 percent of 0, 100, 100, 0
  // is 0, 40, 40, 0. The black it was built with is overwritten.
  tint.swatchRowColor(ink);
  EXPECT_EQ(tint.c, 0);
  EXPECT_EQ(tint.m, 40);
  EXPECT_EQ(tint.y, 40);
  EXPECT_EQ(tint.k, 0);
  EXPECT_EQ(tint.hex, hexOfInks(0, 40, 40, 0));
  tint.tintPercent = 140;
  tint.swatchRowColor(red);
  // These tests ask whether an ink is present, not whether it is above zero, so a stored 0 would
  // fail here.
  EXPECT_FALSE(tint.c || tint.m || tint.y || tint.k) << "an RGB parent removes the inks";
  EXPECT_EQ(tint.hex, "#FF0000");

  WexoSwatch untinted = rgb("x", "#123456");
  // It has a parent but no percentage, so there is nothing to compute and the call must leave it
  // alone.
  untinted.parentId = red.id;
  const WexoSwatch before = untinted;
  untinted.swatchRowColor(red);
  EXPECT_EQ(untinted, before);
}

TEST(SwatchRecords, gradient_readers_default_clamp_and_order) {
  WexoGradientPayload payload;
  payload.type = "linear";
  EXPECT_EQ(payload.center(), std::make_pair(0.5, 0.5));
  EXPECT_EQ(payload.endPoint(), std::make_pair(1.0, 0.0));
  const std::vector<WexoDisplayGradientStop> empty = payload.displayStops();
  // Without stops a single transparent one is returned, so code that draws the gradient has at
  // least one to work with.
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].a, 0);
  EXPECT_EQ(empty[0].location, 0);

  // Out-of-range values are held to a limit: cx 25 to 10, r 0 to 0.01 and y2 -30 to -10. The
  // missing cy and the x1 that is not a number take their defaults, 0.5 and 0.
  payload.coords = std::map<std::string, double>{{"cx", 25}, {"r", 0}, {"x1", NAN}, {"y2", -30}};
  EXPECT_EQ(payload.center(), std::make_pair(10.0, 0.5));
  EXPECT_EQ(payload.outerRadius(), 0.01);
  EXPECT_EQ(payload.startPoint(), std::make_pair(0.0, 0.0));
  EXPECT_EQ(payload.endPoint(), std::make_pair(1.0, -10.0));
  (*payload.coords)["r"] = 3;
  EXPECT_EQ(payload.outerRadius(), 2);

  payload.stops = {{1, "#0000FF", std::nullopt}, {0.5, "#00FF00", 2.0}, {0, "#FF0000", 0.25}, {1.7, "#FFFFFF", NAN}};
  const std::vector<WexoDisplayGradientStop> stops = payload.displayStops();
  // The stops come back sorted by offset with opacity held to 0..1; an opacity that is missing or
  // not a number means opaque. The stop at 1 stays ahead of the one at 1.7, although both end at
  // location 1.
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_EQ(stops[0].location, 0);
  EXPECT_EQ(stops[0].r, 1);
  EXPECT_EQ(stops[0].a, 0.25);
  EXPECT_EQ(stops[1].location, 0.5);
  EXPECT_EQ(stops[1].a, 1) << "opacity 2 is fully opaque";
  EXPECT_EQ(stops[2].b, 1);
  EXPECT_EQ(stops[3].location, 1) << "1.7 is held to 1";
  EXPECT_EQ(stops[3].a, 1);

  std::vector<WexoSwatchGradientStop> order = {{0.5, "a", {}}, {NAN, "b", {}}, {-0.2, "c", {}},
                                               {2e6, "d", {}}, {3e6, "e", {}}};
  // NaN compares false both ways, which would break the consistent ordering the sort requires. The
  // rule therefore has to give it a fixed place, here between -0.2 and 0.5.
  std::stable_sort(order.begin(), order.end(), gradientStopOrder);
  std::string taken;
  for (const auto& stop : order) taken += stop.color;
  EXPECT_EQ(taken, "cbade");
}

TEST(SwatchRecords, list_colours_and_gradient_specs) {
  // The hash is optional and outer spaces are ignored. Three digits are doubled, so F80 becomes
  // FF8800, and the last two of eight digits are dropped, leaving the colour opaque. "NONE" and
  // empty text are transparent, "Mixed" is a light grey and unreadable text is opaque black.
  struct Case {
    const char* hex;
    std::uint32_t argb;
  } cases[] = {{"#FF8000", 0xFFFF8000}, {"ff8000", 0xFFFF8000}, {"  #ff8000 ", 0xFFFF8000}, {"#F80", 0xFFFF8800},
               {"#FF800080", 0xFFFF8000}, {"NONE", 0}, {"", 0}, {"Mixed", 0xFFD9D9D9}, {"zz", 0xFF000000}};
  for (const Case& c : cases) EXPECT_EQ(argbFromHex(c.hex), c.argb) << c.hex;

  WexoGradientPayload payload;
  payload.type = "radialGradient";
  payload.stops = {{1.7, "#FF0000", std::nullopt}, {-0.2, "#0000FF", 0.5}};
  payload.coords = std::map<std::string, double>{{"cx", 0.2}, {"x2", 5}};
  payload.angle = 5000;
  const WexoSwatchGradientSpec spec = makeGradientSpec(payload);
  EXPECT_EQ(spec.type, "radial");
  ASSERT_EQ(spec.stops.size(), 2u);
  // The stop stored second comes first because its offset is lower. Its opacity of 0.5 becomes an
  // alpha of 80 in hex, and its offset of -0.2 is held to 0.
  EXPECT_EQ(spec.stops[0], (WexoSwatchGradientStopSpec{0x800000FF, 0}));
  EXPECT_EQ(spec.stops[1], (WexoSwatchGradientStopSpec{0xFFFF0000, 1}));
  EXPECT_EQ(spec.cx, 0.5);
  EXPECT_EQ(spec.x2, 5) << "line ends are taken as stored";
  EXPECT_EQ(spec.angle, 3600);
  // The type is matched by case: "radialGradient" gave radial above, but a capital R falls back to
  // linear.
  payload.type = "Radial";
  payload.stops.clear();
  const WexoSwatchGradientSpec plain = makeGradientSpec(payload);
  EXPECT_EQ(plain.type, "linear");
  EXPECT_EQ(plain.stops, (std::vector<WexoSwatchGradientStopSpec>{{0, 0}}));

  // The text holds both kinds of quote, a backslash and a non-ASCII letter, which would break a
  // quoted script string. Base64 uses none of these, so the library can be placed between single
  // quotes without escaping.
  const std::string library = R"([{"name":"O'Brien \"x\" \\ Grün"}])";
  const std::string script = swatchLibraryPushScript(library);
  const std::string head = "(typeof window.main !== 'undefined' && window.main) ? window.main.js_swatch_set_library('";
  // These two checks stop the test on failure, because the lengths of head and tail are then used
  // to cut out the encoded part.
  ASSERT_EQ(script.rfind(head, 0), 0u);
  const std::string tail = "') : undefined";
  ASSERT_EQ(script.substr(script.size() - tail.size()), tail);
  EXPECT_EQ(platform::base64_decode(script.substr(head.size(), script.size() - head.size() - tail.size())), library);
}

// The stable sort leaves swatches that rank equal in the order given, so ties show in the joined
// names. The list is taken by value, and the caller's own is not reordered.
std::string namesAfter(std::vector<WexoSwatch> swatches, bool (*order)(const WexoSwatch&, const WexoSwatch&)) {
  std::stable_sort(swatches.begin(), swatches.end(), order);
  std::string out;
  for (const WexoSwatch& s : swatches) out += (out.empty() ? "" : ",") + s.name;
  return out;
}

TEST(SwatchRecords, sort_orders_are_stable_rules) {
  UErrorCode status = U_ZERO_ERROR;
  // Sets the default locale for the whole process, so the expected name order does not depend on
  // the machine. It stays set after this test.
  icu::Locale::setDefault(icu::Locale("en_US"), status);
  EXPECT_EQ(namesAfter({rgb("New Swatch 2", "#0"), rgb("apple", "#0"), rgb("New Swatch 10", "#0"),
                        rgb("Apple", "#0"), rgb("banana", "#0")},
                       swatchNameOrder),
            "apple,Apple,banana,New Swatch 10,New Swatch 2");
  // None leads, then colours by hue, with the darker maroon before red at the same hue and the two
  // equal reds in input order. Greys follow from dark to light, and "near" is among them because
  // its channels differ by just one step.
  EXPECT_EQ(namesAfter({rgb("white", "#FFFFFF"), rgb("blue", "#0000FF"), rgb("grey", "#808080"),
                        rgb("pink", "#FF0080"), rgb("yellow", "#FFFF00"), rgb("red", "#FF0000"),
                        rgb("maroon", "#800000"), rgb("near", "#7F8080"), rgb("black", "#000000"),
                        rgb("red2", "#ff0000"), rgb("none", "none")},
                       swatchHueOrder),
            "none,maroon,red,red2,yellow,blue,pink,black,grey,near,white");
  // It has four inks as well as a gradient. The gradient decides, so it sorts last instead of with
  // the CMYK swatches.
  WexoSwatch ramp = cmyk("ramp", 0, 0, 0, 0);
  ramp.gradient = WexoGradientPayload{};
  EXPECT_EQ(namesAfter({ramp, rgb("r", "#FF0000"), cmyk("k", 0, 0, 0, 100), rgb("none", "None")}, swatchKindOrder),
            "none,k,r,ramp");
}

}  // namespace

}  // namespace brenlow
