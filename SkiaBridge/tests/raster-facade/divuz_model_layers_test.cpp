// The raster facade's layer tree, active layer, New Layer and New Group.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/main_queue.h"

namespace skiabridge {

namespace {

// Checks how layers and groups are created, named, placed and undone through the model's layers()
// calls. Tests that need a document call open() themselves, so a model without one can be checked
// too. Edits go in through newLayer, newGroup and setActiveLayer, and results are read back
// through layerInfo, layerTree and the undo state. The active layer links the calls: a new layer
// or group is placed relative to it and then becomes active itself.
class DivuzModelLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    model_->documentDidChange = [this] { ++changes_; };
  }
  // The change callback is posted; none may outlive the fixture.
  void TearDown() override { platform::drain_main_queue(); }
  // A failed ASSERT here leaves only this helper, so the calling test would run on without a
  // document.
  void open(int mode = 3) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(16, 16, 72, mode, 1, 0xFFFFFF, &error)) << error;
  }
  std::vector<std::string> names_and_depths() const {
    std::vector<std::string> rows;
    for (const WexoDivuzLayerInfo& info : model_->layers().layerTree()) rows.push_back(info.name + "@" + std::to_string(info.depth));
    return rows;
  }

  std::shared_ptr<WexoDivuzModel> model_;
  int changes_ = 0;
};

TEST_F(DivuzModelLayersTest, blend_keys_and_names_follow_the_menu_table) {
  const std::vector<std::string>& keys = LayerCommands::blendKeys();
  ASSERT_EQ(keys.size(), 28u);
  EXPECT_EQ(keys[16], "dissolve");
  EXPECT_EQ(keys.back(), "pass-through");
  EXPECT_EQ(WexoDivuzModel::blendName("dissolve"), "Dissolve");
  EXPECT_EQ(WexoDivuzModel::blendName("Normal"), "Normal");
  EXPECT_EQ(WexoDivuzModel::blendName("pass-through"), "Pass Through");
  // The suffix shows that names come from a lookup, as capitalising the key would give just
  // "Linear Dodge".
  EXPECT_EQ(WexoDivuzModel::blendName("linear-dodge"), "Linear Dodge (Add)");
}

TEST_F(DivuzModelLayersTest, new_layer_keeps_blend_and_opacity_inside_its_step) {
  // With no document there are no names to clash with, so the base comes back without a number.
  EXPECT_EQ(model_->layers().uniqueLayerName("Layer"), "Layer");
  open();
  std::string error;
  std::uint64_t layer = model_->layers().newLayer("", "multiply", 100, &error);
  ASSERT_NE(layer, 0u) << error;
  EXPECT_EQ(model_->undoLabel(), "New Layer");
  auto info = model_->layers().layerInfo(layer);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->name, "Layer 1");
  EXPECT_EQ(info->blendKey, "multiply");
  EXPECT_EQ(info->opacity, 100);
  EXPECT_TRUE(info->isActive);
  EXPECT_TRUE(model_->layers().activeLayerHasTransparency());
  // One undo removes the layer and one redo restores it under the same id with its blend and
  // opacity, so these settings belong to the New Layer step.
  ASSERT_TRUE(model_->undo());
  EXPECT_FALSE(model_->layers().layerInfo(layer));
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(model_->layers().layerInfo(layer)->blendKey, "multiply");
  EXPECT_EQ(model_->layers().layerInfo(layer)->opacity, 100);

  struct Case {
    const char* key;
    std::int64_t opacity;
    const char* blend;
    int stored;
  };
  // A key that a plain layer can't take falls back to normal, and an opacity outside 0 to 255
  // becomes 255: -1 is not clamped to 0, while a real 0 is kept.
  for (const Case& c : std::vector<Case>{{"pass-through", 255, "normal", 255}, {"bogus", 300, "normal", 255},
                                         {"screen", -1, "screen", 255}, {"normal", 0, "normal", 0}}) {
    std::uint64_t id = model_->layers().newLayer("", c.key, c.opacity, &error);
    ASSERT_NE(id, 0u) << error;
    EXPECT_EQ(model_->layers().layerInfo(id)->blendKey, c.blend) << c.key;
    EXPECT_EQ(model_->layers().layerInfo(id)->opacity, c.stored) << c.key;
  }
  // Layer 1 came from the first call and Layer 2 to Layer 5 from the four cases, so 6 is the next
  // free number.
  EXPECT_EQ(model_->layers().uniqueLayerName("Layer"), "Layer 6");
  EXPECT_EQ(model_->layers().uniqueLayerName("Background"), "Background 1");
}

TEST_F(DivuzModelLayersTest, groups_nest_above_the_active_layer_and_the_tree_lists_them_top_down) {
  open();
  std::string error;
  std::uint64_t group = model_->layers().newGroup("", &error);
  ASSERT_NE(group, 0u) << error;
  EXPECT_EQ(model_->undoLabel(), "New Group");
  auto info = model_->layers().layerInfo(group);
  EXPECT_EQ(info->name, "Group 1");
  EXPECT_TRUE(info->groupOpen);
  EXPECT_TRUE(info->passThrough);
  EXPECT_EQ(info->blendKey, "pass-through");
  // The open group is active, so Lower goes inside it; Lower is then active, so Upper lands above
  // it in the same group.
  std::uint64_t lower = model_->layers().newLayer("Lower", "normal", 255, &error);
  std::uint64_t upper = model_->layers().newLayer("Upper", "normal", 255, &error);
  ASSERT_TRUE(lower && upper) << error;
  EXPECT_EQ(model_->layers().layerInfo(upper)->parentId, group);
  EXPECT_EQ(names_and_depths(), (std::vector<std::string>{"Group 1@0", "Upper@1", "Lower@1", "Background@0"}));

  ASSERT_TRUE(model_->layers().setActiveLayer(lower));
  EXPECT_FALSE(model_->layers().activeLayerBelowIsPixel()) << "the bottom child of a group has nothing below it";
  EXPECT_EQ(model_->layers().layerAbove(lower), upper);
  EXPECT_EQ(model_->layers().layerBelow(upper), lower);
  // With Lower active, the new group becomes its sibling directly above it, giving Upper, Inner,
  // Lower from the top.
  std::uint64_t inner = model_->layers().newGroup("Inner", &error);
  EXPECT_EQ(model_->layers().layerInfo(inner)->parentId, group);
  EXPECT_EQ(model_->layers().layerBelow(inner), lower);
  EXPECT_EQ(model_->layers().activeLayerId(), inner);

  // Callbacks from the edits above may still be queued; they must run before the count is read, or
  // they would be added to the one expected below.
  platform::drain_main_queue();
  int before = changes_;
  std::int64_t cursor = model_->undoCursor();
  EXPECT_FALSE(model_->layers().setActiveLayer(987654));
  EXPECT_TRUE(model_->layers().setActiveLayer(upper));
  platform::drain_main_queue();
  EXPECT_EQ(changes_, before + 1);
  EXPECT_EQ(model_->undoCursor(), cursor) << "choosing a layer is no history step";
}

TEST_F(DivuzModelLayersTest, indexed_documents_refuse_groups_and_layers) {
  open(2);
  std::string error;
  std::int64_t cursor = model_->undoCursor();
  EXPECT_EQ(model_->layers().newGroup("", &error), 0u);
  EXPECT_EQ(error, "This mode holds a single Background \u2014 convert the mode first.");
  EXPECT_EQ(model_->layers().newLayer("", "normal", 255, &error), 0u);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(model_->undoCursor(), cursor);
  WexoDivuzModel::create()->layers().newGroup("", &error);
  EXPECT_EQ(error, "There is no raster document.");
}

}  // namespace

}  // namespace skiabridge
