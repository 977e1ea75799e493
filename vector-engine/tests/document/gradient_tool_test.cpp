/*
 * Commits the results of dragging a gradient line: a new gradient for one element, a shared one
 * for several, or changed coordinates on an existing one. New gradients for a single element use
 * box fractions, while those for several use user space, adjusted for elements under other
 * transforms. Coordinate edits touch the fields that were set, and they copy the gradient first if
 * elements outside the dragged ones use it. Accepted commits add an undo step and refused ones do
 * not.
 */
#include "vector-engine/effects/gradient_tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

TEST(GradientCommitSingle, a_drag_adds_a_two_stop_box_gradient) {
  Fixture f(R"~(<rect id="r" style="fill:red;stroke:blue"/>)~");
  // The empty colour selects the default first stop #808080, and the second stop is white. The
  // four numbers are fractions of the element's box.
  const GradientToolResult r = gradient_commit_single(f.scene, f.id("r"), PaintTarget::fill, "", "g1", 0, 0.5, 1, 0.5);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.gradient_id, "g1");
  EXPECT_EQ(to_xml(*f.scene.find(r.gradient)),
            R"~(<linearGradient gradientUnits="objectBoundingBox" x1="0" y1="0.5" x2="1" y2="0.5" id="g1">)~"
            R"~(<stop offset="0" stop-color="#808080"/><stop offset="1" stop-color="#ffffff"/></linearGradient>)~");
  EXPECT_EQ(f.attr("r", "fill"), "url(#g1)");
  // The style fill would override the new attribute, so it is removed while the stroke declaration
  // stays.
  EXPECT_EQ(f.attr("r", "style"), "stroke: blue;");
  ASSERT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history[0].label, "Gradient Tool");

  // Coordinates are rounded to five decimals: 0.123456 becomes 0.12346, and -0.000004 becomes 0
  // without a minus sign. Taking out the stroke empties the style, so the whole attribute
  // disappears.
  gradient_commit_single(f.scene, f.id("r"), PaintTarget::stroke, "#123456", "g2", 0.123456, -0.000004, 1, 1);
  EXPECT_EQ(f.attr("g2", "x1"), "0.12346");
  EXPECT_EQ(f.attr("g2", "y1"), "0");
  EXPECT_EQ(f.attr("r", "stroke"), "url(#g2)");
  EXPECT_FALSE(f.has("r", "style"));

  const GradientToolResult bad = gradient_commit_single(f.scene, 424242, PaintTarget::fill, "", "g3", 0, 0, 1, 1);
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.error, "bad element");
  // The count is still the two earlier commits, so the refused call added nothing.
  EXPECT_EQ(f.scene.history.size(), 2u);
}

TEST(GradientCommitMulti, one_user_space_gradient_for_the_elements_that_resolve) {
  Fixture f(R"~(<rect id="a"/><rect id="b"/><rect id="c"/>)~");
  // The minimum of two applies after unknown ids are dropped: of the two given here, one resolves.
  const GradientToolResult few = gradient_commit_multi(f.scene, {f.id("a"), 424242}, PaintTarget::fill, "", "g1", 0, 0, 10, 0);
  EXPECT_FALSE(few.ok);
  EXPECT_EQ(few.error, "multi gradient needs >= 2 elements");
  EXPECT_FALSE(gradient_commit_multi(f.scene, {}, PaintTarget::fill, "", "g1", 0, 0, 10, 0).ok);
  EXPECT_TRUE(f.scene.history.empty());

  const GradientToolResult r =
      gradient_commit_multi(f.scene, {f.id("a"), 424242, f.id("c")}, PaintTarget::fill, "red", "g1", 0, 0, 10, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(f.attr("g1", "gradientUnits"), "userSpaceOnUse");
  // Both elements draw in the root user space, so the drag coordinates fit as they are.
  EXPECT_FALSE(f.has("g1", "gradientTransform"));
  EXPECT_EQ(f.attr("a", "fill"), "url(#g1)");
  EXPECT_EQ(f.attr("b", "fill"), "");
  EXPECT_EQ(f.attr("c", "fill"), "url(#g1)");
}

TEST(GradientCommitMulti, transformed_elements_get_the_drag_in_their_own_coordinates) {
  // The two rects in the group share one user space, shifted by 50 against that of the first rect,
  // so they share a second gradient.
  Fixture f(R"~(<rect id="a"/><g transform="translate(50,0)"><rect id="b"/><rect id="c"/></g>)~");
  const GradientToolResult r =
      gradient_commit_multi(f.scene, {f.id("a"), f.id("b"), f.id("c")}, PaintTarget::fill, "", "g1", 0, 0, 100, 0);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(f.attr("a", "fill"), "url(#g1)");
  const std::string b = f.attr("b", "fill");
  ASSERT_NE(b, "url(#g1)");
  EXPECT_EQ(f.attr("c", "fill"), b);
  const std::string id = b.substr(5, b.size() - 6);
  // The copy keeps the drag coordinates, and the inverse of the group's shift goes into
  // gradientTransform. The end point 100 maps to 50 inside the group, which is drawn at 100 again.
  EXPECT_EQ(f.attr(id.c_str(), "x2"), "100");
  EXPECT_EQ(f.attr(id.c_str(), "gradientTransform"), "matrix(1,0,0,1,-50,0)");
  EXPECT_EQ(f.scene.history.size(), 1u);
}

TEST(GradientCommitCoords, writes_only_what_was_dragged) {
  Fixture f(R"~(<defs><linearGradient id="g" x1="0" x2="1" gradientTransform="rotate(5)"/><pattern id="p"/></defs>)~"
            R"~(<rect id="r" fill="url(#g)"/>)~");
  // Fields left unset are not written, so x1 and the existing transform survive a drag of x2.
  GradientCoords coords;
  coords.x2 = 0.75;
  ASSERT_TRUE(gradient_commit_coords(f.scene, f.id("g"), coords));
  EXPECT_EQ(f.attr("g", "x2"), "0.75");
  EXPECT_EQ(f.attr("g", "x1"), "0");
  EXPECT_EQ(f.scene.history.back().label, "Gradient Tool");

  GradientCoords units;
  units.gradient_units = "userSpaceOnUse";
  units.clear_transform = true;
  ASSERT_TRUE(gradient_commit_coords(f.scene, f.id("g"), units));
  EXPECT_EQ(f.attr("g", "gradientUnits"), "userSpaceOnUse");
  EXPECT_FALSE(f.has("g", "gradientTransform"));

  const std::size_t steps = f.scene.history.size();
  // The transform is already gone, so this request changes nothing and must return false rather
  // than record an empty step.
  GradientCoords clear_only;
  clear_only.clear_transform = true;
  EXPECT_FALSE(gradient_commit_coords(f.scene, f.id("g"), clear_only));  // nothing left to clear
  EXPECT_FALSE(gradient_commit_coords(f.scene, f.id("g"), GradientCoords{}));
  // The id belongs to a pattern, which is refused even with valid coordinates.
  EXPECT_FALSE(gradient_commit_coords(f.scene, f.id("p"), coords));
  EXPECT_EQ(f.scene.history.size(), steps);
}

TEST(GradientCommitCoords, a_gradient_others_use_is_copied_for_the_dragged_elements) {
  Fixture f(R"~(<defs><radialGradient id="g"><stop id="s0" offset="0"/><stop offset="1"/></radialGradient></defs>)~"
            R"~(<rect id="a" fill="url(#g)"/><rect id="b" fill="url(#g)"/>)~");
  GradientCoords coords;
  coords.cx = 0.25;
  // Receives the node that was actually edited. A tool that goes on dragging must use this id,
  // because after a copy it is no longer the one passed in.
  std::uint64_t written = 0;
  ASSERT_TRUE(gradient_commit_coords(f.scene, f.id("g"), coords, {f.id("a")}, PaintTarget::fill, &written));
  EXPECT_NE(written, f.id("g"));
  EXPECT_FALSE(f.has("g", "cx"));
  EXPECT_EQ(f.attr("b", "fill"), "url(#g)");
  const Node* copy = f.scene.find(written);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->attr("cx"), "0.25");
  EXPECT_EQ(f.attr("a", "fill"), "url(#" + copy->attr("id") + ")");
  // The copied stop gets a different id, since s0 still belongs to the original.
  EXPECT_NE(copy->children.at(0).attr("id"), "s0");
  EXPECT_EQ(f.scene.history.size(), 1u);
  // Once alone with its gradient, the element's drags write into it.
  std::uint64_t again = 0;
  ASSERT_TRUE(gradient_commit_coords(f.scene, written, coords, {f.id("a")}, PaintTarget::fill, &again));
  EXPECT_EQ(again, written);
  // Two undos are enough to get back past both commits to the shared gradient.
  f.scene.undo();
  f.scene.undo();
  EXPECT_EQ(f.attr("a", "fill"), "url(#g)");
}

}  // namespace
}  // namespace svgscene
