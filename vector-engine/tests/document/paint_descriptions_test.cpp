/*
 * Checks the JSON that describes the gradient or pattern an element's fill or stroke refers to,
 * and the number and string writers. The helper parses a body, resolves references within it and
 * returns the text, or "-" when the property leads to no paint server. The expected strings are
 * compared whole, so key order, number format and fallback values are all part of what is checked.
 */
#include "vector-engine/commands/paint_descriptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "vector-engine/geometry/element_references.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// The description of the painted element "t"'s property, or "-" for none.
std::string describe(const std::string& body, const char* property = "fill") {
  Fixture f(body);
  // The lookup refers to this call's fixture, so it must not outlive the call.
  const ElementById by_id = [&f](std::string_view id) { return find_element_by_id(f.scene.root, id); };
  std::string out;
  // The body must contain an element with the id "t", because the result of the lookup is
  // dereferenced.
  if (!write_paint_json(out, by_id, *testing::by_element_id(f.scene.root, "t"), property)) return "-";
  return out;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr const char* kStops = R"~(<stop offset="0" stop-color="#000"/><stop offset="1" stop-color="#fff"/>)~";
// Must be kept in step with kStops. The opacity of 1 is the default, as the stops above set none.
constexpr const char* kStopsJson = R"~("stops":[{"offset":0,"color":"#000","opacity":1},{"offset":1,"color":"#fff","opacity":1}])~";

TEST(PaintDescriptions, references_that_name_no_server_give_nothing) {
  const std::string grad = std::string("<linearGradient id=\"g\">") + kStops + "</linearGradient>";
  // The match is strict at the start and loose at the end: a leading space or upper-case URL in
  // the attribute gives nothing, while a missing closing bracket is accepted. In a style
  // declaration the spaces around the value do not count. "#t" does find an element, but a rect is
  // not a paint server.
  struct Case {
    const char* element;
    bool described;
  } cases[] = {
      {R"~(<rect id="t" fill="#f00"/>)~", false},
      {R"~(<rect id="t" fill="none"/>)~", false},
      {R"~(<rect id="t" fill=" url(#g)"/>)~", false},
      {R"~(<rect id="t" fill="URL(#g)"/>)~", false},
      {R"~(<rect id="t" fill="url(#missing)"/>)~", false},
      {R"~(<rect id="t" fill="url(#t)"/>)~", false},
      {R"~(<rect id="t" style="fill: url(#g) "/>)~", true},
      {R"~(<rect id="t" fill="url('#g')"/>)~", true},
      {R"~(<rect id="t" fill='url("#g")'/>)~", true},
      {R"~(<rect id="t" fill="url(#g"/>)~", true},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(grad + c.element) != "-", c.described) << c.element;
}

TEST(PaintDescriptions, gradients) {
  // Angles have the opposite sign to the drawn direction, where y points down. In the 200 by 100
  // box the vector (200,100) becomes (1,1), giving -45; text has no such box, so the raw vector
  // stays and gives -26.5651. Stop offsets are clamped, 1.5 to 1 and -0.2 to 0, but the opacity of
  // 150% stays 1.5 and the stops keep document order. A single conical number replaces fx only,
  // and fy follows cy.
  struct Case {
    const char* name;
    std::string body;
    std::string json;
  } cases[] = {
      {"default linear", std::string(R"~(<linearGradient id="g">)~") + kStops + R"~(</linearGradient><rect id="t" fill="url(#g)"/>)~",
       std::string(R"~({"type":"linear","id":"g","units":"objectBoundingBox","coords":{"x1":0,"y1":0,"x2":1,"y2":0},"angle":0,)~") + kStopsJson + "}"},
      {"user space normalised in the shape box",
       std::string(R"~(<linearGradient id="g" gradientUnits="userSpaceOnUse" x2="200" y2="100">)~") + kStops +
           R"~(</linearGradient><rect id="t" width="200" height="100" fill="url(#g)"/>)~",
       std::string(R"~({"type":"linear","id":"g","units":"userSpaceOnUse","coords":{"x1":0,"y1":0,"x2":1,"y2":1},"angle":-45,)~") + kStopsJson + "}"},
      {"user space on text stays", std::string(R"~(<linearGradient id="g" gradientUnits="userSpaceOnUse" x2="200" y2="100">)~") + kStops +
           R"~(</linearGradient><text id="t" fill="url(#g)">x</text>)~",
       std::string(R"~({"type":"linear","id":"g","units":"userSpaceOnUse","coords":{"x1":0,"y1":0,"x2":200,"y2":100},"angle":-26.5651,)~") + kStopsJson + "}"},
      {"rotated", std::string(R"~(<linearGradient id="g" gradientTransform="rotate(90)">)~") + kStops + R"~(</linearGradient><rect id="t" fill="url(#g)"/>)~",
       std::string(R"~({"type":"linear","id":"g","units":"objectBoundingBox","coords":{"x1":0,"y1":0,"x2":0,"y2":1},"angle":-90,)~") + kStopsJson + "}"},
      {"radial percent", R"~(<radialGradient id="g" r="50%" fx="0.1"/><rect id="t" fill="url(#g)"/>)~",
       R"~({"type":"radial","id":"g","units":"objectBoundingBox","coords":{"cx":0.5,"cy":0.5,"r":0.5},"stops":[]})~"},
      {"conical with one override", R"~(<radialGradient id="g" data-wexo-gradient-type="conical" data-wexo-conical="0.7" cy="0.25" r="0.4"/><rect id="t" fill="url(#g)"/>)~",
       R"~({"type":"conical","id":"g","units":"objectBoundingBox","coords":{"cx":0.5,"cy":0.25,"r":0.4,"r0":0,"fx":0.7,"fy":0.25},"angle":0,"stops":[]})~"},
      {"sweep", R"~(<linearGradient id="g" data-wexo-gradient-type="sweep" data-wexo-sweep="0.25 0.75 30"/><rect id="t" fill="url(#g)"/>)~",
       R"~({"type":"sweep","id":"g","units":"objectBoundingBox","coords":{"x1":0,"y1":0,"x2":1,"y2":0,"cx":0.25,"cy":0.75},"angle":-30,"stops":[]})~"},
      {"stops through href, clamped", R"~(<linearGradient id="base"><stop offset="1.5" style="stop-color:red" stop-opacity="150%"/><stop offset="-0.2" stop-color=""/></linearGradient>)~"
                                      R"~(<linearGradient id="g" xlink:href="#base"/><rect id="t" stroke="url(#g)"/>)~",
       R"~({"type":"linear","id":"g","units":"objectBoundingBox","coords":{"x1":0,"y1":0,"x2":1,"y2":0},"angle":0,"stops":[{"offset":1,"color":"red","opacity":1.5},{"offset":0,"color":"#000000","opacity":1}]})~"},
      {"a broken href chain", R"~(<linearGradient id="g" href="#nowhere"/><rect id="t" fill="url(#g)"/>)~",
       R"~({"type":"linear","id":"g","units":"objectBoundingBox","coords":{"x1":0,"y1":0,"x2":1,"y2":0},"angle":0,"stops":[]})~"},
  };
  for (const Case& c : cases) {
    // Only a body that paints its stroke from a server is read through the stroke; the others use
    // the fill.
    const bool stroke = c.body.find("stroke=\"url") != std::string::npos;
    EXPECT_EQ(describe(c.body, stroke ? "stroke" : "fill"), c.json) << c.name;
  }
}

TEST(PaintDescriptions, pattern_tiles) {
  // A filled rect covering the 10 by 10 tile is taken as background, and what remains decides the
  // kind, so a circle on white is dots. With fill "none" the rect is no background and the mixture
  // stays unknown. A rect of full height gives vertical stripes, one of full width horizontal
  // ones. Where no usable colour is found, the grey #808080 stands in.
  struct Case {
    const char* content;
    const char* tile;
    const char* colour;
    const char* background;
    const char* size;
  } cases[] = {
      {R"~(<rect width="10" height="10" fill="white"/><circle fill="black"/>)~", "dots", "black", "white", "10"},
      {R"~(<rect width="10" height="10" fill="none"/><circle fill="black"/>)~", "unknown", "#808080", "none", "10"},
      {R"~(<rect fill="#111"/><rect/>)~", "checker", "#111", "none", "10"},
      {R"~(<image/>)~", "image", "#808080", "none", "10"},
      {R"~(<rect width="2" height="10" fill="red"/>)~", "stripes-v", "red", "none", "10"},
      {R"~(<rect width="10" height="2" fill="red"/>)~", "stripes-h", "red", "none", "10"},
      {R"~(<path d="M0 0H10M0 0V10" stroke="blue"/>)~", "grid", "blue", "none", "10"},
      {R"~(<path d="M0 0L1 1M0 0L1 1M0 0L1 1M0 0L1 1M0 0L1 1M0 0L1 1"/>)~", "crosshatch", "#808080", "none", "10"},
      {R"~(<path d="M0 0L10 10" stroke="none"/>)~", "stripes-d", "#808080", "none", "10"},
      {"", "unknown", "#808080", "none", "10"},
  };
  for (const Case& c : cases) {
    const std::string body = std::string(R"~(<pattern id="p" width="10" height="10">)~") + c.content +
                             R"~(</pattern><rect id="t" fill="url(#p)"/>)~";
    const std::string want = std::string(R"~({"type":"pattern","id":"p","tile":")~") + c.tile + "\",\"tileSize\":" + c.size +
                             ",\"color\":\"" + c.colour + "\",\"background\":\"" + c.background + "\"}";
    EXPECT_EQ(describe(body), want) << c.content;
  }
  // A zero width cannot serve as a tile size, so 12 is reported instead.
  EXPECT_EQ(describe(R"~(<pattern id="p" width="0"/><rect id="t" fill="url(#p)"/>)~"),
            R"~({"type":"pattern","id":"p","tile":"unknown","tileSize":12,"color":"#808080","background":"none"})~");
}

TEST(FormatNumberFixed, writes_six_decimals_without_trailing_zeros_or_exponents) {
  // Rounding is to six decimals: 0.0000006 goes up to 0.000001 and 0.0000001 down to 0. The tiny
  // negative value must lose its sign too, and not come out as "-0". Large values are written in
  // full, and since JSON has no form for NaN or infinity, both become 0.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {100, "100"},   {12.5, "12.5"}, {-45, "-45"},   {0.0000001, "0"},  {-0.0000001, "0"},
      {1e20, "100000000000000000000"}, {1.0 / 3, "0.333333"}, {0.0000006, "0.000001"}, {kNaN, "0"}, {-kInf, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_number_fixed(c.value), c.text) << c.value;
}

TEST(JsonString, escapes_quotes_backslashes_and_controls) {
  std::string out;
  write_json_string(out, "a\"b\\c\n\r\t\x01\x7f\xc3\xa9");
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\r\\t\\u0001\x7f\xc3\xa9\"");
}

}  // namespace
}  // namespace svgscene
