#include "vector-engine/commands/selection_state.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

std::string record(Fixture& f, std::vector<const char*> ids, bool path_edit = false) {
  std::vector<std::uint64_t> nodes;
  for (const char* id : ids) nodes.push_back(f.id(id));
  return selected_panel_json(f.scene, nodes, path_edit);
}

TEST(SelectionState, no_element_gives_the_empty_record) {
  Fixture f(R"~(<rect id="r"/>)~");
  EXPECT_EQ(selected_panel_json(f.scene, {}, false), R"~({"has_selection":false,"multiselected":0})~");
  EXPECT_EQ(selected_panel_json(f.scene, {4242}, true), R"~({"has_selection":false,"multiselected":0})~");
}

TEST(SelectionState, one_element_in_the_palettes_order) {
  Fixture f(R"~(<rect id="r" x="5" y="7" width="10" height="10" opacity="0.5"/>)~");
  EXPECT_EQ(record(f, {"r"}),
            R"~({"has_selection":true,"multiselected":0,"tagName":"rect","opacity":50,"opacity_mixed":false,"angle":0,)~"
            R"~("blur":0,"blend":"normal","knockout":false,"knockoutGroup":false,"strokeStyle":"none","strokeLinecap":"butt",)~"
            R"~("strokeLinejoin":"miter","strokeMiterlimit":4,"strokeMiterlimit_mixed":false,"strokeAlign":"center",)~"
            R"~("strokeAlignClosed":true,"nonScalingStroke":false,"pathEdit":false,"fill_mixed":false,"stroke_mixed":false,)~"
            R"~("svg_element":{"tag":"rect","attributes":{"id":"r","boundingBox":{"x":5,"y":7,"width":10,"height":10}}},)~"
            R"~("svgElementFrame":{"x":5,"y":7,"width":10,"height":10},"path_x":5,"path_y":7})~");
}

TEST(SelectionState, single_element_values) {
  struct Case {
    const char* element;
    const char* key;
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
    Fixture f(c.element);
    const nlohmann::json got = nlohmann::json::parse(record(f, {"e"}));
    ASSERT_TRUE(got.contains(c.key)) << c.element;
    EXPECT_EQ(got[c.key], c.value) << c.element;
  }
}

TEST(SelectionState, path_edit_and_paint_members) {
  Fixture f(R"~(<linearGradient id="g"/><text id="t" fill="url(#g)" stroke="url(#missing)">x</text>)~");
  const nlohmann::json got = nlohmann::json::parse(record(f, {"t"}, true));
  EXPECT_EQ(got["tagName"], "edit_path");
  EXPECT_EQ(got["pathEdit"], true);
  EXPECT_EQ(got["textContent"], "x");
  EXPECT_EQ(got["fill_paint"]["type"], "linear");
  EXPECT_FALSE(got.contains("stroke_paint"));
  Fixture mixed(R"~(<linearGradient id="g"/><text id="t" fill="url(#g)">a<tspan fill="red">b</tspan></text>)~");
  EXPECT_FALSE(nlohmann::json::parse(record(mixed, {"t"})).contains("fill_paint"));
}

TEST(SelectionState, several_elements_report_common_values_or_mixed) {
  Fixture f(R"~(<rect id="a" x="0" y="0" width="10" height="10" opacity="0.5" stroke-width="2" filter="url(#b)" stroke-linecap="round" data-wexo-knockout="1"/>)~"
            R"~(<rect id="b2" x="20" y="0" width="10" height="10" opacity="0.5" stroke-width="2" filter="url(#b)" stroke-dasharray="1"/>)~"
            R"~(<circle id="c" cx="0" cy="50" r="5" opacity="1" filter="url(#b)"/><filter id="b"><feGaussianBlur stdDeviation="4"/></filter>)~");
  const std::string two = record(f, {"a", "b2"});
  EXPECT_EQ(two.substr(0, 70), R"~({"has_selection":true,"multiselected":2,"blur":4,"svgMultiElements":[{)~");
  const nlohmann::json same = nlohmann::json::parse(two);
  EXPECT_EQ(same["svgMultiElementsFrame"], nlohmann::json::parse(R"~({"x":0,"y":0,"width":30,"height":10})~"));
  EXPECT_EQ(same["svgMultiElements"].size(), 2u);
  EXPECT_EQ(same["opacity"], 50);
  EXPECT_EQ(same["opacity_mixed"], false);
  EXPECT_EQ(same["strokeWidth"], 2);
  EXPECT_EQ(same["strokeLinecap"], "mixed");
  EXPECT_FALSE(same.contains("knockout"));
  EXPECT_FALSE(same.contains("strokeStyle"));
  EXPECT_EQ(same["strokeAlignClosed"], true);
  EXPECT_EQ(same["nonScalingStroke"], false);
  EXPECT_FALSE(same.contains("tagName"));
  EXPECT_FALSE(same.contains("angle"));

  const nlohmann::json differ = nlohmann::json::parse(record(f, {"a", "c"}));
  EXPECT_EQ(differ["multiselected"], 2);
  EXPECT_EQ(differ["blur"], 0);  // a rect and a circle
  EXPECT_FALSE(differ.contains("opacity"));
  EXPECT_EQ(differ["opacity_mixed"], true);
  EXPECT_EQ(differ["strokeWidth_mixed"], true);
  EXPECT_EQ(differ["fill_mixed"], false);
}

// The values compared between elements are the first entries of their names,
// prefixed or not, and a missing one equals an empty one.
TEST(SelectionState, several_elements_compare_the_first_entry_of_each_name) {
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

}  // namespace
}  // namespace svgscene
