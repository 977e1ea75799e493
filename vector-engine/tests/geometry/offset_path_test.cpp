#include "vector-engine/commands/offset_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/tests/outline_measures.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using testing::SceneFixture;

IdSource counting_ids() {
  auto n = std::make_shared<int>(0);
  return [n] { return "o" + std::to_string(++*n); };
}

const Node& child_at(const Scene& scene, std::uint64_t parent, std::size_t index) {
  return scene.find(parent)->children.at(index);
}

TEST(OffsetPath, rotated_rect_offsets_in_the_parent_above_the_source) {
  SceneFixture f(R"svg(<g id="layer"><rect id="r" x="0" y="0" width="40" height="20" transform="rotate(30)" fill="red"/></g>)svg");
  const std::string before = f.scene.to_xml();
  const OffsetPathResult r = offset_path(f.scene, {f.id("r")}, "miter", counting_ids(), 5);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.created, 1u);
  EXPECT_EQ(r.skipped, 0);
  const Node& made = child_at(f.scene, f.id("layer"), 1);
  EXPECT_EQ(made.id, r.ids[0]);
  EXPECT_EQ(made.attr("id"), "o1");
  EXPECT_EQ(made.find_attr("transform"), nullptr);
  EXPECT_EQ(made.attr("fill"), "red");
  EXPECT_EQ(made.attr("fill-rule"), "evenodd");
  EXPECT_EQ(made.attr("stroke-linejoin"), "miter");
  // The offset of a 40 × 20 rect by 5 with mitred corners is 50 × 30, turned
  // with the rect: its corner lies at the rotated (-5, -5).
  const PathData d = parse_path_data(made.attr("d"));
  EXPECT_NEAR(testing::exact_area(d), 50 * 30, 0.5);
  const Point corner = Mat3::rotate(30).apply({-5, -5});
  EXPECT_LT(path_distance(d, corner), 0.01);
  EXPECT_EQ(f.scene.selection, r.ids);

  const std::string after = f.scene.to_xml();
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);
  f.scene.redo();
  EXPECT_EQ(f.scene.to_xml(), after);
}

TEST(OffsetPath, targets_and_attributes) {
  SceneFixture f(R"svg(<g id="layer"><g id="inner"><circle id="c" cx="50" cy="50" r="10"/></g><text id="t">x</text>)svg"
                 R"svg(<polyline id="pl" points="0 0 30 0" stroke="blue" stroke-linejoin="round"/></g>)svg"
                 R"svg(<rect id="ink" x="0" y="0" width="10" height="10" style="fill:#ff8000;stroke:none" fill-rule=" EVENODD "/>)svg");
  // The layer and a shape inside it selected together offset that shape once.
  const OffsetPathResult r = offset_path(f.scene, {f.id("c"), f.id("layer"), f.id("ink")}, "bevel", counting_ids(), 3);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.created, 3u);
  const Node* circle_offset = f.scene.find(r.ids[0]);
  const Node* band = f.scene.find(r.ids[1]);
  const Node* ink = f.scene.find(r.ids[2]);
  EXPECT_NEAR(testing::exact_area(parse_path_data(circle_offset->attr("d"))), std::acos(-1.0) * 169, 3);
  // An open polyline becomes a closed band of width 6; bevel replaces round.
  EXPECT_NEAR(testing::exact_area(parse_path_data(band->attr("d"))), 30 * 6, 0.5);
  EXPECT_EQ(band->attr("stroke"), "blue");
  EXPECT_EQ(band->attr("stroke-linejoin"), "bevel");
  // Paint stated in the style counts as the shape's own.
  EXPECT_EQ(ink->attr("fill"), "#ff8000");
  EXPECT_EQ(ink->attr("stroke"), "none");
  EXPECT_EQ(ink->find_attr("style"), nullptr);
  EXPECT_EQ(f.scene.history.size(), 1u);

  // "arcs" keeps the source's join, or none.
  const OffsetPathResult arcs = offset_path(f.scene, {f.id("pl"), f.id("ink")}, "arcs", counting_ids(), -3);
  ASSERT_TRUE(arcs.ok);
  EXPECT_EQ(f.scene.find(arcs.ids[0])->attr("stroke-linejoin"), "round");
  EXPECT_EQ(f.scene.find(arcs.ids[1])->find_attr("stroke-linejoin"), nullptr);
}

TEST(OffsetPath, nothing_made_leaves_no_undo_step) {
  SceneFixture f(R"svg(<circle id="c" cx="5" cy="5" r="2"/><text id="t">x</text>)svg");
  const OffsetPathResult shrunk = offset_path(f.scene, {f.id("c")}, "miter", counting_ids(), -5);
  EXPECT_FALSE(shrunk.ok);
  EXPECT_EQ(shrunk.skipped, 1);
  EXPECT_EQ(shrunk.created, 0u);
  EXPECT_TRUE(f.scene.history.empty());
  EXPECT_FALSE(offset_path(f.scene, {f.id("c")}, "miter", counting_ids(), 0).ok);
  EXPECT_FALSE(offset_path(f.scene, {f.id("t")}, "miter", counting_ids(), 2).ok);
  EXPECT_FALSE(offset_path(f.scene, {f.id("c")}, "miter", counting_ids(), NAN).ok);
  EXPECT_TRUE(f.scene.history.empty());
}

}  // namespace
}  // namespace svgscene

namespace svgscene {
namespace {

// The offsets of many shapes of one layer go in as one insertion, each
// right after its shape, so the layer's later shapes move once, not once an
// offset, in document order whatever the order chosen; undo and redo give
// the document back byte for byte.
TEST(OffsetPath, many_shapes_of_one_layer_are_offset_in_one_insertion) {
  constexpr int kShapes = 300;
  std::string shapes = "<g id='layer'>";
  for (int i = 0; i < kShapes; ++i) {
    shapes += "<rect id='r" + std::to_string(i) + "' x='" + std::to_string(i * 30) + "' width='20' height='10'/>";
  }
  SceneFixture f(shapes + "</g>");
  std::vector<std::uint64_t> ids;
  for (int i = kShapes - 1; i >= 0; --i) ids.push_back(f.id(("r" + std::to_string(i)).c_str()));
  const std::string before = f.scene.to_xml();
  const OffsetPathResult r = offset_path(f.scene, ids, "miter", counting_ids(), 2);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.created, static_cast<std::size_t>(kShapes));
  ASSERT_EQ(f.scene.history.size(), 1u);
  ASSERT_EQ(f.scene.history.back().changes.size(), 1u);
  EXPECT_EQ(f.scene.history.back().changes[0]->kind(), ChangeKind::insert_nodes);
  for (int i = 0; i < kShapes; ++i) {
    EXPECT_EQ(child_at(f.scene, f.id("layer"), 2 * i).attr("id"), "r" + std::to_string(i)) << i;
    EXPECT_EQ(child_at(f.scene, f.id("layer"), 2 * i + 1).id, r.ids[static_cast<std::size_t>(i)]) << i;
  }
  const std::string after = f.scene.to_xml();
  f.scene.undo();
  EXPECT_EQ(f.scene.to_xml(), before);
  f.scene.redo();
  EXPECT_EQ(f.scene.to_xml(), after);
}

}  // namespace
}  // namespace svgscene
