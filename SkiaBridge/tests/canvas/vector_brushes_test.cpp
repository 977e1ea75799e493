// The brushes job of the vector facade: the active brush, Apply, Update and
// Remove Brush, pencil strokes and their Redraw, Create path, definitions
// made from the selection, and Expand of brush strokes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "vector-engine/scene/class_tokens.h"
#include "vector-engine/scene/svg_writer.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

// The text gives no x, y, w or h, so the box has to be measured from the circle: centre (5,5) and
// radius 5 give a box from 0,0 to 10,10. The spacing of 20 sets how many stamps a path gets.
constexpr const char* kDot = R"~({"id":"dot","markup":"<circle cx='5' cy='5' r='5' fill='#000'/>","spacing":20})~";

// The bodies are written without nids, so the constructor seeds them before a test looks one up
// with nid().
struct BrushFixture : ModelFixture {
  explicit BrushFixture(const std::string& body) : ModelFixture(in_layer(body)) { model.masterSeedUnmarkedNids(); }
  VectorBrushes& brushes() { return model.brushes(); }
  // Looks the layer up again on each call, so that an edit or an undo between two calls cannot
  // leave a stale reference in the test. Child 0 of the layer is its title, which is why the tests
  // find the first drawn element at index 1.
  const svgscene::Node& layer() { return *node("L1"); }
  std::string xml() { return *model.serializeMaster(); }
  // Undo and redo each give back the text they left.
  void expect_undo_redo_exact(const std::string& before) {
    // The edited text has to be taken before the undo, because the redo is compared with it. The
    // helper ends on the redo, so a caller can go on working with the edited document. A failed
    // ASSERT leaves just this helper, not the test that called it.
    const std::string after = xml();
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(xml(), before);
    ASSERT_TRUE(model.redo());
    EXPECT_EQ(xml(), after);
  }
};

TEST(VectorBrushes, the_active_brush_starts_from_its_defaults_every_time) {
  BrushFixture f("");
  VectorBrushes& b = f.brushes();
  // Every value here differs from a default (count 12, centre 50), so a later reset has something
  // to undo.
  b.setActiveBrushJSON(R"~({"markup":"<rect width='4' height='4'/>","count":3,"rot_center_x":10,"id":"x"})~");
  EXPECT_EQ(b.activeBrush().def.count, 3);
  EXPECT_EQ(b.activeBrush().id, "x");
  for (const char* cleared : {"", "{}", R"~({"markup":""})~", "[1]", "not json",
                              R"~({"markup":"<rect onclick='x()' width='1' height='1'/>"})~"}) {
    // A usable brush with count 3 goes in before each cleared text. If the second call left old
    // fields standing, the count would still read 3 and not 12. The texts cover empty input, an
    // object without markup, empty markup, JSON that is not an object, text that does not parse,
    // and markup with an event handler.
    b.setActiveBrushJSON(R"~({"markup":"<rect/>","count":3})~");
    b.setActiveBrushJSON(cleared);
    EXPECT_TRUE(b.activeBrush().markup.empty()) << cleared;
    EXPECT_TRUE(b.activeBrush().bboxHint.empty()) << cleared;
    EXPECT_EQ(b.activeBrush().def.count, 12) << cleared;
    EXPECT_EQ(b.activeBrush().def.rotCenterX, 50) << cleared;
    EXPECT_EQ(b.activeBrush().def.rotCenterY, 50) << cleared;
  }
}

TEST(VectorBrushes, brush_json_fields_read_by_type) {
  // The expected values fix how each kind of field is read. Text choices match by exact case, so
  // "Scale" falls back to 0 while "scale-rand" gives 5. A seed is cut to a whole number and kept
  // to 32 bits: 7.9 gives 7 and 4294967301, which is 2^32 + 5, gives 5, but -1 gives 0. A count of
  // 1e12 stops at 2147483647. The scale given as the string "2" is ignored and stays 1, and the
  // list of markups drops its empty and non-string entries.
  struct Case {
    const char* extra;
    // A plain function pointer is enough, because the lambdas capture nothing. The brush they read
    // is passed in.
    bool (*holds)(const WexoActiveBrush&);
  } cases[] = {
      {R"~("w":0,"h":5)~", [](const WexoActiveBrush& a) {
         // One side may be zero: w 0 with h 5 is still a box. With both sides zero, as in the next
         // case, the hint counts as empty.
         return a.bboxHint.x0 == 0 && a.bboxHint.y0 == 0 && a.bboxHint.x1 == 0 && a.bboxHint.y1 == 5;
       }},
      {R"~("w":0,"h":0)~", [](const WexoActiveBrush& a) { return a.bboxHint.empty(); }},
      {R"~("x":2,"w":3,"h":1)~", [](const WexoActiveBrush& a) { return a.bboxHint.x0 == 2 && a.bboxHint.x1 == 5; }},
      {R"~("space_type":"scale-rand")~", [](const WexoActiveBrush& a) { return a.def.spaceType == 5; }},
      {R"~("space_type":"Scale")~", [](const WexoActiveBrush& a) { return a.def.spaceType == 0; }},
      {R"~("space_type":"")~", [](const WexoActiveBrush& a) { return a.def.spaceType == 0; }},
      {R"~("cycle":"cycle","rot_style":"vibra")~",
       [](const WexoActiveBrush& a) { return a.def.cycleMode == 2 && a.def.rotStyle == 2; }},
      {R"~("seed":-1)~", [](const WexoActiveBrush& a) { return a.def.seed == 0; }},
      {R"~("seed":4294967301)~", [](const WexoActiveBrush& a) { return a.def.seed == 5; }},
      {R"~("seed":7.9)~", [](const WexoActiveBrush& a) { return a.def.seed == 7; }},
      {R"~("markups":["",3,"<circle r='1'/>"])~",
       [](const WexoActiveBrush& a) { return a.def.markups == std::vector<std::string>{"<circle r='1'/>"}; }},
      {R"~("follow":false,"scale":"2","spacing":7)~",
       [](const WexoActiveBrush& a) { return !a.follow && !a.def.follow && a.scale == 1 && a.def.spacing == 7; }},
      {R"~("follow":0)~", [](const WexoActiveBrush& a) { return !a.follow; }},
      {R"~("count":1e12,"fade_end":0.25)~",
       [](const WexoActiveBrush& a) { return a.def.count == 2147483647 && a.def.fadeEnd == 0.25; }},
  };
  BrushFixture f("");
  for (const Case& c : cases) {
    // The extra fields are joined to valid markup, since a brush without markup is cleared and
    // would show nothing but defaults.
    const std::string json = std::string(R"~({"markup":"<rect width='1' height='1'/>",)~") + c.extra + "}";
    f.brushes().setActiveBrushJSON(json);
    // The brush keeps the text it was given, letter for letter, beside the parsed fields.
    EXPECT_EQ(f.brushes().activeBrush().json, json);
    EXPECT_TRUE(c.holds(f.brushes().activeBrush())) << c.extra;
  }
}

TEST(VectorBrushes, definition_text_sorts_keys_and_takes_the_measured_box) {
  svgscene::Rect box;
  // The two points make a box from (1,2) to (11,7.5), so w is 11 - 1 = 10 and h is 7.5 - 2 = 5.5.
  // These replace the x of 99 and the w of 1.0 in the text, and the missing y and h are added.
  box.add_point(1, 2);
  box.add_point(11, 7.5);
  EXPECT_EQ(wexo_brush_def_json(R"~({"z":1,"markup":"m","x":99,"w":1.0,"nest":{"b":2,"a":1}})~", box),
            R"~({"h":5.5,"markup":"m","nest":{"a":1,"b":2},"w":10,"x":1,"y":2,"z":1})~");
  // An empty box overwrites nothing, so the text keeps its own w. The number is still rewritten in
  // its short form, 3.0 as 3.
  EXPECT_EQ(wexo_brush_def_json(R"~({"w":3.0})~", svgscene::Rect{}), R"~({"w":3})~");
  // Text that is not a JSON object gives an empty string, even with a good box at hand.
  EXPECT_EQ(wexo_brush_def_json("[]", box), "");
  EXPECT_EQ(wexo_brush_def_json("", box), "");
}

// The path "a" alone uses the gradient, so the definitions in the result can have come from no
// other path. The lines run from x 0 to 10 with the default stroke width of 1.
constexpr const char* kThreePaths =
    R"~(<linearGradient id="grad"><stop offset="0" stop-color="red"/></linearGradient>)~"
    R"~(<path id="a" d="M0 0H10" stroke="url(#grad)"/><path id="b" d="M0 10H10" stroke="#000"/>)~"
    R"~(<path id="c" d="M0 20H10" stroke="#000"/>)~";

TEST(VectorBrushes, define_brush_describes_the_selection_with_its_definitions) {
  BrushFixture f(kThreePaths);
  // With no nids and nothing selected there is nothing to describe, so the result has no value.
  EXPECT_FALSE(f.brushes().defineBrushJSON({}));
  const std::vector<std::string> nids = {f.nid("a"), f.nid("b"), f.nid("c")};
  const std::optional<std::string> text = f.brushes().defineBrushJSON(nids);
  ASSERT_TRUE(text);
  const nlohmann::json def = nlohmann::json::parse(*text);
  EXPECT_EQ(def["count"], 3);
  const std::string markup = def["markup"];
  // Nids belong to this document's own nodes and must not travel with the brush.
  EXPECT_EQ(markup.find("data-wexo-nid"), std::string::npos);
  EXPECT_EQ(def["markups"].size(), 3u);
  // The joined markup is the per-element list put end to end in the same order, so the two fields
  // have to be built together.
  EXPECT_EQ(markup, std::string(def["markups"][0]) + std::string(def["markups"][1]) + std::string(def["markups"][2]));
  EXPECT_NE(std::string(def["defs"]).find("id=\"grad\""), std::string::npos);
  // The visual box: the strokes widen it by half their width.
  EXPECT_EQ(def["x"], -0.5);
  // The lines are 10 wide and half the stroke width is added at both ends: 10 + 0.5 + 0.5 = 11,
  // starting at -0.5.
  EXPECT_EQ(def["w"], 11);
  EXPECT_EQ(*f.brushes().defineHatchJSON(nids), *text);

  // An empty list falls back to the scene's selection, which holds node ids and not nids. One path
  // is selected, so the count is 1.
  f.scene().selection = {f.node("b")->id};
  const nlohmann::json from_selection = nlohmann::json::parse(*f.brushes().defineBrushJSON({}));
  EXPECT_EQ(from_selection["count"], 1);
  // The markup passed in is not part of the document. Its reference is still looked up there, and
  // the gradient comes back with its stop.
  EXPECT_NE(f.brushes().defsMarkupForMarkup("<rect fill='url(#grad)'/>")->find("stop"), std::string::npos);
}

TEST(VectorBrushes, apply_brush_turns_a_selection_into_stroke_groups_in_one_step) {
  BrushFixture f(R"~(<rect id="r" x="0" y="0" width="100" height="50" transform="translate(3,4)" fill="#f00"/>)~"
                 R"~(<path id="p" d="M0 100H200" stroke="#00f"/><g id="g"><rect width="5" height="5"/></g>)~"
                 R"~(<text id="t">Hi</text>)~");
  const std::string before = f.xml();
  // The nids are not in document order, and two of the four elements cannot take a brush. The
  // group and the text are passed over without failing the call, so two stroke groups come back.
  const std::optional<std::vector<std::string>> made =
      f.brushes().applyBrushToSelection({f.nid("r"), f.nid("g"), f.nid("p"), f.nid("t")}, kDot);
  ASSERT_TRUE(made);
  ASSERT_EQ(made->size(), 2u);
  EXPECT_EQ(f.model.undoStackLabels(), (std::vector<std::string>{"Apply Brush"}));
  // The new groups become the selection, in the same order as the returned list.
  EXPECT_EQ(f.model.masterSelectionNids(), *made);
  EXPECT_NE(f.node("g"), nullptr);
  EXPECT_NE(f.node("t"), nullptr);
  const svgscene::Node& from_rect = f.layer().children.at(1);
  EXPECT_TRUE(svgscene::has_class(from_rect, "wexo-brush-stroke"));
  // A rectangle is turned into an outline in its own coordinates. The translate(3,4) is not worked
  // into the spine but stays on the group, as the next check shows; doing both would move the
  // stroke twice.
  EXPECT_EQ(from_rect.attr("data-wexo-brush-spine"), "M0,0L100,0L100,50L0,50Z");
  EXPECT_EQ(from_rect.attr("transform"), "translate(3,4)");
  EXPECT_EQ(from_rect.attr("data-wexo-brush-id"), "dot");
  // The stored definition is the brush text with sorted keys and the measured box added, 10 by 10
  // from the origin.
  EXPECT_EQ(from_rect.attr("data-wexo-brush-def"),
            R"~({"h":10,"id":"dot","markup":"<circle cx='5' cy='5' r='5' fill='#000'/>","spacing":20,"w":10,"x":0,"y":0})~");
  // One-coloured art takes the element's own paint.
  EXPECT_NE(svgscene::to_xml(from_rect).find("fill='#f00'"), std::string::npos);
  // A path needs no conversion, so its data is taken over with its spelling unchanged, unlike the
  // outline made for the rectangle.
  EXPECT_EQ(f.layer().children.at(2).attr("data-wexo-brush-spine"), "M0 100H200");
  f.expect_undo_redo_exact(before);
}

TEST(VectorBrushes, reapplying_keeps_the_group_and_its_attributes_but_takes_the_new_brush) {
  BrushFixture f(R"~(<path id="p" d="M0 0H100" stroke="#00f"/>)~");
  const std::vector<std::string> first = *f.brushes().applyBrushToSelection({f.nid("p")}, kDot);
  const svgscene::Node* group = f.by_nid(first.at(0));
  ASSERT_NE(group, nullptr);
  // Kept as a copy, because applying a brush again may replace the node that the pointer refers
  // to.
  const std::string group_id = group->attr("id");
  // The group is styled through a transaction of its own, so opacity and transform are values that
  // no brush wrote. They can survive the second call just by being carried over.
  svgscene::Transaction tx = f.scene().begin("Style");
  tx.set_attr(group->id, "opacity", "0.5");
  tx.set_attr(group->id, "transform", "rotate(5)");
  f.scene().commit(tx);
  // Taken after the styling, so the undo has to bring back the styled group with the old brush and
  // not the bare path.
  const std::string before = f.xml();
  const std::optional<std::vector<std::string>> again = f.brushes().applyBrushToSelection(
      first, R"~({"id":"square","markup":"<rect width='2' height='2'/>","spacing":50})~");
  ASSERT_TRUE(again);
  const svgscene::Node* rebuilt = f.by_nid(again->at(0));
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->attr("id"), group_id);
  EXPECT_EQ(rebuilt->attr("opacity"), "0.5");
  EXPECT_EQ(rebuilt->attr("transform"), "rotate(5)");
  EXPECT_EQ(rebuilt->attr("data-wexo-brush-id"), "square");
  EXPECT_EQ(rebuilt->attr("data-wexo-brush-spine"), "M0 0H100");
  // A spacing of 50 on a spine 100 long puts stamps at 0, 50 and 100, which makes three children.
  // The old spacing of 20 would have left six.
  EXPECT_EQ(rebuilt->children.size(), 3u);
  f.expect_undo_redo_exact(before);
}

TEST(VectorBrushes, apply_refuses_art_without_a_box_or_unsafe_art_and_changes_nothing) {
  BrushFixture f(R"~(<path id="p" d="M0 0H100" stroke="#00f"/>)~");
  const std::string before = f.xml();
  // The script is refused although it brings its own w and h, so a given box does not stand in for
  // the check of the markup. The last two texts fail earlier: one has a number as markup and the
  // other does not parse.
  for (const char* json : {R"~({"markup":"<g/>"})~", R"~({"markup":"<rect width='1' height='1' onload='x()'/>"})~",
                           R"~({"markup":"<script>x</script>","w":5,"h":5})~", R"~({"markup":7})~", "{"}) {
    EXPECT_FALSE(f.brushes().applyBrushToSelection({f.nid("p")}, json)) << json;
    EXPECT_EQ(f.xml(), before) << json;
  }
  // Five refused calls leave no step behind, so a refusal has to come before anything is recorded.
  EXPECT_FALSE(f.model.canUndo());
  // The same empty group that was refused above passes once the text states a box. A height of 0
  // is accepted because the width is not zero.
  EXPECT_TRUE(f.brushes().applyBrushToSelection({f.nid("p")}, R"~({"markup":"<g/>","w":10,"h":0})~"));
}

TEST(VectorBrushes, apply_refuses_more_stamps_than_the_limit_with_no_change) {
  BrushFixture f(R"~(<path id="p" d="M0 0H1000000" stroke="#00f"/>)~");
  const std::string before = f.xml();
  // A length of 1000000 at a spacing of 0.5 asks for about 2000000 stamps. The literal runs over
  // two lines, and the line break between two members is plain JSON white space.
  EXPECT_FALSE(f.brushes().applyBrushToSelection({f.nid("p")}, R"~({"markup":"<rect width='1' height='1'/>",
      "spacing":0.5})~"));
  // Here the number is asked for directly and not worked out from the length, so the limit has to
  // hold for both ways of spacing.
  EXPECT_FALSE(f.brushes().applyBrushToSelection({f.nid("p")}, R"~({"markup":"<rect width='1' height='1'/>",
      "space_type":"count","count":100001})~"));
  EXPECT_EQ(f.xml(), before);
  EXPECT_FALSE(f.model.canUndo());
}

TEST(VectorBrushes, update_rebuilds_only_the_groups_of_that_brush) {
  BrushFixture f(R"~(<path id="a" d="M0 0H100"/><path id="b" d="M0 10H100"/><path id="c" d="M0 20H100"/>)~"
                 R"~(<path id="d" d="M0 30H100"/><rect id="e" width="5" height="5"/>)~");
  const std::vector<std::string> dots = *f.brushes().applyBrushToSelection({f.nid("a"), f.nid("b")}, kDot);
  const std::vector<std::string> other = *f.brushes().applyBrushToSelection(
      {f.nid("c")}, R"~({"id":"other","markup":"<rect width='2' height='2'/>"})~");
  // The list mixes two groups of the brush "dot", one group of another brush, a bare path and a
  // rectangle, so the update has to pick by brush id.
  std::vector<std::string> five = dots;
  five.push_back(other.at(0));
  five.push_back(f.nid("d"));
  five.push_back(f.nid("e"));
  const std::int64_t steps = f.model.undoCursor();
  // No group carries the id "none", so the call returns no value and the undo cursor stays where
  // it was.
  EXPECT_FALSE(f.brushes().updateBrushOnSelection(five, R"~({"id":"none","markup":"<rect width='1' height='1'/>"})~"));
  EXPECT_EQ(f.model.undoCursor(), steps);
  const std::optional<std::vector<std::string>> updated = f.brushes().updateBrushOnSelection(
      five, R"~({"id":"dot","markup":"<rect width='4' height='4'/>","spacing":10})~");
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->size(), 2u);
  // Both groups are rebuilt in a single step.
  EXPECT_EQ(f.model.undoCursor(), steps + 1);
  for (const std::string& nid : *updated) EXPECT_EQ(f.by_nid(nid)->children.size(), 11u);
  EXPECT_EQ(f.by_nid(other.at(0))->attr("data-wexo-brush-id"), "other");
}

TEST(VectorBrushes, remove_brush_gives_stroked_paths_with_the_group_ids_in_one_step) {
  BrushFixture f(R"~(<path id="a" d="M0 0H100"/><path id="b" d="M0 10H100"/><path id="plain" d="M0 0"/>)~");
  // The two paths have no stroke of their own, so the colour and width checked below can come from
  // nowhere but the current shape settings.
  f.model.setCurrentShapePaint(std::nullopt, "#123456");
  f.model.setCurrentShapeStrokeWidth(3);
  const std::vector<std::string> groups = *f.brushes().applyBrushToSelection({f.nid("a"), f.nid("b")}, kDot);
  // Read before the removal, since the group is gone afterwards and its id has passed to the path.
  const std::string id0 = f.by_nid(groups[0])->attr("id");
  const std::string before = f.xml();
  // A path that was never brushed gives no value, and the later check of the undo label still
  // finds a single removal.
  EXPECT_FALSE(f.brushes().removeBrushFromSelection({f.nid("plain")}));
  const std::optional<std::vector<std::string>> paths = f.brushes().removeBrushFromSelection(groups);
  ASSERT_TRUE(paths);
  ASSERT_EQ(paths->size(), 2u);
  EXPECT_EQ(f.model.undoLabel(), "Remove Brush");
  const svgscene::Node* path = f.by_nid(paths->at(0));
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->attr("id"), id0);
  EXPECT_EQ(path->attr("d"), "M0 0H100");
  EXPECT_EQ(path->attr("stroke"), "#123456");
  EXPECT_EQ(path->attr("stroke-width"), "3");
  // Compares addresses: the path has to be the very node at index 1, the place the first group
  // held right after the title.
  EXPECT_EQ(&f.layer().children.at(1), path);
  EXPECT_EQ(f.model.masterSelectionNids(), *paths);
  f.expect_undo_redo_exact(before);
}

// Five points with a slight bend, shared by the pencil tests. Their first point, (10,10), is the
// start that a brush spine is checked for.
const std::vector<svgscene::Point> kStroke = {{10, 10}, {20, 12}, {30, 15}, {40, 15}, {50, 12}};

TEST(VectorBrushes, a_pencil_stroke_is_a_new_path_on_top_of_the_layer) {
  BrushFixture f(R"~(<rect id="r" width="5" height="5"/>)~");
  // One point makes no line, so the stroke is refused.
  EXPECT_FALSE(f.brushes().pencilStroke({{1, 1}}, std::nullopt, std::nullopt, 1));
  const std::optional<std::string> nid = f.brushes().pencilStroke(kStroke, std::nullopt, std::nullopt, 2);
  ASSERT_TRUE(nid);
  EXPECT_EQ(f.model.undoLabel(), "Pencil Stroke");
  EXPECT_EQ(f.layer().children.back().attr("data-wexo-nid"), *nid);
  EXPECT_EQ(f.layer().children.back().tag, "path");
}

TEST(VectorBrushes, redraw_replaces_the_selected_path_in_place_keeping_its_attributes) {
  BrushFixture f(R"~(<path id="p" class="k" d="M0 0L5 5" stroke="#f00" transform="scale(2)"/><rect id="r"/>)~");
  // Redraw depends on the selection: exactly one path selected is what turns the next pencil
  // stroke into a replacement.
  f.scene().selection = {f.node("p")->id};
  const std::string before = f.xml();
  const std::optional<std::string> nid = f.brushes().pencilStroke(kStroke, std::nullopt, std::nullopt, 1);
  ASSERT_TRUE(nid);
  EXPECT_EQ(f.model.undoLabel(), "Redraw");
  // Index 1 is the old place of the path, below the rectangle. A new stroke would have gone to the
  // end of the layer.
  const svgscene::Node& redrawn = f.layer().children.at(1);
  EXPECT_EQ(redrawn.attr("data-wexo-nid"), *nid);
  EXPECT_EQ(redrawn.attr("id"), "p");
  EXPECT_EQ(redrawn.attr("class"), "k");
  EXPECT_EQ(redrawn.attr("stroke"), "#f00");
  // The transform is the one attribute that must not be kept. Under scale(2) the freshly drawn
  // point (10,10) would show at (20,20).
  EXPECT_EQ(redrawn.find_attr("transform"), nullptr);
  EXPECT_NE(redrawn.attr("d"), "M0 0L5 5");
  f.expect_undo_redo_exact(before);
}

TEST(VectorBrushes, no_redraw_inside_transformed_groups_definitions_or_with_two_selected) {
  // Each case breaks one condition for a redraw: a transformed parent, a parent that is a
  // definition, two selected elements, and a selected element that is not a path.
  struct Case {
    const char* body;
    std::vector<const char*> selected;
  } cases[] = {
      {R"~(<g transform="translate(5,5)"><path id="p" d="M0 0L5 5"/></g>)~", {"p"}},
      {R"~(<clipPath id="c"><path id="p" d="M0 0L5 5"/></clipPath>)~", {"p"}},
      {R"~(<path id="p" d="M0 0L5 5"/><path id="q" d="M0 0L9 9"/>)~", {"p", "q"}},
      {R"~(<rect id="p" width="5" height="5"/>)~", {"p"}},
  };
  for (const Case& c : cases) {
    BrushFixture f(c.body);
    for (const char* id : c.selected) f.scene().selection.push_back(f.node(id)->id);
    ASSERT_TRUE(f.brushes().pencilStroke(kStroke, std::nullopt, std::nullopt, 1)) << c.body;
    EXPECT_EQ(f.model.undoLabel(), "Pencil Stroke") << c.body;
    // The stroke is still drawn, but as a new path at the end of the layer, and the element that
    // was selected stays in the document.
    EXPECT_NE(f.node("p"), nullptr) << c.body;
    EXPECT_EQ(f.layer().children.back().tag, "path") << c.body;
  }
}

TEST(VectorBrushes, with_a_brush_active_the_pencil_draws_and_redraws_stroke_groups) {
  BrushFixture f("");
  f.brushes().setActiveBrushJSON(kDot);
  const std::string empty = f.xml();
  const std::optional<std::string> nid = f.brushes().pencilStroke(kStroke, std::nullopt, std::nullopt, 1);
  ASSERT_TRUE(nid);
  EXPECT_EQ(f.model.undoLabel(), "Brush Stroke");
  f.expect_undo_redo_exact(empty);
  // Looked up after the undo and redo, which take the node away and bring it back. The nid stays
  // valid across both.
  const svgscene::Node* group = f.by_nid(*nid);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(svgscene::has_class(*group, "wexo-brush-stroke"));
  EXPECT_EQ(group->attr("data-wexo-brush-id"), "dot");
  // Finding the text from the end with position 0 tests for a prefix. The spine has to start at
  // the first point drawn and go on as a curve.
  EXPECT_EQ(group->attr("data-wexo-brush-spine").rfind("M10,10 C", 0), 0u) << group->attr("data-wexo-brush-spine");

  f.scene().selection = {group->id};
  // Two points give a straight curve whose handles lie at a third and two thirds of the way: 100 /
  // 3 and 200 / 3, written with three decimals as 33.333 and 66.667.
  const std::vector<svgscene::Point> other = {{0, 50}, {100, 50}};
  const std::optional<std::string> again = f.brushes().pencilStroke(other, std::nullopt, std::nullopt, 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(f.model.undoLabel(), "Redraw");
  EXPECT_EQ(f.layer().children.size(), 2u);  // the title and the redrawn group
  EXPECT_EQ(f.by_nid(*again)->attr("data-wexo-brush-spine"), "M0,50 C33.333,50 66.667,50 100,50");

  // This markup has no box, so it cannot be stamped. The pencil then draws a plain path and does
  // not fail.
  f.brushes().setActiveBrushJSON(R"~({"markup":"<g/>"})~");
  // Without this a stroke group that is still selected could be redrawn in place of a new path
  // being made.
  f.scene().selection.clear();
  const std::optional<std::string> plain = f.brushes().pencilStroke(kStroke, std::nullopt, std::nullopt, 1);
  ASSERT_TRUE(plain);
  EXPECT_EQ(f.by_nid(*plain)->tag, "path");
}

TEST(VectorBrushes, stroke_speeds_come_from_the_time_stamps) {
  const std::vector<svgscene::Point> points = {{0, 0}, {10, 0}, {30, 0}, {60, 0}};
  EXPECT_FALSE(wexo_stroke_speed_profile(points, {}, 1).usable());
  // Equal time stamps leave no time between points. The speed is then 0, not a division by zero.
  const svgscene::VelocityProfile still = wexo_stroke_speed_profile(points, {5, 5, 5, 5}, 1);
  EXPECT_EQ(still.values, (std::vector<double>{0, 0, 0, 0}));
  // Three stamps for four points: just the first three points count, so the length is 30 and the
  // middle one sits at 10 / 30. The speeds of 1000 and 2000 both pass 900 and are held at 1.
  const svgscene::VelocityProfile some = wexo_stroke_speed_profile(points, {0, 0.01, 0.02}, 1);
  EXPECT_EQ(some.positions, (std::vector<double>{0, 1.0 / 3, 1}));
  EXPECT_EQ(some.values, (std::vector<double>{1, 1, 1}));
  // The last argument multiplies the distances. Steps of 10, 20 and 30 in one second each become
  // 20, 40 and 60, divided by 900. The first point has no step before it and takes the value of
  // the second.
  const svgscene::VelocityProfile slow = wexo_stroke_speed_profile(points, {0, 1, 2, 3}, 2);
  EXPECT_EQ(slow.values, (std::vector<double>{20.0 / 900, 20.0 / 900, 40.0 / 900, 60.0 / 900}));
  EXPECT_EQ(slow.positions.back(), 1);
}

TEST(VectorBrushes, create_path_keeps_the_text_and_selects_only_when_asked) {
  BrushFixture f(R"~(<rect id="r" width="5" height="5"/>)~");
  f.scene().selection = {f.node("r")->id};
  f.model.setCurrentShapePaint("#0f0", "none");
  const std::string before = f.xml();
  const std::optional<std::string> nid = f.brushes().createPath("m 0 0 l 5,5", std::nullopt, false);
  ASSERT_TRUE(nid);
  EXPECT_EQ(f.model.undoLabel(), "Create path");
  f.expect_undo_redo_exact(before);
  // The selection is still the rectangle, after the creation and after an undo and a redo.
  EXPECT_EQ(f.scene().selection, (std::vector<std::uint64_t>{f.node("r")->id}));
  const svgscene::Node* path = f.by_nid(*nid);
  // The relative commands and the mix of spaces and commas stay as given; the text is not
  // rewritten.
  EXPECT_EQ(path->attr("d"), "m 0 0 l 5,5");
  // A stroke of "none" is left out and not written, which paints the same, since SVG has no stroke
  // by default.
  EXPECT_EQ(path->find_attr("stroke"), nullptr);
  EXPECT_EQ(path->attr("stroke-width"), "1");
  EXPECT_EQ(path->attr("fill"), "#0f0");
  EXPECT_FALSE(f.brushes().createPath("", std::nullopt, true));
  // A lone move command is enough to make a path; just the empty text is refused. With the last
  // argument true the new path replaces the selection and is not added to it.
  ASSERT_TRUE(f.brushes().createPath("M1 1", std::nullopt, true));
  EXPECT_EQ(f.scene().selection.size(), 1u);
  EXPECT_NE(f.scene().selection.front(), f.node("r")->id);
}

TEST(VectorBrushes, expand_turns_stroke_groups_into_plain_groups_and_other_shapes_into_paths) {
  BrushFixture f(R"~(<symbol id="leaf" viewBox="0 0 10 10"><rect width="10" height="10"/></symbol>)~"
                 R"~(<path id="p" d="M0 0H100"/><rect id="r" width="5" height="5" fill="#f00"/>)~");
  // The stamp refers to a symbol by a use element, so the expansion has references to resolve. The
  // box is stated in the text and need not be measured through that reference.
  const std::vector<std::string> groups = *f.brushes().applyBrushToSelection(
      {f.nid("p")}, R"~({"id":"u","markup":"<use href='#leaf' width='10' height='10'/>","w":10,"h":10})~");
  const std::string group_nid = groups.at(0);
  const std::vector<std::string> result = f.model.structure().expandSelection({group_nid, f.nid("r")}, false);
  EXPECT_GE(result.size(), 2u);
  // The same nid still finds the group, so it is changed in place and not replaced.
  const svgscene::Node* group = f.by_nid(group_nid);
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(svgscene::has_class(*group, "wexo-brush-stroke"));
  EXPECT_EQ(group->find_attr("data-wexo-brush-spine"), nullptr);
  const std::string xml = svgscene::to_xml(*group);
  // The use elements have to be gone and the symbol's rectangle has to stand in their place, so
  // the group no longer depends on the symbol.
  EXPECT_EQ(xml.find("<use"), std::string::npos);
  EXPECT_NE(xml.find("<rect"), std::string::npos);
  // One step from applying the brush and two from the expansion. That is why two undos, not one,
  // bring the stroke group back.
  EXPECT_EQ(f.model.undoStackLabels().size(), 3u);
  ASSERT_TRUE(f.model.undo());
  ASSERT_TRUE(f.model.undo());
  EXPECT_TRUE(svgscene::has_class(*f.by_nid(group_nid), "wexo-brush-stroke"));
}

}  // namespace
}  // namespace skiabridge
