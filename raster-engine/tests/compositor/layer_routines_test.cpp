/*
 * Checks the helpers that layer commands build on: whether a mode may hold layers, how many
 * channels a document has, where a new layer goes, and which of several listed layers stand for
 * the rest. Two further tests run the shared steps for inserting a layer and applying a property
 * record, and check that each real change becomes one history step.
 */
#include "raster-engine/layers/layer_routines.h"

#include <gtest/gtest.h>

#include "raster-engine/tests/layer_fixtures.h"

namespace photodoc::layer_ops {
namespace {

using testing::add_group;
using testing::add_pixels;

TEST(RequireLayeredMode, only_bitmap_and_indexed_refuse_with_their_name) {
  const std::pair<Mode, const char*> cases[] = {
      {Mode::Bitmap, "Bitmap documents hold a single Background layer; convert the mode first"},
      {Mode::Indexed, "Indexed documents hold a single Background layer; convert the mode first"},
      {Mode::Grayscale, ""}, {Mode::RGB, ""}, {Mode::CMYK, ""}, {Mode::Lab, ""}, {Mode::Multichannel, ""}};
  for (const auto& [mode, sentence] : cases) {
    auto doc = testing::layered_doc(mode, 2, 2);
    std::string error;
    EXPECT_EQ(require_layered_mode(*doc, &error), *sentence == '\0') << mode_name(mode);
    EXPECT_EQ(error, sentence);
  }
}

TEST(DocumentChannels, multichannel_takes_the_first_pixel_layer_with_planes) {
  auto doc = testing::layered_doc(Mode::Multichannel, 2, 2);
  // Removing the only root leaves no pixel layer to count planes from, and the Multichannel answer
  // falls back to 1.
  doc->layers.take(doc->layers.roots[0]->id);
  EXPECT_EQ(document_channels(*doc), 1);
  add_pixels(*doc, "two", {0, 0, 2, 2}, {1, 2});
  add_pixels(*doc, "five", {0, 0, 2, 2}, {1, 2, 3, 4, 5});
  // The layer added first decides, so the answer is 2 although the one above it has five planes.
  // CMYK and Lab below give their fixed counts of 4 and 3.
  EXPECT_EQ(document_channels(*doc), 2);
  EXPECT_EQ(document_channels(*testing::layered_doc(Mode::CMYK, 2, 2)), 4);
  EXPECT_EQ(document_channels(*testing::layered_doc(Mode::Lab, 2, 2)), 3);
}

TEST(InsertionPoint, follows_the_active_layer_or_target) {
  auto doc = testing::layered_doc(Mode::RGB, 4, 4);
  GroupLayer* group = add_group(*doc, "G");
  PixelLayer* inner = add_pixels(*doc, "inner", {0, 0, 1, 1}, {0, 0, 0}, 255, group->id);
  add_pixels(*doc, "inner top", {0, 0, 1, 1}, {0, 0, 0}, 255, group->id);
  struct Case {
    std::uint64_t active, target, parent;
    std::int32_t index;
  };
  // Parent 0 is the top level and index -1 means the end of the list. No active layer, or an
  // unknown id, gives the top level; an active group takes the new layer inside; the active
  // `inner`, at index 0, gives index 1, just above it. In the last case the target wins over the
  // active layer.
  const Case cases[] = {
      {0, 0, 0, -1}, {999, 0, 0, -1}, {group->id, 0, group->id, -1}, {inner->id, 0, group->id, 1},
      {inner->id, doc->layers.roots[0]->id, 0, 1},
  };
  for (const Case& c : cases) {
    doc->active_layer = c.active;
    // 77 is not an expected result, so an output that is never written shows up.
    std::uint64_t parent = 77;
    std::int32_t index = 77;
    insertion_point(*doc, c.target, parent, index);
    EXPECT_EQ(parent, c.parent);
    EXPECT_EQ(index, c.index);
  }
}

TEST(InsertNewLayer, one_undo_removes_the_layer_and_restores_the_active_one) {
  auto doc = testing::layered_doc(Mode::RGB, 4, 4);
  History history;
  const std::uint64_t before = doc->active_layer;
  std::unique_ptr<Layer> layer = std::make_unique<GroupLayer>();
  const std::uint64_t id = insert_new_layer(*doc, history, layer, 0, "Make");
  EXPECT_EQ(doc->active_layer, id);
  EXPECT_EQ(history.labels(), std::vector<std::string>{"Make"});
  ASSERT_TRUE(history.undo(*doc));
  EXPECT_EQ(doc->layers.find(id), nullptr);
  // The active layer is part of the same step; otherwise undo would leave it pointing at a layer
  // that is gone.
  EXPECT_EQ(doc->active_layer, before);
}

TEST(ApplyLayerProps, an_unchanged_record_adds_no_step) {
  auto doc = testing::layered_doc(Mode::RGB, 4, 4);
  History history;
  Layer& layer = *doc->layers.roots[0];
  apply_layer_props(*doc, history, layer, layer_props_of(layer), "Nothing");
  EXPECT_TRUE(history.steps.empty());
  LayerProps wanted = layer_props_of(layer);
  wanted.fill = 40;
  apply_layer_props(*doc, history, layer, wanted, "Fill Opacity");
  EXPECT_EQ(layer.fill, 40);
  EXPECT_EQ(history.labels(), std::vector<std::string>{"Fill Opacity"});
}

TEST(ListedRoots, content_listed_with_its_group_is_not_a_root) {
  auto doc = testing::layered_doc(Mode::RGB, 4, 4);
  GroupLayer* group = add_group(*doc, "G");
  PixelLayer* inner = add_pixels(*doc, "inner", {0, 0, 1, 1}, {0, 0, 0}, 255, group->id);
  PixelLayer* top = add_pixels(*doc, "top", {0, 0, 1, 1}, {0, 0, 0});
  // The result follows the order of the tree, not of the list: `top` is named first but comes
  // last. `inner` drops out because its group is listed too, and the unknown id 999 is skipped.
  // Listed without its group, `inner` stays.
  EXPECT_EQ(listed_roots(*doc, {top->id, inner->id, group->id, 999}), (std::vector<std::uint64_t>{group->id, top->id}));
  EXPECT_EQ(listed_roots(*doc, {inner->id}), std::vector<std::uint64_t>{inner->id});
}

}  // namespace
}  // namespace photodoc::layer_ops
