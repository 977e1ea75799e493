// The selection description read from the editor engine's JSON.
#include "Brenlow/models/selection/SVGSelectedPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace brenlow {

namespace {

// The check is non-fatal because ASSERT_TRUE cannot be used in a function that returns a value. On
// failure the caller gets a default panel, so its own checks run on without touching an empty
// optional.
SVGSelectedPanel read(const std::string& text) {
  std::optional<SVGSelectedPanel> panel = SVGSelectedPanel::from_json_text(text);
  EXPECT_TRUE(panel) << text;
  return panel.value_or(SVGSelectedPanel{});
}

TEST(SelectedPanel, an_empty_object_gives_the_empty_values) {
  SVGSelectedPanel p = read("{}");
  EXPECT_EQ(p.opacity, 100);
  EXPECT_EQ(p.blur, 0);
  EXPECT_EQ(p.angle, 0);
  EXPECT_EQ(p.multiselected, 0);
  EXPECT_FALSE(p.svgElement);
  EXPECT_TRUE(p.svgMultiElements.empty());
  EXPECT_FALSE(p.opacity_mixed || p.stroke_width_mixed || p.stroke_miterlimit_mixed || p.markerScaleMixed ||
               p.pathEdit || p.has_selection || p.fill_mixed || p.stroke_mixed);
  // These are optionals, so the check asks whether a value is held: a missing key must leave none,
  // which differs from holding false or 0.
  EXPECT_FALSE(p.knockout || p.knockout_group || p.stroke_width_multi || p.paintbox || p.ep_point);
  EXPECT_EQ(p.selectionFrame(), WexoRect{});
  EXPECT_EQ(p.strokeWidthValue(), 0);
  EXPECT_EQ(p.fillHexString(), "");
}

TEST(SelectedPanel, only_an_object_at_the_top_makes_a_model) {
  // Besides other JSON kinds and cut-off or empty text, the last entry has a whole object followed
  // by a stray x: the text must end where the object ends.
  for (const char* text : {"[]", "3", "\"x\"", "null", "{", "", "{\"a\":1}x"}) {
    EXPECT_FALSE(SVGSelectedPanel::from_json_text(text)) << text;
  }
}

// A row pairs one JSON text with the checks for it; the loop at the end of the test reads the text
// and hands the panel over.
struct Case {
  const char* name;
  const char* json;
  std::function<void(const SVGSelectedPanel&)> check;
};

TEST(SelectedPanel, each_key_is_read_with_its_kind_and_default) {
  const Case cases[] = {
      {"opacity number", R"({"opacity":50})", [](auto& p) { EXPECT_EQ(p.opacity, 50.0); }},
      {"opacity text keeps 100", R"({"opacity":"50"})", [](auto& p) { EXPECT_EQ(p.opacity, 100.0); }},
      {"strokeWidth missing is none, blur 0", R"({})",
       [](auto& p) {
         // No value, rather than 0, is what lets strokeWidthValue tell a missing width from a
         // given one.
         EXPECT_FALSE(p.stroke_width_multi);
         EXPECT_EQ(p.blur, 0);
       }},
      {"strokeWidth number", R"({"strokeWidth":2.5})", [](auto& p) { EXPECT_EQ(p.stroke_width_multi, 2.5); }},
      {"booleans from 0 and 1", R"({"has_selection":1,"pathEdit":0,"fill_mixed":true,"stroke_mixed":2})",
       [](auto& p) {
         // Only the numbers 0 and 1 stand for booleans. The 2 given for stroke_mixed is not taken
         // as true, so the field keeps its false.
         EXPECT_TRUE(p.has_selection);
         EXPECT_FALSE(p.pathEdit);
         EXPECT_TRUE(p.fill_mixed);
         EXPECT_FALSE(p.stroke_mixed);
       }},
      {"optional booleans stay none", R"({"knockout":"yes","nonScalingStroke":false})",
       [](auto& p) {
         EXPECT_FALSE(p.knockout);
         // An empty optional does not equal false, so this proves that the given false was stored,
         // unlike the "yes" above, which leaves no value.
         EXPECT_EQ(p.nonScalingStroke, false);
       }},
      {"knockoutGroup by its key, not the field name", R"({"knockoutGroup":true,"knockout_group":false})",
       [](auto& p) { EXPECT_EQ(p.knockout_group, true); }},
      {"nodename in lower case", R"({"nodename":"rect","nodeName":"circle"})",
       [](auto& p) { EXPECT_EQ(p.nodeName, "rect"); }},
      {"multiselected integral only", R"({"multiselected":3.0})", [](auto& p) { EXPECT_TRUE(p.isMultiselected()); }},
      {"multiselected fractional stays 0", R"({"multiselected":2.5})", [](auto& p) { EXPECT_EQ(p.multiselected, 0); }},
      {"texts must be strings", R"({"tagName":7,"blend":"multiply","textContent":"Hi"})",
       [](auto& p) {
         // The number 7 is not turned into the text "7"; it counts as missing.
         EXPECT_FALSE(p.tagName);
         EXPECT_EQ(p.blend, "multiply");
         EXPECT_EQ(p.text_content, "Hi");
       }},
      {"strokeStyles all texts", R"({"strokeStyles":{"a":"1","b":"2"}})",
       [](auto& p) { EXPECT_EQ(p.strokeStyles->size(), 2u); }},
      {"strokeStyles with a number is none", R"({"strokeStyles":{"a":"1","b":2}})",
       [](auto& p) { EXPECT_FALSE(p.strokeStyles); }},
      {"numbers do not take texts or booleans", R"({"angle":"45","markerScale":true,"strokeMiterlimit":4})",
       [](auto& p) {
         // These keys at the top of the object take real numbers only, so "45" leaves 0. The angle
         // inside a gradient is looser and reads "30" as 30, as a later test shows.
         EXPECT_EQ(p.angle, 0);
         EXPECT_FALSE(p.markerScale);
         EXPECT_EQ(p.strokeMiterlimit, 4);
       }},
      {"frames take numbers and number texts", R"({"svgElementFrame":{"x":"1.5","y":2,"width":"w"}})",
       [](auto& p) { EXPECT_EQ(p.svgElementFrame, (WexoRect{1.5, 2, 0, 0})); }},
      {"a list with a non-object leaves no elements", R"({"svgMultiElements":[{"tag":"a"},3]})",
       [](auto& p) { EXPECT_TRUE(p.svgMultiElements.empty()); }},
      {"elements and children in order",
       R"({"svgMultiElements":[{"tag":"g","children":[{"tag":"rect"},{"tag":"circle","text":"t"}]}]})",
       [](auto& p) {
         // The sizes are asserted before indexing. A fatal failure here leaves only this lambda,
         // and the remaining rows still run.
         ASSERT_EQ(p.svgMultiElements.size(), 1u);
         ASSERT_EQ(p.svgMultiElements[0].children.size(), 2u);
         EXPECT_EQ(p.svgMultiElements[0].children[1].tag, "circle");
         EXPECT_EQ(p.svgMultiElements[0].children[1].text, "t");
       }},
      {"paintbox decoded from text",
       R"({"paintbox":"{\"fill\":{\"type\":\"solid\",\"paint\":{\"solidColor\":\"#ff0000\",\"alpha\":100}}}"})",
       [](auto& p) {
         // The paint box is a text that itself holds JSON, so it is decoded a second time, and the
         // hex string comes from fill, paint, solidColor inside it.
         ASSERT_TRUE(p.paintbox);
         EXPECT_EQ(p.fillHexString(), "#ff0000");
       }},
      {"paintbox without a box type is none", R"({"paintbox":"{\"fill\":{\"paint\":{}}}"})",
       [](auto& p) { EXPECT_FALSE(p.paintbox); }},
      {"paintbox that is no JSON is none", R"({"paintbox":"{fill"})", [](auto& p) { EXPECT_FALSE(p.paintbox); }},
      {"paintbox as an object is not read", R"({"paintbox":{"fill":{"type":"x"}}})",
       [](auto& p) { EXPECT_FALSE(p.paintbox); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(read(c.json));
  }
}

TEST(SelectedPanel, attribute_numbers_round_clamp_and_default_to_zero) {
  // Halves round away from zero, so 3.5 gives 4 and -2.5 gives -3, and large values stop at a
  // billion either way. A text counts only if it is a number from its first character: "2e1" gives
  // 20, but " 3" with its leading blank gives 0, as do true and null.
  struct N {
    const char* value;
    int expected;
  } numbers[] = {{"\"3.5\"", 4}, {"-2.5", -3}, {"1e12", 1000000000}, {"-1e12", -1000000000}, {"\"abc\"", 0},
                 {"\" 3\"", 0},  {"7", 7},     {"true", 0},         {"null", 0},            {"\"2e1\"", 20}};
  for (const N& n : numbers) {
    SCOPED_TRACE(n.value);
    // The value is pasted in as raw JSON, so the quotes inside a table entry decide whether it
    // arrives as a text or as a number.
    SVGSelectedPanel p = read(std::string(R"({"svg_element":{"attributes":{"rx":)") + n.value + "}}}");
    ASSERT_TRUE(p.svgElement && p.svgElement->attributes);
    EXPECT_EQ(p.svgElement->attributes->rx, n.expected);
    EXPECT_EQ(p.svgElement->attributes->cy, 0);
  }
}

TEST(SelectedPanel, stroke_width_is_read_whole_and_exact) {
  SVGSelectedPanel p = read(R"({"svg_element":{"attributes":{"stroke-width":"1.25"}},"strokeWidth":9})");
  // One key fills two fields: 1.25 is rounded to 1 for the whole-number field and kept as it is in
  // the exact one.
  EXPECT_EQ(p.svgElement->attributes->stroke_width, 1);
  EXPECT_EQ(p.svgElement->attributes->stroke_width_exact, 1.25);
  // The exact width of the element comes first, ahead of the 9 given for the selection.
  EXPECT_EQ(p.strokeWidthValue(), 1.25);
  // Without an exact width the multi-selection width wins over the rounded one.
  p = read(R"({"svg_element":{"attributes":{}},"strokeWidth":9})");
  EXPECT_EQ(p.strokeWidthValue(), 9);
  // A text that is no number gives no exact width, and with no strokeWidth either the result falls
  // to 0.
  p = read(R"({"svg_element":{"attributes":{"stroke-width":"x"}}})");
  EXPECT_EQ(p.strokeWidthValue(), 0);
  p = read(R"({"strokeWidth":3})");
  EXPECT_EQ(p.strokeWidthValue(), 3);
}

TEST(SelectedPanel, element_frames_need_all_four_numbers_or_a_bounding_box) {
  // With height missing there is no frame at all, instead of one with a height of 0.
  SVGSelectedPanel p = read(R"({"svg_element":{"attributes":{"x":1,"y":2,"width":3}}})");
  EXPECT_FALSE(p.svgElement->attributes->frame_attr);
  p = read(R"({"svg_element":{"attributes":{"x":1,"y":2,"width":3,"height":"4"}}})");
  EXPECT_EQ(p.svgElement->attributes->frame_attr, (WexoRect{1, 2, 3, 4}));
  // A bounding box wins outright over x, y, width and height. Its own missing members become 0 and
  // are not filled from the fives beside it.
  p = read(R"({"svg_element":{"attributes":{"boundingBox":{"x":1},"x":5,"y":5,"width":5,"height":5}}})");
  EXPECT_EQ(p.svgElement->attributes->frame_attr, (WexoRect{1, 0, 0, 0}));
  EXPECT_EQ(p.selectionFrame(), (WexoRect{1, 0, 0, 0}));
}

TEST(SelectedPanel, a_path_frame_takes_its_origin_from_path_x_and_y) {
  // The path_y key is missing, so y becomes 0 and not the box's 1. Only the width and height, 8
  // and 9, come from the bounding box.
  SVGSelectedPanel p = read(
      R"({"tagName":"path","path_x":5,"svg_element":{"attributes":{"id":"p1","boundingBox":{"x":1,"y":1,"width":8,"height":9}}}})");
  EXPECT_TRUE(p.isPath());
  EXPECT_EQ(p.elementId(), "p1");
  EXPECT_EQ(p.selectionFrame(), (WexoRect{5, 0, 8, 9}));
  // path_x counts for paths only: a text without an element has an empty frame, not one starting
  // at 5.
  p = read(R"({"tagName":"text","path_x":5})");
  EXPECT_TRUE(p.isText());
  EXPECT_EQ(p.selectionFrame(), WexoRect{});
}

TEST(SelectedPanel, paints_read_patterns_and_gradients_and_refuse_other_types) {
  // A pattern with nothing but its type is accepted and takes the defaults checked below, while
  // the unknown type mesh gives no paint.
  SVGSelectedPanel p = read(R"({"fill_paint":{"type":"pattern"},"stroke_paint":{"type":"mesh"}})");
  ASSERT_TRUE(p.fill_paint);
  EXPECT_EQ(p.fill_paint->tile, "dots");
  EXPECT_EQ(p.fill_paint->tileSize, 12);
  EXPECT_EQ(p.fill_paint->color, "#808080");
  EXPECT_EQ(p.fill_paint->background, "none");
  EXPECT_EQ(p.fill_paint->id, "");
  EXPECT_FALSE(p.stroke_paint);

  p = read(R"({"fill_paint":{"type":"radial","id":"g","units":"objectBoundingBox","angle":"30",
      "coords":{"cx":0.5,"cy":"0.25","r":"x","fx":null},
      "stops":[{"offset":0.2},{"offset":"1","color":"#fff","opacity":0.5}]}})");
  ASSERT_TRUE(p.fill_paint && p.fill_paint->gradient);
  // This refers into p, so it must not be used after p is assigned again further down.
  const WexoGradientPayload& g = *p.fill_paint->gradient;
  EXPECT_EQ(g.type, "radial");
  EXPECT_EQ(g.units, "objectBoundingBox");
  EXPECT_EQ(g.angle, 30);
  // Number texts are converted, so "0.25" is kept as 0.25, while "x" and null are dropped. Their
  // keys are absent from the map and not present with 0.
  EXPECT_EQ(g.coords, (std::map<std::string, double>{{"cx", 0.5}, {"cy", 0.25}}));
  ASSERT_EQ(g.stops.size(), 2u);
  // A stop without a colour turns black, but a missing opacity stays missing, so the two defaults
  // differ in kind.
  EXPECT_EQ(g.stops[0].color, "#000000");
  EXPECT_FALSE(g.stops[0].opacity);
  EXPECT_EQ(g.stops[1].offset, 1);
  EXPECT_EQ(g.stops[1].opacity, 0.5);
  // The pattern fields of a gradient keep their defaults.
  EXPECT_EQ(p.fill_paint->tile, "dots");

  p = read(R"({"fill_paint":{"type":"pattern","tile":"lines","tileSize":"8","color":3}})");
  EXPECT_EQ(p.fill_paint->tile, "lines");
  EXPECT_EQ(p.fill_paint->tileSize, 8);
  // The number 3 is no colour text, so the default stays, while the tile size beside it does
  // accept the text "8".
  EXPECT_EQ(p.fill_paint->color, "#808080");
  EXPECT_FALSE(read(R"({"fill_paint":{"id":"x"}})").fill_paint);
}

TEST(SelectedPanel, edit_points_read_whole_coordinates_and_known_kinds) {
  // Coordinates round to whole numbers, 10.6 to 11, and may come as texts. In these cases kind 6
  // is a curve and 4 a straight point.
  SVGSelectedPanel p = read(R"({"ep_point":{"x":10.6,"y":"3","type":6}})");
  ASSERT_TRUE(p.ep_point);
  EXPECT_EQ(p.ep_point->x, 11);
  EXPECT_EQ(p.ep_point->y, 3);
  EXPECT_EQ(p.ep_point->type, WexoPPointEnum::ep_curve);
  p = read(R"({"ep_point":{"type":5}})");
  EXPECT_EQ(p.ep_point->x, 0);
  // An unknown kind such as 5 clears only the type; the point itself is still there with its
  // coordinates at 0.
  EXPECT_FALSE(p.ep_point->type);
  EXPECT_EQ(read(R"({"ep_point":{"type":"4"}})").ep_point->type, WexoPPointEnum::ep_straight);
}

TEST(SelectedPanel, hex_strings_fall_back_from_the_paint_box_to_the_attributes) {
  // The paint box names a stroke but no fill. The stroke therefore comes from it, ahead of the
  // attribute's #222222, while the fill falls back to the attribute.
  SVGSelectedPanel p = read(R"({"svg_element":{"attributes":{"fill":"#111111","stroke":"#222222"}},
      "paintbox":"{\"stroke\":{\"type\":\"s\",\"paint\":{\"solidColor\":\"#333333\"}}}"})");
  EXPECT_EQ(p.fillHexString(), "#111111");
  EXPECT_EQ(p.strokeHexString(), "#333333");
}

TEST(SelectedPanel, a_deep_element_tree_is_cut_at_the_depth_limit) {
  std::string text = R"({"svg_element":)";
  const int depth = 5000;
  // Each round opens one object and its children list, the innermost element is an empty object,
  // and the second loop closes them all in turn, giving 5000 nested groups.
  for (int i = 0; i < depth; ++i) text += R"({"tag":"g","children":[)";
  text += "{}";
  for (int i = 0; i < depth; ++i) text += "]}";
  text += "}";
  SVGSelectedPanel p = read(text);
  int levels = 0;
  // The count is the number of steps from the top element down through first children. Left whole,
  // the tree would give 5000, so the depth above must stay larger than the limit for the cut to
  // show. The text still reads as a panel: deeper elements are dropped, not refused.
  for (const SVGElement* e = &*p.svgElement; !e->children.empty(); e = &e->children[0]) ++levels;
  EXPECT_EQ(levels, SVGSelectedPanel::kMaxElementDepth);
}

}  // namespace

}  // namespace brenlow
