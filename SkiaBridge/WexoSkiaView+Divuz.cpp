// The raster face of the canvas: binding a raster document with the canvas's
// own compositor and its paths scene as the canvas's scene, and the
// refreshes that follow each change of it.
#include <cmath>
#include <cstdint>
#include <string>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_shape_anchors.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "platform/log.h"
#include "platform/memory_pressure.h"
#include "platform/notification_center.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "raster-engine/compositor/color_space.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

constexpr double kMagnifiedScale = 0.999;
constexpr double kCheckerCellPoints = 8;

}  // namespace

void WexoSkiaView::bindDivuzDocument(photodoc::DivuzDocument* document) {
  if (!document) {
    unbindDivuzDocument();
    return;
  }
  divuz_ = document;
  raster_.documentBound();
  // The CPU road has no GPU context to hand over; a compositor is kept across documents.
  if (!divuzCompositor_) divuzCompositor_ = std::make_unique<photodoc::RasterCompositor>();
  if (!memoryPressureToken_.active()) {
    memoryPressureToken_ = platform::NotificationCenter::shared().add_observer(
        platform::kMemoryPressureNotification, [this](const platform::Notification&) {
          if (divuzCompositor_) divuzCompositor_->release_caches();
        });
  }
  colourProof_.proof().push(*divuzCompositor_, document);
  divuzCompositor_->structure_changed();
  divuzEpoch_ = 0;
  divuzApplyPageRect();
  divuzInvalidateDocPicture();
  fitPage();
  platform::log(platform::LogLevel::Info, "Brenlow",
                "[M1.3] bound photo document " + std::string(photodoc::mode_name(document->mode)) + " " +
                    std::to_string(document->width) + "x" + std::to_string(document->height) + " px, " +
                    std::to_string(document->layers.count()) + " layer(s)");
}

void WexoSkiaView::unbindDivuzDocument() {
  if (!divuz_) return;
  raster_.rasterCancelGesture();
  divuzAnts_.invalidate();
  divuz_ = nullptr;
  // The paths scene stays with the raster model; the canvas stops observing it.
  if (scene_ != nullptr && scene_ == divuzPaths_) {
    unbindScene(true);
    selection_.clear();
  }
  divuzPaths_ = nullptr;
  std::unique_ptr<photodoc::RasterCompositor> compositor = std::move(divuzCompositor_);
  compositor.reset();
  divuzEpoch_ = 0;
  divuzInvalidateDocPicture();
  setNeedsRender();
}

void WexoSkiaView::divuzDocumentDidChange(double x, double y, double width, double height) {
  if (!divuz_ || !divuzCompositor_) return;
  // Every pixel the rectangle touches; an empty one stands for the whole surface.
  photodoc::IRect rect;
  if (width > 0 && height > 0) {
    rect = {static_cast<std::int32_t>(std::floor(y)), static_cast<std::int32_t>(std::floor(x)),
            static_cast<std::int32_t>(std::ceil(y + height)), static_cast<std::int32_t>(std::ceil(x + width))};
  }
  photodoc::RasterCompositor* compositor = divuzCompositor_.get();
  divuz_->layers.for_each([&](const photodoc::Layer& layer) { compositor->mark_layer_dirty(layer.id, rect); });
  divuzInvalidateDocPicture();
  setNeedsRender();
}

void WexoSkiaView::divuzSelectionOnlyDidChange() {
  if (!divuz_ || !divuzCompositor_) return;
  divuzCompositor_->selection_changed();
  divuzAnts_.invalidate();
  divuzInvalidateDocPicture();
  setNeedsRender();
  painter_.updateAntsTimer();
}

void WexoSkiaView::divuzSelectionDisplayDidChange() {
  setNeedsRender();
  painter_.updateAntsTimer();
}

void WexoSkiaView::divuzLayerPropsDidChange() {
  if (!divuz_ || !divuzCompositor_) return;
  divuzCompositor_->layer_props_changed();
  divuzInvalidateDocPicture();
  setNeedsRender();
}

void WexoSkiaView::divuzLayerBoundsDidChange() {
  if (!divuz_ || !divuzCompositor_) return;
  double start = platform::now_ms();
  divuzCompositor_->layer_props_changed();
  divuzInvalidateDocPicture();
  setNeedsRender();
  platform::perf_log("move: bounds-only step (no tile re-upload) " + platform::perf_ms(platform::now_ms() - start) + " ms");
}

void WexoSkiaView::divuzDocumentDidChangeStructure() {
  if (!divuz_ || !divuzCompositor_) return;
  divuzCompositor_->structure_changed();
  divuzCompositor_->prune_layer_surfaces(*divuz_);
  divuzApplyPageRect();
  divuzInvalidateDocPicture();
  setNeedsRender();
}

void WexoSkiaView::divuzApplyPageRect() {
  if (!divuz_) return;
  const double width = divuz_->width > 1 ? divuz_->width : 1;
  const double height = divuz_->height > 1 ? divuz_->height : 1;
  if (wx_ == 0 && wy_ == 0 && ww_ == width && wh_ == height) return;
  // The zoom is relative to the fit of the page: as when the window changes
  // size, the picture keeps its scale on screen and a held fit stays fitted;
  // either way the title and the rulers hear of the new camera.
  const double before = fitPointsPerUnit();
  setPageRect(0, 0, width, height);
  const double after = fitPointsPerUnit();
  if (!fitHeld() && before > 0 && after > 0) {
    setZoom(before / after * zoom_, pan_);
  } else {
    if (after > 0) zoom_ = heldFitZoom();
    notifyCameraChanged();
  }
}

void WexoSkiaView::divuzInvalidateDocPicture() {
  cacheDirtyFull_ = true;
  invalidateDocPicture();
  painter_.updateAntsTimer();
  // Observers tell their own canvas by the address of its raster side.
  if (divuz_)
    platform::NotificationCenter::shared().post(
        "WexoDivuzDisplayDidChangeNotification",
        {{"view", static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(static_cast<skiabridge::WexoDivuzCanvas*>(this)))}});
}

bool WexoSkiaView::divuzSetPointPickHandler(
    std::function<void(std::int64_t x, std::int64_t y, std::uint64_t flags)> handler) {
  raster_.tools().setPointPickHandler(std::move(handler));
  return true;
}

void WexoSkiaView::divuzSetPathsScene(void* paths) {
  // Path editing names nodes of the scene it began in.
  if (paths != divuzPaths_) raster_.tools().shapeAnchors().leave();
  // The scene being replaced may be destroyed right after: let go of it now,
  // whether or not a document is bound.
  if (scene_ != nullptr && scene_ == divuzPaths_ && paths != divuzPaths_) {
    unbindScene(true);
    selection_.clear();
  }
  divuzPaths_ = paths;
  divuzEnsureBoundToPathsScene();
}

void WexoSkiaView::divuzEnsureBoundToPathsScene() {
  if (!divuz_) return;
  auto* paths = static_cast<svgscene::Scene*>(divuzPaths_);
  if (scene_ == paths) return;
  if (scene_) unbindScene(true);
  localScene_.reset();
  scene_ = paths;
  selection_.clear();
  if (!scene_) {
    setNeedsRender();
    return;
  }
  makeSceneServices(*scene_, true);
  // The paths scene never uses the GPU mesh road.
  renderer_->gpu_mesh = false;
  cacheDirtyFull_ = true;
  setNeedsRender();
}

}  // namespace skiabridge
