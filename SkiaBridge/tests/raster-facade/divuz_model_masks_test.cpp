// Layer masks and alpha channels through the raster facade: the paint and
// channel targets they move, and undo and redo of every command.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "testing/preview_canvas.h"
#include "platform/main_queue.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

namespace {

using photodoc::testing::DocumentState;

// Drives the layer mask and alpha channel commands on a model and checks what each leaves behind:
// the document, the history, and the channel and mask targets. The fixture makes a model with no
// document, so a test that needs one calls open() first and gets a known layer, selection and
// alpha channel to work on. Commands report a refusal through a false result and a sentence in the
// error string. Results are read back through the model's getters, straight from the document, and
// in one test from the compositor of a bound canvas.
class DivuzModelMasksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  // An RGB document with a layer over the white Background, a selection
  // and one alpha channel.
  void open(int depth = 8) {
    // ASSERT macros return from the function they stand in, which must therefore return void. A
    // failure here ends open() but not the test that called it.
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(12, 9, 72, 3, 1, 0xFFFFFF, &error)) << error;
    // The depth changes before the layer and the channel are added, so in a 16-bit run both are
    // created in a document that is already 16-bit.
    if (depth == 16) ASSERT_TRUE(photodoc::convert_depth(*model_->divuzDocument(), 16));
    layer_ = model_->layers().newLayer("", "normal", 255, &error);
    ASSERT_NE(layer_, 0u) << error;
    // The order is top, left, bottom, right, so this covers rows 2 to 5 and columns 3 to 7.
    model_->divuzDocument()->selection.bounds = {2, 3, 6, 8};
    ASSERT_TRUE(model_->channelsAndMasks().newAlphaChannel("", &error)) << error;
    // A marker byte in an otherwise untouched new channel, which lets a test tell a copied plane
    // from a fresh one.
    model_->divuzDocument()->alpha_channels[0].plane.row(1)[1] = 99;
  }

  std::shared_ptr<WexoDivuzModel> model_;
  std::uint64_t layer_ = 0;
};

TEST_F(DivuzModelMasksTest, adding_a_mask_to_the_active_layer_targets_it_and_drops_the_channel_target) {
  open();
  std::string error;
  model_->channelsAndMasks().setActiveChannel(4);  // RGB, Red, Green, Blue, then the alpha channel
  ASSERT_EQ(model_->channelsAndMasks().activeAlphaChannelIndex(), 0);
  // The mask kind 9 lies outside the kinds used elsewhere here, yet the command succeeds and the
  // mask gets the default value 255.
  ASSERT_TRUE(model_->channelsAndMasks().addMask(layer_, 9, &error)) << error;
  EXPECT_EQ(model_->channelsAndMasks().activeChannel(), -1);
  EXPECT_TRUE(model_->channelsAndMasks().maskTargeted());
  EXPECT_EQ(model_->divuzDocument()->layers.find(layer_)->mask->default_value, 255);

  // Another layer than the active one: the targets stay.
  auto fresh = WexoDivuzModel::create();
  ASSERT_TRUE(fresh->files().newDocumentWithWidth(4, 4, 72, 3, 1, 0xFFFFFF, &error));
  const std::uint64_t below = fresh->layers().newLayer("", "normal", 255, &error);
  // The second new layer becomes the active one, so a mask added to the first must leave the
  // targets alone. Without this call the first layer would still be active.
  fresh->layers().newLayer("", "normal", 255, &error);
  fresh->channelsAndMasks().newAlphaChannel("", &error);
  fresh->channelsAndMasks().setActiveChannel(4);
  ASSERT_TRUE(fresh->channelsAndMasks().addMask(below, -1, &error)) << error;
  EXPECT_EQ(fresh->channelsAndMasks().activeChannel(), 4);
  EXPECT_FALSE(fresh->channelsAndMasks().maskTargeted());
}

TEST_F(DivuzModelMasksTest, refusals_pass_the_engine_sentence_or_the_fallback) {
  std::string error;
  EXPECT_FALSE(model_->channelsAndMasks().addMask(1, 0, &error));
  EXPECT_EQ(error, "There is no raster document.");
  open();
  // open() makes a selection, so it is emptied here to reach the refusal of kind 2, which builds
  // the mask from the selection.
  model_->divuzDocument()->selection.bounds = {};
  EXPECT_FALSE(model_->channelsAndMasks().addMask(layer_, 2, &error));
  EXPECT_EQ(error, "no selection");
  EXPECT_FALSE(model_->channelsAndMasks().enableMask(layer_, false, &error));
  // open() passed an empty name, and the layer was given the name quoted in this sentence.
  EXPECT_EQ(error, "'Layer 1' has no layer mask");
  EXPECT_FALSE(model_->channelsAndMasks().deleteAlphaChannel(3, &error));
  EXPECT_EQ(error, "That channel does not exist.");
}

TEST_F(DivuzModelMasksTest, every_command_undoes_and_redoes_to_identical_documents_at_8_and_16_bits) {
  using Command = std::function<bool(WexoDivuzModel&, std::uint64_t, std::string*)>;
  // Each label is the exact undo label its command must record. A new command belongs here only if
  // it succeeds, and changes the document, on a layer that already has a mask and with an alpha
  // channel at index 0.
  const std::pair<const char*, Command> commands[] = {
      {"Add Layer Mask", [](WexoDivuzModel& m, std::uint64_t l, std::string* e) { return m.channelsAndMasks().addMask(l, 3, e); }},
      {"Delete Layer Mask", [](WexoDivuzModel& m, std::uint64_t l, std::string* e) { return m.channelsAndMasks().deleteMask(l, e); }},
      {"Apply Layer Mask", [](WexoDivuzModel& m, std::uint64_t l, std::string* e) { return m.channelsAndMasks().applyMask(l, e); }},
      {"Disable Layer Mask",
       [](WexoDivuzModel& m, std::uint64_t l, std::string* e) { return m.channelsAndMasks().enableMask(l, false, e); }},
      {"Unlink Layer Mask",
       [](WexoDivuzModel& m, std::uint64_t l, std::string* e) { return m.channelsAndMasks().setLayerMaskLinked(l, false, e); }},
      {"New Channel", [](WexoDivuzModel& m, std::uint64_t, std::string* e) { return m.channelsAndMasks().newAlphaChannel("Spot", e); }},
      {"Delete Channel", [](WexoDivuzModel& m, std::uint64_t, std::string* e) { return m.channelsAndMasks().deleteAlphaChannel(0, e); }},
      {"Duplicate Channel",
       [](WexoDivuzModel& m, std::uint64_t, std::string* e) { return m.channelsAndMasks().duplicateAlphaChannel(0, e); }},
      {"Channel Options",
       [](WexoDivuzModel& m, std::uint64_t, std::string* e) {
         return m.channelsAndMasks().setAlphaChannelOptions(0, "Sky", 0x00FF00FFu, 300, e);
       }},
  };
  for (const int depth : {8, 16}) {
    for (const auto& [label, run] : commands) {
      SCOPED_TRACE(std::string(label) + " at " + std::to_string(depth));
      // A new model for each command keeps history and targets of one run out of the next, so
      // every command starts from the same state.
      model_ = WexoDivuzModel::create();
      open(depth);
      std::string error;
      // Deleting, applying, disabling and unlinking need a mask to work on. For the first command
      // it means that adding a mask of kind 3 must also work on a layer that has one already.
      ASSERT_TRUE(model_->channelsAndMasks().addMask(layer_, 2, &error)) << error;
      const std::string before = DocumentState::of(*model_->divuzDocument());
      ASSERT_TRUE(run(*model_, layer_, &error)) << error;
      EXPECT_EQ(model_->undoLabel(), label);
      const std::string after = DocumentState::of(*model_->divuzDocument());
      // Without this check a command that records a step but changes nothing would pass, since
      // undo and redo would then compare equal as well.
      EXPECT_NE(after, before);
      ASSERT_TRUE(model_->undo());
      EXPECT_EQ(DocumentState::of(*model_->divuzDocument()), before);
      ASSERT_TRUE(model_->redo());
      EXPECT_EQ(DocumentState::of(*model_->divuzDocument()), after);
    }
  }
}

TEST_F(DivuzModelMasksTest, alpha_channel_commands_name_copy_clamp_and_limit) {
  open();
  std::string error;
  // The reference is held across every command below, so the test relies on them editing this
  // document in place rather than replacing it.
  photodoc::DivuzDocument& doc = *model_->divuzDocument();
  ASSERT_EQ(doc.alpha_channels[0].name, "Alpha 1");
  ASSERT_TRUE(model_->channelsAndMasks().duplicateAlphaChannel(0, &error));
  ASSERT_TRUE(model_->channelsAndMasks().duplicateAlphaChannel(1, &error));
  EXPECT_EQ(doc.alpha_channels[1].name, "Alpha 1 copy");
  // The suffix is added to the source's own name, so copying the copy gives "copy copy" and not a
  // number. Each copy here lands right after its source.
  EXPECT_EQ(doc.alpha_channels[2].name, "Alpha 1 copy copy");
  EXPECT_EQ(doc.alpha_channels[2].plane.row(1)[1], 99);

  const std::size_t steps = model_->historyLabels().size();
  // An empty name keeps the present one, and the colour and opacity 128 equal what the channel
  // already has. The call succeeds but records no step.
  ASSERT_TRUE(model_->channelsAndMasks().setAlphaChannelOptions(0, "", doc.alpha_channels[0].overlayRGBA, 128, &error));
  EXPECT_EQ(model_->historyLabels().size(), steps);
  // Opacity is clamped to 0 to 255 rather than refused: 300 becomes 255 here, and -5 becomes 0
  // further down.
  ASSERT_TRUE(model_->channelsAndMasks().setAlphaChannelOptions(0, "", 0x0000FFFFu, 300, &error));
  EXPECT_EQ(model_->channelsAndMasks().alphaChannelOverlayOpacity(0), 255);
  EXPECT_EQ(doc.alpha_channels[0].name, "Alpha 1");
  ASSERT_TRUE(model_->channelsAndMasks().setAlphaChannelOptions(0, "", 0x0000FFFFu, -5, &error));
  EXPECT_EQ(model_->channelsAndMasks().alphaChannelOverlayOpacity(0), 0);
  // There is no channel at index 7. The getters answer with a default colour and opacity instead
  // of failing.
  EXPECT_EQ(model_->channelsAndMasks().alphaChannelOverlayRGBA(7), 0xFF0000FFu);
  EXPECT_EQ(model_->channelsAndMasks().alphaChannelOverlayOpacity(7), 128);

  // 3 colour channels + 12 alpha channels leave room for one more.
  while (doc.alpha_channels.size() < 12) ASSERT_TRUE(model_->channelsAndMasks().newAlphaChannel("", &error)) << error;
  // This takes the thirteenth alpha channel, and 3 + 13 = 16 is the limit. Duplicate and New must
  // both refuse the next one with the same sentence.
  ASSERT_TRUE(model_->channelsAndMasks().duplicateAlphaChannel(0, &error)) << error;
  EXPECT_FALSE(model_->channelsAndMasks().duplicateAlphaChannel(0, &error));
  EXPECT_EQ(error, "A document can hold 16 channels.");
  EXPECT_FALSE(model_->channelsAndMasks().newAlphaChannel("", &error));
  EXPECT_EQ(error, "A document can hold 16 channels.");
}

TEST_F(DivuzModelMasksTest, deleting_a_channel_clears_or_renumbers_the_rows_after_it) {
  auto canvas = std::make_shared<PreviewCanvas>();
  // Binding the canvas before the document opens lets the later checks compare the compositor's
  // shown channel with the model's own view state.
  model_->bindToSkiaView(canvas);
  open();
  std::string error;
  ASSERT_TRUE(model_->channelsAndMasks().newAlphaChannel("", &error));
  ASSERT_TRUE(model_->channelsAndMasks().newAlphaChannel("", &error));
  // Rows: RGB 0, colours 1 to 3, alpha channels 4, 5, 6.
  model_->channelsAndMasks().setActiveChannel(6);
  ASSERT_EQ(model_->channelsAndMasks().viewAlpha(), 2);
  // The shown channel sits behind the deleted one, so its index drops from 2 to 1 and its row from
  // 6 to 5. The same channel, "Alpha 3", stays on view.
  ASSERT_TRUE(model_->channelsAndMasks().deleteAlphaChannel(0, &error));
  EXPECT_EQ(model_->channelsAndMasks().viewAlpha(), 1);
  EXPECT_EQ(model_->channelsAndMasks().activeChannel(), 5);
  EXPECT_EQ(model_->channelsAndMasks().activeAlphaChannelIndex(), 1);
  EXPECT_EQ(canvas->compositor.shown_alpha_channel(), 1);
  EXPECT_EQ(model_->channelsAndMasks().channels()[5].name, "Alpha 3");

  // Index 1 is now the shown channel itself. Deleting it leaves nothing to renumber, so the view
  // and the active row return to -1, the composite, in model and canvas alike.
  ASSERT_TRUE(model_->channelsAndMasks().deleteAlphaChannel(1, &error));
  EXPECT_EQ(model_->channelsAndMasks().viewAlpha(), -1);
  EXPECT_EQ(model_->channelsAndMasks().activeChannel(), -1);
  EXPECT_EQ(canvas->compositor.shown_alpha_channel(), -1);

  // Nothing shown: the view state stays.
  model_->channelsAndMasks().setActiveChannel(1);
  ASSERT_TRUE(model_->channelsAndMasks().deleteAlphaChannel(0, &error));
  EXPECT_EQ(model_->channelsAndMasks().activeChannel(), 1);
  EXPECT_EQ(model_->channelsAndMasks().viewChannels(), 1);
}

}  // namespace

}  // namespace skiabridge
