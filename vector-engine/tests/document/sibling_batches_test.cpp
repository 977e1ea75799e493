// Steps of many single inserts, removals and moves among long sibling lists
// are made as batches: each gives the tree, ids and selection that the same
// edits made one by one give, undoes to the tree it started from and redoes
// to its result, and moves each sibling once, not once per edit.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vector-engine/commands/brush_strokes.h"
#include "vector-engine/commands/stacking_order.h"
#include "vector-engine/effects/hatch_fills.h"
#include "vector-engine/objects/blends.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/objects/clipping_masks.h"
#include "vector-engine/objects/convert_to_path.h"
#include "vector-engine/objects/expand.h"
#include "vector-engine/objects/expand_appearance.h"
#include "vector-engine/objects/grouping.h"
#include "vector-engine/objects/outline_stroke.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/tests/test_trees.h"

namespace svgscene {
namespace {

using testing::nid;
using testing::nids;

// The parser numbers nodes in document order and counts the whitespace between elements, so the
// root is 1, layer 6, a 8, g1 10, e 16 and q 28. The state strings print no entry for text, which
// leaves gaps such as 7, 9 and 15, but those nodes do take places among the children: in layer, a
// stands at index 1 and index 4 is the whitespace after g1. Nodes made later start at 30. The raw
// string needs its ~ delimiter because the markup itself contains a bracket followed by a quote,
// in the transforms.
constexpr const char* kScene = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
<defs id="d"/>
<g id="layer">
<rect id="a" x="1" y="1" width="5" height="5" fill="red"/>
<g id="g1" transform="translate(10,0)" opacity="0.5"><title>t</title><rect id="b" width="4" height="4"/><circle id="c" cx="2" cy="2" r="2"/></g>
<ellipse id="e" cx="20" cy="20" rx="3" ry="2" stroke="black" stroke-width="2" fill="none"/>
<g id="g2"><rect id="f" x="30" width="3" height="3"/><g id="g3" transform="scale(2)"><rect id="h" x="40" width="2" height="2"/></g></g>
<rect id="i" x="50" width="3" height="3" stroke="blue"/>
</g>
<g id="layer2"><rect id="p" width="1" height="1"/><rect id="q" x="2" width="1" height="1"/></g>
</svg>)~";

// Comparing these strings compares node ids, tags, attributes, child order and the selection at
// once, so an edit that builds the right shape with other ids still fails.
std::string state(const Scene& scene) { return testing::tree_state(scene); }

Node element(const char* tag, std::vector<std::pair<std::string, std::string>> attrs) {
  return make_element(tag, std::move(attrs));
}

// One edit made as a batch and as the single edits it stands for.
struct PrimitiveCase {
  // Shown by the trace when a check in the loop fails, as the cases share the same assertions.
  const char* name;
  // Names are turned into node ids before the batch starts, so a batch sees the ids of the
  // untouched tree.
  std::function<void(Scene&, Transaction&)> batch;
  // The reference result. Here a name is looked up again before its edit, in the tree that the
  // earlier edits left.
  std::function<void(Scene&, Transaction&)> one_by_one;
};

// The place just before `anchor` that a node takes in the anchor's parent.
void move_before(Scene& s, Transaction& tx, std::string_view id, std::string_view anchor) {
  // Both places are read before anything moves. If either the node or its anchor is not in the
  // tree, the function returns without an edit.
  std::uint64_t parent = 0, from_parent = 0;
  std::size_t index = 0, from_index = 0;
  if (!s.find_parent_index(nid(s, anchor), &parent, &index)) return;
  if (!s.find_parent_index(nid(s, id), &from_parent, &from_index)) return;
  // The index given to move counts the children with the moved node already taken out. Within one
  // parent, a node that stands before its anchor pulls the anchor down by one as it leaves. Moving
  // p before q in layer2 finds q at 1 and p at 0, so the index becomes 0 and p stays; without the
  // step back it would land behind q.
  if (from_parent == parent && from_index < index) --index;
  tx.move(nid(s, id), parent, index);
}

void move_to_end(Scene& s, Transaction& tx, std::string_view id, std::string_view parent) {
  // When the node is already in this parent, the size still counts the node itself, so the index
  // is one more than the places left once it is out. The cases that move within one parent depend
  // on move reading that as the end.
  tx.move(nid(s, id), nid(s, parent), s.find(nid(s, parent))->children.size());
}

TEST(SiblingBatches, batch_edits_match_the_single_edits_and_undo_exactly) {
  // Each case starts from a fresh parse of the same scene, so the cases do not build on one
  // another and their order is free.
  const std::vector<PrimitiveCase> cases = {
      {"remove: spread, nested, twice and missing",
       [](Scene& s, Transaction& tx) { tx.remove_each({nid(s, "i"), nid(s, "a"), 999, nid(s, "h"), nid(s, "g2"),
                                                       nid(s, "a"), nid(s, "q"), nid(s, "e")}); },
       [](Scene& s, Transaction& tx) {
         // The list leaves out 999, which is no node of the scene, and the second a, so the batch
         // has to drop both without effect. The name h comes before g2, the group that holds it
         // through g3, so it can still be looked up when its turn comes.
         for (std::string_view id : {"i", "a", "h", "g2", "q", "e"}) tx.remove(nid(s, id));
       }},
      {"replace: in place, with children",
       [](Scene& s, Transaction& tx) {
         // The replacement carries no id attribute, so after this edit the name e is gone from the
         // tree. The order e, then b matches the single edits, which matters because the new nodes
         // take their ids in the order they are made.
         tx.replace(nid(s, "e"), element("path", {{"d", "M0 0H1"}}));
         Node group = element("g", {{"id", "n"}});
         group.children.push_back(element("path", {{"d", "M1 1H2"}}));
         tx.replace(nid(s, "b"), std::move(group));
       },
       [](Scene& s, Transaction& tx) {
         // A replacement spelled out as an insert and a remove. The new node goes in at the old
         // one's index and pushes the old one along by one; removing the old one then closes the
         // gap, and the siblings after it are back where they were.
         for (std::string_view id : {"e", "b"}) {
           std::uint64_t parent = 0;
           std::size_t index = 0;
           s.find_parent_index(nid(s, id), &parent, &index);
           Node node = id == "e" ? element("path", {{"d", "M0 0H1"}}) : element("g", {{"id", "n"}});
           // The child is attached before the insert, so the group enters the tree whole and the
           // child gets its id in the same edit as in the batch.
           if (id == "b") node.children.push_back(element("path", {{"d", "M1 1H2"}}));
           tx.insert(parent, index, std::move(node));
           tx.remove(nid(s, id));
         }
       }},
      {"remove: first and last siblings, nested groups, spread picks",
       [](Scene& s, Transaction& tx) { tx.remove_each(nids(s, {"q", "a", "c", "i", "b", "h", "p", "g1"})); },
       [](Scene& s, Transaction& tx) {
         // The children c and b go before their group g1, and both children of layer2 go, so the
         // batch has to cope with a parent removed after its own children and with one that is
         // left empty.
         for (std::string_view id : {"q", "a", "c", "i", "b", "h", "p", "g1"}) tx.remove(nid(s, id));
       }},
      {"replace each: first and last siblings, nested groups, spread picks",
       [](Scene& s, Transaction& tx) {
         std::vector<std::pair<std::uint64_t, Node>> nodes;
         // The picks jump between parents and are not in document order: i and a are the last and
         // first elements of layer, h is two groups down, and p and q are all that layer2 holds.
         for (std::string_view id : {"i", "a", "h", "c", "p", "q", "f"}) {
           // The old name is kept in data-was, so a replacement that lands at the wrong place
           // shows in the state even though the paths are otherwise alike.
           nodes.emplace_back(nid(s, id), element("path", {{"d", "M0 0H1"}, {"data-was", std::string(id)}}));
         }
         Node group = element("g", {{"id", "n"}});
         group.children.push_back(element("path", {{"d", "M1 1H2"}}));
         nodes.emplace_back(nid(s, "b"), std::move(group));
         // There is no node 999 to replace. The single edits are given the same request at the
         // same point in the order, so the comparison of next_id also checks that it costs the
         // batch as many ids as it costs them.
         nodes.emplace_back(999, element("path", {{"d", "M2 2H3"}}));
         tx.replace_each(std::move(nodes));
       },
       [](Scene& s, Transaction& tx) {
         // The same order as the batch list, since the ids of the new nodes depend on it.
         for (std::string_view id : {"i", "a", "h", "c", "p", "q", "f"}) {
           tx.replace(nid(s, id), element("path", {{"d", "M0 0H1"}, {"data-was", std::string(id)}}));
         }
         Node group = element("g", {{"id", "n"}});
         group.children.push_back(element("path", {{"d", "M1 1H2"}}));
         tx.replace(nid(s, "b"), std::move(group));
         tx.replace(999, element("path", {{"d", "M2 2H3"}}));
       }},
      {"replace each: a node twice and one inside another",
       [](Scene& s, Transaction& tx) {
         std::vector<std::pair<std::uint64_t, Node>> nodes;
         // The node h lies inside g2, so its replacement is thrown away with the old content of g2
         // one entry later. The second a names a node that the entry before it has already
         // replaced.
         for (std::string_view id : {"h", "g2", "a", "a"}) {
           nodes.emplace_back(nid(s, id), element("path", {{"d", "M0 0H1"}, {"data-was", std::string(id)}}));
         }
         tx.replace_each(std::move(nodes));
       },
       [](Scene& s, Transaction& tx) {
         // After the first a is replaced, no element has the id a any more, because the new path
         // carries only data-was. The repeated entry therefore has no target left, and the batch
         // must give the same result from its repeated node id.
         for (std::string_view id : {"h", "g2", "a", "a"}) {
           tx.replace(nid(s, id), element("path", {{"d", "M0 0H1"}, {"data-was", std::string(id)}}));
         }
       }},
      {"move to the end of another parent",
       [](Scene& s, Transaction& tx) { tx.move_each(nids(s, {"e", "a", "h", "q", "c"}), nid(s, "layer2")); },
       [](Scene& s, Transaction& tx) {
         // One of the nodes, q, is already in layer2, so it leaves its place and goes behind those
         // moved before it. From p, q the list grows to p, q, e, a, h, then q moves to the end and
         // c follows: p, e, a, h, q, c.
         for (std::string_view id : {"e", "a", "h", "q", "c"}) move_to_end(s, tx, id, "layer2");
       }},
      {"move to the end of the own parent",
       [](Scene& s, Transaction& tx) { tx.move_each(nids(s, {"e", "a", "g1"}), nid(s, "layer")); },
       [](Scene& s, Transaction& tx) {
         // The nodes end up in the order of the list, e, a, g1, not in the order they had in the
         // tree.
         for (std::string_view id : {"e", "a", "g1"}) move_to_end(s, tx, id, "layer");
       }},
      {"move a node and one inside it",
       [](Scene& s, Transaction& tx) { tx.move_each(nids(s, {"g2", "h", "a"}), nid(s, "layer2")); },
       [](Scene& s, Transaction& tx) {
         // First g2 takes h along to layer2, then h leaves it for the end of layer2, giving p, q,
         // g2, h, a. A batch that lifted nodes out by their starting places alone would have to
         // notice that h is inside a node that moves too.
         for (std::string_view id : {"g2", "h", "a"}) move_to_end(s, tx, id, "layer2");
       }},
      {"move into a node that moves too",
       [](Scene& s, Transaction& tx) { tx.move_each(nids(s, {"a", "g3", "i"}), nid(s, "g3")); },
       [](Scene& s, Transaction& tx) {
         // The middle entry asks for g3 to move into itself. The batch has to treat that request
         // as the single move does and still place a and i as they are placed here.
         for (std::string_view id : {"a", "g3", "i"}) move_to_end(s, tx, id, "g3");
       }},
      {"move to an index, the list from its end",
       [](Scene& s, Transaction& tx) { tx.move_to_each(nids(s, {"i", "e", "c", "q"}), nid(s, "layer"), 1); },
       [](Scene& s, Transaction& tx) {
         // Each node is put at index 1 in front of the one placed before it, so going from the end
         // of the list leaves the nodes in list order: q, then c q, then e c q, then i e c q. No
         // node from layer stood before index 1, so nothing shifts the target.
         for (std::string_view id : {"q", "c", "e", "i"}) tx.move(nid(s, id), nid(s, "layer"), 1);
       }},
      {"move to an index past a node that moves",
       [](Scene& s, Transaction& tx) { tx.move_to_each(nids(s, {"e", "a", "p"}), nid(s, "layer"), 4); },
       [](Scene& s, Transaction& tx) {
         // Here the list order is not kept. Moving p puts it at index 4; a stands at index 1, so
         // taking it out pulls p down to 3 before a goes in at 4; then e goes in at 4 and pushes a
         // to 5. The result is p, e, a, and a batch that only inserted the list as a block at
         // index 4 would give e, a, p.
         for (std::string_view id : {"p", "a", "e"}) tx.move(nid(s, id), nid(s, "layer"), 4);
       }},
      {"move to an index past the children",
       [](Scene& s, Transaction& tx) { tx.move_to_each(nids(s, {"a", "b"}), nid(s, "layer2"), 2); },
       [](Scene& s, Transaction& tx) {
         // Index 2 is the number of children in layer2, so b is appended and a then goes in front
         // of it: p, q, a, b.
         for (std::string_view id : {"b", "a"}) tx.move(nid(s, id), nid(s, "layer2"), 2);
       }},
      {"move out before the groups",
       [](Scene& s, Transaction& tx) {
         // The pairs cover nodes leaving a group for the place before it, two nodes sharing one
         // anchor, an anchor that moves later in the same batch, and a node that is already in
         // front of its anchor.
         tx.move_before_each({{nid(s, "b"), nid(s, "g1")}, {nid(s, "c"), nid(s, "g1")}, {nid(s, "f"), nid(s, "g2")},
                              {nid(s, "i"), nid(s, "a")}, {nid(s, "a"), nid(s, "e")}, {nid(s, "p"), nid(s, "q")}});
       },
       [](Scene& s, Transaction& tx) {
         // Order matters between the pairs. The two nodes before g1 end as b, c because each is
         // put directly in front of the group. The node i goes before a, and when a then moves
         // before e it leaves i where it is.
         const std::pair<const char*, const char*> moves[] = {{"b", "g1"}, {"c", "g1"}, {"f", "g2"},
                                                              {"i", "a"},  {"a", "e"},  {"p", "q"}};
         for (const auto& [id, anchor] : moves) move_before(s, tx, id, anchor);
       }},
      {"move before a node that moves too",
       [](Scene& s, Transaction& tx) {
         tx.move_before_each({{nid(s, "i"), nid(s, "e")}, {nid(s, "e"), nid(s, "a")}});
       },
       [](Scene& s, Transaction& tx) {
         // First i lands in front of e, then e leaves for the place before a. The anchor's later
         // move does not take i with it, so i stays at the place e had.
         move_before(s, tx, "i", "e");
         move_before(s, tx, "e", "a");
       }},
      {"moves that each leave their node in place",
       [](Scene& s, Transaction& tx) { tx.move_before_each({{nid(s, "p"), nid(s, "q")}, {nid(s, "b"), nid(s, "c")}}); },
       [](Scene& s, Transaction& tx) {
         // Both nodes already stand directly before their anchors, so the step back for a shared
         // parent gives each its own index again.
         move_before(s, tx, "p", "q");
         move_before(s, tx, "b", "c");
       }},
      {"moves that end where they started",
       [](Scene& s, Transaction& tx) { tx.move_each(nids(s, {"p", "q"}), nid(s, "layer2")); },
       [](Scene& s, Transaction& tx) {
         // The list is turned round once by each move: p, q becomes q, p and then p, q again. The
         // end result equals the start although each single move changed the tree, and the batch
         // must still agree on history and ids.
         for (std::string_view id : {"p", "q"}) move_to_end(s, tx, id, "layer2");
       }},
  };
  for (const PrimitiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene batched(parse_svg(kScene));
    Scene single(parse_svg(kScene));
    // Taken from one scene only, as the other is parsed from the same text and starts out equal.
    const std::string before = state(batched);
    // The pairs hold pointers, so the edits reach the real scenes and the functions are not
    // copied. Both scenes go through the same begin, selection and commit, and only the way of
    // editing differs.
    for (auto [scene, edit] : {std::pair{&batched, &c.batch}, std::pair{&single, &c.one_by_one}}) {
      Transaction tx = scene->begin("Edit");
      (*edit)(*scene, tx);
      // None of the cases removes or replaces layer, so it can be selected in all of them. The
      // selection is part of the state, so undo must bring back the earlier one as well as the
      // tree.
      tx.set_selection({nid(*scene, "layer")});
      scene->commit(tx);
    }
    const std::string after = state(single);
    EXPECT_EQ(state(batched), after);
    // The same tree could hide ids used up along the way; equal counters also keep the ids of
    // later edits the same.
    EXPECT_EQ(batched.next_id, single.next_id);
    EXPECT_EQ(batched.history.size(), single.history.size());
    // The second round starts from a redone tree, which shows that redo leaves the step able to
    // undo again, and not only that the first undo works.
    for (int round = 0; round < 2; ++round) {
      batched.undo();
      EXPECT_EQ(state(batched), before);
      batched.redo();
      EXPECT_EQ(state(batched), after);
    }
  }
}

// A batch of thousands of replacements, which is swapped on the pool in
// bands, over a layer of rects and nested groups: the picks spread, the
// first and last children among them, groups given way to paths and rects
// to groups of their own. It gives what the single replacements give,
// undoes and redoes exactly, and leaves the index answering every node
// without a rebuild.
TEST(SiblingBatches, a_long_batch_replace_matches_the_single_replaces_and_keeps_the_index) {
  // The count is even, so the last child, at place 5999, is not reached by steps of two and has to
  // be added to the picks by hand.
  constexpr int kCount = 6000;
  std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg"><g id="layer">)";
  for (int i = 0; i < kCount; ++i) {
    const std::string n = std::to_string(i);
    // Every third child is a group with a rect and a nested group around a circle, 2,000 in all,
    // and the other 4,000 are plain rects. The text has no whitespace between elements, so the
    // child made in round i stands at place i.
    if (i % 3 == 1) {
      text += "<g id=\"g" + n + "\"><rect id=\"r" + n + "\" width=\"1\" height=\"1\"/><g id=\"n" + n +
              "\"><circle id=\"c" + n + "\" r=\"1\"/></g></g>";
    } else {
      text += "<rect id=\"r" + n + "\" x=\"" + n + "\" width=\"1\" height=\"1\"/>";
    }
  }
  text += "</g></svg>";
  // Every other child and the last, each given a path, or a group of a
  // path when it stood at a place divisible by four.
  const auto replacement = [](std::size_t place) {
    // The place is written into the node, so two replacements that change places show in the
    // state. A pick at 4 swaps a group for a group, one at 10 a group for a path, and one at 0 a
    // rect for a group.
    if (place % 4 != 0) return element("path", {{"d", "M0 0H1"}, {"data-was", std::to_string(place)}});
    Node group = make_container_element("g", {{"data-was", std::to_string(place)}});
    group.children.push_back(element("path", {{"d", "M1 1H2"}}));
    return group;
  };
  const auto picks = [](const Scene& s) {
    std::vector<std::size_t> places;
    const std::size_t size = s.find(nid(s, "layer"))->children.size();
    // Even places 0 to 5998 give 3,000 picks, and the last child makes 3,001. The places come out
    // ascending and without repeats.
    for (std::size_t i = 0; i < size; i += 2) places.push_back(i);
    if (places.back() != size - 1) places.push_back(size - 1);
    return places;
  };
  Scene batched(parse_svg(text));
  Scene single(parse_svg(text));
  const std::string before = state(batched);
  {
    // The reference is used only to read ids before the edit, and the block ends its life before
    // the undos and redos, which may move the children in memory.
    const Node& layer = *batched.find(nid(batched, "layer"));
    std::vector<std::pair<std::uint64_t, Node>> nodes;
    for (std::size_t place : picks(batched)) nodes.emplace_back(layer.children[place].id, replacement(place));
    Transaction tx = batched.begin("Replace");
    tx.replace_each(std::move(nodes));
    batched.commit(tx);
  }
  {
    Transaction tx = single.begin("Replace");
    // The places are worked out once, before the first edit. They stay right because each
    // replacement puts one node where one stood, so the number of children and the places after it
    // do not change.
    for (std::size_t place : picks(single)) {
      // The layer is looked up anew each time rather than held over the edits, since a replacement
      // changes the list of children it owns.
      tx.replace(single.find(nid(single, "layer"))->children[place].id, replacement(place));
    }
    single.commit(tx);
  }
  const std::string after = state(single);
  // A fatal check, because the rounds below compare against this state and would only repeat the
  // same failure.
  ASSERT_EQ(state(batched), after);
  EXPECT_EQ(batched.next_id, single.next_id);
  // Every node of the tree found through the index, at its place.
  const auto indexed = [](Scene& s) {
    // An explicit stack takes the place of recursion. The root is the starting point and is not
    // checked itself; its descendants are, each as a child of its parent.
    std::vector<const Node*> stack{&s.root};
    while (!stack.empty()) {
      const Node* node = stack.back();
      stack.pop_back();
      for (std::size_t i = 0; i < node->children.size(); ++i) {
        const Node& child = node->children[i];
        std::uint64_t parent = 0;
        std::size_t index = 0;
        // Comparing the address, and not only the id, catches an index entry that still points at
        // a copy of the node from before the swap. The parent and position are checked too, as
        // edits by index would go wrong if either were stale.
        if (s.find(child.id) != &child || !s.find_parent_index(child.id, &parent, &index) || parent != node->id ||
            index != i) {
          return false;
        }
        stack.push_back(&child);
      }
    }
    return true;
  };
  // Read after the batch is committed, so the comparison at the end covers the lookups, undos and
  // redos that follow, and not the building of the scene.
  const std::size_t builds = batched.lookup().builds();
  EXPECT_TRUE(indexed(batched));
  for (int round = 0; round < 2; ++round) {
    batched.undo();
    EXPECT_EQ(state(batched), before);
    EXPECT_TRUE(indexed(batched));
    batched.redo();
    EXPECT_EQ(state(batched), after);
    EXPECT_TRUE(indexed(batched));
  }
  EXPECT_EQ(batched.lookup().builds(), builds);
}

// Each group given back as a path along one spine.
std::vector<RemoveBrushItem> brush_items(const std::vector<std::uint64_t>& groups) {
  std::vector<RemoveBrushItem> items;
  // The groups' own shapes are not read. The path data and the data-x attribute given here turn up
  // unchanged in the expected result of Remove Brush, which shows that an item's values reach the
  // node made for it.
  for (std::uint64_t id : groups) items.push_back({id, {"M0 0L10 5", "b", "", ""}, {{"data-x", "1"}}});
  return items;
}

// The commands over a small scene, against what their single edits gave.
TEST(SiblingBatches, commands_give_the_single_edits_result_and_undo_exactly) {
  using Run = std::function<bool(Scene&)>;
  // Steps made before a command, out of the undo checked.
  const std::map<std::string, std::function<void(Scene&)>> prepared = {
      {"Release Clipping Mask", [](Scene& s) {
         // The last of these elements, i, becomes the clip shape in cm, and the others become the
         // content of gm.
         clip_make(s, nids(s, {"a", "g1", "e", "i"}), "gm", "cm");
         Transaction tx = s.begin("Move");
         // Release has to carry the mask group's own transform over to what it gives back. The
         // expected state shows matrix(1,0,0,1,3,4) on a, e and i, and on g1, which already had
         // translate(10,0), the product with 13 and 4.
         tx.set_attr(nid(s, "gm"), "transform", "translate(3,4)");
         s.commit(tx);
         s.reset_undo();
       }},
      {"Expand Appearance", [](Scene& s) {
         // One shadow that an unselected element keeps using, one that goes.
         Node kept = element("filter", {{"id", "sh"}});
         // The half opacity here multiplies with the element's own: the shadow of g1, a group at
         // 0.5, is expected at 0.25, while that of a is at 0.5.
         kept.children.push_back(element("feDropShadow", {{"dx", "1"}, {"dy", "2"}, {"stdDeviation", "1"},
                                                          {"flood-color", "#333"}, {"flood-opacity", "0.5"}}));
         Node gone = element("filter", {{"id", "sh2"}});
         gone.children.push_back(element("feDropShadow", {{"dx", "0"}, {"dy", "0"}, {"stdDeviation", "0"}}));
         Transaction tx = s.begin("Shadows");
         // The two filters and their drop shadows take the ids 30 to 33, so the first node the
         // command makes is 34.
         tx.insert(nid(s, "d"), 0, std::move(kept));
         tx.insert(nid(s, "d"), 1, std::move(gone));
         // Of these, p is not in the command's selection. It goes on using sh, which is why the
         // expected defs still hold that filter.
         for (std::string_view id : {"a", "g1", "i", "p"}) tx.set_attr(nid(s, id), "filter", "url(#sh)");
         // Only e uses sh2, so the filter goes once e is expanded. With no offset and no blur, its
         // shadow is expected with neither a transform nor a blur filter.
         tx.set_attr(nid(s, "e"), "filter", "url(#sh2)");
         s.commit(tx);
         s.reset_undo();
       }},
      {"Remove Hatch", [](Scene& s) {
         Transaction tx = s.begin("Hatch");
         // The command is later given e twice and also a, which has no mark. The expected state
         // has e gone once and a untouched, and selects 19, 15 and 9, the siblings just before g3,
         // e and g1; the last two are whitespace nodes.
         for (std::string_view id : {"g1", "g3", "e"}) tx.set_attr(nid(s, id), "data-wexo-hatch-src", "1");
         s.commit(tx);
         s.reset_undo();
       }},
      {"Release Blend", [](Scene& s) {
         // One source serves both blends, so the second does not hand out names the first has
         // taken.
         auto ids = id_source(make_id_allocator(s));
         const std::uint64_t moved = blend_make(s, nids(s, {"a", "e"}), ids, 2).blend;
         blend_make(s, nids(s, {"p", "q"}), ids, 1);
         Transaction tx = s.begin("Move");
         // Only the first blend is moved. In the expected state a and e carry the shift of 3 and 4
         // after the release, while p and q carry none.
         tx.set_attr(moved, "transform", "translate(3,4)");
         // A fixed name lets the command find this blend by it. The other is found as the first
         // child of layer2.
         tx.set_attr(moved, "id", "b1");
         s.commit(tx);
         s.reset_undo();
       }},
  };
  // Called inside a command, after its preparation has run, so the allocator is made from the
  // scene the command really works on.
  auto ids = [](Scene& s) { return id_source(make_id_allocator(s)); };
  // Each label also selects its entry in prepared, and each position its string in expected.
  // Numbers from 30 up show the order in which a command makes nodes. Convert to Path is given a,
  // e, i, h but numbers them a, e, h, i, in document order, while Remove Brush numbers g2, a, g1
  // as listed. Nodes that leave a group keep their look by taking over its transform: under Group,
  // c gets a shift of 10 and h a scale of 2.
  const std::pair<const char*, Run> commands[] = {
      {"Convert to Path", [&](Scene& s) { return convert_to_path(s, nids(s, {"a", "e", "i", "h"}), ids(s)).ok; }},
      {"Outline Stroke", [&](Scene& s) { return outline_stroke(s, nids(s, {"e", "i"}), ids(s)).ok; }},
      {"Expand", [&](Scene& s) { return expand_selection(s, nids(s, {"e", "i", "a"}), ids(s), true).ok; }},
      {"Group", [](Scene& s) { return group(s, nids(s, {"a", "c", "e", "h", "g3"}), nid(s, "layer"), "gg").ok; }},
      {"Ungroup", [](Scene& s) { return ungroup(s, nids(s, {"g3", "g1", "a", "g2"})).ok; }},
      {"Make Clipping Mask", [](Scene& s) { return clip_make(s, nids(s, {"a", "b", "e", "i"}), "gm", "cm").ok; }},
      {"Bring to Front", [](Scene& s) { return bring_to_front(s, nids(s, {"a", "f", "e", "h", "b"})); }},
      {"Send to Back", [](Scene& s) { return send_to_back(s, nids(s, {"i", "f", "e", "c", "h", "g3"})); }},
      {"Release Clipping Mask", [](Scene& s) { return clip_release(s, nid(s, "gm")).ok; }},
      {"Expand Appearance", [&](Scene& s) { return expand_appearance(s, nids(s, {"i", "a", "e", "g1"}), ids(s)).ok; }},
      {"Release Blend", [](Scene& s) {
         // The layer2 group is no blend, so it has to be passed over and kept, although it comes
         // first and holds one of the blends to release.
         return blend_release(s, {nid(s, "layer2"), nid(s, "b1"), s.find(nid(s, "layer2"))->children[0].id}).ok;
       }},
      {"Remove Hatch", [](Scene& s) { return remove_hatch(s, nids(s, {"g3", "e", "g1", "e", "a"})).ok; }},
      {"Remove Brush", [&](Scene& s) { return remove_brushes(s, brush_items(nids(s, {"g2", "a", "g1"})), {}, ids(s), true, {}).ok; }},
  };
  // As the commands made their edits one at a time.
  const char* const expected[] = {
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,"
      "6<g id=layer>(30<path id=a fill=red d=M1,1L6,1L6,6L1,6Z>,"
      "10<g id=g1 transform=translate(10,0) opacity=0.5>(11<title>(),13<rect id=b width=4 height=4>,"
      "14<circle id=c cx=2 cy=2 r=2>,),"
      "31<path id=e stroke=black stroke-width=2 fill=none d=M17,20C17,18.895 18.343,18 20,18C21.657,18 23,18.895 23,20C23,21.105 21.657,22 20,22C18.343,22 17,21.105 17,20Z>,"
      "18<g id=g2>(19<rect id=f x=30 width=3 height=3>,"
      "20<g id=g3 transform=scale(2)>(32<path id=h d=M40,0L42,0L42,2L40,2Z>,),),"
      "33<path id=i stroke=blue d=M50,0L53,0L53,3L50,3Z>,),"
      "26<g id=layer2>(27<rect id=p width=1 height=1>,"
      "28<rect id=q x=2 width=1 height=1>,),),) selected: 30 31 32 33",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,"
      "6<g id=layer>(8<rect id=a x=1 y=1 width=5 height=5 fill=red>,"
      "10<g id=g1 transform=translate(10,0) opacity=0.5>(11<title>(),13<rect id=b width=4 height=4>,"
      "14<circle id=c cx=2 cy=2 r=2>,),"
      "16<ellipse id=e cx=20 cy=20 rx=3 ry=2 stroke=black stroke-width=2 fill=none>,"
      "18<g id=g2>(19<rect id=f x=30 width=3 height=3>,"
      "20<g id=g3 transform=scale(2)>(21<rect id=h x=40 width=2 height=2>,),),"
      "30<g id=svg_3>(31<path d=M50,0L53,0L53,3L50,3Z id=svg_1 stroke=none fill=#000000>,"
      "32<path d=M49.5,-0.5L53.5,-0.5L53.5,3.5L49.5,3.5ZM50.5,2.5L52.5,2.5L52.5,0.5L50.5,0.5Z id=svg_2 fill-rule=nonzero fill=blue stroke=none>,),),"
      "26<g id=layer2>(27<rect id=p width=1 height=1>,"
      "28<rect id=q x=2 width=1 height=1>,),),) selected: 30",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,"
      "6<g id=layer>(30<path id=a fill=red d=M1,1L6,1L6,6L1,6Z>,"
      "10<g id=g1 transform=translate(10,0) opacity=0.5>(11<title>(),13<rect id=b width=4 height=4>,"
      "14<circle id=c cx=2 cy=2 r=2>,),"
      "31<path d=M24.045,20L22.639,22.309L20,23.037L16.352,21.311L15.955,20L17.361,17.691L20,16.963L23.648,18.689ZM21.881,19.754L20,19.037L18.045,20L20,20.963L21.955,20Z id=e fill-rule=nonzero fill=black stroke=none>,"
      "18<g id=g2>(19<rect id=f x=30 width=3 height=3>,"
      "20<g id=g3 transform=scale(2)>(21<rect id=h x=40 width=2 height=2>,),),"
      "32<g>(33<path id=i stroke=none d=M50,0L53,0L53,3L50,3Z>,"
      "34<path d=M49.5,-0.5L53.5,-0.5L53.5,3.5L49.5,3.5ZM50.5,2.5L52.5,2.5L52.5,0.5L50.5,0.5Z id=svg_2 fill-rule=nonzero fill=blue stroke=none>,),),"
      "26<g id=layer2>(27<rect id=p width=1 height=1>,"
      "28<rect id=q x=2 width=1 height=1>,),),) selected: 30 31 32",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,"
      "6<g id=layer>(10<g id=g1 transform=translate(10,0) opacity=0.5>(11<title>(),"
      "13<rect id=b width=4 height=4>,),18<g id=g2>(19<rect id=f x=30 width=3 height=3>,),"
      "23<rect id=i x=50 width=3 height=3 stroke=blue>,"
      "30<g id=gg>(8<rect id=a x=1 y=1 width=5 height=5 fill=red>,"
      "14<circle id=c cx=2 cy=2 r=2 transform=matrix(1,0,0,1,10,0)>,"
      "16<ellipse id=e cx=20 cy=20 rx=3 ry=2 stroke=black stroke-width=2 fill=none>,"
      "20<g id=g3 transform=scale(2)>,"
      "21<rect id=h x=40 width=2 height=2 transform=matrix(2,0,0,2,0,0)>,),),"
      "26<g id=layer2>(27<rect id=p width=1 height=1>,"
      "28<rect id=q x=2 width=1 height=1>,),),) selected: 30",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,"
      "6<g id=layer>(8<rect id=a x=1 y=1 width=5 height=5 fill=red>,"
      "30<g opacity=0.5>(13<rect id=b width=4 height=4 transform=matrix(1,0,0,1,10,0)>,"
      "14<circle id=c cx=2 cy=2 r=2 transform=matrix(1,0,0,1,10,0)>,),"
      "16<ellipse id=e cx=20 cy=20 rx=3 ry=2 stroke=black stroke-width=2 fill=none>,"
      "19<rect id=f x=30 width=3 height=3>,"
      "21<rect id=h x=40 width=2 height=2 transform=matrix(2,0,0,2,0,0)>,"
      "23<rect id=i x=50 width=3 height=3 stroke=blue>,),"
      "26<g id=layer2>(27<rect id=p width=1 height=1>,"
      "28<rect id=q x=2 width=1 height=1>,),),) selected: 8 13 14 19 20 21",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(31<clipPath id=cm clipPathUnits=userSpaceOnUse>(23<rect id=i x=50 width=3 height=3 stroke=blue>,),),"
      "6<g id=layer>(30<g id=gm clip-path=url(#cm) data-wexo-mask=cm>(8<rect id=a x=1 y=1 width=5 height=5 fill=red>,"
      "13<rect id=b width=4 height=4 transform=matrix(1,0,0,1,10,0)>,"
      "16<ellipse id=e cx=20 cy=20 rx=3 ry=2 stroke=black stroke-width=2 fill=none>,),"
      "10<g id=g1 transform=translate(10,0) opacity=0.5>(11<title>(),14<circle id=c cx=2 cy=2 r=2>,),"
      "18<g id=g2>(19<rect id=f x=30 width=3 height=3>,"
      "20<g id=g3 transform=scale(2)>(21<rect id=h x=40 width=2 height=2>,),),),"
      "26<g id=layer2>(27<rect id=p width=1 height=1>,"
      "28<rect id=q x=2 width=1 height=1>,),),) selected: 30",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,"
      "6<g id=layer>(10<g id=g1 transform=translate(10,0) opacity=0.5>(11<title>(),"
      "14<circle id=c cx=2 cy=2 r=2>,13<rect id=b width=4 height=4>,),"
      "18<g id=g2>(20<g id=g3 transform=scale(2)>(21<rect id=h x=40 width=2 height=2>,),"
      "19<rect id=f x=30 width=3 height=3>,),23<rect id=i x=50 width=3 height=3 stroke=blue>,"
      "16<ellipse id=e cx=20 cy=20 rx=3 ry=2 stroke=black stroke-width=2 fill=none>,"
      "8<rect id=a x=1 y=1 width=5 height=5 fill=red>,),26<g id=layer2>(27<rect id=p width=1 height=1>,"
      "28<rect id=q x=2 width=1 height=1>,),),) selected:",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,"
      "6<g id=layer>(23<rect id=i x=50 width=3 height=3 stroke=blue>,"
      "16<ellipse id=e cx=20 cy=20 rx=3 ry=2 stroke=black stroke-width=2 fill=none>,"
      "8<rect id=a x=1 y=1 width=5 height=5 fill=red>,"
      "10<g id=g1 transform=translate(10,0) opacity=0.5>(11<title>(),14<circle id=c cx=2 cy=2 r=2>,"
      "13<rect id=b width=4 height=4>,),18<g id=g2>(19<rect id=f x=30 width=3 height=3>,"
      "20<g id=g3 transform=scale(2)>(21<rect id=h x=40 width=2 height=2>,),),),"
      "26<g id=layer2>(27<rect id=p width=1 height=1>,"
      "28<rect id=q x=2 width=1 height=1>,),),) selected:",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,"
      "6<g id=layer>(23<rect id=i x=50 width=3 height=3 stroke=blue transform=matrix(1,0,0,1,3,4)>,"
      "8<rect id=a x=1 y=1 width=5 height=5 fill=red transform=matrix(1,0,0,1,3,4)>,"
      "10<g id=g1 transform=matrix(1,0,0,1,13,4) opacity=0.5>(11<title>(),13<rect id=b width=4 height=4>,"
      "14<circle id=c cx=2 cy=2 r=2>,),"
      "16<ellipse id=e cx=20 cy=20 rx=3 ry=2 stroke=black stroke-width=2 fill=none transform=matrix(1,0,0,1,3,4)>,"
      "18<g id=g2>(19<rect id=f x=30 width=3 height=3>,20<g id=g3 transform=scale(2)>(21<rect id=h x=40 width=2 height=2>,),),),"
      "26<g id=layer2>(27<rect id=p width=1 height=1>,"
      "28<rect id=q x=2 width=1 height=1>,),),) selected: 23 8 10 16",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(30<filter id=sh>("
      "31<feDropShadow dx=1 dy=2 stdDeviation=1 flood-color=#333 flood-opacity=0.5>,),"
      "36<filter id=svg_3 x=-50% y=-50% width=200% height=200%>(37<feGaussianBlur in=SourceGraphic stdDeviation=1>,),"
      "44<filter id=svg_8 x=-50% y=-50% width=200% height=200%>(45<feGaussianBlur in=SourceGraphic stdDeviation=1>,),"
      "50<filter id=svg_13 x=-50% y=-50% width=200% height=200%>(51<feGaussianBlur in=SourceGraphic stdDeviation=1>,),),"
      "6<g id=layer>(34<g id=svg_2>(35<rect id=svg_1 x=1 y=1 width=5 height=5 fill=#333 transform=translate(1,2) "
      "opacity=0.5 filter=url(#svg_3)>,8<rect id=a x=1 y=1 width=5 height=5 fill=red>,),"
      "38<g id=svg_7>(39<g id=svg_4 transform=translate(10,0) translate(1,2) opacity=0.25 filter=url(#svg_8)>("
      "40<title>(),42<rect id=svg_5 width=4 height=4 fill=#333>,43<circle id=svg_6 cx=2 cy=2 r=2 fill=#333>,),"
      "10<g id=g1 transform=translate(10,0) opacity=0.5>(11<title>(),13<rect id=b width=4 height=4>,"
      "14<circle id=c cx=2 cy=2 r=2>,),),"
      "46<g id=svg_10>(47<ellipse id=svg_9 cx=20 cy=20 rx=3 ry=2 stroke=#000000 stroke-width=2 fill=none opacity=1>,"
      "16<ellipse id=e cx=20 cy=20 rx=3 ry=2 stroke=black stroke-width=2 fill=none>,),"
      "18<g id=g2>(19<rect id=f x=30 width=3 height=3>,20<g id=g3 transform=scale(2)>(21<rect id=h x=40 width=2 height=2>,),),"
      "48<g id=svg_12>(49<rect id=svg_11 x=50 width=3 height=3 stroke=#333 fill=#333 transform=translate(1,2) "
      "opacity=0.5 filter=url(#svg_13)>,23<rect id=i x=50 width=3 height=3 stroke=blue>,),),"
      "26<g id=layer2>(27<rect id=p width=1 height=1 filter=url(#sh)>,28<rect id=q x=2 width=1 height=1>,),),) "
      "selected: 34 38 46 48",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,"
      "6<g id=layer>(8<rect id=a x=1 y=1 width=5 height=5 fill=red transform=matrix(1,0,0,1,3,4)>,"
      "16<ellipse id=e cx=20 cy=20 rx=3 ry=2 stroke=black stroke-width=2 fill=none transform=matrix(1,0,0,1,3,4)>,"
      "10<g id=g1 transform=translate(10,0) opacity=0.5>(11<title>(),13<rect id=b width=4 height=4>,"
      "14<circle id=c cx=2 cy=2 r=2>,),"
      "18<g id=g2>(19<rect id=f x=30 width=3 height=3>,20<g id=g3 transform=scale(2)>(21<rect id=h x=40 width=2 height=2>,),),"
      "23<rect id=i x=50 width=3 height=3 stroke=blue>,),"
      "26<g id=layer2>(27<rect id=p width=1 height=1>,28<rect id=q x=2 width=1 height=1>,),),) selected: 8 16 27 28",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,"
      "6<g id=layer>(8<rect id=a x=1 y=1 width=5 height=5 fill=red>,18<g id=g2>(19<rect id=f x=30 width=3 height=3>,),"
      "23<rect id=i x=50 width=3 height=3 stroke=blue>,),"
      "26<g id=layer2>(27<rect id=p width=1 height=1>,28<rect id=q x=2 width=1 height=1>,),),) selected: 19 15 9",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,"
      "6<g id=layer>(31<path id=svg_2 d=M0 0L10 5 fill=none stroke=#000000 stroke-width=1 stroke-opacity=1 stroke-linecap=round stroke-linejoin=round opacity=1 "
      "style=pointer-events:inherit data-x=1>,"
      "32<path id=svg_3 d=M0 0L10 5 fill=none stroke=#000000 stroke-width=1 stroke-opacity=1 stroke-linecap=round stroke-linejoin=round opacity=1 "
      "style=pointer-events:inherit data-x=1>,"
      "16<ellipse id=e cx=20 cy=20 rx=3 ry=2 stroke=black stroke-width=2 fill=none>,"
      "30<path id=svg_1 d=M0 0L10 5 fill=none stroke=#000000 stroke-width=1 stroke-opacity=1 stroke-linecap=round stroke-linejoin=round opacity=1 "
      "style=pointer-events:inherit data-x=1>,"
      "23<rect id=i x=50 width=3 height=3 stroke=blue>,),"
      "26<g id=layer2>(27<rect id=p width=1 height=1>,28<rect id=q x=2 width=1 height=1>,),),) selected: 30 31 32",
  };
  // Commands and expected states are matched by position alone, so a new command needs its string
  // at the same place in the list. For the stacking commands the order of the selection shows:
  // Bring to Front with a before e leaves a on top, Send to Back with i before e leaves i lowest,
  // and each node stays within its own parent.
  for (std::size_t k = 0; k < std::size(commands); ++k) {
    const auto& [label, run] = commands[k];
    SCOPED_TRACE(label);
    Scene scene(parse_svg(kScene));
    // Most commands have no entry and run on the scene as parsed. Where there is one, it has to
    // run before the command, whose lookups by name depend on what it makes.
    if (const auto prep = prepared.find(label); prep != prepared.end()) prep->second(scene);
    testing::expect_one_exact_step(scene, run, expected[k]);
  }
}

// A flat layer of `count` rects; with `grouped`, each pair in a group.
std::string flat_layer(int count, bool grouped) {
  std::string out = R"(<svg xmlns="http://www.w3.org/2000/svg"><g id="layer">)";
  for (int i = 0; i < count; ++i) {
    // A group opens at an even number and closes after the odd one that follows, so with grouped
    // set the count must be even or the last group stays open.
    if (grouped && i % 2 == 0) out += "<g id=\"g" + std::to_string(i) + "\">";
    out += "<rect id=\"r" + std::to_string(i) + "\" x=\"" + std::to_string(i) + "\" width=\"1\" height=\"1\"";
    // The strokes fall on r1, r5, r9 and so on. With pairs, that puts one stroked rect in g0, g4
    // and g8, the groups at even places that the test below selects.
    out += i % 4 == 1 ? " stroke=\"black\"/>" : "/>";
    if (grouped && i % 2 == 1) out += "</g>";
  }
  return out + "</g></svg>";
}

// Every other element of a layer of 2,000: one by one, each edit would
// renumber the siblings after it, a million places; as a batch the step,
// its undo and its redo each renumber the layer about once.
TEST(SiblingBatches, steps_over_many_siblings_renumber_each_about_once) {
  constexpr int kCount = 2000;
  using Run = std::function<bool(Scene&, const std::vector<std::uint64_t>&)>;
  auto ids = [](Scene& s) { return id_source(make_id_allocator(s)); };
  // A step says which layer it needs and how to run on it. Its result is asserted, so a command
  // that refused the work could not pass merely by renumbering nothing.
  struct Step {
    const char* label;
    bool grouped;
    Run run;
  };
  const Step steps[] = {
      {"Delete", false, [](Scene& s, const std::vector<std::uint64_t>& sel) {
         Transaction tx = s.begin("Delete Elements");
         tx.remove_each(sel);
         return s.commit_selecting(tx, true, {});
       }},
      {"Convert to Path", false, [&](Scene& s, const std::vector<std::uint64_t>& sel) {
         return convert_to_path(s, sel, ids(s)).ok;
       }},
      {"Group", false, [](Scene& s, const std::vector<std::uint64_t>& sel) {
         return group(s, sel, nid(s, "layer"), "gg").ok;
       }},
      {"Make Clipping Mask", false, [](Scene& s, const std::vector<std::uint64_t>& sel) {
         return clip_make(s, sel, "gm", "cm").ok;
       }},
      {"Bring to Front", false, [](Scene& s, const std::vector<std::uint64_t>& sel) { return bring_to_front(s, sel); }},
      {"Send to Back", false, [](Scene& s, const std::vector<std::uint64_t>& sel) { return send_to_back(s, sel); }},
      {"Ungroup", true, [](Scene& s, const std::vector<std::uint64_t>& sel) { return ungroup(s, sel).ok; }},
      {"Expand Appearance", false, [&](Scene& s, const std::vector<std::uint64_t>& sel) {
         Node shadow = element("filter", {{"id", "sh"}});
         shadow.children.push_back(element("feDropShadow", {{"dx", "1"}, {"dy", "1"}, {"stdDeviation", "0"}}));
         Transaction tx = s.begin("Shadows");
         // The filter goes in under the svg root, beside the layer, so it does not shift the rects
         // whose renumbering is measured.
         tx.insert(s.svg_root()->id, 0, std::move(shadow));
         for (std::uint64_t id : sel) tx.set_attr(id, "filter", "url(#sh)");
         s.commit(tx);
         // The count has to equal the selection; a command that expanded only some of the elements
         // would do less renumbering and say little about the bound.
         return expand_appearance(s, sel, ids(s)).expanded == static_cast<int>(sel.size());
       }},
      {"Release Blend", true, [](Scene& s, const std::vector<std::uint64_t>& sel) {
         // Each selected pair made a blend of one key and one step.
         Transaction tx = s.begin("Blends");
         for (std::uint64_t id : sel) {
           tx.set_attr(id, "data-wexo-blendobj", "1");
           // The selected groups each hold two rects, so the last child is the second of the pair:
           // in g0, r1 becomes the step and r0 stays the key.
           tx.set_attr(s.find(id)->children.back().id, "data-wexo-blendobj-step", "1");
         }
         // Committed apart from the release, so the single undo and redo afterwards cover only the
         // release itself.
         s.commit(tx);
         return blend_release(s, sel).count == static_cast<int>(sel.size());
       }},
      {"Remove Hatch", false, [](Scene& s, const std::vector<std::uint64_t>& sel) {
         Transaction tx = s.begin("Hatch");
         for (std::uint64_t id : sel) tx.set_attr(id, "data-wexo-hatch-src", "1");
         s.commit(tx);
         return remove_hatch(s, sel).removed == static_cast<int>(sel.size());
       }},
      {"Remove Brush", false, [&](Scene& s, const std::vector<std::uint64_t>& sel) {
         return remove_brushes(s, brush_items(sel), {}, ids(s), true, {}).nodes.size() == sel.size();
       }},
      {"Release Clipping Mask", false, [](Scene& s, const std::vector<std::uint64_t>& sel) {
         const MaskResult made = clip_make(s, sel, "gm", "cm");
         // Release runs only if the mask was made. Both steps fall within the measured span, while
         // the undo and redo that follow cover just the release.
         return made.ok && clip_release(s, made.group_node_id).ok;
       }},
  };
  for (const auto& [label, grouped, run] : steps) {
    SCOPED_TRACE(label);
    // A flat layer has 2,000 children and gives 1,000 picks; a grouped one has 1,000 children and
    // gives 500.
    Scene scene(parse_svg(flat_layer(kCount, grouped)));
    std::vector<std::uint64_t> selection;
    const Node* layer = scene.find(nid(scene, "layer"));
    // Ids are stored, not pointers, because the nodes may change place in memory once the step
    // runs.
    for (std::size_t i = 0; i < layer->children.size(); i += 2) selection.push_back(layer->children[i].id);
    // The counter keeps running over the scene's life, so only the difference from here on belongs
    // to the step, its undo and its redo.
    const std::size_t start = scene.lookup().renumbered();
    ASSERT_TRUE(run(scene, selection));
    scene.undo();
    scene.redo();
    // The bound is 24,000 places, twelve passes over the flat layer. That leaves room for set-up
    // edits and for steps that touch more than one list, yet stays far below the million or so
    // that 1,000 single edits would cost with about 1,000 siblings after each.
    EXPECT_LT(scene.lookup().renumbered() - start, 12u * kCount);
  }
}

}  // namespace
}  // namespace svgscene
