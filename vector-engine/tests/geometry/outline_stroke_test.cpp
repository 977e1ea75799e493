/*
 * Runs outline_stroke and expand_selection on small SVG scenes and compares the nodes they leave,
 * mostly as exact XML. A test builds a scene, passes node ids with a fresh id counter, and looks
 * up the replacements through the returned ids. Attribute order and the sequence new1, new2 are
 * therefore part of what is checked. Some tests also step through undo and redo against the XML
 * taken before the call, and refused calls must leave the history empty.
 */
#include "vector-engine/objects/outline_stroke.h"

#include <gtest/gtest.h>

#include "vector-engine/objects/expand.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::counting_ids;
using testing::expect_undo_redo_exact;
using testing::SceneFixture;

// A width of 2 puts the outline 1 to each side of the line, from y -1 to 1, and each round cap is
// an arc of radius 1. The polyline states no fill, so SVG's default black is written out. The two
// paths take new1 and new2 before their group takes new3.
TEST(OutlineStroke, plain_fill_stays_beneath_the_outlined_stroke) {
  SceneFixture f(R"~(<polyline id="p" points="0,0 10,0" stroke="blue" stroke-width="2" stroke-linecap="round" opacity="0.5"/>)~");
  const std::string before = f.scene.to_xml();
  const OutlineStrokeResult r = outline_stroke(f.scene, {f.id("p")}, counting_ids());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.outlined, 1);
  EXPECT_EQ(to_xml(*f.scene.find(r.ids.at(0))),
            R"~(<g id="new3" opacity="0.5"><path d="M0,0L10,0" id="new1" stroke="none" fill="#000000"/>)~"
            R"~(<path d="M0,-1L10,-1A1,1 0 0,1 10,1L0,1A1,1 0 0,1 0,-1Z" id="new2" fill-rule="nonzero" fill="blue" stroke="none"/></g>)~");
  expect_undo_redo_exact(f.scene, before);
}

// With no fill to keep, the outline replaces the element and takes its id, and stroke-opacity
// turns into fill-opacity. The polygon has a fill, so it becomes a group of two.
TEST(OutlineStroke, unfilled_elements_become_one_path_with_their_id) {
  SceneFixture f(R"~(<polyline id="x" points="0,0 10,0" fill="none" stroke="#00f" stroke-opacity="0.5" opacity="0.3"/>)~"
                 R"~(<polygon id="pg" points="0,0 10,0 10,10 0,10" transform="translate(5,5)" fill="red" stroke="black" stroke-width="2"/>)~");
  // The polygon is passed first, yet ids[0] is the polyline: the results follow document order,
  // not the order of the request.
  const OutlineStrokeResult r = outline_stroke(f.scene, {f.id("pg"), f.id("x")}, counting_ids());
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.ids.size(), 2u);
  EXPECT_EQ(to_xml(*f.scene.find(r.ids[0])),
            R"~(<path d="M0,-0.5L10,-0.5L10,0.5L0,0.5Z" id="x" fill-rule="nonzero" fill="rgb(0, 0, 255)" stroke="none" fill-opacity="0.5" opacity="0.3"/>)~");
  // The polygon spans 5 to 15 after its translation. Half of width 2 on each side gives an outer
  // ring from 4 to 16 and an inner one from 6 to 14. The fill keeps its transform attribute, while
  // the outline must not carry one, or it would be moved twice.
  const Node* group = f.scene.find(r.ids[1]);
  ASSERT_EQ(group->children.size(), 2u);
  EXPECT_EQ(group->children[0].attr("transform"), "translate(5,5)");
  EXPECT_EQ(group->children[0].attr("fill"), "red");
  // Two rings, the inner one reversed, no caps; the transform is baked in.
  EXPECT_EQ(group->children[1].attr("d"), "M4,4L16,4L16,16L4,16ZM6,14L14,14L14,6L6,6Z");
  EXPECT_FALSE(group->children[1].find_attr("transform"));
}

// Each element from a to g has one reason to be skipped: gradient paint, zero width, no stroke, a
// circle, rounded corners, a curved path, dashes.
TEST(OutlineStroke, skips_what_it_cannot_outline) {
  SceneFixture f(R"~(<line id="a" x2="10" stroke="url(#g)"/><line id="b" x2="10" stroke="red" stroke-width="0"/>)~"
                 R"~(<line id="c" x2="10"/><circle id="d" r="4" stroke="red"/><rect id="e" width="4" height="4" rx="1" stroke="red"/>)~"
                 R"~(<path id="f" d="M0 0C1 1 2 2 3 3" stroke="red"/><line id="g" x2="10" stroke="red" stroke-dasharray="2"/>)~"
                 R"~(<line id="ok" x2="10" stroke="red"/>)~");
  const OutlineStrokeResult none = outline_stroke(f.scene, {f.id("a"), f.id("b"), f.id("c"), f.id("d"), f.id("e"), f.id("f"), f.id("g")}, counting_ids());
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(none.skipped, 7);
  // A call that changes nothing must add no undo step.
  EXPECT_TRUE(f.scene.history.empty());
  // A mixed selection still succeeds: ok is outlined, while c and a are only counted as skipped.
  const OutlineStrokeResult one = outline_stroke(f.scene, {f.id("c"), f.id("ok"), f.id("a")}, counting_ids());
  EXPECT_TRUE(one.ok);
  EXPECT_EQ(one.outlined, 1);
  EXPECT_EQ(one.skipped, 2);
  EXPECT_EQ(f.scene.selection, one.ids);
}

// With the last argument false the stroke stays an attribute of the new path. The rectangle from
// (1,2), 3 wide and 4 high, becomes corners at x 1 and 4, y 2 and 6.
TEST(Expand, fills_become_paths_and_strokes_outlines_on_request) {
  SceneFixture f(R"~(<rect id="r" x="1" y="2" width="3" height="4" fill="red" stroke="blue"/><rect x="0" y="0" width="1" height="1"/>)~");
  const std::string before = f.scene.to_xml();
  // The second rectangle has no id attribute, so it is reached by its node id; its replacement is
  // then given new1.
  const std::uint64_t anonymous = f.scene.svg_root()->children.at(1).id;
  const ExpandResult r = expand_selection(f.scene, {f.id("r"), anonymous}, counting_ids(), false);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(to_xml(*f.scene.find(r.ids[0])), R"~(<path id="r" fill="red" stroke="blue" d="M1,2L4,2L4,6L1,6Z"/>)~");
  EXPECT_EQ(to_xml(*f.scene.find(r.ids[1])), R"~(<path d="M0,0L1,0L1,1L0,1Z" id="new1"/>)~");
  expect_undo_redo_exact(f.scene, before);
}

// With strokes requested, a gradient, zero width or dashed stroke is left as attributes and the
// shape still becomes a path, so expanding is more lenient than outline_stroke, which skips such
// elements.
TEST(Expand, outlined_strokes_table) {
  struct Case {
    const char* body;
    const char* want;  // the replacement, or nullptr when the shape stays
  } cases[] = {
      {R"~(<circle id="a" cx="5" cy="5" r="2" fill="red" stroke="blue" opacity="0.5"/>)~", nullptr},
      {R"~(<line id="a" x2="10" stroke="red" opacity="0.5"/>)~",
       R"~(<path d="M0,-0.5L10,-0.5L10,0.5L0,0.5Z" id="a" fill-rule="nonzero" fill="red" stroke="none" opacity="0.5"/>)~"},
      {R"~(<rect id="a" width="2" height="2" stroke="url(#g)"/>)~", R"~(<path id="a" stroke="url(#g)" d="M0,0L2,0L2,2L0,2Z"/>)~"},
      {R"~(<rect id="a" width="2" height="2" fill="none" stroke="red" stroke-width="0"/>)~",
       R"~(<path id="a" fill="none" stroke="red" stroke-width="0" d="M0,0L2,0L2,2L0,2Z"/>)~"},
      {R"~(<rect id="a" width="2" height="2" style="clip-rule:evenodd"/>)~",
       R"~(<path id="a" style="clip-rule:evenodd" d="M0,0L2,0L2,2L0,2Z" fill-rule="evenodd"/>)~"},
      {R"~(<rect id="a" width="2" height="2" stroke="red" stroke-dasharray="1"/>)~",
       R"~(<path id="a" stroke="red" stroke-dasharray="1" d="M0,0L2,0L2,2L0,2Z"/>)~"},
  };
  for (const Case& c : cases) {
    SceneFixture f(c.body);
    const ExpandResult r = expand_selection(f.scene, {f.id("a")}, counting_ids(), true);
    // A null entry only skips the comparison. The circle it stands for becomes a group and is
    // checked field by field after the loop.
    if (c.want == nullptr) continue;
    ASSERT_TRUE(r.ok) << c.body;
    EXPECT_EQ(to_xml(*f.scene.find(r.ids.at(0))), c.want) << c.body;
  }
  SceneFixture circle(R"~(<circle id="a" cx="5" cy="5" r="2" fill="red" stroke="blue" opacity="0.5"/>)~");
  const ExpandResult r = expand_selection(circle.scene, {circle.id("a")}, counting_ids(), true);
  ASSERT_TRUE(r.ok);
  const Node* group = circle.scene.find(r.ids.at(0));
  EXPECT_EQ(group->tag, "g");
  EXPECT_EQ(group->attr("opacity"), "0.5");
  EXPECT_EQ(group->attr("fill"), "red");
  ASSERT_EQ(group->children.size(), 2u);
  EXPECT_EQ(group->children[0].attr("stroke"), "none");
  // The opacity belongs on the group alone. The stroke's inner half covers the fill, and at 0.5 on
  // each child the overlap would reach 1 - 0.5 x 0.5 = 0.75.
  EXPECT_FALSE(group->children[0].find_attr("opacity"));
  EXPECT_EQ(group->children[1].attr("fill"), "blue");
  EXPECT_EQ(group->children[1].attr("fill-rule"), "nonzero");
}

// Opacity written in the style must end up where the attribute would: on the group for the filled
// rectangle, and on the single path for the line.
TEST(Expand, opacity_stated_in_the_style_goes_to_the_group) {
  SceneFixture f(R"~(<rect id="r" width="4" height="4" style="fill:red;stroke:blue;opacity:0.5"/>)~"
                 R"~(<line id="l" x2="4" style="stroke:red;opacity:0.25"/>)~");
  const ExpandResult r = expand_selection(f.scene, {f.id("r"), f.id("l")}, counting_ids(), true);
  ASSERT_TRUE(r.ok);
  const Node* group = f.scene.find(r.ids.at(0));
  EXPECT_EQ(group->attr("opacity"), "0.5");
  EXPECT_EQ(group->children.at(0).attr("style"), "fill:red");
  EXPECT_FALSE(group->children.at(1).find_attr("opacity"));
  EXPECT_EQ(f.scene.find(r.ids.at(1))->attr("opacity"), "0.25");
}

// Selecting a group expands the shapes inside it, here through a nested link. The count of 2 is
// the rectangle and the line: the text is not counted, and the outer group survives with its id.
TEST(Expand, style_loses_its_stroke_declarations_and_groups_are_opened) {
  SceneFixture f(R"~(<g id="g"><a><rect id="r" width="2" height="2" style="fill:red; stroke:blue;stroke-width:2; opacity:0.5; stroke-dashoffset:1"/></a>)~"
                 R"~(<text>x</text></g><line id="l" x2="4" stroke="red"/>)~");
  const ExpandResult r = expand_selection(f.scene, {f.id("g"), f.id("l")}, counting_ids(), true);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.count, 2);
  const Node* group = f.scene.find(r.ids[0]);
  // Opacity is the whole shape's: it moves to the group.
  EXPECT_EQ(group->children.at(0).attr("style"), "fill:red");
  EXPECT_EQ(group->attr("opacity"), "0.5");
  EXPECT_EQ(group->children.at(1).attr("fill"), "blue");
  EXPECT_NE(f.scene.find(f.id("g")), nullptr);

  SceneFixture line(R"~(<line id="l" x2="4" stroke="red"/><text id="t">x</text>)~");
  // With strokes not requested, neither a line nor a text gives anything to expand, so the call is
  // refused and records nothing.
  EXPECT_FALSE(expand_selection(line.scene, {line.id("l"), line.id("t")}, counting_ids(), false).ok);
  EXPECT_TRUE(line.scene.history.empty());
}

}  // namespace
}  // namespace svgscene
