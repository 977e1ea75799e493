// Brush strokes through the facade's paint job: the target follows the
// facade's paint target, and each stroke is one step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/paint_job.h"
#include "testing/preview_canvas.h"
#include "platform/main_queue.h"

namespace skiabridge {
namespace {

// These tests paint through sessions opened by the model's paint job and read the result from the
// document itself. A session takes its options when it is opened; begin_stroke, an optional
// stroke_to and commit then make one stroke. With a mask added to the layer, the same calls land
// in the mask and leave the layer's pixels alone. The canvas is bound before any document exists,
// and queued work is drained while model and canvas still live.
class PaintJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
    canvas_ = std::make_shared<PreviewCanvas>();
    model_->bindToSkiaView(canvas_);
  }
  void TearDown() override { platform::drain_main_queue(); }

  std::shared_ptr<WexoDivuzModel> model_;
  std::shared_ptr<PreviewCanvas> canvas_;
};

TEST_F(PaintJobTest, strokes_go_to_the_layer_or_its_targeted_mask) {
  std::string error;
  EXPECT_EQ(model_->painting().openSession({}, &error), nullptr);
  EXPECT_EQ(error, "There is no raster document.");
  ASSERT_TRUE(model_->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
  const std::uint64_t layer = model_->layers().newLayer("", "normal", 255, &error);
  ASSERT_NE(layer, 0u) << error;
  photodoc::PaintOptions o;
  o.tool = photodoc::PaintTool::pencil;
  auto session = model_->painting().openSession(o, &error);
  ASSERT_TRUE(session && session->ready()) << error;
  ASSERT_TRUE(session->begin_stroke(10, 10, 0, false, 1)) << session->error();
  session->stroke_to(30, 10, 10, false, 1);
  EXPECT_FALSE(session->commit().empty());
  EXPECT_EQ(model_->history().undo_label(), "Pencil");
  // The id came from newLayer, so the layer found under it is a pixel layer and the cast holds.
  auto* pixels = static_cast<photodoc::PixelLayer*>(model_->divuzDocument()->layers.find(layer));
  // Planes are indexed from the layer's own corner, so the bounds are subtracted. Column 20 of row
  // 10 lies midway along the stroke from 10 to 30.
  EXPECT_EQ(pixels->alpha->row(10 - pixels->bounds.top)[20 - pixels->bounds.left], 255);

  // Adding the mask also makes it the paint target, so the sessions opened from here on paint
  // there.
  ASSERT_TRUE(model_->channelsAndMasks().addMask(layer, 0, &error)) << error;
  o.tool = photodoc::PaintTool::eraser;
  o.eraser_mode = photodoc::EraserMode::block;
  auto masked = model_->painting().openSession(o, &error);
  ASSERT_TRUE(masked->ready()) << masked->error();
  ASSERT_TRUE(masked->begin_stroke(5, 5, 0, false, 1));
  masked->commit();
  const photodoc::LayerMask& mask = *model_->divuzDocument()->layers.find(layer)->mask;
  EXPECT_EQ(mask.value_at(5, 5), 255);  // the eraser paints the channel background
  o.tool = photodoc::PaintTool::paintbrush;
  // Foreground 0 should leave 0 in the mask where the brush touches it.
  o.channel_foreground = 0;
  auto dark = model_->painting().openSession(o, &error);
  ASSERT_TRUE(dark->begin_stroke(20, 20, 0, false, 1));
  dark->commit();
  EXPECT_EQ(mask.value_at(20, 20), 0);
  // The layer is still clear at the same spot, so the stroke went to the mask alone.
  EXPECT_EQ(pixels->alpha->row(20 - pixels->bounds.top)[20 - pixels->bounds.left], 0);
  EXPECT_EQ(model_->painting().builtinBrushes().size(), 24u);
}

}  // namespace
}  // namespace skiabridge
