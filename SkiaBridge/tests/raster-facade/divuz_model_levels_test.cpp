// Tonal commands and live previews of the raster facade: table previews by
// mode, surrogate jobs on the background queue, Blending Options.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/preview_canvas.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "raster-engine/adjustments/levels.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

namespace {

// Checks tonal edits, their live previews and the Blending Options preview, with a PreviewCanvas
// bound to the model as the place where previews land. open() brings in a new document and a new
// canvas, so a test may call it repeatedly on the same model. Table previews are checked directly
// after the call, whereas a Levels preview through plane tables finishes on a background queue and
// is awaited with wait_for. Previews last until cleared or reverted, while committed edits leave
// an undo label.
class DivuzModelLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  void open(int mode) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(40, 30, 72, mode, 1, 0x808080, &error)) << error;
    canvas_ = std::make_shared<PreviewCanvas>();
    model_->bindToSkiaView(canvas_);
  }
  // Runs the main queue until `done` or `rounds` x 5 ms pass.
  bool wait_for(const std::function<bool()>& done, int rounds = 400) {
    // This thread drains the main queue itself, so waiting must alternate draining with short
    // sleeps; sleeping alone would leave posted work unrun. The default 400 rounds give about 2
    // seconds.
    for (int i = 0; i < rounds && !done(); ++i) {
      platform::drain_main_queue();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  std::shared_ptr<WexoDivuzModel> model_;
  std::shared_ptr<PreviewCanvas> canvas_;
};

TEST_F(DivuzModelLevelsTest, table_previews_route_by_mode_and_end_with_clear_preview) {
  photodoc::ColorTable tables;
  for (int i = 0; i < 256; ++i) tables.r[i] = tables.g[i] = tables.b[i] = static_cast<std::uint8_t>(255 - i);
  struct Case {
    int mode;
    std::int32_t channel;
    bool shown;
  };
  // In mode 3 both a single channel and -1 are accepted; mode 6 is refused, and then nothing may
  // be armed.
  for (const Case& c : std::vector<Case>{{3, 1, true}, {3, -1, true}, {1, 0, true}, {6, 2, false}}) {
    open(c.mode);
    EXPECT_EQ(model_->tonal().previewLUT(tables, c.channel), c.shown) << c.mode << "/" << c.channel;
    EXPECT_EQ(model_->tonal().previewArmed(), c.shown);
    model_->tonal().clearPreview();
    EXPECT_FALSE(model_->tonal().previewArmed());
  }
  EXPECT_FALSE(WexoDivuzModel::create()->tonal().usesPlaneTablePreview());
}

TEST_F(DivuzModelLevelsTest, plane_table_preview_arrives_from_the_background_queue) {
  open(4);  // CMYK previews through plane tables
  ASSERT_TRUE(model_->tonal().usesPlaneTablePreview());
  photodoc::pixel_ops::LevelsParams params;
  params.in_white = 128;
  // True means the request was accepted, not that the preview is up; that is why the armed state
  // is polled next.
  ASSERT_TRUE(model_->tonal().previewLevelsWithParams(params));
  EXPECT_TRUE(wait_for([&] { return model_->tonal().previewArmed(); }));

  // A preview cleared while its job runs never reaches the canvas.
  model_->tonal().clearPreview();
  params.in_white = 100;
  ASSERT_TRUE(model_->tonal().previewLevelsWithParams(params));
  model_->tonal().clearPreview();
  // Read after the clear, so that a change counted by the clear itself is not blamed on the late
  // job.
  int changes = canvas_->previewChanges;
  // Here running out of time is the pass: the job gets 60 rounds, about 300 ms, in which its
  // preview must not appear.
  EXPECT_FALSE(wait_for([&] { return model_->tonal().previewArmed(); }, 60));
  EXPECT_EQ(canvas_->previewChanges, changes);
}

TEST_F(DivuzModelLevelsTest, levels_and_invert_are_one_step_each_with_clear_refusals) {
  open(1);
  std::string error;
  ASSERT_TRUE(model_->tonal().invertActiveLayer(&error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Invert");
  photodoc::pixel_ops::LevelsParams params;
  params.in_black = 20;
  ASSERT_TRUE(model_->tonal().levelsWithParams(params, &error)) << error;
  EXPECT_EQ(model_->undoLabel(), "Levels");
  photodoc::LevelsBand bands[4];
  EXPECT_FALSE(model_->tonal().levelsWithBands(bands, &error));
  EXPECT_EQ(error, "Four-band Levels apply to RGB documents only.");
  auto histogram = model_->tonal().histogramForChannel(0, false);
  ASSERT_TRUE(histogram);
  EXPECT_EQ(histogram->total, 40u * 30u);
  auto composite = model_->tonal().compositeHistogramsForChannels(0, 2, false);
  ASSERT_TRUE(composite);
  EXPECT_EQ(composite->at(0).total, 40u * 30u);
  EXPECT_EQ(composite->at(1).total, 0u) << "a channel the composite lacks counts nothing";
  // Asking for one missing channel returns nothing, unlike the call for several channels above,
  // which returns a zero total for it.
  EXPECT_FALSE(model_->tonal().compositeHistogramForChannel(3, false));
}

TEST_F(DivuzModelLevelsTest, saves_during_blending_options_write_the_remembered_settings) {
  open(3);
  std::string error;
  std::uint64_t layer = model_->layers().newLayer("Top", "normal", 255, &error);
  ASSERT_NE(layer, 0u) << error;
  ASSERT_TRUE(model_->layers().beginBlendingOptionsPreview(layer));
  std::string multiply = "multiply";
  std::vector<double> blendIf{1, 10, 20, 200, 250, 0, 0, 255, 255};
  ASSERT_TRUE(model_->layers().updateBlendingOptionsPreview(layer, &multiply, 60, &blendIf));
  EXPECT_EQ(model_->layers().layerInfo(layer)->blendKey, "multiply");

  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(model_->files().encodeTIFF(&bytes, &error)) << error;
  EXPECT_EQ(model_->layers().layerInfo(layer)->opacity, 60) << "the preview stays on screen after the save";
  // A second model reads the bytes back, because the first one still shows the previewed multiply
  // and 60.
  auto reopened = WexoDivuzModel::create();
  ASSERT_TRUE(reopened->files().openTIFFData(std::string(bytes.begin(), bytes.end()), &error)) << error;
  // Without this flag the test would pass even if the layer were absent from the saved file.
  bool found = false;
  for (const WexoDivuzLayerInfo& info : reopened->layers().layerTree()) {
    if (info.name != "Top") continue;
    found = true;
    EXPECT_EQ(info.blendKey, "normal");
    EXPECT_EQ(info.opacity, 255);
  }
  EXPECT_TRUE(found);

  model_->layers().revertBlendingOptionsPreview();
  EXPECT_EQ(model_->layers().layerInfo(layer)->blendKey, "normal");
  EXPECT_EQ(model_->layers().layerInfo(layer)->opacity, 255);
  // Revert ends the preview session, so a later update without a new begin is refused.
  EXPECT_FALSE(model_->layers().updateBlendingOptionsPreview(layer, &multiply, 10, nullptr));
}

}  // namespace

}  // namespace skiabridge
