// ChannelsAndMasks driven through its own interface: what adopting another
// document resets, and the return to the composite a mode change asks for.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "testing/preview_canvas.h"
#include "platform/main_queue.h"

namespace skiabridge {

namespace {

class ChannelsAndMasksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    canvas_ = std::make_shared<PreviewCanvas>();
    model_->bindToSkiaView(canvas_);
  }
  void TearDown() override { platform::drain_main_queue(); }
  // An RGB document with a layer over the Background and one alpha channel;
  // rows: RGB 0, Red 1, Green 2, Blue 3, the alpha channel 4.
  void open() {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(10, 8, 72, 3, 1, 0xFFFFFF, &error)) << error;
    layer_ = model_->layers().newLayer("", "normal", 255, &error);
    ASSERT_NE(layer_, 0u) << error;
    ASSERT_TRUE(jobs().newAlphaChannel("", &error)) << error;
  }
  ChannelsAndMasks& jobs() { return model_->channelsAndMasks(); }

  std::shared_ptr<WexoDivuzModel> model_;
  std::shared_ptr<PreviewCanvas> canvas_;
  std::uint64_t layer_ = 0;
};

TEST_F(ChannelsAndMasksTest, adopting_a_document_forgets_every_target_and_view) {
  open();
  std::string error;
  ASSERT_TRUE(jobs().addMask(layer_, 0, &error)) << error;
  jobs().toggleMaskView(layer_);
  jobs().setActiveChannel(2);
  jobs().setChannelVisible(4, true);
  ASSERT_TRUE(jobs().maskTargeted());
  ASSERT_EQ(jobs().maskViewLayerId(), layer_);
  ASSERT_EQ(jobs().activeChannel(), 2);
  ASSERT_EQ(jobs().viewChannels(), 1 << 1);
  ASSERT_EQ(jobs().viewAlpha(), 0);

  ASSERT_TRUE(model_->files().newDocumentWithWidth(6, 6, 72, 3, 1, 0xFFFFFF, &error)) << error;
  EXPECT_EQ(jobs().activeChannel(), -1);
  EXPECT_EQ(jobs().viewChannels(), -1);
  EXPECT_EQ(jobs().viewAlpha(), -1);
  EXPECT_EQ(jobs().maskViewLayerId(), 0u);
  // The stored mask switch is off too: a mask made without addMask on the
  // active layer is not targeted until someone targets it.
  const std::uint64_t below = model_->layers().newLayer("", "normal", 255, &error);
  ASSERT_NE(below, 0u) << error;
  model_->layers().newLayer("", "normal", 255, &error);
  ASSERT_TRUE(jobs().addMask(below, 0, &error)) << error;
  ASSERT_TRUE(model_->layers().setActiveLayer(below));
  EXPECT_FALSE(jobs().maskTargeted());
  EXPECT_EQ(jobs().activePaintTarget(), 0);
}

TEST_F(ChannelsAndMasksTest, returning_to_the_composite_shows_every_channel_and_posts_nothing) {
  open();
  jobs().setActiveChannel(1);
  jobs().setChannelVisible(4, true);
  ASSERT_EQ(canvas_->compositor.channel_mask(), 1);
  ASSERT_EQ(canvas_->compositor.shown_alpha_channel(), 0);
  platform::drain_main_queue();
  int changes = 0;
  model_->setDocumentDidChange([&] { ++changes; });

  jobs().returnToComposite();
  EXPECT_EQ(canvas_->compositor.channel_mask(), -1);
  EXPECT_EQ(canvas_->compositor.shown_alpha_channel(), -1);
  EXPECT_EQ(jobs().activeChannel(), -1);
  EXPECT_EQ(jobs().activeColorPlaneIndex(), -1);
  const std::vector<WexoDivuzChannelInfo> rows = jobs().channels();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_TRUE(rows[0].isActive && rows[0].visible);
  for (std::size_t row = 1; row < 4; ++row) EXPECT_TRUE(rows[row].visible && !rows[row].isActive) << row;
  EXPECT_FALSE(rows[4].visible || rows[4].isActive);
  platform::drain_main_queue();
  EXPECT_EQ(changes, 0) << "the command that returns to the composite posts its own change";
}

}  // namespace

}  // namespace skiabridge
