#include "vector-engine/scene/node_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/worker_pool.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using testing::by_element_id;

// The elements' "id" attributes with their nesting, as "a(a1 a2) b".
std::string shape(const Node& node) {
  std::string out;
  for (const Node& child : node.children) {
    if (child.type != NodeType::element) continue;
    if (!out.empty()) out += ' ';
    out += child.attr("id");
    if (std::string inner = shape(child); !inner.empty()) out += "(" + inner + ")";
  }
  return out;
}

// Every id ever handed out, and a few beyond, is found where the pre-order walk
// finds it (or missing where the walk finds nothing), through both lookups.
void expect_lookups_match_walks(Scene& scene, const std::string& when) {
  const Scene& reader = scene;
  for (std::uint64_t id = 0; id <= scene.next_id + 2; ++id) {
    EXPECT_EQ(scene.find(id), scene.root.find(id)) << when << ", id " << id;
    EXPECT_EQ(reader.find(id), reader.root.find(id)) << when << ", id " << id << " (const)";
  }
}

Node group(const char* element_id, std::vector<Node> children) {
  Node g = make_element("g", {{"id", element_id}});
  g.self_closing = false;
  g.tail = ">";
  g.end_tag = "</g>";
  g.children = std::move(children);
  return g;
}

Node rect(const char* element_id) { return make_element("rect", {{"id", element_id}}); }

using Ids = std::map<std::string, std::uint64_t>;

TEST(NodeLookup, finds_stay_right_across_structural_edits_undo_and_redo) {
  Scene scene(parse_svg(
      "<svg><g id='a'><rect id='a1'/><rect id='a2'/><g id='a3'><rect id='a31'/></g></g>"
      "<g id='b'><rect id='b1'/></g></svg>"));
  Ids ids;
  for (const char* name : {"a", "a1", "a2", "a3", "a31", "b", "b1"}) ids[name] = by_element_id(scene.root, name)->id;
  const std::uint64_t svg = scene.root.children.at(0).id;

  auto commit = [](Scene& s, const std::function<void(Transaction&)>& edit) {
    Transaction txn = s.begin("Edit");
    edit(txn);
    s.commit(txn);
  };

  struct Step {
    const char* edit;
    std::function<void(Scene&, Ids&)> run;
    const char* shape;
  };
  const Step steps[] = {
      {"insert a group with children at the front of b",
       [&](Scene& s, Ids& id) {
         commit(s, [&](Transaction& t) { id["n"] = t.insert(id["b"], 0, group("n", {rect("n1"), rect("n2")})); });
       },
       "a(a1 a2 a3(a31)) b(n(n1 n2) b1)"},
      {"move a group with its child into another parent",
       [&](Scene& s, Ids& id) { commit(s, [&](Transaction& t) { EXPECT_TRUE(t.move(id["a3"], id["b"], 1)); }); },
       "a(a1 a2) b(n(n1 n2) a3(a31) b1)"},
      {"remove one child and move its sibling away in one step",
       [&](Scene& s, Ids& id) {
         commit(s, [&](Transaction& t) {
           EXPECT_TRUE(t.remove(id["a1"]));
           EXPECT_TRUE(t.move(id["a2"], id["b"], 9));
           EXPECT_TRUE(t.set_attr(id["a31"], "fill", "red"));
         });
       },
       "a b(n(n1 n2) a3(a31) b1 a2)"},
      {"move a layer into its former sibling",
       [&](Scene& s, Ids& id) { commit(s, [&](Transaction& t) { EXPECT_TRUE(t.move(id["b"], id["a"], 0)); }); },
       "a(b(n(n1 n2) a3(a31) b1 a2))"},
      {"undo", [](Scene& s, Ids&) { s.undo(); }, "a b(n(n1 n2) a3(a31) b1 a2)"},
      {"undo twice",
       [](Scene& s, Ids&) {
         s.undo();
         s.undo();
       },
       "a(a1 a2 a3(a31)) b(n(n1 n2) b1)"},
      {"redo", [](Scene& s, Ids&) { s.redo(); }, "a(a1 a2) b(n(n1 n2) a3(a31) b1)"},
      {"roll back a removal and an insert, finding nodes in between",
       [&](Scene& s, Ids& id) {
         Transaction t = s.begin("Edit");
         EXPECT_TRUE(t.remove(id["n"]));
         const std::uint64_t added = t.insert(id["a"], 0, group("x", {rect("x1")}));
         EXPECT_EQ(s.find(added), s.root.find(added));
         EXPECT_EQ(s.find(id["n1"]), nullptr);
         EXPECT_EQ(s.find(id["b1"]), s.root.find(id["b1"]));
         t.rollback();
       },
       "a(a1 a2) b(n(n1 n2) a3(a31) b1)"},
      {"drop an open transaction that moved a node",
       [&](Scene& s, Ids& id) {
         Transaction t = s.begin("Edit");
         EXPECT_TRUE(t.move(id["a31"], id["a"], 0));
       },
       "a(a1 a2) b(n(n1 n2) a3(a31) b1)"},
      {"undo to the start",
       [](Scene& s, Ids&) {
         while (s.position > 0) s.undo();
       },
       "a(a1 a2 a3(a31)) b(b1)"},
      {"redo to the end",
       [](Scene& s, Ids&) {
         while (s.position < s.history.size()) s.redo();
       },
       "a(b(n(n1 n2) a3(a31) b1 a2))"},
      {"insert a copy that keeps the ids of its original, ahead of it",
       [&](Scene& s, Ids& id) {
         commit(s, [&](Transaction& t) { t.insert(svg, 0, *s.find(id["a3"])); });
       },
       "a3(a31) a(b(n(n1 n2) a3(a31) b1 a2))"},
      {"remove by a twin id: the first in pre-order goes",
       [&](Scene& s, Ids& id) { commit(s, [&](Transaction& t) { EXPECT_TRUE(t.remove(id["a3"])); }); },
       "a(b(n(n1 n2) a3(a31) b1 a2))"},
      {"undo the removal of the copy", [](Scene& s, Ids&) { s.undo(); }, "a3(a31) a(b(n(n1 n2) a3(a31) b1 a2))"},
      {"undo the copy", [](Scene& s, Ids&) { s.undo(); }, "a(b(n(n1 n2) a3(a31) b1 a2))"},
  };

  expect_lookups_match_walks(scene, "at the start");
  for (const Step& step : steps) {
    step.run(scene, ids);
    EXPECT_FALSE(scene.in_transaction) << step.edit;
    EXPECT_EQ(shape(scene.root.children.at(0)), step.shape) << step.edit;
    expect_lookups_match_walks(scene, step.edit);
  }
}

TEST(NodeLookup, structure_changed_outside_the_scene_is_found_again) {
  Scene scene(parse_svg("<svg><g id='a'><rect id='a1'/><rect id='a2'/></g><g id='b'/></svg>"));
  const std::uint64_t a1 = by_element_id(scene.root, "a1")->id;
  ASSERT_NE(scene.find(a1), nullptr);

  // A node taken out directly: its recorded place no longer holds it.
  Node& layer = scene.root.children.at(0).children.at(0);
  layer.children.erase(layer.children.begin());
  expect_lookups_match_walks(scene, "after a direct erase");

  // A node added directly is announced.
  Node added = rect("c");
  added.id = scene.next_id++;
  scene.root.children.at(0).children.at(1).children.push_back(std::move(added));
  scene.structure_changed();
  expect_lookups_match_walks(scene, "after a direct insert");

  // A root replaced by assignment is noticed even before the history is reset.
  scene.root = parse_svg("<svg><g id='z'><rect id='z1'/><rect id='z2'/><rect id='z3'/></g></svg>").root;
  expect_lookups_match_walks(scene, "after replacing the root");
}

TEST(NodeLookup, edits_through_the_lookup_keep_the_index_without_rebuilding_it) {
  Document doc = parse_svg(
      "<svg><g><g><rect/><rect/><g><rect/><rect/></g></g><rect/><g><rect/><g><rect/></g></g></g>"
      "<g><rect/><rect/><rect/></g><defs><linearGradient><stop/><stop/></linearGradient></defs></svg>");
  std::vector<std::uint64_t> ids;
  for (std::uint64_t id = doc.root.id + 1; id <= max_node_id(doc.root); ++id) ids.push_back(id);
  NodeLookup nodes(doc.root);
  ASSERT_NE(nodes.find(ids.back()), nullptr);

  std::mt19937 random(7);
  auto any = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
  for (int step = 0; step < 300; ++step) {
    const std::uint64_t id = ids[any(ids.size())];
    std::uint64_t parent = 0, walked_parent = 0;
    std::size_t index = 0, walked_index = 0;
    ASSERT_TRUE(nodes.find_parent_index(id, &parent, &index));
    ASSERT_TRUE(doc.root.find_parent_index(id, &walked_parent, &walked_index));
    ASSERT_EQ(std::make_pair(parent, index), std::make_pair(walked_parent, walked_index)) << "step " << step;

    if (any(3) == 0) {
      // A move among its siblings, past the end clamped to the last place.
      const std::size_t siblings = nodes.find(parent)->children.size();
      const std::size_t to = any(siblings + 2);
      ASSERT_TRUE(nodes.reorder_child(parent, index, to));
      EXPECT_EQ(nodes.find(parent)->children[std::min(to, siblings - 1)].id, id);
    } else {
      Node taken;
      ASSERT_TRUE(nodes.take_child(parent, index, &taken));
      EXPECT_EQ(nodes.find(id), nullptr);
      // A target inside the taken subtree is gone too; then the node goes back.
      const std::uint64_t target = any(8) == 0 ? doc.root.id : ids[any(ids.size())];
      if (!nodes.insert_child(target, any(5), std::move(taken))) {
        EXPECT_NE(taken.find(target), nullptr);
        ASSERT_TRUE(nodes.insert_child(parent, index, std::move(taken)));
      }
    }

    for (std::uint64_t each : ids) ASSERT_EQ(nodes.find(each), doc.root.find(each)) << "step " << step;
    const std::uint64_t outer = ids[any(ids.size())];
    EXPECT_EQ(nodes.contains(outer, id), doc.root.find(outer)->find(id) != nullptr) << "step " << step;
  }
  EXPECT_EQ(nodes.builds(), 1u);
}

TEST(NodeLookup, ids_far_beyond_the_count_are_found_before_and_after_the_table_reaches_them) {
  // Ids a caller kept can be far beyond what the tree holds; they are found,
  // twice over as well, also once enough nodes join for the table to reach them.
  struct Case {
    const char* name;
    std::uint64_t far_id;
    bool twin;  // a second node takes the far id
  };
  const Case cases[] = {{"far", 9000, false}, {"very far", 1ull << 40, false}, {"far twin", 9000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc = parse_svg("<svg><g id='host'><rect id='near'/></g></svg>");
    Node& host = doc.root.children.at(0).children.at(0);
    Node far = rect("far");
    far.id = c.far_id;
    host.children.push_back(far);
    if (c.twin) host.children.push_back(far);
    NodeLookup nodes(doc.root);
    std::uint64_t next = 100;
    auto check = [&](const std::string& when) {
      EXPECT_EQ(nodes.find(c.far_id), doc.root.find(c.far_id)) << when;
      // The first ids, then a spread of the rest: each walk costs the tree.
      for (std::uint64_t id = 0; id < next + 2; id += id < 16 ? 1 : 89) {
        ASSERT_EQ(nodes.find(id), doc.root.find(id)) << when << ", id " << id;
      }
    };
    check("as built");
    for (int i = 0; i < 5000; ++i) {
      Node added = rect("added");
      added.id = next++;
      ASSERT_TRUE(nodes.insert_child(host.id, 0, std::move(added)));
    }
    check("after the inserts");
    std::uint64_t parent = 0;
    std::size_t index = 0;
    ASSERT_TRUE(nodes.find_parent_index(c.far_id, &parent, &index));
    EXPECT_EQ(parent, host.id);
    Node taken;
    ASSERT_TRUE(nodes.take_child(host.id, index, &taken));
    EXPECT_EQ(taken.id, c.far_id);
    check("after taking the far node out");
    ASSERT_TRUE(nodes.insert_child(host.id, 3, std::move(taken)));
    check("after putting it back");
  }
}

// Where a pre-order walk first meets an id: the node, its parent's id and
// its place there.
struct Walked {
  const Node* node = nullptr;
  std::uint64_t parent_id = 0;
  std::size_t index = 0;
};

void walk_places(const Node& node, std::map<std::uint64_t, Walked>& out) {
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    out.try_emplace(node.children[i].id, Walked{&node.children[i], node.id, i});
    walk_places(node.children[i], out);
  }
}

// Every id of the tree, and each of `gone`, answered by the lookup as the
// walk answers it.
void expect_index_matches_walks(NodeLookup& nodes, const Node& root, const std::vector<std::uint64_t>& gone,
                                const std::string& when) {
  std::map<std::uint64_t, Walked> walked;
  walk_places(root, walked);
  for (const auto& [id, place] : walked) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    ASSERT_EQ(nodes.find(id), place.node) << when << ", id " << id;
    ASSERT_TRUE(nodes.find_parent_index(id, &parent, &index)) << when << ", id " << id;
    ASSERT_EQ(std::make_pair(parent, index), std::make_pair(place.parent_id, place.index)) << when << ", id " << id;
  }
  for (const std::uint64_t id : gone) {
    if (walked.count(id) == 0) EXPECT_EQ(nodes.find(id), nullptr) << when << ", id " << id;
  }
}

// A swap of thousands of children runs on the pool, whose bands take the
// ids out of the index and put the new ones in themselves. Nodes arrive
// carrying ids that leave in another band of the same swap (the last
// children's subtrees, wrapped in new groups, take the first places and the
// other way round), two carry one id, or ids lie far beyond the table, in
// the nodes that arrive or those that leave. The index then answers as the
// walks do, and the swap back gives the tree as it was: with the bands on
// the pool, and one after another in order, where the first band meets the
// ids the last has yet to take out.
TEST(NodeLookup, a_long_swap_on_the_pool_keeps_the_index_answering_as_the_walks_do) {
  constexpr int kCount = 5000;  // a swap of half of them runs on the pool
  constexpr std::uint64_t kFar = 1ull << 40;
  enum class Arriving { reversed, twins, far, far_leaving };
  const struct Case {
    const char* name;
    Arriving arriving;
  } cases[] = {{"ids passing between bands", Arriving::reversed},
               {"two arriving with one id", Arriving::twins},
               {"far ids arriving", Arriving::far},
               {"far ids leaving", Arriving::far_leaving}};
  std::string text = "<svg><g id='layer'>";
  for (int i = 0; i < kCount; ++i) {
    text += i % 3 == 0 ? "<g><rect/><circle/></g>" : "<rect/>";
  }
  text += "</g></svg>";
  for (const bool in_order : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (in_order ? ", bands in order" : ", bands on the pool"));
      std::optional<platform::SerialBandsScope> serial;
      if (in_order) serial.emplace();
      Document doc = parse_svg(text);
      Node& layer = *doc.root.find(by_element_id(doc.root, "layer")->id);
      std::uint64_t next = max_node_id(doc.root) + 1;
      if (c.arriving == Arriving::far_leaving) {
        for (std::size_t i = 0; i < layer.children.size(); i += 6) layer.children[i].id = kFar + i;
      }
      const std::string before = to_xml(doc.root);
      NodeLookup nodes(doc.root);
      std::vector<std::size_t> at;
      std::vector<std::uint64_t> ids;
      for (std::size_t i = 0; i < layer.children.size(); i += 2) {
        at.push_back(i);
        ids.push_back(layer.children[i].id);
      }
      std::vector<Node> arriving;
      for (std::size_t k = 0; k < at.size(); ++k) {
        if (c.arriving == Arriving::reversed) {
          arriving.push_back(group("wrap", {layer.children[at[at.size() - 1 - k]]}));
          arriving.back().id = next++;
        } else {
          arriving.push_back(rect("new"));
          arriving.back().id = c.arriving == Arriving::far ? kFar + k : next++;
        }
      }
      if (c.arriving == Arriving::twins) arriving.back().id = arriving.front().id;
      ASSERT_TRUE(nodes.swap_children(layer.id, at, ids, arriving, true));
      for (std::size_t k = 0; k < at.size(); ++k) ASSERT_EQ(arriving[k].id, ids[k]);
      expect_index_matches_walks(nodes, doc.root, ids, "after the swap");
      std::vector<std::uint64_t> now;
      for (const std::size_t place : at) now.push_back(layer.children[place].id);
      ASSERT_TRUE(nodes.swap_children(layer.id, at, now, arriving, true));
      EXPECT_EQ(to_xml(doc.root), before);
      expect_index_matches_walks(nodes, doc.root, now, "after the swap back");
      if (c.arriving != Arriving::twins) EXPECT_EQ(nodes.builds(), 1u);
    }
  }
}

}  // namespace
}  // namespace svgscene

namespace svgscene {
namespace {

// Many nodes put into one parent in one change give the tree, ids and
// lookups that inserting them one by one gives, past the end and into the
// top level too, and undo and redo exactly.
TEST(NodeLookup, nodes_inserted_together_match_inserts_one_by_one) {
  const std::string text = "<svg><g id='L'><rect id='a'/><rect id='b'/><rect id='c'/></g><g id='M'/></svg>";
  struct Case {
    const char* parent;  // empty for the svg element
    std::vector<std::size_t> places;
    const char* shape;
  } cases[] = {
      {"L", {1, 3, 5}, "L(a n0 b n1 c n2) M"},
      {"L", {0, 1, 2}, "L(n0 n1 n2 a b c) M"},
      {"L", {2, 9, 40}, "L(a b n0 c n1 n2) M"},
      {"M", {0, 1}, "L(a b c) M(n0 n1)"},
      {"", {0, 2, 7}, "n0 L(a b c) n1 M n2"},
      {"L", {3, 1}, "L(a n1 b c n0) M"},  // not rising: one by one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parent) + " " + c.shape);
    std::vector<std::pair<std::size_t, Node>> nodes;
    for (std::size_t j = 0; j < c.places.size(); ++j) {
      const std::string name = "n" + std::to_string(j);
      nodes.emplace_back(c.places[j], rect(name.c_str()));
    }
    Scene one_by_one(parse_svg(text));
    Scene together(parse_svg(text));
    const auto parent_of = [&](Scene& scene) {
      return *c.parent ? by_element_id(scene.root, c.parent)->id : scene.svg_root()->id;
    };
    Transaction single = one_by_one.begin("Insert");
    std::vector<std::uint64_t> single_ids;
    for (const auto& [place, node] : nodes) single_ids.push_back(single.insert(parent_of(one_by_one), place, node));
    one_by_one.commit(single);

    Transaction txn = together.begin("Insert");
    EXPECT_EQ(txn.insert_each(parent_of(together), nodes), single_ids);
    const bool rising = std::adjacent_find(c.places.begin(), c.places.end(), std::greater_equal<>()) == c.places.end();
    EXPECT_EQ(txn.changes.changes.size(), rising ? 1u : c.places.size());
    together.commit(txn);
    EXPECT_EQ(shape(*together.svg_root()), c.shape);
    EXPECT_EQ(together.to_xml(), one_by_one.to_xml());
    EXPECT_EQ(together.next_id, one_by_one.next_id);
    expect_lookups_match_walks(together, "after the insert");
    for (int round = 0; round < 2; ++round) {
      together.undo();
      EXPECT_EQ(together.to_xml(), Scene(parse_svg(text)).to_xml());
      expect_lookups_match_walks(together, "after undo");
      together.redo();
      EXPECT_EQ(together.to_xml(), one_by_one.to_xml());
      expect_lookups_match_walks(together, "after redo");
    }
  }
  Scene scene(parse_svg(text));
  Transaction txn = scene.begin("Insert");
  std::vector<std::pair<std::size_t, Node>> nodes;
  nodes.emplace_back(0, rect("x"));
  nodes.emplace_back(1, rect("y"));
  EXPECT_TRUE(txn.insert_each(scene.next_id + 9, std::move(nodes)).empty());
  EXPECT_TRUE(txn.changes.changes.empty());
}

// Copies put right after their sources, together per parent, give what
// inserting each after its source in turn gives, in any order of the
// sources, with one change per parent; a source named twice, a missing one
// and the root are taken as one by one takes them.
TEST(NodeLookup, nodes_inserted_after_their_sources_match_inserts_one_by_one) {
  const std::string text =
      "<svg><g id='L'><rect id='a'/><rect id='b'/><g id='G'><rect id='c'/><rect id='d'/></g></g><rect id='e'/></svg>";
  struct Case {
    std::vector<const char*> sources;  // "" for a missing node, "/" for the root
    std::size_t records;
  } cases[] = {
      {{"a", "b", "c", "d"}, 2},
      {{"d", "a", "G", "c", "b"}, 2},
      {{"e", "a", "L"}, 2},
      {{"b", "", "a"}, 1},
      {{"a", "a"}, 2},
      {{"c", "/", "d"}, 1},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const char* source : c.sources) trace += std::string(source) + " ";
    SCOPED_TRACE(trace);
    Scene one_by_one(parse_svg(text));
    Scene together(parse_svg(text));
    const auto id_of = [](Scene& scene, const char* source) -> std::uint64_t {
      if (std::string_view(source) == "/") return scene.root.id;
      const Node* node = *source ? by_element_id(scene.root, source) : nullptr;
      return node ? node->id : scene.next_id + 40;
    };
    Transaction single = one_by_one.begin("Copy");
    std::vector<std::uint64_t> single_ids;
    std::vector<std::pair<std::uint64_t, Node>> copies;
    for (std::size_t j = 0; j < c.sources.size(); ++j) {
      const Node copy = rect(("n" + std::to_string(j)).c_str());
      std::uint64_t parent = 0;
      std::size_t index = 0;
      const bool placed = one_by_one.find_parent_index(id_of(one_by_one, c.sources[j]), &parent, &index);
      single_ids.push_back(placed ? single.insert(parent, index + 1, copy) : 0);
      copies.emplace_back(id_of(together, c.sources[j]), copy);
    }
    one_by_one.commit(single);
    Transaction txn = together.begin("Copy");
    EXPECT_EQ(txn.insert_after_each(std::move(copies)), single_ids);
    EXPECT_EQ(txn.changes.changes.size(), c.records);
    together.commit(txn);
    EXPECT_EQ(together.to_xml(), one_by_one.to_xml());
    EXPECT_EQ(together.next_id, one_by_one.next_id);
    expect_lookups_match_walks(together, "after the copies");
    together.undo();
    EXPECT_EQ(together.to_xml(), Scene(parse_svg(text)).to_xml());
    together.redo();
    EXPECT_EQ(together.to_xml(), one_by_one.to_xml());
    expect_lookups_match_walks(together, "after redo");
  }
}

}  // namespace
}  // namespace svgscene
