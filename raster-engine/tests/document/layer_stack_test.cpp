/*
 * Tests the tree that holds a document's layers: how ids are given, where inserts land, how layers
 * are found, moved and taken out, and which requests are refused. Parents are named by id, with 0
 * standing for the top level, and an index of -1 means the end. Most checks flatten the tree and
 * join the one-letter names, so a single string shows the whole order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster-engine/document/layer_stack.h"
#include "raster-engine/document/pixel_layer.h"

namespace photodoc {
namespace {

// An id of 0 leaves the choice to the stack, while any other value is kept on insert.
std::unique_ptr<Layer> pixel(const std::string& name, std::uint64_t id = 0) {
  auto layer = std::make_unique<PixelLayer>();
  layer->name = name;
  layer->id = id;
  return layer;
}

std::unique_ptr<Layer> group(const std::string& name) {
  auto layer = std::make_unique<GroupLayer>();
  layer->name = name;
  return layer;
}

std::string names(const std::vector<Layer*>& layers) {
  std::string out;
  for (const Layer* layer : layers) out += layer->name;
  return out;
}

// Roots {A, G, B} bottom to top, G holding {C, D}.
struct Tree {
  LayerStack stack;
  std::uint64_t a, g, b, c, d;
  // The group goes in before C and D because they need its id as their parent.
  Tree() {
    a = stack.insert(pixel("A"), 0, -1);
    g = stack.insert(group("G"), 0, -1);
    b = stack.insert(pixel("B"), 0, -1);
    c = stack.insert(pixel("C"), g, -1);
    d = stack.insert(pixel("D"), g, -1);
  }
};

TEST(LayerStack, ids_are_handed_out_and_kept) {
  LayerStack stack;
  EXPECT_EQ(stack.insert(pixel("x"), 0, -1), 1u);
  EXPECT_EQ(stack.last_id, 1u);
  EXPECT_EQ(stack.insert(pixel("y", 7), 0, -1), 7u);
  EXPECT_EQ(stack.last_id, 7u);
  // Inserting id 7 raised last_id to 7, so the next free id is 8 and cannot collide with it.
  EXPECT_EQ(stack.insert(pixel("z"), 0, -1), 8u);
  // An empty pointer yields 0, which is never a layer's id.
  EXPECT_EQ(stack.insert(std::unique_ptr<Layer>(), 0, -1), 0u);
}

// The order grows as 1, 21, 213, 2413: position 99 is past the end and simply appends, and
// position 1 lands after the first layer.
TEST(LayerStack, insert_positions) {
  LayerStack stack;
  stack.insert(pixel("1"), 0, -1);
  stack.insert(pixel("2"), 0, 0);
  stack.insert(pixel("3"), 0, 99);
  stack.insert(pixel("4"), 0, 1);
  EXPECT_EQ(names(stack.flatten_order()), "2413");
}

// insert takes the pointer by reference and empties it only on success, so after a refusal the
// caller still owns the layer, with no id assigned. An unknown parent such as 999 is refused in
// the same way.
TEST(LayerStack, insert_under_a_pixel_layer_leaves_it_with_the_caller) {
  Tree t;
  std::unique_ptr<Layer> orphan = pixel("E");
  EXPECT_EQ(t.stack.insert(orphan, t.a, 0), 0u);
  ASSERT_NE(orphan, nullptr);
  EXPECT_EQ(orphan->id, 0u);
  EXPECT_EQ(t.stack.insert(orphan, 999, 0), 0u);
  EXPECT_EQ(t.stack.count(), 5);
}

TEST(LayerStack, walk_find_and_counts) {
  Tree t;
  // Children come before the group that holds them, bottom to top, so C and D precede G.
  EXPECT_EQ(names(t.stack.flatten_order()), "ACDGB");
  EXPECT_EQ(t.stack.count(), 5);
  EXPECT_EQ(t.stack.find(t.d)->name, "D");
  EXPECT_EQ(t.stack.parent_of(t.d)->name, "G");
  EXPECT_EQ(t.stack.index_of(t.d), 1);
  EXPECT_EQ(t.stack.parent_of(t.b), nullptr);
  EXPECT_EQ(t.stack.find(0), nullptr);
  EXPECT_EQ(t.stack.index_of(0), -1);
  EXPECT_EQ(t.stack.index_of(4242), -1);
  EXPECT_FALSE(t.stack.locate(4242));

  EXPECT_EQ(t.stack.visible_count(), 5);
  t.stack.find(t.c)->visible = false;
  EXPECT_EQ(t.stack.visible_count(), 4);
  t.stack.find(t.c)->visible = true;
  t.stack.find(t.g)->visible = false;
  // A hidden group hides what it holds: C and D are visible themselves but drop out with G,
  // leaving A and B.
  EXPECT_EQ(t.stack.visible_count(), 2);

  const LayerStack& read_only = t.stack;
  EXPECT_EQ(read_only.flatten_order().size(), 5u);
  EXPECT_EQ(read_only.find(t.b)->name, "B");
}

TEST(LayerStack, move_take_and_ancestry) {
  Tree t;
  auto inner = t.stack.insert(group("H"), t.g, -1);
  // Moving a group into its own descendant would cut both off from the roots.
  EXPECT_FALSE(t.stack.move(t.g, inner, 0));  // into its own descendant
  EXPECT_FALSE(t.stack.move(t.b, t.a, 0));    // under a pixel layer
  EXPECT_FALSE(t.stack.move(t.g, t.g, 0));
  EXPECT_FALSE(t.stack.move(0, 0, 0));
  ASSERT_TRUE(t.stack.move(t.b, t.g, 0));
  // B becomes the group's first child, giving {B, C, D, H}, and the group itself still comes after
  // them.
  EXPECT_EQ(names(t.stack.flatten_order()), "ABCDHG");

  EXPECT_TRUE(t.stack.is_descendant(t.d, t.g));
  EXPECT_FALSE(t.stack.is_descendant(t.g, t.d));
  EXPECT_FALSE(t.stack.is_descendant(t.a, t.a));
  // Id 0 is the top level and not a layer, so nothing counts as its descendant, just as no layer
  // is its own.
  EXPECT_FALSE(t.stack.is_descendant(t.d, 0));

  std::unique_ptr<Layer> c = t.stack.take(t.c);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(t.stack.index_of(t.d), 1);  // after B
  EXPECT_EQ(t.stack.take(t.c), nullptr);
  ASSERT_TRUE(t.stack.move(t.b, 0, -1));
  // With C taken and B back at the top level, D moves up to the first place in the group.
  EXPECT_EQ(t.stack.index_of(t.d), 0);
}

}  // namespace
}  // namespace photodoc
