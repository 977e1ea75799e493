/*
 * Runs OpenFX plug-ins on real documents through the model and checks the pixels, the history and
 * the error texts. The fixture installs a test plug-in, scans for it and only then creates the
 * model; each test opens a document with a computed ramp, so expected bytes follow from a formula.
 * Applying goes through the model and leaves an undo step, whereas a preview is begun, rendered
 * and armed as a separate job that leaves the layer alone. Smaller tests cover raw float buffers,
 * selection blending and preview budgets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/values/WexoDivuzRect.h"
#include "SkiaBridge/values/WexoOFXPreviewJob.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "testing/preview_canvas.h"
#include "SkiaBridge/tests/ofx_bundle_fixture.h"
#include "SkiaBridge/wexoofx/plane_render.h"
#include "SkiaBridge/wexoofx/plugin_scan.h"
#include "platform/main_queue.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

namespace {

const std::string kInverter = "org.korvi.test.Inverter";

class OfxApply : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // The bundle has to be in place before the scan, since a plug-in added later needs another
    // scan, as the crash test does for its own.
    plugins_.add_plugin("Inverter", "Inverter");
    wexoofx::scan_plugins();
    model_ = WexoDivuzModel::create();
  }

  // Mode 3 gives the three planes of RGB, 1 is grayscale and 4 is neither of them. The returned
  // layer belongs to the model, so fetch it again through activeLayer() after steps that may
  // replace it.
  photodoc::PixelLayer& open_ramp(int width, int height, int mode = 3) {
    std::string error;
    EXPECT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, mode, 0, 0xFFFFFF, &error)) << error;
    auto* layer = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
    // Row 1, column 2 of plane 1 holds 7 + 26 + 50 = 83. The different step for rows, columns and
    // planes lets a swapped axis or channel show up.
    for (std::size_t k = 0; k < layer->planes.size(); ++k)
      for (int r = 0; r < layer->planes[k].rows; ++r)
        for (int c = 0; c < layer->planes[k].cols; ++c)
          layer->planes[k].row(r)[c] = static_cast<std::uint8_t>((r * 7 + c * 13 + k * 50) % 256);
    return *layer;
  }

  // Copies the 8-bit planes row by row, taking just cols bytes from each, so the pixel at (r, c)
  // sits at r * cols + c. Being a copy, the result stays as it was when the layer changes.
  static std::vector<std::vector<std::uint8_t>> bytes(const photodoc::PixelLayer& layer) {
    std::vector<std::vector<std::uint8_t>> all;
    for (const auto& plane : layer.planes) {
      std::vector<std::uint8_t> v;
      for (int r = 0; r < plane.rows; ++r) v.insert(v.end(), plane.row(r), plane.row(r) + plane.cols);
      all.push_back(std::move(v));
    }
    return all;
  }

  // Declared before the model, so the plug-in folder is destroyed after it.
  OfxBundleFolder plugins_;
  std::shared_ptr<WexoDivuzModel> model_;
};

}  // namespace

TEST_F(OfxApply, invert_is_one_undo_step_and_redo_is_byte_identical) {
  photodoc::PixelLayer& layer = open_ramp(20, 12);
  const auto before = bytes(layer);
  std::string error;
  ASSERT_TRUE(model_->ofx().applyOFXPlugin(kInverter, nlohmann::json::object(), &error)) << error;
  const auto after = bytes(layer);
  // Empty parameters leave the plug-in at its defaults, which invert: 83 becomes 172.
  for (std::size_t k = 0; k < before.size(); ++k)
    for (std::size_t i = 0; i < before[k].size(); ++i) ASSERT_EQ(after[k][i], 255 - before[k][i]) << k << " " << i;
  ASSERT_TRUE(model_->undo());
  // Undo may put another layer object in place, so the active layer is looked up again instead of
  // using the old reference.
  EXPECT_EQ(bytes(*static_cast<photodoc::PixelLayer*>(model_->activeLayer())), before);
  ASSERT_TRUE(model_->redo());
  EXPECT_EQ(bytes(*static_cast<photodoc::PixelLayer*>(model_->activeLayer())), after);
}

// Filter ▸ Plug-ins with a plug-in that crashes inside Render: the document,
// its history and the program go on, and the same plug-in still renders
// once the parameter that crashed it is off.
TEST_F(OfxApply, a_plugin_that_crashes_while_it_renders_leaves_the_document_and_the_program_alive) {
  plugins_.add_plugin("Faulter", "Faulter");
  wexoofx::scan_plugins();
  photodoc::PixelLayer& layer = open_ramp(20, 12);
  const auto before = bytes(layer);
  std::string error;
  EXPECT_FALSE(model_->ofx().applyOFXPlugin("org.korvi.test.Faulter", {{"crash", {1}}}, &error));
  // rfind with position 0 tests for a prefix; the detail after the bracket is left open.
  EXPECT_EQ(error.rfind("The plug-in \u201CTest Effect\u201D crashed while it rendered (", 0), 0u) << error;
  EXPECT_NE(error.find("the picture is unchanged"), std::string::npos) << error;
  EXPECT_EQ(bytes(layer), before);
  // No step to undo means that neither opening the document nor the failed render entered the
  // history.
  EXPECT_FALSE(model_->undo());
  ASSERT_TRUE(model_->ofx().applyOFXPlugin("org.korvi.test.Faulter", {{"crash", {0}}}, &error)) << error;
  EXPECT_EQ(bytes(layer)[0][7], 255 - before[0][7]);
  ASSERT_TRUE(model_->ofx().applyOFXPlugin(kInverter, nlohmann::json::object(), &error)) << error;
  // With its crash off, this plug-in inverts as well, so a second inversion brings back the first
  // bytes: 255 - (255 - v) = v.
  EXPECT_EQ(bytes(layer), before);
}

TEST_F(OfxApply, a_selection_clips_the_render_and_gain_multiplies) {
  photodoc::PixelLayer& layer = open_ramp(20, 12);
  const auto before = bytes(layer);
  std::string error;
  ASSERT_TRUE(model_->selection().selectRect({4, 2, 8, 6}, 0, 0, false, &error)) << error;
  ASSERT_TRUE(model_->ofx().applyOFXPlugin(kInverter, {{"invert", {0}}, {"gain", {2.0}}}, &error)) << error;
  const auto after = bytes(layer);
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 20; ++c) {
      // The rectangle is x, y, width, height, so it covers columns 4 to 11 and rows 2 to 7.
      // Inside, 66 at row 2, column 4 doubles to 132, and 192 at row 7, column 11 stops at 255.
      const bool inside = r >= 2 && r < 8 && c >= 4 && c < 12;
      const int v = before[0][r * 20 + c];
      EXPECT_EQ(after[0][r * 20 + c], inside ? std::min(255, v * 2) : v) << r << "," << c;
    }
}

TEST_F(OfxApply, a_grayscale_layer_is_rendered_grey_and_sixteen_bits_stay_sixteen) {
  photodoc::PixelLayer& grey = open_ramp(8, 4, 1);
  const auto before = bytes(grey);
  std::string error;
  ASSERT_TRUE(model_->ofx().applyOFXPlugin(kInverter, nlohmann::json::object(), &error)) << error;
  for (std::size_t i = 0; i < before[0].size(); ++i) EXPECT_EQ(bytes(grey)[0][i], 255 - before[0][i]);

  open_ramp(8, 4, 3);
  ASSERT_TRUE(model_->modes().convertToBitDepth(16, &error)) << error;
  auto* layer = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
  ASSERT_TRUE(layer->has_deep_planes());
  // In steps of 257, 1000 falls between 771 and 1028, so a render that went through 8 bits could
  // not return exactly 64535.
  layer->deep_planes[0].row(1)[2] = 1000;  // between two 8-bit steps
  // The layer is 8 wide and 4 high, so this rectangle gives its row extent before its column
  // extent, unlike the selection rectangles above.
  layer->proxy_from_deep({0, 0, 4, 8});
  ASSERT_TRUE(model_->ofx().applyOFXPlugin(kInverter, nlohmann::json::object(), &error)) << error;
  layer = static_cast<photodoc::PixelLayer*>(model_->activeLayer());
  EXPECT_EQ(layer->deep_planes[0].row(1)[2], 65535 - 1000);
}

TEST_F(OfxApply, refusals_come_before_any_step) {
  std::string error;
  EXPECT_FALSE(model_->ofx().applyOFXPlugin(kInverter, {}, &error));
  EXPECT_EQ(error, "There is no raster document.");
  open_ramp(8, 4, 4);
  // The plug-in is installed and a document is open, so the mode alone causes this refusal.
  EXPECT_FALSE(model_->ofx().applyOFXPlugin(kInverter, {}, &error));
  EXPECT_EQ(error, "OpenFX plug-ins work on RGB and Grayscale documents. Convert the image with Mode ▸ RGB Color first.");
  open_ramp(8, 4, 3);
  EXPECT_FALSE(model_->ofx().applyOFXPlugin("org.korvi.test.Nothing", {}, &error));
  EXPECT_EQ(error, "The plug-in “org.korvi.test.Nothing” is not installed (or no longer describes).");
  EXPECT_FALSE(model_->ofx().applyOFXPlugin("", {}, &error));
  EXPECT_EQ(error, "No plug-in was chosen.");
  EXPECT_FALSE(model_->undo());
}

TEST_F(OfxApply, rendering_a_buffer_hands_back_opaque_pixels) {
  std::vector<float> rgba = {0.25f, 0.5f, 0.75f, 0.5f};
  EXPECT_EQ(OFXJob::renderOFXPlugin(kInverter, rgba.data(), 1, 1, {}), "");
  // Colour is inverted without regard to the alpha of 0.5, and alpha comes back as 1. These values
  // are exact in binary, so comparing floats with == is sound.
  EXPECT_EQ(rgba, (std::vector<float>{0.75f, 0.5f, 0.25f, 1.0f}));
  // The buffer holds one pixel, so the size must be refused before any pixel is read.
  EXPECT_EQ(OFXJob::renderOFXPlugin(kInverter, rgba.data(), 96000001, 1, {}),
            "The picture is too large to hand to an OpenFX plug-in.");
  EXPECT_EQ(OFXJob::renderOFXPlugin("", rgba.data(), 1, 1, {}), "No OpenFX plug-in was chosen.");
}

TEST(OfxSelectionBlend, coverage_fades_from_the_old_value_to_the_new) {
  struct Case {
    int old_value, now, coverage, expected;
  };
  // Coverage runs from 0 to 255, and 128 is slightly more than half: 200 - 100 * 128 / 255 is
  // 149.8, which rounds to 150.
  for (const Case& c : {Case{200, 100, 0, 200}, Case{200, 100, 255, 100}, Case{200, 100, 128, 150},
                        Case{0, 255, 128, 128}, Case{10, 10, 77, 10}}) {
    EXPECT_EQ(wexoofx::blend_by_coverage(c.old_value, c.now, c.coverage), c.expected)
        << c.old_value << " " << c.now << " " << c.coverage;
  }
}

}  // namespace skiabridge

namespace skiabridge {

namespace {

class MeasuredCanvas : public PreviewCanvas {
 public:
  double visible[4] = {0, 0, 0, 0};
  double backing = 0;
  bool divuzVisibleDocumentRect(double* rect4) const override {
    std::copy_n(visible, 4, rect4);
    // A zero width stands for a canvas that can't tell what it shows; the rectangle is copied out
    // all the same.
    return visible[2] > 0;
  }
  double divuzBackingPixels() const override { return backing; }
};

}  // namespace

TEST_F(OfxApply, preview_budgets_follow_the_pixels_the_canvas_shows) {
  // The rectangles below are far larger than this 8 by 8 document, so the counts follow from the
  // rectangle and the canvas figures.
  open_ramp(8, 8);
  auto canvas = std::make_shared<MeasuredCanvas>();
  model_->bindToSkiaView(canvas);
  OFXJob& ofx = model_->ofx();
  // 1000 × 1000 document pixels at 0.5 points a pixel on a 2× screen.
  canvas->visible[2] = canvas->visible[3] = 1000;
  canvas->backing = 1000 * 1000;
  EXPECT_EQ(ofx.ofxPreviewVisiblePixelsForRect({0, 0, 1000, 1000}), 1000000);
  EXPECT_EQ(ofx.ofxPreviewBudgetForRect({0, 0, 1000, 1000}, 1), 1000000);
  EXPECT_TRUE(ofx.ofxPreviewWouldRefineForRect({0, 0, 1000, 1000}));
  // 400 × 400 at 1 point a pixel on a 2×: the draft budget already holds it.
  canvas->backing = 4000000;
  // 4,000,000 backing pixels over 1,000,000 visible document pixels is 4 each, and 160,000 × 4 is
  // 640,000.
  EXPECT_EQ(ofx.ofxPreviewBudgetForRect({0, 0, 400, 400}, 1), 640000);
  EXPECT_FALSE(ofx.ofxPreviewWouldRefineForRect({0, 0, 400, 400}));
  // By the same ratio this is 1,000,000 screen pixels, as many as in the first case, yet no
  // refinement is due: the rectangle has only 250,000 document pixels to offer.
  EXPECT_FALSE(ofx.ofxPreviewWouldRefineForRect({0, 0, 500, 500}));
  EXPECT_EQ(ofx.ofxPreviewBudgetForRect({0, 0, 400, 400}, 0), OFXJob::kDraftBudget);
  canvas->visible[2] = 0;
  // Without a visible rectangle there is no ratio to work from, so the budget falls back to its
  // upper limit.
  EXPECT_EQ(ofx.ofxPreviewBudgetForRect({0, 0, 400, 400}, 1), OFXJob::kViewportBudgetMax);
}

TEST_F(OfxApply, only_the_newest_preview_is_armed_and_the_document_is_untouched) {
  photodoc::PixelLayer& layer = open_ramp(16, 10);
  const auto before = bytes(layer);
  auto canvas = std::make_shared<PreviewCanvas>();
  OFXJob& ofx = model_->ofx();
  EXPECT_EQ(ofx.beginOFXPreviewForRect({0, 0, 16, 10}), nullptr);  // no canvas bound
  model_->bindToSkiaView(canvas);
  auto first = ofx.beginOFXPreviewForRect({0, 0, 16, 10});
  auto second = ofx.beginOFXPreviewForRect({0, 0, 16, 10});
  ASSERT_TRUE(first && second);
  // Beginning the second job is what marks the first one; nothing has been rendered yet.
  EXPECT_TRUE(first->superseded.load());
  // A superseded job renders without an error text, so the caller learns that it is stale only
  // when arming is refused.
  EXPECT_EQ(OFXJob::renderOFXPreviewJob(first.get(), kInverter, {}), "");
  EXPECT_FALSE(ofx.armOFXPreviewJob(first));
  EXPECT_EQ(OFXJob::renderOFXPreviewJob(second.get(), kInverter, {}), "");
  ASSERT_EQ(second->outputPlanes.size(), 3u);
  // Row 3, column 5 of plane 1 is 21 + 65 + 50 = 136 in the layer and 119 in the preview.
  EXPECT_EQ(second->outputPlanes[1].row(3)[5], 255 - before[1][3 * 16 + 5]);
  EXPECT_TRUE(ofx.armOFXPreviewJob(second));
  EXPECT_TRUE(model_->tonal().previewArmed());
  EXPECT_EQ(bytes(layer), before);
  // The armed plug-in preview is held where the tonal previews are, so it is cleared there too.
  model_->tonal().clearPreview();
  EXPECT_FALSE(model_->tonal().previewArmed());
  EXPECT_EQ(OFXJob::renderOFXPreviewJob(nullptr, kInverter, {}), "There is nothing to preview.");
  open_ramp(8, 4, 1);
  EXPECT_EQ(ofx.beginOFXPreviewForRect({0, 0, 8, 4}), nullptr);  // not RGB
}

}  // namespace skiabridge
