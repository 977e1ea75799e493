// The layer and style commands job driven directly: its two live previews,
// their pause around saves, and what adopting another document ends.
#include "SkiaBridge/raster-facade/layer_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "raster-engine/document/layer.h"

namespace skiabridge {

namespace {

// Checks that the two live previews write straight into the layer yet never leave their settings
// behind. Begin remembers the layer's settings, update shows new ones, and revert puts the
// remembered ones back. Between those calls a pause swaps the remembered settings in and a resume
// swaps the shown ones out again. The blending preview covers blend mode and opacity, the style
// preview the effects, and both may run at once on the same layer.
class LayerCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    top_ = openDocument("normal", 100);
    ASSERT_NE(top_, 0u);
  }

  // A fresh 24 x 16 RGB document with one layer "Top" above its Background;
  // the layer's id.
  std::uint64_t openDocument(const std::string& blendKey, std::int64_t opacity) {
    // Failures are reported with EXPECT because ASSERT returns without a value and would not
    // compile in a function that returns an id.
    std::string error;
    EXPECT_TRUE(model_->files().newDocumentWithWidth(24, 16, 72, 3, 1, 0xFFFFFF, &error)) << error;
    const std::uint64_t id = layers().newLayer("Top", blendKey, opacity, &error);
    EXPECT_NE(id, 0u) << error;
    return id;
  }

  LayerCommands& layers() { return model_->layers(); }
  // The id must exist in the current document, since the result of find is dereferenced unchecked.
  // Take the reference after openDocument, because it belongs to the document open at that time.
  photodoc::Layer& layer(std::uint64_t id) { return *model_->divuzDocument()->layers.find(id); }

  std::shared_ptr<WexoDivuzModel> model_;
  std::uint64_t top_ = 0;
};

TEST_F(LayerCommandsTest, a_pause_shows_the_remembered_settings_until_resumed_and_nests_once) {
  struct Case {
    const char* name;
    bool blendingOptions;
    bool layerStyle;
  };
  const Case cases[] = {
      {"Blending Options alone", true, false},
      {"Layer Style alone", false, true},
      {"both dialogs", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens its own document in the same model, so it starts again from normal, 100 and
    // no shadow.
    top_ = openDocument("normal", 100);
    photodoc::Layer& top = layer(top_);
    std::string multiply = "multiply";
    if (c.blendingOptions) {
      ASSERT_TRUE(layers().beginBlendingOptionsPreview(top_));
      ASSERT_TRUE(layers().updateBlendingOptionsPreview(top_, &multiply, 30, nullptr));
    }
    if (c.layerStyle) {
      ASSERT_TRUE(layers().beginLayerStylePreview(top_));
      ASSERT_TRUE(layers().updateLayerStylePreview(top_, {{"ds.on", true}}));
    }
    // With the style dialog alone the blend settings stay normal and 100, so a resume must not
    // alter them.
    const photodoc::LayerBlend shownBlend = c.blendingOptions ? photodoc::kBlendMultiply : photodoc::kBlendNormal;
    const std::uint8_t shownOpacity = c.blendingOptions ? 30 : 100;
    // Counted once the previews are running, so it isolates the pauses and resumes, which must
    // record no history step.
    const std::size_t steps = model_->historyLabels().size();

    ASSERT_TRUE(layers().pausePreviews());
    EXPECT_EQ(top.blend, photodoc::kBlendNormal);
    EXPECT_EQ(top.opacity, 100);
    EXPECT_FALSE(top.dropShadow.on);
    // If the second pause swapped again, the preview's settings would return to the layer in the
    // middle of a save. The opacity would then read 30 instead of 100.
    EXPECT_FALSE(layers().pausePreviews()) << "a nested pause swaps nothing";
    EXPECT_EQ(top.opacity, 100);
    // One resume ends the pause although pause was called twice: calls are not counted.
    layers().resumePreviews();
    EXPECT_EQ(top.blend, shownBlend);
    EXPECT_EQ(top.opacity, shownOpacity);
    EXPECT_EQ(top.dropShadow.on, c.layerStyle);
    ASSERT_TRUE(layers().pausePreviews()) << "a pause after the resume swaps again";
    layers().resumePreviews();
    EXPECT_EQ(top.opacity, shownOpacity);
    EXPECT_EQ(top.dropShadow.on, c.layerStyle);
    EXPECT_EQ(model_->historyLabels().size(), steps);

    // Reverting ends each preview for good, so the last pause has nothing left to swap and returns
    // false.
    layers().revertBlendingOptionsPreview();
    layers().revertLayerStylePreview();
    EXPECT_EQ(top.blend, photodoc::kBlendNormal);
    EXPECT_EQ(top.opacity, 100);
    EXPECT_FALSE(top.dropShadow.on);
    EXPECT_FALSE(layers().pausePreviews()) << "nothing to pause once the previews ended";
  }
}

TEST_F(LayerCommandsTest, adopting_another_document_ends_both_previews_and_leaves_its_layers_alone) {
  std::string multiply = "multiply";
  ASSERT_TRUE(layers().beginBlendingOptionsPreview(top_));
  ASSERT_TRUE(layers().updateBlendingOptionsPreview(top_, &multiply, 30, nullptr));
  ASSERT_TRUE(layers().beginLayerStylePreview(top_));
  ASSERT_TRUE(layers().updateLayerStylePreview(top_, {{"ds.on", true}}));

  // Opened while both previews still run, and without reverting them first.
  const std::uint64_t again = openDocument("screen", 200);
  // The rest of the test depends on this match: with equal ids, a leftover preview would find the
  // new layer and change it.
  ASSERT_EQ(again, top_) << "the new document's layer has the old one's id";
  std::string error;
  // The new layer differs from the old remembered settings in all three values: screen against
  // normal, 200 against 100, shadow on against off. A stale revert would therefore show up below.
  ASSERT_TRUE(layers().setLayerEffects(again, {{"ds.on", true}}, nullptr, &error)) << error;
  photodoc::Layer& top = layer(again);

  EXPECT_FALSE(layers().pausePreviews());
  EXPECT_FALSE(layers().updateBlendingOptionsPreview(again, &multiply, 10, nullptr));
  EXPECT_FALSE(layers().updateLayerStylePreview(again, {{"ds.on", false}}));
  // Reverting with no preview running must do nothing.
  layers().revertBlendingOptionsPreview();
  layers().revertLayerStylePreview();
  EXPECT_EQ(top.blend, photodoc::kBlendScreen);
  EXPECT_EQ(top.opacity, 200);
  EXPECT_TRUE(top.dropShadow.on);
  // A new preview on the new document starts from its own settings.
  ASSERT_TRUE(layers().beginBlendingOptionsPreview(again));
  ASSERT_TRUE(layers().updateBlendingOptionsPreview(again, &multiply, 10, nullptr));
  layers().revertBlendingOptionsPreview();
  // Screen and 200 come from the new document; normal and 100 would mean the first preview's
  // memory had survived.
  EXPECT_EQ(top.blend, photodoc::kBlendScreen);
  EXPECT_EQ(top.opacity, 200);
}

}  // namespace

}  // namespace skiabridge
