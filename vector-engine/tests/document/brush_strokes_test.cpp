// Brush art paint, stroke groups and the Brush Stroke and Remove Brush
// commands.

#include "vector-engine/commands/brush_strokes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vector-engine/effects/brush_art_paint.h"
#include "vector-engine/effects/brush_stroke_groups.h"
#include "vector-engine/effects/polyline_sampler.h"
#include "vector-engine/scene/class_tokens.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using testing::first_node;
using testing::SceneFixture;

// The counter is shared, so copies of the returned function continue one sequence, while each new
// call of counting_ids starts again at b1. Tests can therefore name the ids they expect.
IdSource counting_ids() {
  auto n = std::make_shared<int>(0);
  return [n] { return "b" + std::to_string(++*n); };
}

TEST(BrushArtPaint, paint_of_reads_the_style_first_and_keeps_quoted_semicolons) {
  struct Case {
    const char* element;
    const char* property;
    const char* value;
    // Tells where the value was found, which set_paint needs in order to write it back to the same
    // place.
    bool from_style;
  } cases[] = {
      {"<path style='fill:;' fill='red'/>", "fill", "red", false},
      {"<path style='FILL : Blue'/>", "fill", "Blue", true},
      {"<path style='stroke:#00f;fill:green' fill='red'/>", "fill", "green", true},
      {"<path style=\"font-family:'A;B';fill:#123\"/>", "fill", "#123", true},
      {"<path style='fill:url(#a;b);stroke:red'/>", "fill", "url(#a;b)", true},
      {"<path style='fill:url(#a;b);stroke:red'/>", "stroke", "red", true},
      {"<path/>", "fill", "", false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, so a call that forgets to set it fails the
    // check.
    bool from_style = !c.from_style;
    EXPECT_EQ(paint_of(first_node(c.element), c.property, &from_style), c.value) << c.element;
    EXPECT_EQ(from_style, c.from_style) << c.element;
  }
}

TEST(BrushArtPaint, set_paint_rewrites_where_the_value_was_found) {
  Node styled = first_node("<path style='fill: red; stroke: blue'/>");
  // Only the matching declaration is written anew, without the space after its colon. The text
  // around it, including the space before stroke, stays as it was.
  set_paint(styled, "fill", "#00ff00", true);
  EXPECT_EQ(styled.attr("style"), "fill:#00ff00; stroke: blue");
  Node quoted = first_node("<path style=\"fill:url(#a;b);stroke:red\"/>");
  // Splitting at each semicolon would cut the url() in two and damage the fill while changing the
  // stroke.
  set_paint(quoted, "stroke", "#000", true);
  EXPECT_EQ(quoted.attr("style"), "fill:url(#a;b);stroke:#000");
  Node plain = first_node("<path d='M0 0'/>");
  set_paint(plain, "fill", "#111", false);
  // The existing attribute keeps its single quotes, and the added one gets double quotes.
  EXPECT_EQ(to_xml(plain), "<path d='M0 0' fill=\"#111\"/>");
}

TEST(BrushArtPaint, plain_paints_and_colour_forms) {
  // Leading space and letter case are ignored. References, currentColor and none do not count as
  // plain, because they name no fixed colour.
  EXPECT_FALSE(is_plain_paint(" URL(#g)"));
  EXPECT_FALSE(is_plain_paint("currentColor"));
  EXPECT_FALSE(is_plain_paint("None"));
  EXPECT_TRUE(is_plain_paint("red"));
  EXPECT_TRUE(is_plain_paint("#123"));
  // Trimming, lower case and doubled digits give equal colours one spelling, so that a set can
  // count them.
  EXPECT_EQ(normalize_color(" #FFF "), "#ffffff");
  std::set<std::string> colours;
  // Both spellings of white merge into one entry, and none adds nothing. The walk goes below the
  // node it is given.
  collect_paints(first_node("<g fill='#FFF'><path stroke='#ffffff'/><path fill='none'/></g>"), colours);
  EXPECT_EQ(colours, (std::set<std::string>{"#ffffff"}));
}

// Art counts as one-coloured when its distinct plain colours number at most one. Such art takes
// the path's fill and stroke; if the path has no usable fill, its stroke colour fills the art, and
// with neither it turns black. A paint of none inside the art stays, so unfilled or unstroked
// parts keep their look.
TEST(BrushArtPaint, one_coloured_art_takes_the_path_paint_and_many_colours_stay) {
  struct Case {
    const char* art;
    BrushPaint paint;
    const char* expected;
  } cases[] = {
      {"<path fill='#FFF' stroke='#ffffff'/>", {"#f00", "#00f"}, "<path fill='#f00' stroke='#00f'/>"},
      {"<path fill='red' stroke='blue'/>", {"#0f0", "#00f"}, "<path fill='red' stroke='blue'/>"},
      {"<path fill='#123' stroke='none'/>", {"none", "#ff0000"}, "<path fill='#ff0000' stroke='none'/>"},
      {"<path d='M0 0'/>", {"", "#0000ff"}, "<path d='M0 0' fill=\"#0000ff\"/>"},
      {"<path d='M0 0'/>", {"none", "none"}, "<path d='M0 0' fill=\"#000000\"/>"},
  };
  for (const Case& c : cases) {
    // The outer list holds the art variants and the inner one the top-level nodes of a variant;
    // here there is one of each.
    std::vector<std::vector<Node>> variants{{first_node(c.art)}};
    recolor_brush_art(variants, &c.paint);
    EXPECT_EQ(to_xml(variants[0][0]), c.expected) << c.art;
  }
}

TEST(BrushArtPaint, the_path_paint_is_found_breadth_first) {
  // Fill and stroke are looked up separately and may come from different elements.
  const BrushPaint paint = brush_paint_of(first_node("<g><path fill='red'/><path stroke='blue'/></g>"));
  EXPECT_EQ(paint.fill, "red");
  EXPECT_EQ(paint.stroke, "blue");
  // Red comes first in document order but lies one level deeper, so green wins.
  const BrushPaint deep = brush_paint_of(first_node("<g><g><path fill='red'/></g><path fill='green'/></g>"));
  EXPECT_EQ(deep.fill, "green");
}

TEST(ClassTokens, match_whole_words_only) {
  EXPECT_TRUE(has_class(first_node("<g class='a wexo-brush-stroke'/>"), "wexo-brush-stroke"));
  EXPECT_FALSE(has_class(first_node("<g class='wexo-brush-strokes'/>"), "wexo-brush-stroke"));
  EXPECT_FALSE(has_class(first_node("<g class='xwexo-brush-stroke'/>"), "wexo-brush-stroke"));
  // The gap left by the removed word goes too, even where two spaces separated it from the next.
  EXPECT_EQ(without_class("wexo-brush-stroke  big", "wexo-brush-stroke"), "big");
  EXPECT_EQ(without_class("wexo-brush-stroke", "wexo-brush-stroke"), "");
}

// The centre is (5,5), which is why the stamps below carry translate(-5,-5): it puts the middle of
// the art on the spine.
const ArtBox kBox{0, 0, 10, 10};

TEST(BrushStrokeGroups, a_group_remembers_its_spine_and_holds_fresh_copies_per_stamp) {
  const PolylineSampler spine({{0, 0}, {100, 0}});
  BrushDef def;
  def.markup = "<rect id='art' width='10' height='10' fill='red'/>";
  // A spine of 100 with a stamp every 50 gives stamps at 0, 50 and 100, both ends included.
  def.spacing = 50;
  // The fields are spine, brush id, definition and element id. The last is empty, so the group
  // takes a new id from the source.
  const BrushStrokeInfo info{"M0 0H100", "leaf", "{\"markup\":\"x\"}", ""};
  const BrushStrokeBuild build = build_brush_stroke(spine, kBox, def, counting_ids(), &info, nullptr, nullptr);
  ASSERT_TRUE(build.ok);
  EXPECT_EQ(build.stamps, 3);
  // The art's own id is missing from the copies, since three stamps would otherwise repeat it in
  // one document. Quotes in the stored definition are escaped so that it fits into an attribute.
  EXPECT_EQ(to_xml(build.group),
            "<g id=\"b1\" style=\"pointer-events:inherit\" class=\"wexo-brush-stroke\" "
            "data-wexo-brush-spine=\"M0 0H100\" data-wexo-brush-id=\"leaf\" "
            "data-wexo-brush-def=\"{&quot;markup&quot;:&quot;x&quot;}\">"
            "<g transform=\"translate(0,0) translate(-5,-5)\"><rect width='10' height='10' fill='red'/></g>"
            "<g transform=\"translate(50,0) translate(-5,-5)\"><rect width='10' height='10' fill='red'/></g>"
            "<g transform=\"translate(100,0) translate(-5,-5)\"><rect width='10' height='10' fill='red'/></g>"
            "</g>");
  BrushStrokeInfo read;
  ASSERT_TRUE(read_brush_attrs(build.group, read));
  EXPECT_EQ(read.spine, "M0 0H100");
  EXPECT_EQ(read.brush_id, "leaf");
  EXPECT_EQ(read.id, "b1");
  EXPECT_TRUE(is_brush_stroke(build.group));

  // A given element id is kept, so a rebuilt stroke can go on under the same name.
  const BrushStrokeInfo keep{"M0 0H100", "", "", "kept"};
  EXPECT_EQ(build_brush_stroke(spine, kBox, def, counting_ids(), &keep, nullptr, nullptr).group.attr("id"), "kept");
  const BrushStrokeBuild bare = build_brush_stroke(spine, kBox, def, counting_ids(), nullptr, nullptr, nullptr);
  // Without stroke info only id, style and class are written.
  EXPECT_EQ(bare.group.attrs.size(), 3u);
}

TEST(BrushStrokeGroups, variants_stack_or_alternate_and_unusable_art_is_left_out) {
  const PolylineSampler spine({{0, 0}, {100, 0}});
  BrushDef def;
  def.spacing = 100;
  def.markup = "<path d='M9 9h1'/>";
  // When this list is filled, the single markup above is not used, so no path shows up in the
  // stamps. The empty and text-only entries drop out, leaving the rectangle and the circle.
  def.markups = {"", "<rect width='1' height='1'/>", "plain text", "<circle r='1'/>"};
  const BrushStrokeBuild all = build_brush_stroke(spine, kBox, def, counting_ids(), nullptr, nullptr, nullptr);
  ASSERT_TRUE(all.ok);
  ASSERT_EQ(all.group.children.size(), 2u);
  // By default each stamp holds all usable variants, one on top of the other.
  ASSERT_EQ(all.group.children[0].children.size(), 2u);
  EXPECT_EQ(all.group.children[0].children[0].tag, "rect");
  EXPECT_EQ(all.group.children[0].children[1].tag, "circle");

  // In this mode each stamp takes one variant in turn: the first gets the rectangle, the second
  // the circle.
  def.cycleMode = 2;
  const BrushStrokeBuild cycled = build_brush_stroke(spine, kBox, def, counting_ids(), nullptr, nullptr, nullptr);
  ASSERT_EQ(cycled.group.children.size(), 2u);
  EXPECT_EQ(cycled.group.children[0].children.at(0).tag, "rect");
  EXPECT_EQ(cycled.group.children[1].children.at(0).tag, "circle");

  BrushDef text_only;
  text_only.markup = "no elements here";
  // Art without a single element leaves nothing to stamp, so the build fails instead of returning
  // an empty group.
  EXPECT_FALSE(build_brush_stroke(spine, kBox, text_only, counting_ids(), nullptr, nullptr, nullptr).ok);
}

TEST(BrushStrokeGroups, only_faded_stamps_carry_an_opacity) {
  const PolylineSampler spine({{0, 0}, {100, 0}});
  BrushDef def;
  def.markup = "<rect width='10' height='10'/>";
  def.spacing = 50;
  // Opacity climbs evenly from 0.5 at the start to 1 at the end, so the middle stamp gets 0.75.
  // The last one is fully opaque and needs no attribute.
  def.fadeStart = 0.5;
  const BrushStrokeBuild build = build_brush_stroke(spine, kBox, def, counting_ids(), nullptr, nullptr, nullptr);
  ASSERT_EQ(build.group.children.size(), 3u);
  EXPECT_EQ(build.group.children[0].attr("opacity"), "0.5");
  EXPECT_EQ(build.group.children[1].attr("opacity"), "0.75");
  EXPECT_EQ(build.group.children[2].find_attr("opacity"), nullptr);
}

TEST(BrushStrokeGroups, refuses_unsafe_art_and_groups_beyond_the_node_budget) {
  const PolylineSampler spine({{0, 0}, {3000, 0}});
  BrushDef unsafe;
  unsafe.markup = "<rect width='1' height='1' onclick='x()'/>";
  BrushStrokeBuild refused = build_brush_stroke(spine, kBox, unsafe, counting_ids(), nullptr, nullptr, nullptr);
  EXPECT_FALSE(refused.ok);
  // The message has to name the refused attribute, so that the user can find it in the art.
  EXPECT_NE(refused.error.find("onclick"), std::string::npos) << refused.error;

  BrushDef heavy;
  for (int i = 0; i < 200; ++i) heavy.markup += "<rect width='1' height='1'/>";
  // Taken literally, 3000 / 0.5 gives 6001 stamps of 200 elements each, over a million nodes. The
  // build must refuse with an error rather than return a shortened group.
  heavy.spacing = 0.5;
  BrushStrokeBuild big = build_brush_stroke(spine, kBox, heavy, counting_ids(), nullptr, nullptr, nullptr);
  EXPECT_FALSE(big.ok);
  EXPECT_NE(big.error.find("elements"), std::string::npos) << big.error;
}

constexpr const char* kLayer = R"(<g id="layer"><path id="p" d="M0 0H100" stroke="red"/></g>)";

TEST(BrushStrokeCommands, brush_stroke_replaces_a_node_in_one_step_that_undoes_byte_identically) {
  // An empty label selects the default name; any other text is used as the undo label.
  for (const char* label : {"", "Redraw"}) {
    SceneFixture f(kLayer);
    const std::string before = f.scene.to_xml();
    const PolylineSampler spine({{0, 0}, {100, 0}});
    BrushDef def;
    def.markup = "<circle r='5'/>";
    const BrushStrokeInfo info{"M0 0H100", "dots", "", ""};
    // The target gives the parent, the position in it and the node to replace.
    const BrushStrokeResult result = brush_stroke(f.scene, {f.id("layer"), 0, f.id("p")}, spine, kBox, def,
                                                  counting_ids(), true, label, &info, nullptr, nullptr);
    ASSERT_TRUE(result.ok) << label;
    EXPECT_EQ(result.label, *label ? label : "Brush Stroke");
    // Removing the path and inserting the group share one entry, so a single undo brings the path
    // back.
    EXPECT_EQ(f.scene.history.size(), 1u);
    EXPECT_EQ(f.scene.history.back().label, result.label);
    EXPECT_EQ(f.scene.selection, (std::vector<std::uint64_t>{result.node}));
    EXPECT_EQ(testing::by_element_id(f.scene.root, "p"), nullptr);
    const std::string after = f.scene.to_xml();
    f.scene.undo();
    EXPECT_EQ(f.scene.to_xml(), before);
    f.scene.redo();
    EXPECT_EQ(f.scene.to_xml(), after);
  }
}

TEST(BrushStrokeCommands, remove_brush_turns_groups_into_stroked_paths_in_one_step) {
  SceneFixture f(R"(<g id="layer"><g id="g1" class="wexo-brush-stroke" data-wexo-brush-spine="M0 0H10"/>)"
                 R"(<rect id="r"/><g id="g2" class="wexo-brush-stroke" data-wexo-brush-spine="M5 5V50"/></g>)");
  const std::string before = f.scene.to_xml();
  std::vector<RemoveBrushItem> items(2);
  items[0].group = f.id("g1");
  ASSERT_TRUE(read_brush_attrs(*f.scene.find(items[0].group), items[0].info));
  // Extra attributes are added after the path's own, which is why the transform comes last in the
  // XML below.
  items[0].extra = {{"transform", "translate(1,2)"}};
  items[1].group = f.id("g2");
  ASSERT_TRUE(read_brush_attrs(*f.scene.find(items[1].group), items[1].info));
  // None of these values is usable as it stands: with no stroke or fill colour the path turns
  // black, a zero width or stroke opacity becomes 1, and an opacity of 3 is held at 1.
  const StrokeStyle paint{"none", "none", 0, 0, 3};
  const RemoveBrushResult result = remove_brushes(f.scene, items, paint, counting_ids(), true, "");
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.label, "Remove Brush");
  EXPECT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(result.nodes.size(), 2u);
  EXPECT_EQ(f.scene.selection, result.nodes);
  const Node& layer = *f.scene.find(f.id("layer"));
  // The rectangle between the groups stays at index 1, so each path takes the place of its own
  // group and the stacking order holds.
  ASSERT_EQ(layer.children.size(), 3u);
  EXPECT_EQ(to_xml(layer.children[0]),
            "<path id=\"g1\" d=\"M0 0H10\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\" stroke-opacity=\"1\" "
            "stroke-linecap=\"round\" stroke-linejoin=\"round\" opacity=\"1\" style=\"pointer-events:inherit\" "
            "transform=\"translate(1,2)\"/>");
  EXPECT_EQ(layer.children[2].attr("d"), "M5 5V50");
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);

  // This item has no spine, so there is no outline to restore. The command refuses and leaves the
  // document as it was.
  std::vector<RemoveBrushItem> empty(1);
  empty[0].group = f.id("g1");
  EXPECT_FALSE(remove_brushes(f.scene, empty, paint, counting_ids(), true, "").ok);
  EXPECT_EQ(f.scene.to_xml(), before);
}

TEST(BrushStrokeCommands, remove_brush_falls_back_to_the_fill_colour) {
  SceneFixture f(R"(<g id="layer"><g class="wexo-brush-stroke" data-wexo-brush-spine="M0 0H10"/></g>)");
  std::vector<RemoveBrushItem> items(1);
  // The group has no id attribute, so it is reached through its parent.
  items[0].group = f.scene.find(f.id("layer"))->children[0].id;
  ASSERT_TRUE(read_brush_attrs(*f.scene.find(items[0].group), items[0].info));
  const RemoveBrushResult result =
      remove_brushes(f.scene, items, StrokeStyle{"none", "red", 2, 0.5, 1}, counting_ids(), true, "");
  ASSERT_TRUE(result.ok);
  const Node& path = *f.scene.find(result.nodes[0]);
  // With no id to carry over, the path takes the first one from the source.
  EXPECT_EQ(path.attr("id"), "b1");
  // The stroke is none, so the fill colour is used and the path stays visible. The width of 2 and
  // the stroke opacity of 0.5 are usable and pass through unchanged.
  EXPECT_EQ(path.attr("stroke"), "red");
  EXPECT_EQ(path.attr("stroke-width"), "2");
  EXPECT_EQ(path.attr("stroke-opacity"), "0.5");
}

}  // namespace
}  // namespace svgscene
