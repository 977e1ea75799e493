/*
 * Compound paths and clipping masks are made and released on small scenes, and the resulting tree,
 * attributes, selection and history are checked. The usual order is to save the XML, run the
 * operation, prove undo and redo against that XML, and then inspect the nodes. Nodes are read
 * after the undo and redo, so the assertions see the redone tree. Failing calls are matched by
 * their error text.
 */
#include "vector-engine/objects/clipping_masks.h"
#include "vector-engine/objects/compound_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/tests/outline_measures.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

// Gives the ids q1 to qn that a release hands out to its parts. The size matters to the callers:
// 64 ids are too few for a path of 65 subpaths, while 65 are just enough.
std::vector<std::string> pool(int n) {
  std::vector<std::string> ids;
  for (int i = 1; i <= n; ++i) ids.push_back("q" + std::to_string(i));
  return ids;
}

// Undo gives back the document before byte for byte, redo the one after.
void expect_undo_redo(Scene& scene, const std::string& before) {
  // The state after is taken before the undo, and the scene ends in that same state, so a test can
  // go on inspecting the result. A single undo must reach the text before, which means the whole
  // operation has to be one history step.
  const std::string after = scene.to_xml();
  scene.undo();
  EXPECT_EQ(scene.to_xml(), before);
  scene.redo();
  EXPECT_EQ(scene.to_xml(), after);
}

// The reference points into the live tree, so take it again after an edit, an undo or a redo.
const Node& top(const Scene& scene, std::size_t i) { return scene.svg_root()->children.at(i); }

TEST(CompoundPath, make_joins_outlines_where_the_bottom_was) {
  SceneFixture f(R"svg(<rect id="below" width="1" height="1"/><rect id="r" x="0" y="0" width="10" height="10" fill="red" stroke="blue"/>)svg"
                 R"svg(<g id="layer" transform="translate(100 0)"><path id="p" d="m 2,2 h 4 v 4 z m 10,0 h 2 v 2 z"/></g>)svg"
                 R"svg(<g id="group"><text id="t">x</text></g>)svg");
  const std::string before = f.scene.to_xml();
  // The ids come in reverse document order and one of them has no outline. The result still takes
  // its place and its paint from r, the lowest outline in the document, so the order of the ids
  // does not decide.
  const CompoundResult r = compound_make(f.scene, {f.id("group"), f.id("p"), f.id("r")}, "cp");
  ASSERT_TRUE(r.ok) << r.error;
  expect_undo_redo(f.scene, before);
  const Node& made = top(f.scene, 1);
  EXPECT_EQ(made.id, r.node_id);
  EXPECT_EQ(made.attr("id"), "cp");
  EXPECT_EQ(made.attr("fill-rule"), "evenodd");
  EXPECT_EQ(made.attr("fill"), "red");
  EXPECT_EQ(made.attr("stroke"), "blue");
  EXPECT_EQ(made.end_tag, "</path>");
  // The path's relative data, in the layer's coordinates, lands translated
  // into the root's; its second subpath stays relative to the first.
  const PathData d = parse_path_data(made.attr("d"));
  ASSERT_TRUE(d.ok);
  // Moves have to be absolute once outlines are joined, since a relative m would start from
  // wherever the outline before it ended.
  EXPECT_EQ(made.attr("d").find('m'), std::string::npos);
  // The square gives 100, the triangle with sides of 4 gives 8 and the one with sides of 2 gives
  // 2. After its z the path is back at 2,2, so m 10,0 starts the small triangle at 12,2, or 112,2
  // with the layer's translation, and it holds the point tested next.
  EXPECT_NEAR(testing::exact_area(d), 100 + 8 + 2, 1e-9);
  EXPECT_TRUE(path_contains(d, {113.5, 2.5}, true));
  // The group without an outline stays; the layer lost its path.
  EXPECT_NE(testing::by_element_id(f.scene.root, "group"), nullptr);
  EXPECT_EQ(testing::by_element_id(f.scene.root, "r"), nullptr);
  EXPECT_TRUE(testing::by_element_id(f.scene.root, "layer")->children.empty());
  EXPECT_EQ(f.scene.selection, std::vector<std::uint64_t>{r.node_id});
}

TEST(CompoundPath, make_failures) {
  SceneFixture f(R"svg(<rect id="r" width="10" height="10"/><text id="t">x</text><g id="g"/>)svg");
  EXPECT_EQ(compound_make(f.scene, {f.id("r")}, "cp").error, "need >=2 selected elements");
  // Two ids pass the count check, but neither a text nor an empty group yields an outline, so the
  // call gets as far as the second error.
  EXPECT_EQ(compound_make(f.scene, {f.id("t"), f.id("g")}, "cp").error, "no path data");
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(CompoundPath, release_splits_subpaths) {
  // The L5 5 ahead of the first M belongs to no subpath, and the first part must come out without
  // it.
  SceneFixture f(R"svg(<path id="cp" d=" L5 5 M0 0 L10 0 L10 10 Z M20 20 L30 20 L30 30 Z" fill="red" fill-rule="evenodd" transform="translate(1 2)"/>)svg"
                 R"svg(<path id="rel" d="m 10,10 h 5 v 5 z m 20,0 h 5 v 5 z" style="fill:#00ff00"/><path id="one" d="M0 0 L1 1"/>)svg");
  const std::string before = f.scene.to_xml();
  const ReleaseResult r = compound_release(f.scene, f.id("cp"), pool(64));
  ASSERT_TRUE(r.ok) << r.error;
  expect_undo_redo(f.scene, before);
  ASSERT_EQ(r.node_ids.size(), 2u);
  EXPECT_EQ(top(f.scene, 0).attr("d"), "M0 0 L10 0 L10 10 Z");
  EXPECT_EQ(top(f.scene, 1).attr("d"), "M20 20 L30 20 L30 30 Z");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(top(f.scene, i).attr("fill"), "red");
    EXPECT_EQ(top(f.scene, i).attr("fill-rule"), "evenodd");
    EXPECT_EQ(top(f.scene, i).attr("transform"), "translate(1 2)");
    EXPECT_EQ(top(f.scene, i).attr("id"), "q" + std::to_string(i + 1));
  }
  // Relative data: each part starts where it did in the whole.
  const ReleaseResult rel = compound_release(f.scene, f.id("rel"), pool(64));
  ASSERT_TRUE(rel.ok);
  const Node* second = f.scene.find(rel.node_ids[1]);
  // After z the current point is 10,10 again, so m 20,0 starts the second part at 30,10. Copied
  // out unchanged, the same m would start it at 20,0.
  EXPECT_TRUE(path_contains(parse_path_data(second->attr("d")), {32, 12}, false));
  // The source sets its fill in the style, and the part must still report it as its fill.
  EXPECT_EQ(second->attr("fill"), "#00ff00");

  EXPECT_EQ(compound_release(f.scene, f.id("one"), pool(64)).error, "single subpath");
  std::string many;
  // Builds 65 subpaths, one more than the pool of 64 can name.
  for (int i = 0; i < 65; ++i) many += "M" + std::to_string(i) + " 0 L" + std::to_string(i) + " 1 ";
  SceneFixture g("<path id=\"many\" d=\"" + many + "\"/><rect id=\"r\"/>");
  EXPECT_EQ(compound_release(g.scene, g.id("many"), pool(64)).error, "not enough ids");
  // The parts go in as one insertion, and the compound path leaves.
  const std::string whole = g.scene.to_xml();
  const ReleaseResult parts = compound_release(g.scene, g.id("many"), pool(65));
  ASSERT_TRUE(parts.ok) << parts.error;
  ASSERT_EQ(parts.node_ids.size(), 65u);
  // One history entry holds two changes whatever the number of parts, rather than one for each
  // part.
  ASSERT_EQ(g.scene.history.back().changes.size(), 2u);
  EXPECT_EQ(g.scene.history.back().changes[0]->kind(), ChangeKind::insert_nodes);
  // The parts fill positions 0 to 64, so the rect that followed the compound path is now at 65.
  EXPECT_EQ(top(g.scene, 64).attr("d"), "M64 0 L64 1");
  EXPECT_EQ(top(g.scene, 65).attr("id"), "r");
  expect_undo_redo(g.scene, whole);
  EXPECT_EQ(compound_release(g.scene, g.id("r"), pool(64)).error, "not a <path>");
}

TEST(ClippingMask, make_and_release) {
  SceneFixture f(R"svg(<rect id="a" width="10" height="10"/><rect id="b" x="5" width="10" height="10"/><circle id="c" cx="5" cy="5" r="4"/>)svg");
  const std::string before = f.scene.to_xml();
  // The circle becomes the clip because it is topmost in the document, not because it is named
  // first; the next test names it last with the same outcome. The other shapes keep their document
  // order inside the group.
  const MaskResult m = clip_make(f.scene, {f.id("c"), f.id("b"), f.id("a")}, "grp", "clip");
  ASSERT_TRUE(m.ok) << m.error;
  expect_undo_redo(f.scene, before);
  const Node* svg = f.scene.svg_root();
  // A defs was made as the root's first child, holding the clipPath.
  ASSERT_EQ(svg->children.size(), 2u);
  const Node& defs = svg->children[0];
  EXPECT_EQ(defs.tag, "defs");
  const Node& clip = defs.children.back();
  EXPECT_EQ(clip.id, m.clip_path_node_id);
  // With userSpaceOnUse the clip shape's coordinates are read in the user space of the element
  // that refers to it, not as fractions of its bounding box.
  EXPECT_EQ(clip.attr("clipPathUnits"), "userSpaceOnUse");
  EXPECT_EQ(clip.children.at(0).attr("id"), "c");
  const Node& group = svg->children[1];
  EXPECT_EQ(group.id, m.group_node_id);
  EXPECT_EQ(group.attr("clip-path"), "url(#clip)");
  EXPECT_EQ(group.attr("data-wexo-mask"), "clip");
  ASSERT_EQ(group.children.size(), 2u);
  EXPECT_EQ(group.children[0].attr("id"), "a");
  EXPECT_EQ(group.children[1].attr("id"), "b");

  const std::string masked = f.scene.to_xml();
  const ReleaseResult r = clip_release(f.scene, m.group_node_id);
  ASSERT_TRUE(r.ok) << r.error;
  expect_undo_redo(f.scene, masked);
  const Node* root = f.scene.svg_root();
  // The four children are the defs, which stays although it is now empty, and the three shapes.
  // The clip shape comes back below the shapes it clipped.
  ASSERT_EQ(root->children.size(), 4u);
  EXPECT_TRUE(root->children[0].children.empty());  // the clipPath went
  EXPECT_EQ(root->children[1].attr("id"), "c");
  EXPECT_EQ(root->children[2].attr("id"), "a");
  EXPECT_EQ(root->children[3].attr("id"), "b");
  EXPECT_EQ(r.node_ids.size(), 3u);
}

TEST(ClippingMask, transforms_are_baked_both_ways) {
  SceneFixture f(R"svg(<defs/><g id="layer" transform="translate(10 0)"><rect id="a" width="10" height="10"/></g>)svg"
                 R"svg(<g id="other" transform="scale(2)"><circle id="c" cx="5" cy="5" r="4"/></g>)svg");
  const MaskResult m = clip_make(f.scene, {f.id("a"), f.id("c")}, "grp", "clip");
  ASSERT_TRUE(m.ok);
  // The clip shape leaves a scaled group for the layer's space.
  EXPECT_EQ(f.attr("c", "transform"), "matrix(2,0,0,2,-10,0)");
  EXPECT_FALSE(f.has("a", "transform"));

  // The clip-path names an element that does not exist, and the group can still be released. Its
  // translation is applied after the child's own scale: x becomes 2x + 10, hence the matrix below.
  SceneFixture g(R"svg(<g id="grp" transform="translate(10,0)" clip-path="url(#gone)"><title>t</title><rect id="a" transform="scale(2)"/></g>)svg");
  const ReleaseResult r = clip_release(g.scene, g.id("grp"));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(g.attr("a", "transform"), "matrix(2,0,0,2,10,0)");
  EXPECT_EQ(testing::by_element_id(g.scene.root, "grp"), nullptr);

  SceneFixture h(R"svg(<g id="plain"><rect id="x"/></g>)svg");
  EXPECT_EQ(clip_release(h.scene, h.id("plain")).error, "no clip-path");
  EXPECT_EQ(clip_release(h.scene, h.id("x")).error, "not a <g>");
  EXPECT_EQ(clip_make(h.scene, {h.id("x")}, "g", "c").error, "need >=2 selected elements");
}

}  // namespace
}  // namespace svgscene
