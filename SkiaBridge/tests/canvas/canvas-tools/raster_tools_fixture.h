#pragma once

// A real raster document bound to a canvas at two view points per pixel,
// driven through the canvas's pointer entry points: drags and clicks in
// document pixels, a pixel layer, a rectangular selection, and the check
// that a step undoes and redoes byte for byte. Beeps and reported failures
// are counted.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/tests/canvas_test_host.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/tests/document_state.h"

namespace skiabridge {

class RasterToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    canvas_ = WexoSkiaView::create(&host_);
    model_ = WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(100, 50, 72, 3, 1, 0xFFFFFF, &error)) << error;
    model_->bindToSkiaView(canvas_);
    // Two view points per document pixel.
    canvas_->setZoom(2 / canvas_->fitPointsPerUnit(), {0, 0});
    canvas_->onBeep = [this] { ++beeps_; };
    canvas_->onRasterToolFailure = [this](const std::string& op, const std::string& why) {
      failures_.push_back(op + ": " + why);
    };
  }
  void TearDown() override {
    model_->unbindFromSkiaView();
    model_.reset();
    canvas_.reset();
  }

  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }
  WexoPoint view(double x, double y) const { return canvas_->rasterHost().rasterViewFromDoc({x, y}); }

  // A press, drags along the way and a release, in document pixels; the
  // press carries `down`, the drags and the release `now`.
  void drag(const std::string& tool, WexoPoint from, WexoPoint to, std::uint64_t down = 0,
            std::optional<std::uint64_t> now = std::nullopt) {
    canvas_->setActiveTool(tool);
    const std::uint64_t later = now.value_or(down);
    ASSERT_TRUE(canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(from.x, from.y), down)));
    for (int i = 1; i <= 4; ++i) {
      const double t = i / 4.0;
      canvas_->rasterHost().rasterMouseDragged(
          canvas_->rasterHost().rasterPointer(view(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t), later));
    }
    ASSERT_TRUE(canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(to.x, to.y), later)));
  }
  void click(const std::string& tool, WexoPoint at, std::uint64_t flags = 0, int clicks = 1) {
    canvas_->setActiveTool(tool);
    canvas_->rasterHost().rasterMouseDown(canvas_->rasterHost().rasterPointer(view(at.x, at.y), flags, clicks));
    canvas_->rasterHost().rasterMouseUp(canvas_->rasterHost().rasterPointer(view(at.x, at.y), flags));
  }
  std::uint64_t pixelLayer() {
    std::string error;
    const std::uint64_t id = model_->layers().newLayer("Paint", "normal", 255, &error);
    EXPECT_NE(id, 0u) << error;
    auto& pixels = static_cast<photodoc::PixelLayer&>(*doc().layers.find(id));
    EXPECT_TRUE(pixels.allocate_planes({10, 10, 30, 40}, 3, true, 200, 255));
    pixels.alpha->fill(255);
    return id;
  }
  void select(const photodoc::IRect& r) {
    std::string error;
    ASSERT_TRUE(model_->selection().selectRect(
        {double(r.left), double(r.top), double(r.width()), double(r.height())}, 0, 0, false, &error))
        << error;
  }
  // Every step undone and redone puts the document back byte for byte.
  void expectUndoRedoIdentical(const std::string& before) {
    const std::string after = photodoc::testing::DocumentState::of(doc());
    ASSERT_NE(before, after);
    ASSERT_TRUE(model_->undo());
    EXPECT_EQ(photodoc::testing::DocumentState::of(doc()), before);
    ASSERT_TRUE(model_->redo());
    EXPECT_EQ(photodoc::testing::DocumentState::of(doc()), after);
  }

  testing::CanvasTestHost host_;
  std::shared_ptr<WexoSkiaView> canvas_;
  std::shared_ptr<WexoDivuzModel> model_;
  int beeps_ = 0;
  std::vector<std::string> failures_;
};


}  // namespace skiabridge
