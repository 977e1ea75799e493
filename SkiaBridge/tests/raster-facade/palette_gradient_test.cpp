// The Gradient palette's Apply on a raster document: the ramp's direction
// and extent across the layer or channel, and its refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"

namespace skiabridge {
namespace {

using nlohmann::json;

// Offsets run from 0 to 1 along the ramp, and each colour is packed as 0xRRGGBB. Two stops are
// enough for a ramp; RefusalsSayWhy passes only the first of them to be refused.
const json kBlackToWhite = json::array({{{"offset", 0}, {"rgb", 0}, {"alpha", 255}},
                                         {{"offset", 1}, {"rgb", 0xFFFFFF}, {"alpha", 255}}});

class PaletteGradientTest : public ::testing::Test {
 protected:
  // Every document starts as flat mid grey, 0x80 in each plane, so a sample that still reads 0x80
  // was not painted.
  void open(int w, int h) {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    ASSERT_TRUE(model_->files().newDocumentWithWidth(w, h, 72, 3, 1, 0x808080, &error_)) << error_;
  }
  void TearDown() override { platform::drain_main_queue(); }
  photodoc::PixelLayer& background() { return *model_->divuzDocument()->background_layer(); }
  bool apply(const json& stops, double angle, bool radial = false) {
    return model_->channelsAndMasks().applyPaletteGradientStops(stops, radial, angle, 255, false, false, 50, true,
                                                                &error_);
  }

  std::shared_ptr<WexoDivuzModel> model_;
  std::string error_;
};

TEST_F(PaletteGradientTest, AngleZeroRunsLeftToRightAcrossTheLayer) {
  open(256, 1);
  ASSERT_TRUE(apply(kBlackToWhite, 0)) << error_;
  EXPECT_EQ(model_->undoLabel(), "Gradient");
  const auto& red = background().planes[0];
  EXPECT_LE(red.row(0)[0], 1);
  EXPECT_GE(red.row(0)[255], 254);
  // Neighbours may be equal but never fall. With 256 columns for 256 levels, column x should hold
  // about x, hence 128 near the middle.
  for (int x = 1; x < 256; ++x) EXPECT_GE(red.row(0)[x], red.row(0)[x - 1]) << x;
  EXPECT_NEAR(red.row(0)[128], 128, 2);
}

TEST_F(PaletteGradientTest, AngleNinetyRunsBottomToTopInsideTheSelection) {
  open(4, 100);
  // The rectangle is x, y, width, height: rows 50 to 99 across the full width.
  ASSERT_TRUE(model_->selection().selectRect({0, 50, 4, 50}, 0, 0, false, &error_)) << error_;
  ASSERT_TRUE(apply(kBlackToWhite, 90)) << error_;
  const auto& red = background().planes[0];
  EXPECT_EQ(red.row(10)[1], 0x80) << "outside the selection stays";
  // The ramp must span the selection's 50 rows, not the document's 100. Row 52 lies about 2.5 rows
  // below the top edge, so it reads near 0.95 * 255 = 242; over the whole height it would be only
  // about 121.
  EXPECT_GT(red.row(52)[1], 240) << "the top of the area is the end";
  EXPECT_LT(red.row(98)[1], 15) << "the bottom is the start";
}

TEST_F(PaletteGradientTest, RefusalsSayWhy) {
  open(8, 8);
  EXPECT_FALSE(apply(json::array({kBlackToWhite[0]}), 0));
  EXPECT_EQ(error_, "That gradient has no usable ramp.");
  // The stops are good again here, so the lock is the only reason left to refuse.
  background().locked = true;
  EXPECT_FALSE(apply(kBlackToWhite, 0));
  EXPECT_EQ(error_, "That layer is locked.");
  // The helper applies to model_, which has a document by now, so the call is spelled out on a
  // second model that has none.
  auto empty = WexoDivuzModel::create();
  EXPECT_FALSE(empty->channelsAndMasks().applyPaletteGradientStops(kBlackToWhite, false, 0, 255, false, false, 50,
                                                                   true, &error_));
  EXPECT_EQ(error_, "There is no raster document.");
}

TEST_F(PaletteGradientTest, AnAlphaChannelTakesTheRampInGrey) {
  open(16, 1);
  ASSERT_TRUE(model_->channelsAndMasks().newAlphaChannel("Ramp", &error_)) << error_;
  // In this RGB document index 4 reaches the first alpha channel, the one read back below as
  // alpha_channels[0].
  model_->channelsAndMasks().setActiveChannel(4);
  ASSERT_EQ(model_->channelsAndMasks().activePaintTarget(), 2);
  ASSERT_TRUE(apply(kBlackToWhite, 180)) << error_;
  const auto& plane = model_->divuzDocument()->alpha_channels[0].plane;
  EXPECT_GT(plane.row(0)[0], plane.row(0)[15]) << "180 degrees runs right to left";
  EXPECT_EQ(background().planes[0].row(0)[0], 0x80) << "the layer is untouched";
}

}  // namespace
}  // namespace skiabridge
