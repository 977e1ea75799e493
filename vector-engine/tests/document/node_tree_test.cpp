/*
 * Checks the walks that find parents, descendants and world transforms in a node tree, the index
 * that answers the same questions, and the allocator that picks unused ids. The walks serve as the
 * reference: index and walk are asked about the same ids and must agree. The allocator tests parse
 * a document that already uses some ids and check which names come next, also when two sources
 * draw on one allocator.
 */
#include "vector-engine/geometry/node_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_index.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/scene/svg_reader.h"

namespace svgscene {
namespace {

TEST(NodeTree, parents_indices_and_descendants) {
  // Ids in document order: root 1, svg 2, g 3, rect 4, circle 5, text 6, "x" 7.
  Document doc = parse_svg("<svg><g><rect/><circle/></g><text>x</text></svg>");
  std::uint64_t parent = 0;
  std::size_t index = 0;
  ASSERT_TRUE(find_parent_index(doc.root, 5, &parent, &index));
  EXPECT_EQ(parent, 3u);
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(find_parent_index(doc.root, 1, &parent, &index));  // the root has no parent below itself
  EXPECT_FALSE(find_parent_index(doc.root, 99, &parent, &index));
  ASSERT_NE(find_parent(doc.root, 4), nullptr);
  EXPECT_EQ(find_parent(doc.root, 4)->id, 3u);
  EXPECT_EQ(find_parent(doc.root, 99), nullptr);

  std::vector<std::uint64_t> ids;
  child_ids(doc.root, ids);
  // Descendants come in preorder and the starting node is left out, so the root's own id 1 is
  // missing.
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{2, 3, 4, 5, 6, 7}));

  // Works on a copy, since clearing the ids in doc itself would wipe the numbers the checks above
  // rely on.
  Node copy = doc.root.children.at(0);
  clear_ids(copy);
  ids.clear();
  child_ids(copy, ids);
  EXPECT_EQ(copy.id, 0u);
  // Parentheses make five zeros, one each for g, rect, circle, text and "x"; braces would make the
  // two values 5 and 0.
  EXPECT_EQ(ids, (std::vector<std::uint64_t>(5, 0)));
}

TEST(NodeTree, index_answers_like_the_walks) {
  Document doc = parse_svg(R"~(<svg><g transform="translate(5,0)"><g transform="scale(2)"><rect id="r"/></g></g></svg>)~");
  const NodeIndex index(doc.root);
  for (std::uint64_t id = 1; id <= 5; ++id) {
    // Compares addresses: the index must hand out the node in the tree itself, not a copy, so doc
    // has to outlive what it returns.
    EXPECT_EQ(index.find(id), doc.root.find(id));
    EXPECT_EQ(index.parent(id), find_parent(doc.root, id)) << id;
    const Mat3 want = world_transform(doc.root, id);
    const Mat3 got = index.world_transform(id);
    // Translation and scaling leave b and c at zero, so the other four entries decide.
    EXPECT_TRUE(got.a == want.a && got.d == want.d && got.e == want.e && got.f == want.f) << id;
  }
  // The translation lies outside the scale, so e stays 5; multiplied in the other order it would
  // be 10.
  EXPECT_EQ(index.world_transform(5).e, 5);
  EXPECT_EQ(index.world_transform(5).a, 2);
  EXPECT_EQ(index.find(42), nullptr);
  EXPECT_TRUE(index.world_transform(42).is_identity());
}

TEST(IdAllocator, ids_skip_those_in_use_under_the_prefix) {
  // Counting starts at 1 and passes over ids in use at any depth: with svg_1 and svg_3 taken, the
  // next are 2, 4 and 5. A usable nonce goes between prefix and number, so svg_1 does not block
  // svg_k7_1.
  struct Case {
    const char* svg;
    std::vector<const char*> ids;
  } cases[] = {
      {"<g/>", {"svg_1", "svg_2"}},
      {R"~(<svg><rect id="svg_1"/><defs><g><stop id="svg_3"/></g></defs></svg>)~", {"svg_2", "svg_4", "svg_5"}},
      {R"~(<svg nonce="k7"><rect id="svg_1"/></svg>)~", {"svg_k7_1", "svg_k7_2"}},
      {R"~(<svg nonce=""><rect id=""/></svg>)~", {"svg_1"}},
      // A nonce that cannot be part of a name would make ids no reference can reach.
      {R"~(<svg nonce="a b#"><rect/></svg>)~", {"svg_1"}},
      {R"~(<svg nonce="x&quot;y"/>)~", {"svg_1"}},
      {R"~(<svg nonce="k-7.z_"/>)~", {"svg_k-7.z__1"}},
      {R"~(<svg><symbol><rect id="svg_1"/></symbol></svg>)~", {"svg_2"}},
  };
  for (const auto& c : cases) {
    const Document doc = parse_svg(c.svg);
    IdAllocator ids(doc.root);
    for (const char* want : c.ids) EXPECT_EQ(ids.next(), want) << c.svg;
  }
}

TEST(IdAllocator, sources_of_one_allocator_never_repeat_an_id) {
  Scene scene(parse_svg(R"~(<svg><rect id="svg_2"/></svg>)~"));
  std::shared_ptr<IdAllocator> shared = make_id_allocator(scene);
  const IdSource first = id_source(shared);
  const IdSource second = id_source(shared);
  shared.reset();  // the sources keep it alive
  // The document holds svg_2 and both sources advance one count, so their calls together give 1,
  // 3, 4.
  EXPECT_EQ(first(), "svg_1");
  EXPECT_EQ(second(), "svg_3");
  EXPECT_EQ(first(), "svg_4");
}

TEST(WorldTransform, through_the_scene_index_matches_the_walk) {
  Scene scene(parse_svg(R"~(<svg><g transform="translate(5,0)"><g transform="scale(2)"><rect id="r" transform="rotate(90)"/></g></g></svg>)~"));
  std::vector<std::uint64_t> ids;
  child_ids(scene.root, ids);
  for (std::uint64_t id : ids) {
    const Mat3 walked = world_transform(scene.root, id);
    // The first argument picks the overload: a node is walked, the scene goes through its index.
    // The rotation makes b and c nonzero, so all six entries matter here.
    const Mat3 indexed = world_transform(scene, id);
    EXPECT_TRUE(walked.a == indexed.a && walked.b == indexed.b && walked.c == indexed.c && walked.d == indexed.d &&
                walked.e == indexed.e && walked.f == indexed.f) << id;
  }
  EXPECT_TRUE(world_transform(scene, 4242).is_identity());
}

}  // namespace
}  // namespace svgscene
