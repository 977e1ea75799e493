/*
 * Checks that stroke widths, pattern tiles and user-space gradients follow a scale or move of the
 * elements that use them. The tests open a transaction on a small fixture, hand it to the function
 * with the scene root and the element ids, then commit and read the attributes back. Where nothing
 * should happen, they look at the transaction's change list before the commit. The two settings
 * are different: they live outside a scene, so the test that flips them must put them back.
 */
#include "vector-engine/geometry/paint_adjustments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// The starting values are read before anything is set, so this holds only if no earlier test in
// the same process left a setting changed.
TEST(PaintAdjustments, settings_start_with_strokes_scaling_and_patterns_fixed) {
  EXPECT_TRUE(scale_strokes());
  EXPECT_FALSE(transform_patterns());
  set_scale_strokes(false);
  set_transform_patterns(true);
  EXPECT_FALSE(scale_strokes());
  EXPECT_TRUE(transform_patterns());
  // Puts back the starting values, since the settings outlast this test.
  set_scale_strokes(true);
  set_transform_patterns(false);
}

TEST(PaintAdjustments, stroke_widths_scale_only_where_a_stroke_is_drawn) {
  // "colour" has no width and so scales from SVG's default of 1 to 2, while "width" goes from 3 to
  // 6 although it names no stroke paint. "none" and "bare" gain no attribute, and the non-scaling
  // stroke keeps its 3.
  Fixture f(R"~(<rect id="none" stroke="none"/><rect id="colour" stroke="red"/><rect id="width" stroke-width="3"/>)~"
            R"~(<rect id="fixed" stroke="red" stroke-width="3" vector-effect="non-scaling-stroke"/><rect id="bare"/>)~");
  const std::vector<std::uint64_t> ids{f.id("none"), f.id("colour"), f.id("width"), f.id("fixed"), f.id("bare")};
  Transaction tx = f.scene.begin("Scale");
  // A factor this close to 1 counts as no scaling, so nothing is recorded, not even a rewrite of
  // the same value.
  scale_stroke_widths(f.scene.root, tx, ids, 1.0000005);
  EXPECT_TRUE(tx.changes.changes.empty());
  scale_stroke_widths(f.scene.root, tx, ids, 2);
  f.scene.commit(tx);
  EXPECT_EQ(f.attr("none", "stroke-width"), "");
  EXPECT_EQ(f.attr("colour", "stroke-width"), "2");
  EXPECT_EQ(f.attr("width", "stroke-width"), "6");
  EXPECT_EQ(f.attr("fixed", "stroke-width"), "3");
  EXPECT_EQ(f.attr("bare", "stroke-width"), "");
}

TEST(PaintAdjustments, pattern_tiles_follow_a_scale_once_per_pattern) {
  Fixture f(R"~(<pattern id="p" patternUnits="userSpaceOnUse" patternTransform="translate(1,0)"/>)~"
            R"~(<pattern id="q"/><rect id="a" fill="url(#p)"/><rect id="b" fill="url(#p)"/><rect id="c" fill="url(#q)"/>)~");
  Transaction tx = f.scene.begin("Scale");
  const Mat3 m{2, 0, 0, 2, 5, 5};
  // "a" and "b" share "p", which must be scaled once. The new matrix goes outside the old one: x
  // becomes 2(x+1)+5 = 2x+7 and y becomes 2y+5. A second pass would give 4x+19. "q" is not in user
  // space and stays as it is.
  transform_pattern_fills(f.scene.root, tx, {f.id("a"), f.id("b"), f.id("c")}, m);
  // A default Mat3 must leave the tile where the first call put it.
  transform_pattern_fills(f.scene.root, tx, {f.id("a")}, Mat3{});
  f.scene.commit(tx);
  EXPECT_EQ(f.attr("p", "patternTransform"), "matrix(2,0,0,2,7,5)");
  EXPECT_EQ(f.attr("q", "patternTransform"), "");
}

TEST(PaintAdjustments, user_space_servers_move_with_their_elements) {
  Fixture f(R"~(<defs><linearGradient id="own" gradientUnits="userSpaceOnUse"/>)~"
            R"~(<linearGradient id="shared" gradientUnits="userSpaceOnUse" gradientTransform="scale(2)"><stop id="s"/></linearGradient>)~"
            R"~(<linearGradient id="box"/><pattern id="tile" patternUnits="userSpaceOnUse"/></defs>)~"
            R"~(<rect id="a" fill="url(#own)"/><rect id="b" fill="url(#shared)"/><rect id="stay" fill="url(#shared)"/>)~"
            R"~(<rect id="c" fill="url(#box)"/><g transform="scale(2)"><rect id="d" fill="url(#tile)"/></g>)~");
  RewriteResult moved;
  // "stay" is left out although it uses "shared", which makes that gradient one with both a moved
  // and an unmoved user.
  moved.rewritten = {f.id("a"), f.id("b"), f.id("c"), f.id("d")};
  Transaction tx = f.scene.begin("Move");
  translate_paint_servers(f.scene.root, tx, moved, 10, 4);
  f.scene.commit(tx);
  EXPECT_EQ(f.attr("own", "gradientTransform"), "matrix(1,0,0,1,10,4)");
  EXPECT_EQ(f.attr("box", "gradientTransform"), "");
  // The offset is given outside the group's scale(2), so inside it (10,4) shrinks to (5,2).
  EXPECT_EQ(f.attr("tile", "patternTransform"), "matrix(1,0,0,1,5,2)");
  // The shared gradient stays for "stay"; "b" gets a moved copy placed right after it.
  EXPECT_EQ(f.attr("shared", "gradientTransform"), "scale(2)");
  EXPECT_EQ(f.attr("stay", "fill"), "url(#shared)");
  EXPECT_EQ(f.attr("b", "fill"), "url(#svg_1)");
  // The move is applied after the existing scale(2), so x becomes 2x+10. In the other order the
  // offset would be doubled to (20,8).
  EXPECT_EQ(f.attr("svg_1", "gradientTransform"), "matrix(2,0,0,2,10,4)");
  const Node& defs = f.scene.root.children.at(0).children.at(0);
  // The four original servers plus the copy; index 2 is the place right after "shared".
  ASSERT_EQ(defs.children.size(), 5u);
  EXPECT_EQ(defs.children[2].attr("id"), "svg_1");
  EXPECT_EQ(defs.children[2].children.size(), 1u);
  // Cloned children need new node ids as well, or a lookup by number could reach the original
  // stop.
  EXPECT_NE(defs.children[2].children[0].id, f.id("s"));
  // The copy's stop gets an id of its own: no id occurs twice.
  EXPECT_EQ(defs.children[2].children[0].attr("id"), "svg_2");
  EXPECT_NE(f.scene.to_xml().find(R"~(<linearGradient id="svg_1" gradientUnits="userSpaceOnUse" gradientTransform="matrix(2,0,0,2,10,4)">)~"),
            std::string::npos)
      << f.scene.to_xml();
  f.scene.undo();
  EXPECT_EQ(f.attr("b", "fill"), "url(#shared)");
  // One undo takes out the inserted copy along with the changed references.
  EXPECT_EQ(f.scene.root.children.at(0).children.at(0).children.size(), 4u);
}

TEST(PaintAdjustments, nothing_moves_without_an_offset_or_rewritten_elements) {
  Fixture f(R"~(<linearGradient id="g" gradientUnits="userSpaceOnUse"/><rect id="a" fill="url(#g)"/>)~");
  // Either condition is enough alone: first an offset without elements, then elements with a zero
  // offset.
  Transaction tx = f.scene.begin("Move");
  RewriteResult moved;
  translate_paint_servers(f.scene.root, tx, moved, 1, 1);
  moved.rewritten = {f.id("a")};
  translate_paint_servers(f.scene.root, tx, moved, 0, 0);
  EXPECT_TRUE(tx.changes.changes.empty());
  f.scene.commit(tx);
}

}  // namespace
}  // namespace svgscene
