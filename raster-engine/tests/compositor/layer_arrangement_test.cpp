/*
 * Runs the arrange, group, ungroup and activate commands on a small sample tree and checks the
 * resulting order of names, the history and the error text. The roots are Background, A, G and B
 * from bottom to top, with C and D inside G. Each table row gets a fresh tree, so rows do not
 * affect one another. Commands name layers by id, where 0 stands for the root list as a
 * destination and for "none" as a result or active layer.
 */
#include "raster-engine/layers/layer_arrangement.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_group;
using testing::add_pixels;
using testing::names_of;

using Doc = testing::SampleTree;

// Indices count from the bottom with the Background at 0. A at index 99 ends on top, -1 also means
// the top, and B at index 0 lands at 1, just above the Background.
TEST(MoveLayerTo, clamps_indices_and_never_goes_below_the_background) {
  struct Case {
    const char* what;
    // A pointer to member, because ids exist only once a tree is built; t.*c.layer reads the id
    // from the tree of the current row.
    std::uint64_t Doc::*layer;
    bool into_group;
    std::int32_t index;
    std::vector<std::string> roots;
    // Moving a layer to the index it already has succeeds but records no step, hence the 0 in the
    // "own index" row.
    std::size_t steps;
  };
  const Case cases[] = {
      {"past the top", &Doc::a, false, 99, {"Background", "G", "B", "A"}, 1},
      {"on top", &Doc::a, false, -1, {"Background", "G", "B", "A"}, 1},
      {"own index", &Doc::a, false, 1, {"Background", "A", "G", "B"}, 0},
      {"root bottom", &Doc::b, false, 0, {"Background", "B", "A", "G"}, 1},
      {"out of the group", &Doc::c, false, 0, {"Background", "C", "A", "G", "B"}, 1},
  };
  for (const Case& c : cases) {
    Doc t;
    ASSERT_TRUE(move_layer_to(*t.doc, t.history, t.*c.layer, 0, c.index, nullptr)) << c.what;
    EXPECT_EQ(names_of(t.doc->layers.roots), c.roots) << c.what;
    EXPECT_EQ(t.history.steps.size(), c.steps) << c.what;
  }
}

// Each refused move names its reason, and none may leave a step behind, which the last check
// confirms for all of them together.
TEST(MoveLayerTo, refuses_moves_the_tree_cannot_take) {
  Doc t;
  const std::uint64_t g = t.g;
  std::string error;
  EXPECT_FALSE(move_layer_to(*t.doc, t.history, g, g, 0, &error));
  EXPECT_EQ(error, "a group cannot be moved into itself");
  EXPECT_FALSE(move_layer_to(*t.doc, t.history, t.a, t.b, 0, &error));
  EXPECT_EQ(error, "the destination is not a group");
  // The fixture adds N to the document directly, without the history, so the history can still be
  // expected to be empty at the end.
  GroupLayer* nested = add_group(*t.doc, "N", g);
  EXPECT_FALSE(move_layer_to(*t.doc, t.history, g, nested->id, 0, &error));
  EXPECT_EQ(error, "a group cannot be moved into its own descendants");
  EXPECT_FALSE(move_layer_to(*t.doc, t.history, t.bg, 0, 3, &error));
  EXPECT_EQ(error, "the Background cannot be moved; convert it to a layer first");
  EXPECT_TRUE(t.history.steps.empty());
}

TEST(ArrangeCommands, stay_within_the_sibling_list) {
  struct Case {
    const char* what;
    // The four arrange commands share this signature, so one table can drive them all.
    bool (*command)(DivuzDocument&, History&, std::uint64_t, std::string*);
    std::uint64_t Doc::*layer;
    std::vector<std::string> roots;
    std::vector<std::string> group;
    // An empty text means the command is expected to return true.
    const char* error;
  };
  // The untouched order. A row that repeats both lists expects the command to change nothing.
  const std::vector<std::string> roots{"Background", "A", "G", "B"};
  const std::vector<std::string> group{"C", "D"};
  // A layer already at the end of its siblings stays put and the call still succeeds: D moved
  // forward does not leave G, and A does not sink below the Background. Bringing the Background to
  // the front is the one row that is refused.
  const Case cases[] = {
      {"forward at the top of a group", bring_forward, &Doc::d, roots, group, ""},
      {"forward", bring_forward, &Doc::a, {"Background", "G", "A", "B"}, group, ""},
      {"backward above the background", send_backward, &Doc::a, roots, group, ""},
      {"backward of the background", send_backward, &Doc::bg, roots, group, ""},
      {"backward", send_backward, &Doc::b, {"Background", "A", "B", "G"}, group, ""},
      {"front", bring_to_front, &Doc::c, roots, {"D", "C"}, ""},
      {"back", send_to_back, &Doc::b, {"Background", "B", "A", "G"}, group, ""},
      {"back in a group", send_to_back, &Doc::d, roots, {"D", "C"}, ""},
      {"front of the background", bring_to_front, &Doc::bg, roots, group,
       "the Background cannot be moved; convert it to a layer first"},
  };
  for (const Case& c : cases) {
    Doc t;
    std::string error;
    EXPECT_EQ(c.command(*t.doc, t.history, t.*c.layer, &error), *c.error == '\0') << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_EQ(names_of(t.doc->layers.roots), c.roots) << c.what;
    EXPECT_EQ(names_of(t.group->children), c.group) << c.what;
  }
}

TEST(GroupLayers, gathers_roots_from_anywhere_into_a_new_group_above_the_topmost) {
  Doc t;
  // The ids are passed as C, A but the new group holds A, C: the children keep the order of the
  // tree, not of the argument.
  const std::uint64_t group = group_layers(*t.doc, t.history, {t.c, t.a}, "", nullptr);
  ASSERT_NE(group, 0u);
  // The anchor is C (topmost in walking order), so the group sits in G.
  EXPECT_EQ(names_of(t.group->children), (std::vector<std::string>{"Group 1", "D"}));
  const auto& made = static_cast<const GroupLayer&>(*t.doc->layers.find(group));
  EXPECT_EQ(names_of(made.children), (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(made.passThrough);
  EXPECT_EQ(t.doc->active_layer, group);
  EXPECT_EQ(t.history.labels(), std::vector<std::string>{"Group Layers"});
  std::string error;
  // Refusals return id 0 along with the error text.
  EXPECT_EQ(group_layers(*t.doc, t.history, {t.bg}, "", &error), 0u);
  EXPECT_EQ(error, "the Background cannot be grouped; convert it to a layer first");
  EXPECT_EQ(group_layers(*t.doc, t.history, {}, "", &error), 0u);
  EXPECT_EQ(error, "no layers to group");
  Doc u;
  // C lies inside G, which is also listed, so G moves as a whole and C stays in it. "Outer" takes
  // the place G had among the roots.
  group_layers(*u.doc, u.history, {u.g, u.c}, "Outer", nullptr);
  EXPECT_EQ(names_of(u.doc->layers.roots), (std::vector<std::string>{"Background", "A", "Outer", "B"}));
  EXPECT_EQ(names_of(u.group->children), (std::vector<std::string>{"C", "D"}));
}

TEST(Ungroup, puts_the_children_in_the_group_place_and_undoes_whole) {
  Doc t;
  // The group itself is active, which forces ungroup to choose another active layer: its topmost
  // child, D.
  t.doc->active_layer = t.g;
  const std::uint64_t g = t.g;
  ASSERT_TRUE(ungroup(*t.doc, t.history, g, nullptr));
  EXPECT_EQ(names_of(t.doc->layers.roots), (std::vector<std::string>{"Background", "A", "C", "D", "B"}));
  EXPECT_EQ(t.doc->active_layer, t.d);
  // A single undo brings back the group, its place and the active layer.
  ASSERT_TRUE(t.history.undo(*t.doc));
  EXPECT_EQ(names_of(t.doc->layers.roots), (std::vector<std::string>{"Background", "A", "G", "B"}));
  EXPECT_EQ(t.doc->active_layer, g);
  std::string error;
  EXPECT_FALSE(ungroup(*t.doc, t.history, t.a, &error));
  EXPECT_EQ(error, "'A' is not a group");
  // An empty group has no child to hand the active state to, so no layer is active afterwards.
  GroupLayer* empty = add_group(*t.doc, "E");
  t.doc->active_layer = empty->id;
  ASSERT_TRUE(ungroup(*t.doc, t.history, empty->id, nullptr));
  EXPECT_EQ(t.doc->active_layer, 0u);
}

// Id 0 clears the active layer, while an id that is not in the tree is refused. Activation never
// enters the history, so undo does not step through it.
TEST(SetActiveLayer, takes_any_layer_or_none_without_a_step) {
  Doc t;
  EXPECT_TRUE(set_active_layer(*t.doc, t.c, nullptr));
  EXPECT_EQ(t.doc->active_layer, t.c);
  EXPECT_TRUE(set_active_layer(*t.doc, 0, nullptr));
  std::string error;
  EXPECT_FALSE(set_active_layer(*t.doc, 999, &error));
  EXPECT_EQ(error, "layer not found");
  EXPECT_TRUE(t.history.steps.empty());
}

}  // namespace
}  // namespace photodoc::layer_ops
