/*
 * Reads gradient stops as plain texts and recolours one stop for the elements in a selection. An
 * edit finds the gradient through the paint of the selected elements, then either writes into it
 * or, when something outside the selection uses it too, writes into a copy and points the
 * selection at that. Successful edits are checked for their history, and refused ones must leave
 * none.
 */
#include "vector-engine/effects/gradient_stop_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// The stops carry ids so that tests can look up their colours directly and see whether a copy was
// given ids of its own.
constexpr const char* kTwoStops =
    R"~(<defs><linearGradient id="g1"><stop id="s0" offset="0" stop-color="#000"/><stop id="s1" offset="1" stop-color="#fff"/></linearGradient></defs>)~";
// This gradient has no stops itself and links to g1, which makes it one more user of g1.
constexpr const char* kLinked = R"~(<defs><radialGradient id="g2" href="#g1"/></defs>)~";

TEST(GradientStops, read_as_texts_with_defaults) {
  // An absent and an empty stop-color both read as black, and a child that is not a stop is
  // skipped.
  const Node g = testing::first_node(R"~(<linearGradient><stop offset="50%"/><x/><stop offset="1" stop-color="" stop-opacity=".5"/></linearGradient>)~");
  const std::vector<GradientStop> stops = gradient_stops(g);
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0], (GradientStop{"50%", "#000000", "1"}));
  EXPECT_EQ(stops[1], (GradientStop{"1", "#000000", ".5"}));
  // Values are compared as texts, so "50%" and "0.5" differ although they mean the same offset.
  EXPECT_NE(stops[0], (GradientStop{"0.5", "#000000", "1"}));
}

TEST(SetGradientStopColor, the_index_is_clamped_and_the_colour_gets_its_hash) {
  // Index -1 is clamped to the first stop and 7 to the last. A missing hash is added without
  // looking at the text, so even a colour name comes out as "#red"; callers should pass hex
  // digits.
  struct Case {
    int index;
    const char* colour;
    const char* first;
    const char* last;
  } cases[] = {{-1, "ff8800", "#ff8800", "#fff"}, {7, "#00ff00", "#000", "#00ff00"}, {1, "red", "#000", "#red"}};
  for (const Case& c : cases) {
    Fixture f(std::string(kTwoStops) + R"~(<rect id="a" fill="url('#g1')"/>)~");
    ASSERT_TRUE(set_gradient_stop_color(f.scene, {f.id("a")}, PaintTarget::fill, c.index, c.colour));
    EXPECT_EQ(f.attr("s0", "stop-color"), c.first);
    EXPECT_EQ(f.attr("s1", "stop-color"), c.last);
    ASSERT_EQ(f.scene.history.size(), 1u);
    EXPECT_EQ(f.scene.history[0].label, "Fill Color");
  }
}

TEST(SetGradientStopColor, a_gradient_shared_by_the_selection_changes_once) {
  Fixture f(std::string(kTwoStops) + R"~(<g id="grp"><rect id="a" stroke="url(#g1)"/><rect id="b" stroke="url(#g1)"/></g>)~");
  ASSERT_TRUE(set_gradient_stop_color(f.scene, {f.id("grp")}, PaintTarget::stroke, 0, "#123456"));
  EXPECT_EQ(f.attr("s0", "stop-color"), "#123456");
  // Both users of g1 lie inside the selected group, so no copy is needed. The two rects lead to
  // the same gradient, which is written once and leaves a single change in the step.
  EXPECT_EQ(f.scene.history.at(0).changes.size(), 1u);
  EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{f.id("grp")});
}

TEST(SetGradientStopColor, a_gradient_others_use_is_copied_for_the_selection) {
  Fixture f(std::string(kTwoStops) + kLinked + R"~(<rect id="a" fill="url(#g1)"/><rect id="b" fill="url(#g1)"/>)~");
  ASSERT_TRUE(set_gradient_stop_color(f.scene, {f.id("a")}, PaintTarget::fill, 1, "#abcdef"));
  EXPECT_EQ(f.attr("s1", "stop-color"), "#fff");  // "b" and g2, which links to it, keep theirs
  EXPECT_EQ(f.attr("b", "fill"), "url(#g1)");
  const std::string fill = f.attr("a", "fill");
  ASSERT_NE(fill, "url(#g1)");
  // The new id is cut out of the url(#...) text to reach the copy.
  const Node* copy = testing::by_element_id(f.scene.root, fill.substr(5, fill.size() - 6));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->children.size(), 2u);
  EXPECT_EQ(copy->children[1].attr("stop-color"), "#abcdef");
  // Ids must be unique in a document, so the copied stops cannot keep s0 and s1.
  EXPECT_NE(copy->children[0].attr("id"), "s0");
  EXPECT_NE(copy->children[1].attr("id"), "s1");
  // Copying, recolouring and repointing form one step, so a single undo takes the copy away and
  // restores the old reference.
  f.scene.undo();
  EXPECT_EQ(f.attr("a", "fill"), "url(#g1)");
  EXPECT_EQ(testing::by_element_id(f.scene.root, fill.substr(5, fill.size() - 6)), nullptr);
}

TEST(SetGradientStopColor, refusals_leave_no_step) {
  Fixture f(std::string(kTwoStops) + kLinked +
            R"~(<rect id="plain" fill="#f00"/><rect id="none" fill="none"/><rect id="two" fill="url(#g1) url(#g1)"/>)~"
            R"~(<rect id="linked" fill="url(#g2)"/><line id="line" fill="url(#g1)"/><rect id="a" fill="url(#g1)"/>)~");
  // An empty selection and an empty colour are both refused.
  EXPECT_FALSE(set_gradient_stop_color(f.scene, {}, PaintTarget::fill, 0, "#fff"));
  EXPECT_FALSE(set_gradient_stop_color(f.scene, {f.id("a")}, PaintTarget::fill, 0, ""));
  // A plain colour, none and a paint with two references lead to no gradient, even when given
  // together.
  EXPECT_FALSE(set_gradient_stop_color(f.scene, {f.id("plain"), f.id("none"), f.id("two")}, PaintTarget::fill, 0, "#fff"));
  EXPECT_FALSE(set_gradient_stop_color(f.scene, {f.id("linked")}, PaintTarget::fill, 0, "#fff"));  // stops only through href
  EXPECT_FALSE(set_gradient_stop_color(f.scene, {f.id("line")}, PaintTarget::fill, 0, "#fff"));    // no fill target
  // The element has a gradient on its fill, but the edit asks for its stroke, which has none.
  EXPECT_FALSE(set_gradient_stop_color(f.scene, {f.id("a")}, PaintTarget::stroke, 0, "#fff"));
  EXPECT_TRUE(f.scene.history.empty());
  EXPECT_EQ(f.attr("s0", "stop-color"), "#000");
}

}  // namespace
}  // namespace svgscene
