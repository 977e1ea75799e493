/*
 * Checks the commands that set blend mode, stroke, knockout, opacity and text attributes, and the
 * readers that work out the effective value. Most tests run a command on a small scene, then look
 * at its result, the attributes and style left behind, and the label of the undo step. Values can
 * live both in an attribute and in a style declaration, so the tests pin which of the two a
 * command writes, which it drops and which one a reader believes.
 */
#include "vector-engine/commands/attribute_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/commands/attribute_values.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// `ok` tells whether the request was accepted, `changed` whether it altered the scene. Asking for
// the value already in force is accepted without a change; a refused request has neither flag.
void expect_result(const ApplyResult& r, bool ok, bool changed) {
  EXPECT_EQ(r.ok, ok);
  EXPECT_EQ(r.changed, changed);
  if (!changed) EXPECT_EQ(r.changes, 0u);
}

TEST(SetBlendMode, keywords_go_to_style_or_the_compositing_attribute) {
  Fixture f(R"~(<rect id="r" style="fill:red;mix-blend-mode:screen" mix-blend-mode="screen"/>)~");
  const std::uint64_t r = f.id("r");
  // The keyword is trimmed and lower-cased. A CSS mode goes into the style, and the attribute of
  // the same name is removed so that only one source remains.
  expect_result(set_blend_mode(f.scene, {r}, " Multiply"), true, true);
  EXPECT_EQ(f.attr("r", "style"), "fill: red; mix-blend-mode: multiply;");
  EXPECT_FALSE(f.has("r", "mix-blend-mode"));
  EXPECT_EQ(f.scene.history.back().label, "Blend Mode");
  EXPECT_EQ(effective_blend_mode(*f.scene.find(r)), "multiply");

  // A Porter-Duff mode is no CSS value, so it goes to its own attribute and the style declaration
  // leaves. Going back to normal is then written as the absence of both.
  expect_result(set_blend_mode(f.scene, {r}, "src-over"), true, true);
  EXPECT_EQ(f.attr("r", "style"), "fill: red;");
  EXPECT_EQ(f.attr("r", "data-wexo-blend"), "src-over");
  expect_result(set_blend_mode(f.scene, {r}, "normal"), true, true);
  EXPECT_FALSE(f.has("r", "data-wexo-blend"));
  EXPECT_EQ(f.attr("r", "style"), "fill: red;");

  Fixture plain(R"~(<rect id="p"/>)~");
  const std::size_t steps = plain.scene.history.size();
  expect_result(set_blend_mode(plain.scene, {plain.id("p")}, "normal"), true, false);
  EXPECT_EQ(plain.scene.history.size(), steps);
  // An unknown keyword and an id without a node are both refused, unlike the no-op above, which is
  // accepted.
  expect_result(set_blend_mode(plain.scene, {plain.id("p")}, "burn"), false, false);
  expect_result(set_blend_mode(plain.scene, {4242}, "multiply"), false, false);
}

TEST(BlendKeywords, thirty_keywords_in_two_families) {
  int css = 0;
  int porter_duff = 0;
  for (const char* k : {"normal", "multiply", "screen", "overlay", "darken", "lighten", "color-dodge", "color-burn",
                        "hard-light", "soft-light", "difference", "exclusion", "hue", "saturation", "color",
                        "luminosity", "clear", "src", "dst", "src-over", "dst-over", "src-in", "dst-in", "src-out",
                        "dst-out", "src-atop", "dst-atop", "xor", "plus", "modulate"}) {
    css += is_css_blend_mode(k);
    porter_duff += is_porter_duff_mode(k);
    // Exactly one of the two tests must accept each keyword, so the families neither overlap nor
    // leave a gap: 16 and 14 make up the thirty.
    EXPECT_NE(is_css_blend_mode(k), is_porter_duff_mode(k)) << k;
  }
  EXPECT_EQ(css, 16);
  EXPECT_EQ(porter_duff, 14);
  // The lookup itself is case-sensitive; the command normalises its input before relying on it.
  EXPECT_FALSE(is_css_blend_mode("Multiply"));
}

TEST(SetStrokeAlign, writes_inside_or_outside_on_elements_below_groups) {
  Fixture f(R"~(<g id="g"><rect id="a"/><text id="t"><tspan id="s">x</tspan></text></g><circle id="c" data-wexo-stroke-align="inside"/>)~");
  // The group is only a way to its content: the rect, the text and the tspan inside it each get
  // the attribute, the group none.
  expect_result(set_stroke_align(f.scene, {f.id("g"), f.id("c")}, " OUTSIDE "), true, true);
  EXPECT_FALSE(f.has("g", "data-wexo-stroke-align"));
  for (const char* id : {"a", "t", "s", "c"}) EXPECT_EQ(f.attr(id, "data-wexo-stroke-align"), "outside") << id;
  EXPECT_EQ(f.scene.history.back().label, "Stroke Align");
  // Center is the default and is stored by removing the attribute, which the reader reports as
  // "center".
  expect_result(set_stroke_align(f.scene, {f.id("c")}, "center"), true, true);
  EXPECT_FALSE(f.has("c", "data-wexo-stroke-align"));
  EXPECT_EQ(stroke_align_of(*f.scene.find(f.id("c"))), "center");
  expect_result(set_stroke_align(f.scene, {f.id("c")}, "middle"), false, false);
}

TEST(SetStrokeAttr, groups_pass_the_attribute_on) {
  Fixture f(R"~(<g id="g"><g><rect id="a"/></g></g><rect id="b"/>)~");
  const ApplyResult r = set_stroke_attr(f.scene, {f.id("g"), f.id("b")}, "stroke-width", "3");
  expect_result(r, true, true);
  // One change each for a, two groups down, and b; the groups themselves add none.
  EXPECT_EQ(r.changes, 2u);
  EXPECT_EQ(f.attr("a", "stroke-width"), "3");
  EXPECT_FALSE(f.has("g", "stroke-width"));
  EXPECT_EQ(f.scene.history.back().label, "Stroke Weight");
  expect_result(set_stroke_attr(f.scene, {f.id("b")}, "stroke-width", "3"), true, false);
}

TEST(SetKnockout, flags_groups_and_drops_the_older_attribute) {
  Fixture f(R"~(<g id="g" data-knockout="1"/><rect id="r"/>)~");
  // Only groups can be knockout groups. A selection without one is refused, while the mixed
  // selection below is accepted for the sake of its group.
  expect_result(set_knockout(f.scene, {f.id("r")}, true), false, false);
  expect_result(set_knockout(f.scene, {f.id("g"), f.id("r")}, true), true, true);
  EXPECT_EQ(f.attr("g", "data-wexo-knockout"), "1");
  EXPECT_FALSE(f.has("g", "data-knockout"));
  EXPECT_TRUE(is_knockout_group(*f.scene.find(f.id("g"))));
  EXPECT_EQ(f.scene.history.back().label, "Knockout Group");
  expect_result(set_knockout(f.scene, {f.id("g")}, false), true, true);
  EXPECT_FALSE(is_knockout_group(*f.scene.find(f.id("g"))));
}

TEST(SetOpacity, writes_the_attribute_and_drops_the_declaration) {
  Fixture f(R"~(<rect id="a" style="opacity: 0.5"/><rect id="b" style="opacity:0.5;fill:red"/>)~");
  const std::vector<std::uint64_t> both{f.id("a"), f.id("b")};
  // 50 percent equals the 0.5 both already have from their style, so nothing is written, not even
  // to move it into the attribute.
  expect_result(set_opacity(f.scene, both, 50), true, false);
  EXPECT_TRUE(f.scene.history.empty());
  // The declaration would override the attribute, so it has to go. The style of a is left with
  // nothing and is removed whole; b keeps its fill.
  expect_result(set_opacity(f.scene, both, 40), true, true);
  EXPECT_EQ(f.attr("a", "opacity"), "0.4");
  EXPECT_FALSE(f.has("a", "style"));
  EXPECT_EQ(f.attr("b", "style"), "fill: red;");
  EXPECT_EQ(f.scene.history.back().label, "Opacity");
  // The fraction as plain decimals: neither a product's noise nor an exponent.
  for (const auto& [percent, written] : {std::pair{70.0, "0.7"}, std::pair{29.0, "0.29"}, std::pair{0.001, "0.00001"}}) {
    set_opacity(f.scene, both, percent);
    EXPECT_EQ(f.attr("a", "opacity"), written) << percent;
  }
  // Values above 100 percent are written as they are, not clamped to 1.
  set_opacity(f.scene, both, 150);
  EXPECT_EQ(f.attr("a", "opacity"), "1.5");
  expect_result(set_opacity(f.scene, {777}, 10), false, false);
}

TEST(ChangeAttributeNumber, writes_only_the_attribute) {
  Fixture f(R"~(<rect id="a" style="opacity:0.5"/>)~");
  // There is no opacity attribute yet, but 0.5 already holds through the style, so the call counts
  // as no change.
  expect_result(change_attribute_number(f.scene, {f.id("a")}, "opacity", "0.5"), true, false);
  expect_result(change_attribute_number(f.scene, {f.id("a")}, "opacity", "0.25"), true, true);
  EXPECT_EQ(f.attr("a", "opacity"), "0.25");
  EXPECT_EQ(f.attr("a", "style"), "opacity:0.5");
  expect_result(change_attribute_number(f.scene, {f.id("a")}, "rx", "4"), true, true);
  EXPECT_EQ(f.scene.history.back().label, "Radius");
  // An absent value removes the attribute.
  expect_result(change_attribute_number(f.scene, {f.id("a")}, "rx", std::nullopt), true, true);
  EXPECT_FALSE(f.has("a", "rx"));
}

TEST(SetTextAttrStep, replaces_the_declaration_with_the_attribute) {
  Fixture f(R"~(<text id="t" style="font-size: 12px; FONT-SIZE : 13px;fill:blue">x</text>)~");
  // Both font-size declarations go, whatever their case or spacing. The two changes are the new
  // attribute and the rewritten style.
  const ApplyResult r = set_text_attr_step(f.scene, {f.id("t")}, "font-size", "20");
  expect_result(r, true, true);
  EXPECT_EQ(r.changes, 2u);
  EXPECT_EQ(f.attr("t", "font-size"), "20");
  EXPECT_EQ(f.attr("t", "style"), "fill: blue;");
  EXPECT_EQ(f.scene.history.back().label, "Font Size");
}

TEST(AttributeValues, read_rules) {
  struct Case {
    const char* element;
    // A valid declaration beats the attribute, an invalid one is skipped, a number is read up to
    // its unit, and 1 stands in when nothing parses.
    double opacity;
    // The editor's attribute counts only for a Porter-Duff mode: XOR there beats the style's
    // Darken, but Multiply there is ignored and the attribute's Screen is used.
    const char* blend;
  } cases[] = {
      {R"~(<rect style="opacity: 0.25" opacity="1"/>)~", 0.25, "normal"},
      {R"~(<rect style="opacity: x; opacity: .5"/>)~", 0.5, "normal"},
      {R"~(<rect opacity="0.3px"/>)~", 0.3, "normal"},
      {R"~(<rect opacity="half" data-wexo-blend="Multiply" mix-blend-mode=" Screen "/>)~", 1, "screen"},
      {R"~(<rect data-wexo-blend=" XOR " style="mix-blend-mode: Darken"/>)~", 1, "xor"},
      {R"~(<rect style="mix-blend-mode:" mix-blend-mode="hue"/>)~", 1, "hue"},
  };
  for (const Case& c : cases) {
    const Node node = testing::first_node(c.element);
    EXPECT_EQ(effective_opacity(node), c.opacity) << c.element;
    EXPECT_EQ(effective_blend_mode(node), c.blend) << c.element;
  }
  EXPECT_TRUE(is_knockout_group(testing::first_node(R"~(<g data-wexo-knockout="" data-knockout=" On "/>)~")));
  // The current attribute decides when it says 0; the older one's 1 is not consulted.
  EXPECT_FALSE(is_knockout_group(testing::first_node(R"~(<g data-wexo-knockout="0" data-knockout="1"/>)~")));
}

}  // namespace
}  // namespace svgscene
