/*
 * Exercises the route by which a pattern gets into a scene and onto the selected elements. Content
 * is turned into a pattern element, an identical pattern already in the document is looked for,
 * and the selected shapes are then painted with a url reference to whichever was used. The checks
 * read back three things: the result struct, the serialized XML and the undo history. A refused
 * call must leave the history empty, and a successful one must add a single undoable step. The
 * comparison helpers behind the sharing are checked last.
 */
#include "vector-engine/effects/pattern_fills.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "vector-engine/effects/definition_builders.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// The height has six decimals on purpose: it is written as 8.3333, so a stored pattern can match
// this one only if both are compared after rounding to four decimals.
PatternContent dots() {
  PatternContent c;
  c.width = 12;
  c.height = 8.333333;
  c.items = {{"circle", {{"cx", "3"}, {"cy", "3"}, {"r", "2"}, {"fill", "#000"}}, true, ""}};
  return c;
}

// The closing tag has a slash after the bracket, so counting an opening such as "<pattern" finds
// elements and not their ends.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PatternElement, writes_the_tile_and_its_items) {
  PatternContent c = dots();
  // The text is already escaped markup and must come out unchanged, not as a doubly escaped
  // ampersand.
  c.items.push_back({"text", {{"x", "1"}}, true, "A&amp;B"});
  // With the flag false an empty item is written as an open and a close tag; the circle, with the
  // flag true and no text, closes itself.
  c.items.push_back({"g", {}, false, ""});
  EXPECT_EQ(to_xml(pattern_element(c)),
            R"~(<pattern patternUnits="userSpaceOnUse" width="12" height="8.3333"><circle cx="3" cy="3" r="2" fill="#000"/>)~"
            R"~(<text x="1">A&amp;B</text><g></g></pattern>)~");
  // The offsets and the transform were absent from the markup above; they appear once they are
  // set.
  c.x = 0.5;
  c.y = -2;
  c.pattern_transform = "rotate(45)";
  c.items.resize(1);
  EXPECT_EQ(to_xml(pattern_element(c)),
            R"~(<pattern patternUnits="userSpaceOnUse" x="0.5" y="-2" width="12" height="8.3333" patternTransform="rotate(45)">)~"
            R"~(<circle cx="3" cy="3" r="2" fill="#000"/></pattern>)~");
}

TEST(SetPatternChildren, identical_patterns_are_shared_and_swatch_links_dropped) {
  Fixture f(R"~(<rect id="a" se:fill-swatch="s1" style="fill:red"/><rect id="b"/>)~");
  // The last argument names attributes to strip from the painted element, here the link to the
  // swatch that the old fill came from.
  const PatternFillResult first = set_pattern_children(f.scene, {f.id("a")}, PaintTarget::fill, dots(), "p1", {"se:fill-swatch"});
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_FALSE(first.reused);
  EXPECT_EQ(f.attr("a", "fill"), "url(#p1)");
  EXPECT_FALSE(f.has("a", "fill-swatch"));
  // A fill in the style would override the fill attribute, so it has to go; nothing else was
  // declared there, so the whole attribute disappears.
  EXPECT_FALSE(f.has("a", "style"));
  const PatternFillResult second = set_pattern_children(f.scene, {f.id("b")}, PaintTarget::fill, dots(), "p2", {});
  EXPECT_TRUE(second.reused);
  // The caller asked for p2 but gets the existing p1, so references must be built from the
  // returned id and not from the requested one.
  EXPECT_EQ(second.pattern_id, "p1");
  EXPECT_EQ(second.pattern, first.pattern);
  EXPECT_EQ(count_of(f.scene.to_xml(), "<pattern"), 1u);
  // Reusing a pattern still changes the painted element, so the second call records a step of its
  // own.
  EXPECT_EQ(f.scene.history.size(), 2u);
  EXPECT_EQ(f.scene.history[0].label, "Fill Color");
  EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{f.id("b")});
}

TEST(SetPatternChildren, a_pattern_that_differs_in_markup_or_lacks_an_id_is_not_reused) {
  // Two near misses: the first pattern matches but has no id a url could name, and the second
  // spells its circle with a separate end tag, which counts as different markup although it draws
  // the same.
  Fixture f(R"~(<defs><pattern patternUnits="userSpaceOnUse" width="12" height="8.3333"><circle cx="3" cy="3" r="2" fill="#000"/></pattern>)~"
            R"~(<pattern id="q" patternUnits="userSpaceOnUse" width="12" height="8.3333"><circle cx="3" cy="3" r="2" fill="#000"></circle></pattern>)~"
            R"~(</defs><rect id="a"/>)~");
  const PatternFillResult r = set_pattern_children(f.scene, {f.id("a")}, PaintTarget::stroke, dots(), "p1", {});
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(r.reused);
  EXPECT_EQ(f.attr("a", "stroke"), "url(#p1)");
  EXPECT_EQ(f.scene.history.back().label, "Stroke Color");
  // An identical one with an id elsewhere in the document is found.
  Fixture g(R"~(<g><pattern id="deep" patternUnits="userSpaceOnUse" height="8.3333" width="12"><circle cx="3" cy="3" r="2" fill="#000"/></pattern></g><rect id="a"/>)~");
  // This pattern lists height before width and sits in a plain group, so neither attribute order
  // nor a place outside defs may prevent the match.
  EXPECT_EQ(set_pattern_children(g.scene, {g.id("a")}, PaintTarget::fill, dots(), "p1", {}).pattern_id, "deep");
}

// Each row breaks one condition. NAN is there because it compares false with everything, so a
// check written as "height <= 0" would let it pass.
TEST(SetPatternChildren, refusals_come_before_the_step) {
  struct Case {
    bool select;
    double width;
    double height;
    bool items;
    const char* error;
  } cases[] = {{false, 12, 8, true, "empty selection"},
               {true, 0, 8, true, "pattern needs width/height > 0"},
               {true, 12, NAN, true, "pattern needs width/height > 0"},
               {true, 12, 8, false, "pattern needs content"}};
  for (const Case& c : cases) {
    Fixture f(R"~(<rect id="a"/>)~");
    PatternContent content = dots();
    content.width = c.width;
    content.height = c.height;
    if (!c.items) content.items.clear();
    // 424242 is an id that no element in the fixture has, so a selection made up of unknown ids
    // counts as empty.
    const PatternFillResult r =
        set_pattern_children(f.scene, c.select ? std::vector<std::uint64_t>{f.id("a")} : std::vector<std::uint64_t>{424242},
                             PaintTarget::fill, content, "p1", {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.pattern, 0u);
    EXPECT_TRUE(r.pattern_id.empty());
    EXPECT_TRUE(f.scene.history.empty());
  }
}

TEST(SetPatternChildren, named_definitions_come_in_under_fresh_ids_and_references_follow) {
  // The document already has a "g1" of its own, which must stay untouched.
  Fixture f(R"~(<defs><linearGradient id="g1"/></defs><rect id="a"/>)~");
  const std::string before = f.scene.to_xml();
  PatternContent content = dots();
  // The items use two of the definitions, g1 directly and m through a quoted url inside a style,
  // and one name, elsewhere, that is not defined at all.
  content.items = {{"rect", {{"width", "4"}, {"height", "4"}, {"fill", "url(#g1)"}}, true, ""},
                   {"circle", {{"r", "2"}, {"style", "stroke:url('#m')"}, {"clip-path", "url(#elsewhere)"}}, true, ""}};
  // g1 inherits from g0 and the mask paints with g0, so g0 is needed only indirectly. The filter
  // is referenced by nobody and the script must not get in.
  content.definitions =
      R"~(<linearGradient id="g1" xlink:href="#g0"/><linearGradient id="g0"><stop id="s0" offset="0"/></linearGradient>)~"
      R"~(<defs><mask id="m"><rect fill="url(#g0)"/></mask></defs><filter id="unused"/><script id="x">a()</script>)~";
  const PatternFillResult r = set_pattern_children(f.scene, {f.id("a")}, PaintTarget::fill, content, "svg_1", {});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(f.scene.history.size(), 1u);
  const std::string xml = f.scene.to_xml();
  // Three gradients: the document's own g1 plus the incoming g1 and g0.
  EXPECT_EQ(count_of(xml, "<linearGradient"), 3u);
  EXPECT_EQ(count_of(xml, "<mask"), 1u);
  EXPECT_EQ(count_of(xml, "unused"), 0u);
  EXPECT_EQ(count_of(xml, "<script"), 0u);
  EXPECT_NE(xml.find(R"~(<linearGradient id="g1"/>)~"), std::string::npos);
  // The incoming gradient uses xlink:href, and that prefix has to be declared for the document to
  // be well-formed.
  EXPECT_NE(xml.find(R"~(xmlns:xlink=)~"), std::string::npos);

  const Node* pattern = f.scene.find(r.pattern);
  ASSERT_NE(pattern, nullptr);
  // The new ids are not predictable, so the check follows the references from the pattern's first
  // item to the gradient and from there to its parent.
  const std::string fill = url_ref_id(pattern->children.at(0).attr("fill"));
  const Node* g1 = testing::by_element_id(f.scene.root, fill.c_str());
  ASSERT_NE(g1, nullptr);
  EXPECT_NE(fill, "g1");
  EXPECT_NE(fill, "svg_1");
  const std::string g0 = url_ref_id(g1->href());
  const Node* fresh_g0 = testing::by_element_id(f.scene.root, g0.c_str());
  ASSERT_NE(fresh_g0, nullptr) << xml;
  EXPECT_EQ(local_name(fresh_g0->tag), "linearGradient");
  EXPECT_NE(fresh_g0->children.empty(), true);
  // Ids nested inside a copied definition must not come in unchanged either, even though nothing
  // refers to the stop.
  EXPECT_EQ(count_of(xml, R"~(id="s0")~"), 0u);
  const std::string style = pattern->children.at(1).attr("style");
  // For a quoted url, url_ref_id returns the name with the closing quote still attached; it is
  // checked and cut off before the lookup.
  std::string mask_id = url_ref_id(style);
  ASSERT_EQ(mask_id.back(), '\'');
  mask_id.pop_back();
  const Node* mask = testing::by_element_id(f.scene.root, mask_id.c_str());
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(local_name(mask->tag), "mask");
  // The mask and g1 must point at the same copy of g0, not at one copy each.
  EXPECT_EQ(mask->children.at(0).attr("fill"), "url(#" + g0 + ")");
  // A name the definitions do not hold is left as it was.
  EXPECT_EQ(pattern->children.at(1).attr("clip-path"), "url(#elsewhere)");

  // Pattern, definitions, namespace declaration and paint all belong to one step, so a single undo
  // restores the exact text.
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);
}

TEST(SetPatternChildren, a_named_definition_inside_one_without_an_id_brings_the_whole_with_ids_of_its_own) {
  Fixture f(R"~(<rect id="a"/>)~");
  PatternContent content = dots();
  content.items = {{"rect", {{"width", "4"}, {"height", "4"}, {"fill", "url(#inner)"}}, true, ""}};
  // Two tops share an id, and the one that holds "inner" has none.
  content.definitions = R"~(<mask><linearGradient id="inner"/></mask><filter id="inner"/>)~";
  const PatternFillResult r = set_pattern_children(f.scene, {f.id("a")}, PaintTarget::fill, content, "svg_1", {});
  ASSERT_TRUE(r.ok) << r.error;
  const std::string xml = f.scene.to_xml();
  // The mask had no id and receives a generated one, while the gradient inside it is renamed and
  // the item's fill follows.
  EXPECT_EQ(count_of(xml, "<mask id=\"svg_"), 1u) << xml;
  EXPECT_EQ(count_of(xml, "<filter"), 0u) << xml;
  EXPECT_EQ(count_of(xml, "\"inner\""), 0u) << xml;
  const Node* pattern = f.scene.find(r.pattern);
  ASSERT_NE(pattern, nullptr);
  const Node* gradient = testing::by_element_id(f.scene.root, url_ref_id(pattern->children.at(0).attr("fill")));
  ASSERT_NE(gradient, nullptr) << xml;
  // Had the filter won the contest for the shared id, the fill would lead to an element that
  // cannot paint.
  EXPECT_EQ(local_name(gradient->tag), "linearGradient");
}

TEST(SetPatternChildren, oversized_definitions_are_refused_before_the_step) {
  Fixture f(R"~(<rect id="a"/>)~");
  PatternContent content = dots();
  // One byte over the limit and nothing but spaces, so the length alone can cause the refusal.
  content.definitions.assign(kMaxPatternDefinitionsBytes + 1, ' ');
  const PatternFillResult r = set_pattern_children(f.scene, {f.id("a")}, PaintTarget::fill, content, "p1", {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "pattern definitions too large");
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(PaintTargets, groups_stand_for_their_shapes_and_fills_skip_lines_given_directly) {
  Fixture f(R"~(<line id="l"/><polyline id="pl"/><g id="g"><line id="gl"/><g><text id="t"><tspan id="ts"/></text></g></g><rect id="r"/>)~");
  const std::vector<std::uint64_t> ids{f.id("l"), f.id("pl"), f.id("g"), f.id("r"), f.id("t"), 424242};
  // The line and polyline given directly are dropped, but the line inside the group stays. The
  // group expands to gl, t and ts, while t given directly adds itself without its tspan. It
  // therefore appears twice, as duplicates are kept, and the unknown id vanishes.
  EXPECT_EQ(paint_targets(f.scene, ids, PaintTarget::fill),
            (std::vector<std::uint64_t>{f.id("gl"), f.id("t"), f.id("ts"), f.id("r"), f.id("t")}));
  EXPECT_EQ(paint_targets(f.scene, {f.id("l")}, PaintTarget::stroke), std::vector<std::uint64_t>{f.id("l")});
  // A selection of one line still records the step, without painting it.
  const PatternFillResult r = set_pattern_children(f.scene, {f.id("l")}, PaintTarget::fill, dots(), "p1", {});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(f.attr("l", "fill"), "");
  EXPECT_EQ(f.scene.history.size(), 1u);
}

TEST(AttributeSignature, ignores_ids_and_order_but_not_values) {
  // The two href spellings count as the same attribute, but values are compared as text, so 2 and
  // 2.0 differ.
  const Node a = testing::first_node(R"~(<pattern id="x" width="2" xlink:href="#p" height="3"/>)~");
  const Node b = testing::first_node(R"~(<pattern height="3" href="#p" width="2"/>)~");
  const Node c = testing::first_node(R"~(<pattern height="3" href="#p" width="2.0"/>)~");
  EXPECT_EQ(attribute_signature(a), attribute_signature(b));
  EXPECT_NE(attribute_signature(a), attribute_signature(c));
  // Text and comments between the children are left out, and the children keep their source
  // spelling, down to the single quotes.
  EXPECT_EQ(children_markup(testing::first_node("<g>text<a/><!-- c --><b x='1'/></g>")), "<a/><b x='1'/>");
}

}  // namespace
}  // namespace svgscene
