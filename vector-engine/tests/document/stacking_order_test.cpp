/*
 * Checks the commands that move elements among their siblings, where a later child is painted over
 * an earlier one. Each test builds a small scene, turns id attributes into node ids, runs a
 * command and reads the result back as a string of child names. A command that changes the order
 * has to leave one labelled history step, and one that changes nothing has to return false and
 * leave none. The last test covers the pre-order ranking that sorts ids by their place in the
 * document.
 */
#include "vector-engine/commands/stacking_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/effects/document_order.h"
#include "vector-engine/tests/scene_fixture.h"

namespace svgscene {
namespace {

using Fixture = testing::SceneFixture;

// The element children of the node with that id attribute, by id or tag.
std::string order_of(const Fixture& f, const char* parent) {
  // Text nodes are left out, so white space between elements does not show in the expected
  // strings. A child without an id appears by its local tag name, which is how "title" and "defs"
  // get there.
  std::string out;
  for (const Node& child : testing::by_element_id(f.scene.root, parent)->children) {
    if (child.type != NodeType::element) continue;
    if (!out.empty()) out += ' ';
    out += child.attr("id").empty() ? std::string(local_name(child.tag)) : child.attr("id");
  }
  return out;
}

// up5 stands for reorder_steps upwards with a count of five, more than the siblings in the fixture
// allow.
enum class Op { front, back, forward, backward, up5 };

// The first child is at the back. Title and defs keep their places at the start, so the backmost
// position for a shape is just after them. In {"A", "B"} to front, A ends above B, while {"C",
// "B"} to back puts C lowest: the selection order matters for both. Five steps up from A stop
// after two, behind B and C.
TEST(StackingOrder, commands_restack_within_the_parent) {
  struct Case {
    const char* name;
    Op op;
    std::vector<const char*> selected;
    bool changed;
    const char* order;
    const char* label;
  } cases[] = {
      {"forward past the next sibling", Op::forward, {"A"}, true, "title defs B A C", "Move Up"},
      {"a selected run moves as a block", Op::forward, {"A", "B"}, true, "title defs C A B", "Move Up"},
      {"topmost cannot go forward", Op::forward, {"C"}, false, "title defs A B C", ""},
      {"backward stops at the fixed children", Op::backward, {"A"}, false, "title defs A B C", ""},
      {"backward past one sibling", Op::backward, {"C"}, true, "title defs A C B", "Move Down"},
      {"to back after title and defs", Op::back, {"C"}, true, "title defs C A B", "Send to Back"},
      {"to back keeps the named order", Op::back, {"C", "B"}, true, "title defs C B A", "Send to Back"},
      {"to front: the first named ends on top", Op::front, {"A", "B"}, true, "title defs C B A", "Move to top"},
      {"reorder up stops when at the top", Op::up5, {"A"}, true, "title defs B C A", "Reorder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for every case, so neither order nor history carries over from the one before.
    Fixture f(R"~(<g id="layer"><title>L</title><defs/><rect id="A"/><rect id="B"/><rect id="C"/></g>)~");
    std::vector<std::uint64_t> ids;
    for (const char* s : c.selected) ids.push_back(f.id(s));
    bool changed = false;
    switch (c.op) {
      case Op::front: changed = bring_to_front(f.scene, ids); break;
      case Op::back: changed = send_to_back(f.scene, ids); break;
      case Op::forward: changed = bring_forward(f.scene, ids); break;
      case Op::backward: changed = send_backward(f.scene, ids); break;
      case Op::up5: changed = reorder_steps(f.scene, ids, true, 5); break;
    }
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(order_of(f, "layer"), c.order);
    // This has to be an ASSERT, since back() on an empty history below would be undefined. Several
    // selected elements still make one step.
    ASSERT_EQ(f.scene.history.size(), c.changed ? 1u : 0u);
    if (c.changed) {
      EXPECT_EQ(f.scene.history.back().label, c.label);
      // One undo has to restore the whole order, including the cases that moved two elements.
      f.scene.undo();
      EXPECT_EQ(order_of(f, "layer"), "title defs A B C");
    }
  }
}

TEST(StackingOrder, steps_pass_over_text_and_fixed_children_and_stay_in_each_parent) {
  // Between A and B lie two white space texts and a title. One step forward must carry A past B
  // and not merely past the next node.
  Fixture f("<g id=\"p\"><rect id=\"A\"/>\n  <title>t</title>\n  <rect id=\"B\"/></g><g id=\"q\"><rect id=\"C\"/><rect id=\"D\"/></g>");
  // The selection spans two parents and names C first. Each element moves among its own siblings,
  // and both moves share one history step.
  EXPECT_TRUE(bring_forward(f.scene, {f.id("C"), f.id("A")}));
  EXPECT_EQ(order_of(f, "p"), "title B A");
  EXPECT_EQ(order_of(f, "q"), "D C");
  EXPECT_EQ(f.scene.history.size(), 1u);
}

TEST(StackingOrder, refusals_leave_no_step) {
  Fixture f(R"~(<rect id="A"/><rect id="B"/>)~");
  // Four ways to change nothing: an empty selection, a count of zero, an id that is not in the
  // scene, and an element already at the back.
  EXPECT_FALSE(move_step(f.scene, {}, true));
  EXPECT_FALSE(reorder_steps(f.scene, {f.id("A")}, true, 0));
  EXPECT_FALSE(bring_forward(f.scene, {9999}));
  EXPECT_FALSE(send_to_back(f.scene, {f.id("A")}));
  EXPECT_TRUE(f.scene.history.empty());
}

TEST(DocumentOrder, sorts_ids_by_pre_order_and_unknown_ids_last) {
  Fixture f(R"~(<g id="g"><rect id="a"/></g><rect id="b"/>)~");
  // A parent comes before its children, so g precedes a, and b follows the whole group. The
  // unknown id 777 is kept at the end and not dropped.
  EXPECT_EQ(sort_by_child_order(f.scene, {777, f.id("b"), f.id("a"), f.id("g")}),
            (std::vector<std::uint64_t>{f.id("g"), f.id("a"), f.id("b"), 777}));
  // The map gives each node id its pre-order position, counted from 0 at the root.
  const auto order = document_order(f.scene.root);
  EXPECT_EQ(order.at(f.scene.root.id), 0u);
  EXPECT_LT(order.at(f.id("a")), order.at(f.id("b")));
}

}  // namespace
}  // namespace svgscene
