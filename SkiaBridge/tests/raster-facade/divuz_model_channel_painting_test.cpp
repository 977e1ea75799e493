// Painting on the targeted mask or channel through the facade: mapping,
// flat fill, histogram and the gradient stop list.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "testing/preview_canvas.h"
#include "platform/main_queue.h"

namespace skiabridge {
namespace {

// Checks grey painting on a layer mask through the model's channel commands, using a 12 x 9 RGB
// document. SetUp builds the model and binds a preview canvas. A test then calls open() to get a
// document with a masked layer, and switches the target with setMaskTargeted. Commands report
// refusals through a bool and a sentence, while results are read straight from the mask plane.
// TearDown drains the main queue while the model and canvas are still alive.
class DivuzModelChannelPaintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    canvas_ = std::make_shared<PreviewCanvas>();
    model_->bindToSkiaView(canvas_);
  }
  void TearDown() override { platform::drain_main_queue(); }
  // Returns void because the ASSERT_ macros return from the function they stand in. Call it before
  // mask(), which looks up layer_ and follows its mask pointer.
  void open() {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(12, 9, 72, 3, 1, 0xFFFFFF, &error)) << error;
    layer_ = model_->layers().newLayer("", "normal", 255, &error);
    ASSERT_TRUE(model_->channelsAndMasks().addMask(layer_, 0, &error)) << error;
  }
  photodoc::Plane8& mask() { return model_->divuzDocument()->layers.find(layer_)->mask->plane; }
  ChannelsAndMasks& job() { return model_->channelsAndMasks(); }

  std::shared_ptr<WexoDivuzModel> model_;
  std::shared_ptr<PreviewCanvas> canvas_;
  std::uint64_t layer_ = 0;
};

TEST_F(DivuzModelChannelPaintingTest, refuses_without_a_document_or_a_target) {
  std::string error;
  EXPECT_FALSE(job().fillActiveChannelPlaneWithRGB(0xFF0000, 255, "", &error));
  EXPECT_EQ(error, "There is no raster document.");
  // With no document the histogram gives the sentence about a missing channel, not the one about a
  // missing document.
  WexoDivuzHistogram h;
  EXPECT_FALSE(job().histogramOfActiveChannelPlane(h, &error));
  EXPECT_EQ(error, "The targeted channel no longer exists.");
  open();
  job().setMaskTargeted(false);
  EXPECT_FALSE(job().applyToActiveChannelPlane("", [](std::uint8_t v) { return v; }, &error));
  EXPECT_EQ(error, "The targeted channel no longer exists.");
  // The target must be valid again here, otherwise the null mapping would be refused for the
  // missing channel first.
  job().setMaskTargeted(true);
  EXPECT_FALSE(job().applyToActiveChannelPlane("", nullptr, &error));
  EXPECT_EQ(error, "No mapping to apply.");
}

TEST_F(DivuzModelChannelPaintingTest, maps_fills_and_counts_the_mask) {
  open();
  job().setMaskTargeted(true);
  std::string error;
  // An alpha of 300 acts as full opacity: red gives (30 * 255 + 50) / 100 = 77 and none of the old
  // mask shows through. The empty label falls back to "Fill".
  ASSERT_TRUE(job().fillActiveChannelPlaneWithRGB(0xFF0000, 300, "", &error)) << error;
  EXPECT_EQ(mask().row(3)[4], 77);  // the grey of red
  EXPECT_EQ(model_->history().undo_label(), "Fill");
  std::uint8_t table[768];
  // Only the first 256 entries invert. The other 512 hold 7, so a lookup outside the first third
  // would show up as 7 instead of 178.
  for (int i = 0; i < 768; ++i) table[i] = static_cast<std::uint8_t>(i < 256 ? 255 - i : 7);
  ASSERT_TRUE(job().applyRGBLUTToActiveChannelPlane(table, "Invert", &error)) << error;
  EXPECT_EQ(mask().row(0)[0], 255 - 77);
  EXPECT_EQ(model_->history().undo_label(), "Invert");
  WexoDivuzHistogram h;
  ASSERT_TRUE(job().histogramOfActiveChannelPlane(h, &error)) << error;
  EXPECT_EQ(h.count, 12u * 9u);
  EXPECT_EQ(h.bins[255 - 77], 12u * 9u);
  EXPECT_DOUBLE_EQ(h.mean, 255 - 77);
  // The canvas ends at row 9 and column 12, so a selection starting at 20 shares no pixel with it.
  model_->divuzDocument()->selection.bounds = {20, 20, 30, 30};
  EXPECT_FALSE(job().histogramOfActiveChannelPlane(h, &error));
  EXPECT_EQ(error, "The selection does not touch that channel.");
}

TEST_F(DivuzModelChannelPaintingTest, parses_the_gradient_stop_table) {
  open();
  std::vector<WexoGreyStop> grey;
  std::vector<WexoColourStop> rgb;
  // Offsets clamp to 0..1 and alphas to 0..255: 1.7 becomes 1.0, -4 becomes 0 and 127.9 is cut to
  // 127. A missing alpha means 255, and the stops keep their input order instead of being sorted.
  const nlohmann::json stops = nlohmann::json::parse(R"([
    {"offset": 1.7, "rgb": 16711680},
    {"offset": 0.5, "rgb": 16777215, "alpha": 300},
    {"offset": -1, "rgb": 0, "alpha": -4},
    {"offset": 0.2, "rgb": 255, "alpha": 127.9}])");
  ASSERT_TRUE(job().parseGradientStops(stops, &grey, &rgb));
  ASSERT_EQ(grey.size(), 4u);
  const double offsets[] = {1.0, 0.5, 0.0, 0.2};
  const int greys[] = {77, 255, 0, 28};
  const int alphas[] = {255, 255, 0, 127};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(grey[i].offset, offsets[i]);
    EXPECT_EQ(grey[i].grey, greys[i]);
    EXPECT_EQ(grey[i].alpha, alphas[i]);
  }
  EXPECT_EQ(rgb[0].colour[0], 255);
  EXPECT_FALSE(job().parseGradientStops(nlohmann::json::parse(R"([{"offset": 0, "rgb": 1}])"), &grey, &rgb));
  EXPECT_FALSE(job().parseGradientStops(nlohmann::json::parse(R"({"offset": 0})"), &grey, &rgb));
  // One stop without an offset refuses the whole table. The output vectors are not restored on
  // refusal, so callers must go by the returned bool.
  EXPECT_FALSE(
      job().parseGradientStops(nlohmann::json::parse(R"([{"offset": 0, "rgb": 1}, {"rgb": 2}, {"offset": 1, "rgb": 3}])"),
                               &grey, &rgb));
  EXPECT_EQ(grey.size(), 1u);
}

}  // namespace
}  // namespace skiabridge
