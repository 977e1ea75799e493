/*
 * Builds blend objects: groups that hold key shapes with generated in-between steps, which can be
 * rebuilt with another step count or released back to the keys. The first test covers the helpers
 * for paints, colours and polyline resampling that such steps depend on. The others run
 * blend_make, blend_set_steps and blend_release on small scenes and inspect the resulting tree.
 * Attributes on the group mark it as a blend and store its step count, so later commands can work
 * from the document alone.
 */
#include "vector-engine/objects/blends.h"

#include <gtest/gtest.h>

#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/objects/blend_interpolation.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using testing::counting_ids;
using testing::first_node;
using testing::SceneFixture;

// Generated steps carry a step attribute and keys do not, which is how they are told apart. The
// blend must exist, since the lookup is dereferenced unchecked, and the pointers refer into the
// scene's tree, so use them before the next edit.
std::vector<const Node*> steps_of(const Scene& scene, std::uint64_t blend) {
  std::vector<const Node*> out;
  for (const Node& child : scene.find(blend)->children) {
    if (!child.attr("data-wexo-blendobj-step").empty()) out.push_back(&child);
  }
  return out;
}

TEST(BlendInterpolation, paints_colours_and_resampling) {
  EXPECT_EQ(blend_paint_property(first_node("<rect/>"), "fill"), "#000000");
  EXPECT_EQ(blend_paint_property(first_node(R"~(<rect fill=""/>)~"), "fill"), "#000000");
  // A blank style declaration counts as unset, so the attribute gets its turn.
  EXPECT_EQ(blend_paint_property(first_node(R"~(<rect style="fill: ;" fill="blue"/>)~"), "fill"), "blue");
  // The semicolon inside the parentheses belongs to the value and does not end the declaration.
  EXPECT_EQ(blend_paint_property(first_node(R"~(<rect style="fill:url(data:a;b)"/>)~"), "fill"), "url(data:a;b)");
  EXPECT_EQ(blend_paint_property(first_node("<rect/>"), "fill-rule"), "");
  EXPECT_EQ(blend_paint_property(first_node("<rect/>"), "stroke-opacity"), "1");

  // Half of 255 is 127.5, which rounds to 128, or 80 in hex.
  EXPECT_EQ(lerp_color("black", "#FFFFFF", 0.5), "#808080");
  // A missing paint cannot be mixed, so the value switches, and exactly 0.5 already belongs to the
  // second end.
  EXPECT_EQ(lerp_color("none", "red", 0.49), "none");
  EXPECT_EQ(lerp_color("none", "red", 0.5), "red");

  // The size assertion leaves only this lambda, which is enough to keep the loop from indexing
  // past a shorter result.
  auto expect = [](const std::vector<Point>& got, const std::vector<Point>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-12) << i;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-12) << i;
    }
  };
  expect(resample_polyline({{{0, 0}, {10, 0}}, false}, 3), {{0, 0}, {5, 0}, {10, 0}});
  // A closed line is 20 long, out and back, and is divided by 3 rather than 2 so that the start is
  // not repeated at the end. The points lie at 0, 6.67 and 13.33; the last is already on the way
  // back, at x = 20 - 13.33 = 6.67.
  expect(resample_polyline({{{0, 0}, {10, 0}}, true}, 3), {{0, 0}, {20.0 / 3, 0}, {20.0 / 3, 0}});
  // With no length to divide, the single place is repeated; with no points at all, the origin
  // stands in.
  expect(resample_polyline({{{2, 2}, {2, 2}, {2, 2}}, false}, 2), {{2, 2}, {2, 2}});
  expect(resample_polyline({{}, false}, 2), {{0, 0}, {0, 0}});
  expect(resample_polyline({{{0, 0}, {10, 0}}, false}, 1), {{0, 0}});
  EXPECT_TRUE(resample_polyline({{{0, 0}, {10, 0}}, false}, 0).empty());
}

TEST(Blends, step_counts_are_held_and_read_back) {
  struct Case {
    const char* stored;
    int steps;
  } cases[] = {{"12.9", 12}, {"0", 1}, {"", 8}, {"many", 8}, {"300", 256}, {"-4", 1}};
  // Numbers lose their fraction and are held within 1 to 256, while text that is no number falls
  // back to 8.
  for (const Case& c : cases) {
    const Node node = first_node(std::string(R"~(<g data-wexo-blendobj="1" data-wexo-blendobj-steps=")~") + c.stored + "\"/>");
    EXPECT_EQ(blend_caps_steps(node), c.steps) << c.stored;
  }
  // -1 means that the node is not a blend. In the next case the marker is "x", so its value need
  // not be 1.
  EXPECT_EQ(blend_caps_steps(first_node("<g/>")), -1);
  EXPECT_EQ(blend_caps_steps(first_node(R"~(<g data-wexo-blendobj="x"/>)~")), 8);

  for (auto [asked, applied] : {std::pair{0, 1}, {-3, 1}, {300, 256}}) {
    SceneFixture f(R"~(<rect id="a" width="10" height="10"/><rect id="b" x="20" width="10" height="10"/>)~");
    const BlendResult r = blend_make(f.scene, {f.id("a"), f.id("b")}, counting_ids(), asked);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.steps, applied);
    // Two keys have one gap, so the number of steps made equals the steps per gap.
    EXPECT_EQ(r.count, applied);
    EXPECT_EQ(f.scene.find(r.blend)->attr("data-wexo-blendobj-steps"), std::to_string(applied));
  }
}

TEST(Blends, make_then_release_restores_the_keys) {
  SceneFixture f(R"~(<g id="L1" transform="translate(10,0)"><rect id="a" width="10" height="10" fill="#000000"/></g>)~"
                 R"~(<g id="L2"><rect id="b" x="40" width="10" height="10" fill="#FFFFFF" transform="translate(0,5)"/>)~"
                 R"~(<rect id="c" x="80" width="10" height="10" fill="#FF0000"/></g>)~");
  // Recorded first, because making the blend moves the keys under a new parent and rewrites their
  // transforms.
  const Mat3 wa = world_transform(f.scene.root, f.id("a"));
  const Mat3 wb = world_transform(f.scene.root, f.id("b"));
  EXPECT_TRUE(blend_caps_a(f.scene, {f.id("a"), f.id("b")}));
  EXPECT_FALSE(blend_caps_a(f.scene, {f.id("a"), f.id("L2")}));
  const std::string before = f.scene.to_xml();
  // The keys are passed backwards, yet the children below come out in document order.
  const BlendResult r = blend_make(f.scene, {f.id("c"), f.id("b"), f.id("a")}, counting_ids(), 4);
  ASSERT_TRUE(r.ok);
  // Three keys leave two gaps of four steps each. With the keys that makes 11 children, and the
  // keys sit at 0, 5 and 10.
  EXPECT_EQ(r.count, 8);
  EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{r.blend});
  const Node* blend = f.scene.find(r.blend);
  // The group takes the first id from the source, so the first step gets new2.
  EXPECT_EQ(blend->attr("id"), "new1");
  ASSERT_EQ(blend->children.size(), 11u);
  EXPECT_EQ(blend->children[0].id, f.id("a"));
  EXPECT_EQ(blend->children[5].id, f.id("b"));
  EXPECT_EQ(blend->children[10].id, f.id("c"));
  EXPECT_EQ(blend_caps_b(f.scene, {f.id("a"), r.blend}), r.blend);
  // Keys draw where they drew; the blend object sits in the first key's layer.
  const Mat3 na = world_transform(f.scene.root, f.id("a"));
  const Mat3 nb = world_transform(f.scene.root, f.id("b"));
  EXPECT_NEAR(na.e, wa.e, 1e-9);
  EXPECT_NEAR(nb.e, wb.e, 1e-9);
  EXPECT_NEAR(nb.f, wb.f, 1e-9);
  EXPECT_EQ(f.attr("a", "transform"), "");
  // The blend inherits translate(10,0) from L1, which b did not have before. Taking it off again
  // turns translate(0,5) into an offset of (-10,5).
  EXPECT_EQ(f.attr("b", "transform"), "matrix(1,0,0,1,-10,5)");
  // The first step of the black-white pair: a fifth of the way.
  EXPECT_EQ(to_xml(blend->children[1]),
            R"~(<path d="M6,1L16,1L16,11L6,11Z" id="new2" data-wexo-blendobj-step="1" fill="#333333"/>)~");

  const std::string made = f.scene.to_xml();
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);
  f.scene.redo();
  EXPECT_EQ(f.scene.to_xml(), made);

  const BlendResult released = blend_release(f.scene, {r.blend});
  ASSERT_TRUE(released.ok);
  // Release counts the keys it frees, not the steps it deletes.
  EXPECT_EQ(released.count, 3);
  EXPECT_EQ(released.ids, (std::vector<std::uint64_t>{f.id("a"), f.id("b"), f.id("c")}));
  EXPECT_EQ(f.scene.find(r.blend), nullptr);
  EXPECT_NEAR(world_transform(f.scene.root, f.id("b")).f, wb.f, 1e-9);
  EXPECT_EQ(f.scene.selection, released.ids);
  // After the release a is an ordinary shape, so there is no blend to act on.
  EXPECT_FALSE(blend_release(f.scene, {f.id("a")}).ok);
}

TEST(Blends, different_outlines_blend_by_polylines) {
  // A rectangle and a circle have no matching segments to pair up, so the steps run through
  // resampled points.
  SceneFixture f(R"~(<rect id="a" width="10" height="10"/><circle id="b" cx="50" cy="5" r="5"/>)~");
  const BlendResult r = blend_make(f.scene, {f.id("a"), f.id("b")}, counting_ids(), 3);
  ASSERT_TRUE(r.ok);
  for (const Node* step : steps_of(f.scene, r.blend)) {
    const std::string d = step->attr("d");
    EXPECT_EQ(d.back(), 'Z') << d;
    const PathData path = parse_path_data(d);
    EXPECT_GE(path.segments.size(), 17u) << d;
    EXPECT_LE(path.segments.size(), 402u) << d;
  }
}

TEST(Blends, paints_mix_or_switch_at_the_middle) {
  // Three steps lie at 0.25, 0.5 and 0.75. At the first, opacity is 1 - 0.25 * 0.5 = 0.875, while
  // fill and stroke still follow a.
  SceneFixture f(R"~(<rect id="a" width="10" height="10" fill="none"/>)~"
                 R"~(<rect id="b" x="20" width="10" height="10" fill="#FF0000" stroke="blue" stroke-width="3" stroke-linecap="round" opacity="0.5"/>)~");
  const BlendResult r = blend_make(f.scene, {f.id("a"), f.id("b")}, counting_ids(), 3);
  ASSERT_TRUE(r.ok);
  const std::vector<const Node*> steps = steps_of(f.scene, r.blend);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0]->attr("fill"), "none");
  EXPECT_FALSE(steps[0]->find_attr("stroke"));
  EXPECT_FALSE(steps[0]->find_attr("stroke-width"));
  EXPECT_EQ(steps[0]->attr("opacity"), "0.875");
  EXPECT_FALSE(steps[0]->find_attr("fill-opacity"));
  EXPECT_EQ(steps[1]->attr("fill"), "#FF0000");
  EXPECT_EQ(steps[1]->attr("stroke"), "blue");
  // The width is that of the only stroked key; averaging with a default width of 1 would give 2.
  EXPECT_EQ(steps[1]->attr("stroke-width"), "3");
  EXPECT_EQ(steps[1]->attr("stroke-linecap"), "round");
  EXPECT_FALSE(steps[1]->find_attr("stroke-opacity"));
}

TEST(Blends, keys_stay_within_the_first_keys_viewport) {
  SceneFixture f(R"~(<rect id="a" width="10" height="10"/><rect id="b" x="20" width="10" height="10"/>)~"
                 R"~(<svg viewBox="0 0 20 20" width="40" height="40"><rect id="c" width="50%" height="50%"/></svg>)~");
  EXPECT_FALSE(blend_caps_a(f.scene, {f.id("a"), f.id("c")}));
  // c lies in a nested viewport, so it is passed over while a and b still blend: two keys and one
  // step.
  const BlendResult r = blend_make(f.scene, {f.id("a"), f.id("b"), f.id("c")}, counting_ids(), 1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(f.scene.find(r.blend)->children.size(), 3u);
  EXPECT_NE(f.scene.find(f.id("c")), nullptr);
}

TEST(Blends, options_rebuild_and_refusals) {
  SceneFixture f(R"~(<rect id="a" width="10" height="10"/><rect id="b" x="20" width="10" height="10"/><text id="t">x</text>)~");
  // Text is no key here, which leaves only one.
  EXPECT_FALSE(blend_make(f.scene, {f.id("a"), f.id("t")}, counting_ids(), 3).ok);
  EXPECT_FALSE(blend_set_steps(f.scene, {f.id("a")}, counting_ids(), 3).ok);
  EXPECT_TRUE(f.scene.history.empty());
  const BlendResult r = blend_make(f.scene, {f.id("a"), f.id("b")}, counting_ids(), 2);
  ASSERT_TRUE(r.ok);
  // The blend is found although a key comes first in the list. Its two old steps are replaced, so
  // the count is 5 and not 7.
  const BlendResult more = blend_set_steps(f.scene, {f.id("a"), r.blend}, counting_ids(), 5);
  ASSERT_TRUE(more.ok);
  EXPECT_EQ(more.count, 5);
  EXPECT_EQ(steps_of(f.scene, r.blend).size(), 5u);

  // With one key left, the steps go and the command still commits.
  Transaction tx = f.scene.begin("drop a key");
  tx.remove(f.id("b"));
  f.scene.commit(tx);
  const BlendResult single = blend_set_steps(f.scene, {r.blend}, counting_ids(), 5);
  ASSERT_TRUE(single.ok);
  EXPECT_EQ(single.count, 0);
  EXPECT_TRUE(steps_of(f.scene, r.blend).empty());
}

}  // namespace
}  // namespace svgscene
