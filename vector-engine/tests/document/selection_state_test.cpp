/*
 * Checks the JSON record that selected_panel_json builds for no element, one element and several,
 * by reading small SVG documents and comparing the record with expected values. The short tests
 * name elements by their id attribute, which record turns into node ids through the fixture. The
 * last test lets Selected gather node ids from a whole document, takes the plain record as its
 * baseline, and asks again with an ElementReader under several band budgets. Those runs must
 * repeat the baseline's values and, when several elements are selected, hand over the same
 * descriptions as describe_element, each at its place in the selection.
 */
#include "vector-engine/commands/selection_state.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/worker_pool.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// The selection is a list of node ids, not of id attributes, so each name is looked up first and
// the order of the names is kept. One name yields one node, so a document that repeats an id needs
// Selected to pick both elements. No reader is passed here, which leaves the element descriptions
// in the returned text.
std::string record(Fixture& f, std::vector<const char*> ids, bool path_edit = false) {
  std::vector<std::uint64_t> nodes;
  for (const char* id : ids) nodes.push_back(f.id(id));
  return selected_panel_json(f.scene, nodes, path_edit);
}

TEST(SelectionState, no_element_gives_the_empty_record) {
  Fixture f(R"~(<rect id="r"/>)~");
  // The document does hold a rect, so this shows that the record depends on the ids passed and not
  // on what the scene contains.
  EXPECT_EQ(selected_panel_json(f.scene, {}, false), R"~({"has_selection":false,"multiselected":0})~");
  // An id that finds no node counts as nothing selected, and asking for path editing adds no
  // pathEdit member to the empty record.
  EXPECT_EQ(selected_panel_json(f.scene, {4242}, true), R"~({"has_selection":false,"multiselected":0})~");
}

TEST(SelectionState, one_element_in_the_palettes_order) {
  Fixture f(R"~(<rect id="r" x="5" y="7" width="10" height="10" opacity="0.5"/>)~");
  // The whole text is compared, so this fixes the order of the members, the number format (opacity
  // 0.5 becomes 50, not 50.0) and the absence of other members: a single element has no
  // strokeWidth, for example. Inside svg_element the attributes are the id and the computed box;
  // the x, y, width, height and opacity of the markup are not repeated there. With no stroke,
  // path_x and path_y equal the corner of the box.
  EXPECT_EQ(record(f, {"r"}),
            R"~({"has_selection":true,"multiselected":0,"tagName":"rect","opacity":50,"opacity_mixed":false,"angle":0,)~"
            R"~("blur":0,"blend":"normal","knockout":false,"knockoutGroup":false,"strokeStyle":"none","strokeLinecap":"butt",)~"
            R"~("strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeAlign":"center",)~"
            R"~("strokeAlignClosed":true,"nonScalingStroke":false,"pathEdit":false,"fill_mixed":false,"stroke_mixed":false,)~"
            R"~("svg_element":{"tag":"rect","attributes":{"id":"r","boundingBox":{"x":5,"y":7,"width":10,"height":10}}},)~"
            R"~("svgElementFrame":{"x":5,"y":7,"width":10,"height":10},"path_x":5,"path_y":7})~");
}

// Worked numbers from the table: a circle at cx 10.5, cy 0 with r 1 has its box at 9.5, -1 with
// size 2 by 2, while its cx attribute keeps the text "10.50". A rect at x -2.5 with a stroke 2
// wide starts at -2.5 - 1 = -3.5, and path_x is expected as -4, so a negative half goes away from
// zero. A text area of "30,0" gets a frame of height 1 instead of 0.
TEST(SelectionState, single_element_values) {
  // Several cases pin which source wins. Opacity in the style beats the attribute, so 0.25 against
  // 1 gives 25. For blending, data-wexo-blend beats the style, and " Plus " is trimmed and
  // lowercased to "plus". A blank data-wexo-knockout falls through to data-knockout, but "off" is
  // a real answer and hides a data-knockout of "1". An alignment word that is not known, such as
  // "middle", gives "center".
  struct Case {
    // May hold more than the tested element: the filter cases add a filter after the shape, so a
    // reference must resolve forwards in the document. The blur is the first number of the
    // feGaussianBlur deviation, so "2 3" gives 2 even with a feOffset before it, and a reference
    // to a filter that does not exist gives 0.
    const char* element;
    // A top-level member of the record. Nested values are checked by expecting the whole object,
    // which also catches members that should not be there: a group's svg_element has no
    // boundingBox.
    const char* key;
    // Compared as JSON and not as text, so an integer here equals a floating-point number of the
    // same value. That matters for the width of 1e20, whose digits do not fit a 64-bit integer and
    // are read as a double.
    nlohmann::json value;
  } cases[] = {
      {R"~(<rect id="e" style="opacity: 0.25" opacity="1"/>)~", "opacity", 25},
      {R"~(<rect id="e" transform="rotate(90)"/>)~", "angle", 90},
      {R"~(<rect id="e" transform="rotate(-45)"/>)~", "angle", -45},
      {R"~(<rect id="e" transform="translate(3 4)"/>)~", "angle", 0},
      {R"~(<line id="e" x2="5"/>)~", "strokeAlignClosed", false},
      {R"~(<path id="e" d="M0 0 L10 0 Z M20 0 L30 0"/>)~", "strokeAlignClosed", false},
      {R"~(<path id="e" d="M0 0 L10 0 Z M20 0 L30 0 Z"/>)~", "strokeAlignClosed", true},
      {R"~(<rect id="e" filter="url('#soft')"/><filter id="soft"><feOffset/><feGaussianBlur stdDeviation="2 3"/></filter>)~", "blur", 2},
      {R"~(<rect id="e" filter="url(#none)"/>)~", "blur", 0},
      {R"~(<rect id="e" data-wexo-blend=" Plus " style="mix-blend-mode: screen"/>)~", "blend", "plus"},
      {R"~(<g id="e" data-knockout="on"/>)~", "knockout", true},
      {R"~(<g id="e"/>)~", "knockoutGroup", true},
      {R"~(<rect id="e" stroke-dasharray="4 2" stroke-linecap="round" stroke-miterlimit="9"/>)~", "strokeStyle", "4 2"},
      {R"~(<rect id="e" stroke-miterlimit="9"/>)~", "strokeMiterlimit", 9},
      {R"~(<rect id="e" vector-effect="non-scaling-stroke"/>)~", "nonScalingStroke", true},
      {R"~(<circle id="e" cx="10.50" cy="0" r="1"/>)~", "svg_element",
       nlohmann::json::parse(R"~({"tag":"circle","attributes":{"id":"e","cx":"10.50","cy":"0","boundingBox":{"x":9.5,"y":-1,"width":2,"height":2}}})~")},
      {R"~(<g id="e" fill="red"><rect width="1" height="1"/></g>)~", "svg_element",
       nlohmann::json::parse(R"~({"tag":"g","attributes":{"id":"e","fill":"red"}})~")},
      {R"~(<rect id="e" x="0.0000001" width="1e20" height="1"/>)~", "svgElementFrame",
       nlohmann::json::parse(R"~({"x":0,"y":0,"width":100000000000000000000,"height":1})~")},
      {R"~(<text id="e" x="1" y="2" data-wexo-area="30,0">a<tspan>b</tspan></text>)~", "textContent", "ab"},
      {R"~(<text id="e" x="1" y="2" data-wexo-area="30,0">a</text>)~", "svgElementFrame",
       nlohmann::json::parse(R"~({"x":1,"y":2,"width":30,"height":1})~")},
      {R"~(<text id="e" fill="red">a<tspan fill="blue">b</tspan></text>)~", "fill_mixed", true},
      {R"~(<text id="e" fill="red">a<tspan fill="red">b</tspan> </text>)~", "fill_mixed", false},
      {R"~(<rect id="e" x="-2.5" y="3.5" width="1" height="1" stroke="#000" stroke-width="2"/>)~", "path_x", -4},
      // Each value is the first entry of its local name; a missing, empty or
      // unreadable one gives the palette's default.
      {R"~(<rect id="e" stroke-linecap="round" stroke-linecap="square"/>)~", "strokeLinecap", "round"},
      {R"~(<rect id="e" opacity="0.3" opacity="0.9"/>)~", "opacity", 30},
      {R"~(<rect id="e" x:stroke-linejoin="bevel" stroke-linejoin="round"/>)~", "strokeLinejoin", "bevel"},
      {R"~(<rect id="e" stroke-linejoin:x="bevel"/>)~", "strokeLinejoin", "miter"},
      {R"~(<rect id="e" stroke-miterlimit=""/>)~", "strokeMiterlimit", 4},
      {R"~(<rect id="e" stroke-miterlimit="wide" stroke-miterlimit="7"/>)~", "strokeMiterlimit", 4},
      {R"~(<rect id="e" stroke-dasharray=""/>)~", "strokeStyle", "none"},
      {R"~(<g id="e" data-wexo-knockout=" " data-knockout=" True "/>)~", "knockout", true},
      {R"~(<g id="e" data-wexo-knockout="off" data-knockout="1"/>)~", "knockout", false},
      {R"~(<rect id="e" data-wexo-stroke-align=" Inside "/>)~", "strokeAlign", "inside"},
      {R"~(<rect id="e" data-wexo-stroke-align="middle"/>)~", "strokeAlign", "center"},
      {R"~(<rect id="e" style="fill: red" mix-blend-mode=" Multiply "/>)~", "blend", "multiply"},
      {R"~(<rect id="e" style="mix-blend-mode: screen; opacity: 0.4" opacity="0.8"/>)~", "blend", "screen"},
      {R"~(<rect id="e" my:filter="url(#soft)"/><filter id="soft"><feGaussianBlur stdDeviation="3"/></filter>)~", "blur", 3},
      {R"~(<rect id="e" vector-effect="non-scaling-stroke" vector-effect="none"/>)~", "nonScalingStroke", true},
  };
  for (const Case& c : cases) {
    // Each case gets its own document, since they all use the id "e".
    Fixture f(c.element);
    const nlohmann::json got = nlohmann::json::parse(record(f, {"e"}));
    // This must come before the lookup below: got is const, and operator[] on a const JSON object
    // requires the key to exist. A missing key therefore ends the test here with the element's
    // markup in the message.
    ASSERT_TRUE(got.contains(c.key)) << c.element;
    EXPECT_EQ(got[c.key], c.value) << c.element;
  }
}

// Path editing replaces the tag in tagName with "edit_path", while the members of the element
// itself, such as textContent, stay as they are.
TEST(SelectionState, path_edit_and_paint_members) {
  Fixture f(R"~(<linearGradient id="g"/><text id="t" fill="url(#g)" stroke="url(#missing)">x</text>)~");
  const nlohmann::json got = nlohmann::json::parse(record(f, {"t"}, true));
  EXPECT_EQ(got["tagName"], "edit_path");
  EXPECT_EQ(got["pathEdit"], true);
  EXPECT_EQ(got["textContent"], "x");
  EXPECT_EQ(got["fill_paint"]["type"], "linear");
  // A paint member needs a gradient that can be found; the stroke refers to an id that no element
  // has, so the member is left out instead of being empty.
  EXPECT_FALSE(got.contains("stroke_paint"));
  // The text itself is filled with a gradient, but its tspan is red. With mixed fills there is no
  // common paint to show, so even a gradient that can be found is not reported.
  Fixture mixed(R"~(<linearGradient id="g"/><text id="t" fill="url(#g)">a<tspan fill="red">b</tspan></text>)~");
  EXPECT_FALSE(nlohmann::json::parse(record(mixed, {"t"})).contains("fill_paint"));
}

// The first two rects agree on opacity, stroke width and filter, and differ in cap, dashes and
// knockout; the circle differs from the first rect in tag, opacity and stroke width. That gives
// one pair for common values and one for mixed ones.
TEST(SelectionState, several_elements_report_common_values_or_mixed) {
  Fixture f(R"~(<rect id="a" x="0" y="0" width="10" height="10" opacity="0.5" stroke-width="2" filter="url(#b)" stroke-linecap="round" data-wexo-knockout="1"/>)~"
            R"~(<rect id="b2" x="20" y="0" width="10" height="10" opacity="0.5" stroke-width="2" filter="url(#b)" stroke-dasharray="1"/>)~"
            R"~(<circle id="c" cx="0" cy="50" r="5" opacity="1" filter="url(#b)"/><filter id="b"><feGaussianBlur stdDeviation="4"/></filter>)~");
  const std::string two = record(f, {"a", "b2"});
  // The 70 characters are exactly the expected prefix, ending inside the first description. It
  // fixes the order of the leading members, which the parsed comparisons below cannot see. A
  // change to the expected text needs the length changed with it.
  EXPECT_EQ(two.substr(0, 70), R"~({"has_selection":true,"multiselected":2,"blur":4,"svgMultiElements":[{)~");
  const nlohmann::json same = nlohmann::json::parse(two);
  // The rects cover x 0 to 10 and 20 to 30, so the frame is 30 wide. They have a stroke-width but
  // no stroke, and the width alone does not enlarge the frame.
  EXPECT_EQ(same["svgMultiElementsFrame"], nlohmann::json::parse(R"~({"x":0,"y":0,"width":30,"height":10})~"));
  EXPECT_EQ(same["svgMultiElements"].size(), 2u);
  EXPECT_EQ(same["opacity"], 50);
  EXPECT_EQ(same["opacity_mixed"], false);
  EXPECT_EQ(same["strokeWidth"], 2);
  // Differences show in three ways: the cap gives the word "mixed", knockout and strokeStyle are
  // left out, and opacity, stroke width and miter limit are left out with a separate _mixed flag
  // set. A reader of the record has to know which way each member uses.
  EXPECT_EQ(same["strokeLinecap"], "mixed");
  EXPECT_FALSE(same.contains("knockout"));
  EXPECT_FALSE(same.contains("strokeStyle"));
  EXPECT_EQ(same["strokeAlignClosed"], true);
  EXPECT_EQ(same["nonScalingStroke"], false);
  // The tag and the angle belong to the record of a single element and are absent here even though
  // both elements are rects.
  EXPECT_FALSE(same.contains("tagName"));
  EXPECT_FALSE(same.contains("angle"));

  const nlohmann::json differ = nlohmann::json::parse(record(f, {"a", "c"}));
  EXPECT_EQ(differ["multiselected"], 2);
  // Both use the same filter with deviation 4, yet the blur is reported only when the tags are
  // equal too.
  EXPECT_EQ(differ["blur"], 0);  // a rect and a circle
  // Opacity 0.5 against 1 leaves no common value, so the flag on the next line is the only trace
  // of it.
  EXPECT_FALSE(differ.contains("opacity"));
  EXPECT_EQ(differ["opacity_mixed"], true);
  EXPECT_EQ(differ["strokeWidth_mixed"], true);
  EXPECT_EQ(differ["fill_mixed"], false);
}

// The values compared between elements are the first entries of their names,
// prefixed or not, and a missing one equals an empty one.
TEST(SelectionState, several_elements_compare_the_first_entry_of_each_name) {
  // The markup repeats attribute names and uses prefixes on purpose, and depends on the reader of
  // the document keeping all the entries in order. In the stroke case, blue comes first and the
  // later red is ignored, so the result is mixed although both elements contain red.
  struct Case {
    const char* elements;
    const char* key;
    nlohmann::json value;
  } cases[] = {
      {R"~(<rect id="a" fill="red" fill="blue"/><rect id="b" fill="red"/>)~", "fill_mixed", false},
      {R"~(<rect id="a" fill="red"/><rect id="b" x:fill="red" fill="blue"/>)~", "fill_mixed", false},
      {R"~(<rect id="a" fill=""/><rect id="b"/>)~", "fill_mixed", false},
      {R"~(<rect id="a" stroke="red"/><rect id="b" stroke="blue" stroke="red"/>)~", "stroke_mixed", true},
      {R"~(<rect id="a" stroke-linejoin="round"/><rect id="b" p:stroke-linejoin="round"/>)~", "strokeLinejoin", "round"},
      {R"~(<rect id="a" stroke-width="3" stroke-width="1"/><rect id="b" stroke-width="3"/>)~", "strokeWidth", 3},
      {R"~(<rect id="a" vector-effect="non-scaling-stroke"/><rect id="b" v:vector-effect="non-scaling-stroke"/>)~",
       "nonScalingStroke", true},
  };
  for (const Case& c : cases) {
    Fixture f(c.elements);
    const nlohmann::json got = nlohmann::json::parse(record(f, {"a", "b"}));
    ASSERT_TRUE(got.contains(c.key)) << c.elements;
    EXPECT_EQ(got[c.key], c.value) << c.elements;
  }
}

// A document with every element whose id starts with "s" selected, in
// document order.
struct Selected {
  // The body is wrapped in an svg root, so a case may list several top-level elements. The scene
  // is built in the initialiser list, before the walk below reads it. The root itself is not
  // tested for an id, as the walk starts with its children.
  explicit Selected(const std::string& body)
      : scene(parse_svg("<svg xmlns='http://www.w3.org/2000/svg'>" + body + "</svg>")) {
    // The recursion needs a std::function because a lambda cannot name itself; it is captured by
    // reference and used only within the constructor.
    const std::function<void(const Node&)> walk = [&](const Node& node) {
      for (const Node& child : node.children) {
        // Skips text and other nodes that are not elements, together with whatever is below them.
        if (child.type != NodeType::element) continue;
        const Attr* id = child.find_attr("id");
        // The node id is stored, not the id attribute, so two elements that are both called "s1"
        // give two entries. The test for an empty value must stay before front(), which needs at
        // least one character. Adding the node before walking into it puts a group ahead of its
        // children.
        if (id != nullptr && !id->value.empty() && id->value.front() == 's') ids.push_back(child.id);
        walk(child);
      }
    };
    walk(scene.root);
  }
  Scene scene;
  std::vector<std::uint64_t> ids;
};

// A description as one line of text, its box included.
std::string text_of(const ElementDescription& element) {
  // Copies the tag, names and values into a string of its own, so the text can be kept after the
  // description has gone. The attributes are written in their order, so a changed order counts as
  // a difference too.
  std::string text(element.tag);
  for (const auto& [name, value] : element.attributes) text += " " + std::string(name) + "=" + std::string(value);
  // Without this test an element that has no box would be written with coordinates that mean
  // nothing; leaving the part out also makes "no box" differ from a box of zeros.
  if (element.has_box) {
    text += " box=" + std::to_string(element.box.x0) + "," + std::to_string(element.box.y0) + "," +
            std::to_string(element.box.x1) + "," + std::to_string(element.box.y1);
  }
  return text;
}

// The record without its list of element descriptions, as a JSON value.
nlohmann::json values_of(const std::string& record) {
  nlohmann::json values = nlohmann::json::parse(record);
  // Erasing a key that is absent does nothing, so this also works for the records of one element
  // and of none.
  values.erase("svgMultiElements");
  return values;
}

// 3,000 equal shapes with one differing value: the last shape's cap, or the
// opacity of one in the middle among transformed paths and rects that share
// a gradient.
std::string equal_shapes_but_one(bool opacity_in_the_middle) {
  // The frames of the two large cases follow from these loops. The plain rects stand in 50 columns
  // and 60 rows; with half a stroke on each side they span -0.5 to 51.5 and -0.5 to 60.5, which
  // gives 52 by 61. In the rotated group the leftmost point is (0, 2999) turned by 15 degrees, at
  // x = -2999 * sin 15° = -776.198. Changing a count or a size here changes the recorded frame.
  std::string body;
  if (opacity_in_the_middle) {
    body = R"~(<defs><linearGradient id="lg"><stop offset="0" stop-color="#f00"/></linearGradient></defs><g transform="rotate(15)">)~";
  }
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    if (!opacity_in_the_middle) {
      // Only index 2999 differs, so a comparison that stops early, or that leaves out the last
      // band, would report "butt" instead of "mixed".
      body += "<rect id=\"s" + n + "\" x=\"" + std::to_string(i % 50) + "\" y=\"" + std::to_string(i / 50) +
              "\" width=\"2\" height=\"1\" fill=\"#c00\" stroke=\"#000\" stroke-width=\"1\"" +
              (i == 2999 ? " stroke-linecap=\"round\"" : "") + "/>";
    } else if (i % 2 == 0) {
      // The differing index must be even, because only the rects choose between two opacities. The
      // first and last elements both have 0.75, so the difference can be found only by looking
      // inside the range.
      body += "<rect id=\"s" + n + "\" x=\"" + n + "\" width=\"3\" height=\"2\" fill=\"url(#lg)\" opacity=\"" +
              (i == 1500 ? "0.5" : "0.75") + "\"/>";
    } else {
      body += "<path id=\"s" + n + "\" d=\"M0 " + n + " C1 2 3 4 5 0 Z\" fill=\"url(#lg)\" opacity=\"0.75\"/>";
    }
  }
  // Closes the group that was opened above for the rotated variant; the other variant has no
  // group.
  return opacity_in_the_middle ? body + "</g>" : body;
}

// The values of the record, texts recorded from the reading that compared
// every element with the first, value by value: equal and mixed paints,
// gradients, texts, groups with transforms, filters, strokes, repeated ids,
// one element, none, and thousands with one differing value. The record
// that hands its elements to a reader, read in any number of bands, gives
// the same values, and the reader gets each element once, described as
// describe_element describes it.
TEST(SelectionState, multiple_selections_read_as_recorded) {
  // Some rules are visible only in the expected values. Blur is taken from the first element when
  // the tags are equal: deviations 3 and 1 give 3. Of two gradients with the id "g" the first is
  // used. Groups, and texts without an area, add nothing to the frame, so two groups give no frame
  // at all. An opacity or stroke width of "nan" counts as missing and gives 100 and 0.
  struct Case {
    const char* what;
    // A std::string and not a pointer, because two bodies are built by equal_shapes_but_one and
    // must live as long as the table.
    std::string body;
    // The keys are in alphabetical order, but the text is parsed before comparing, so only the
    // values count. As an example of a frame, the rect inside the group has the corner (0, 4):
    // skewX(10) moves it to (0.705, 4), and the group's rotate(30) to x = 0.611 - 2 = -1.389, the
    // recorded left edge. A stroke without a width is reported as strokeWidth 0 but still widens
    // the frame by 0.5 on each side.
    const char* values;
  } cases[] = {
      {"equal paints on three shapes",
       R"~(<rect id="s1" x="1" y="1" width="4" height="3" fill="#f00" stroke="#00f" stroke-width="2"/><circle id="s2" cx="10" cy="10" r="3" fill="#f00" stroke="#00f" stroke-width="2"/><path id="s3" d="M0 0 L5 5 Z" fill="#f00" stroke="#00f" stroke-width="2"/>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":3,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":2,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":15,"width":15,"x":-1,"y":-1}})~"},
      {"mixed fills and strokes",
       R"~(<rect id="s1" width="4" height="3" fill="#f00" stroke="#000"/><rect id="s2" width="4" height="3" fill="#0f0" stroke="#000"/><rect id="s3" width="4" height="3" fill="#f00" stroke="#001"/>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":true,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":3,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":true,"svgMultiElementsFrame":{"height":4,"width":5,"x":-0.5,"y":-0.5}})~"},
      {"equal gradients",
       R"~(<defs><linearGradient id="lg"><stop offset="0" stop-color="#f00"/><stop offset="1" stop-color="#00f"/></linearGradient><radialGradient id="rg"><stop offset="0" stop-color="#0f0"/></radialGradient></defs><rect id="s1" width="4" height="3" fill="url(#lg)" stroke="url(#rg)"/><ellipse id="s2" cx="3" cy="3" rx="2" ry="1" fill="url(#lg)" stroke="url(#rg)"/>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"fill_paint":{"angle":0,"coords":{"x1":0,"x2":1,"y1":0,"y2":0},"id":"lg","stops":[{"color":"#f00","offset":0,"opacity":1},{"color":"#00f","offset":1,"opacity":1}],"type":"linear","units":"objectBoundingBox"},"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"stroke_paint":{"coords":{"cx":0.5,"cy":0.5,"r":0.5},"id":"rg","stops":[{"color":"#0f0","offset":0,"opacity":1}],"type":"radial","units":"objectBoundingBox"},"svgMultiElementsFrame":{"height":5,"width":6,"x":-0.5,"y":-0.5}})~"},
      {"different gradients",
       R"~(<defs><linearGradient id="lg"><stop offset="0" stop-color="#f00"/></linearGradient><radialGradient id="rg"><stop offset="0" stop-color="#0f0"/></radialGradient></defs><rect id="s1" width="4" height="3" fill="url(#lg)"/><rect id="s2" width="4" height="3" fill="url(#rg)"/>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":true,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":3,"width":4,"x":0,"y":0}})~"},
      {"a text with mixed runs and a shape",
       R"~(<text id="s1" x="1" y="10" fill="red">a<tspan fill="blue">b</tspan></text><rect id="s2" width="2" height="2" fill="red"/>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":true,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":false,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":2,"width":2,"x":0,"y":0}})~"},
      {"texts, one an area",
       R"~(<text id="s1" x="1" y="10" fill="red" data-wexo-area="30,20">ab</text><text id="s2" x="5" y="20" fill="red" font-size="9">cd</text>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":false,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":20,"width":30,"x":1,"y":10}})~"},
      {"groups with transforms and knockout",
       R"~(<g id="s1" transform="rotate(30)" data-knockout="on"><rect width="4" height="4"/></g><g id="s2" transform="translate(5,5) scale(2)" data-knockout="on"><circle r="1"/></g>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"has_selection":true,"knockout":true,"knockoutGroup":true,"multiselected":2,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":false,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false})~"},
      {"a group and its transformed child",
       R"~(<g id="s1" transform="rotate(30)" data-knockout="on"><rect id="s2" width="4" height="4" transform="skewX(10)"/></g>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"has_selection":true,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":false,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":5.816756,"width":4.853287,"x":-1.389185,"y":0}})~"},
      {"filters on the same tag",
       R"~(<defs><filter id="f"><feGaussianBlur stdDeviation="3"/></filter><filter id="h"><feGaussianBlur stdDeviation="1"/></filter></defs><rect id="s1" width="2" height="2" filter="url(#f)"/><rect id="s2" width="2" height="2" filter="url(#h)"/>)~",
       R"~({"blend":"normal","blur":3,"fill_mixed":false,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":2,"width":2,"x":0,"y":0}})~"},
      {"a filter on different tags",
       R"~(<defs><filter id="f"><feGaussianBlur stdDeviation="3"/></filter></defs><rect id="s1" width="2" height="2" filter="url(#f)"/><circle id="s2" r="2" filter="url(#f)"/>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":4,"width":4,"x":-2,"y":-2}})~"},
      {"equal strokes",
       R"~(<path id="s1" d="M0 0 L10 0" stroke="#000" stroke-width="3" stroke-dasharray="4 2" stroke-linecap="round" stroke-linejoin="bevel" stroke-miterlimit="7" data-wexo-stroke-align="inside" vector-effect="non-scaling-stroke"/><line id="s2" x2="10" stroke="#000" stroke-width="3" stroke-dasharray="4 2" stroke-linecap="round" stroke-linejoin="bevel" stroke-miterlimit="7" data-wexo-stroke-align="inside" vector-effect="non-scaling-stroke"/>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":true,"opacity":100,"opacity_mixed":false,"strokeAlign":"inside","strokeAlignClosed":false,"strokeLinecap":"round","strokeLinejoin":"bevel","strokeMiterlimit":7,"strokeMiterlimit_mixed":false,"strokeStyle":"4 2","strokeWidth":3,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":0,"width":10,"x":0,"y":0}})~"},
      {"different strokes",
       R"~(<path id="s1" d="M0 0 L10 0" stroke="#000" stroke-width="3" stroke-dasharray="4 2" stroke-linecap="round" stroke-linejoin="bevel" stroke-miterlimit="7" data-wexo-stroke-align="inside" vector-effect="non-scaling-stroke"/><line id="s2" x2="10" stroke="#000" stroke-width="2" stroke-dasharray="1" stroke-linecap="square" stroke-linejoin="round" data-wexo-stroke-align="outside"/>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":2,"opacity":100,"opacity_mixed":false,"strokeAlign":"mixed","strokeAlignClosed":false,"strokeLinecap":"mixed","strokeLinejoin":"mixed","strokeMiterlimit_mixed":true,"strokeWidth_mixed":true,"stroke_mixed":false,"svgMultiElementsFrame":{"height":4,"width":14,"x":-2,"y":-2}})~"},
      {"opacity and blend written two ways",
       R"~(<rect id="s1" width="1" height="1" style="opacity:0.5;mix-blend-mode:multiply"/><rect id="s2" width="1" height="1" opacity="0.5" data-wexo-blend=" Multiply "/>)~",
       R"~({"blend":"multiply","blur":0,"fill_mixed":false,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":false,"opacity":50,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":1,"width":1,"x":0,"y":0}})~"},
      {"mixed opacity, blend and knockout",
       R"~(<rect id="s1" width="1" height="1" opacity="0.5" mix-blend-mode="screen"/><rect id="s2" width="1" height="1" opacity="0.25" data-knockout="on"/>)~",
       R"~({"blend":"mixed","blur":0,"fill_mixed":false,"has_selection":true,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":false,"opacity_mixed":true,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":1,"width":1,"x":0,"y":0}})~"},
      {"repeated ids",
       R"~(<rect id="s1" width="1" height="1" fill="url(#g)"/><rect id="s1" x="3" width="1" height="1" fill="url(#g)"/><linearGradient id="g"><stop stop-color="#123"/></linearGradient><linearGradient id="g"><stop stop-color="#456"/></linearGradient>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"fill_paint":{"angle":0,"coords":{"x1":0,"x2":1,"y1":0,"y2":0},"id":"g","stops":[{"color":"#123","offset":0,"opacity":1}],"type":"linear","units":"objectBoundingBox"},"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":1,"width":4,"x":0,"y":0}})~"},
      {"numbers that do not read",
       R"~(<rect id="s1" width="1" height="1" opacity="nan" stroke-width="nan"/><rect id="s2" width="1" height="1" opacity="nan" stroke-width="nan"/>)~",
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":2,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":1,"width":1,"x":0,"y":0}})~"},
      {"one element",
       R"~(<rect id="s1" x="2" y="3" width="4" height="5" fill="#abc"/>)~",
       R"~({"angle":0,"blend":"normal","blur":0,"fill_mixed":false,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":0,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"pathEdit":false,"path_x":2,"path_y":3,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","stroke_mixed":false,"svgElementFrame":{"height":5,"width":4,"x":2,"y":3},"svg_element":{"attributes":{"boundingBox":{"height":5,"width":4,"x":2,"y":3},"fill":"#abc","id":"s1"},"tag":"rect"},"tagName":"rect"})~"},
      {"no element",
       R"~(<rect id="x" width="1" height="1"/>)~",
       R"~({"has_selection":false,"multiselected":0})~"},
      {"3,000 shapes, the last one's cap differing", equal_shapes_but_one(false),
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":3000,"nonScalingStroke":false,"opacity":100,"opacity_mixed":false,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"mixed","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":1,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":61,"width":52,"x":-0.5,"y":-0.5}})~"},
      {"3,000 shapes, one opacity in the middle differing", equal_shapes_but_one(true),
       R"~({"blend":"normal","blur":0,"fill_mixed":false,"fill_paint":{"angle":0,"coords":{"x1":0,"x2":1,"y1":0,"y2":0},"id":"lg","stops":[{"color":"#f00","offset":0,"opacity":1}],"type":"linear","units":"objectBoundingBox"},"has_selection":true,"knockout":false,"knockoutGroup":false,"multiselected":3000,"nonScalingStroke":false,"opacity_mixed":true,"strokeAlign":"center","strokeAlignClosed":true,"strokeLinecap":"butt","strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeStyle":"none","strokeWidth":0,"strokeWidth_mixed":false,"stroke_mixed":false,"svgMultiElementsFrame":{"height":2898.105648,"width":3674.941721,"x":-776.198316,"y":0}})~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Selected s(c.body);
    // The baseline is taken without a reader and checked against the recorded values first, so the
    // runs below are compared with a result that is itself pinned.
    const std::string whole = selected_panel_json(s.scene, s.ids, false);
    EXPECT_EQ(values_of(whole), nlohmann::json::parse(c.values));
    // This is 0 for one element as well as for none, as multiselected counts only selections of
    // several. In those cases the reader must receive no elements.
    const std::size_t count = nlohmann::json::parse(whole)["multiselected"].get<std::size_t>();
    for (const int bands : {1, 2, 3, 8}) {
      SCOPED_TRACE(bands);
      platform::set_band_budget(bands);
      std::vector<std::string> described;
      // The element callback may run on several threads at once when there is more than one band,
      // and all of them write to described.
      std::mutex taking;
      ElementReader reader;
      // Must be called before any element is handed over, since it makes the slots that the
      // indices refer to. Empty strings mark the slots not yet filled.
      reader.start = [&](std::size_t n) { described.assign(n, std::string()); };
      reader.element = [&](std::size_t index, const ElementDescription& element) {
        // Built before taking the lock, so that the threads wait for each other only while
        // storing.
        const std::string text = text_of(element);
        const std::lock_guard<std::mutex> lock(taking);
        // Inside a lambda a failed ASSERT leaves only the lambda, not the test. It still prevents
        // the access below from going past the end.
        ASSERT_LT(index, described.size());
        // A described element always yields some text because of its tag, so a slot that is not
        // empty means that the same element was handed over twice.
        EXPECT_TRUE(described[index].empty()) << index;
        described[index] = text;
      };
      // The callbacks refer to locals of this loop, and described is read below without the lock,
      // so all calls must have ended when selected_panel_json returns.
      EXPECT_EQ(values_of(selected_panel_json(s.scene, s.ids, false, reader)), values_of(whole));
      ASSERT_EQ(described.size(), count);
      std::size_t at = 0;
      for (const std::uint64_t id : s.ids) {
        // With one element selected, ids has one entry and described has none, so the index has to
        // be checked.
        if (at < described.size()) {
          // Together with the check for empty slots this shows that each element arrives exactly
          // once: one that was never handed over leaves an empty text, which differs here. It also
          // shows that the index is the position in the selection, whichever band read the
          // element.
          EXPECT_EQ(described[at], text_of(describe_element(*s.scene.find(id)))) << at;
        }
        ++at;
      }
    }
    // The budget outlives the call that sets it; without this the next case would take its
    // baseline under the budget of 8 left by the loop.
    platform::set_band_budget(0);
  }
}


}  // namespace
}  // namespace svgscene
