#include "SkiaBridge/WexoSkiaView.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "SkiaBridge/ViewRepaintObserver.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/canvas-tools/tool_catalogue.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/master/text_measure.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_engine.h"
#include "SkiaBridge/canvas-tools/raster_shape_anchors.h"
#include "platform/memory_pressure.h"
#include "platform/notification_center.h"
#include "raster-engine/compositor/color_space.h"
#include "raster-engine/document/divuz_document.h"

namespace skiabridge {

namespace {

constexpr double kFitPageZoom = 0.9;

}  // namespace

WexoSkiaViewHost::~WexoSkiaViewHost() {
  if (std::shared_ptr<WexoSkiaView> canvas = shownCanvas_.lock()) canvas->detachHost();
}

std::shared_ptr<WexoSkiaView> WexoSkiaView::create(WexoSkiaViewHost* host) {
  wexo_install_text_measure();
  te_install_text_layout_measure();
  std::shared_ptr<WexoSkiaView> view(new WexoSkiaView(host));
  if (host) {
    if (std::shared_ptr<WexoSkiaView> previous = host->shownCanvas_.lock()) previous->detachHost();
    host->shownCanvas_ = view;
  }
  view->painter_.setupRenderBackend();
  return view;
}

WexoSkiaView::WexoSkiaView(WexoSkiaViewHost* host)
    : host_(host), tool_(make_canvas_tool(activeTool_, toolRoles())) {}

WexoSkiaView::~WexoSkiaView() {
  painter_.stop();
  releaseGoneMaster();
  const bool masterAlive = masterModel_ && masterModel_->masterScene() == scene_ &&
                           masterModel_->masterGeneration() == masterGeneration_;
  // A bound paths scene belongs to a raster model that outlives this call.
  const bool pathsAlive = scene_ != nullptr && scene_ == divuzPaths_;
  unbindScene(localScene_ ? true : (masterAlive || pathsAlive));
  localScene_.reset();
  divuzCompositor_.reset();
}

void WexoSkiaView::detachHost() {
  if (host_ && host_->shownCanvas_.lock().get() == this) host_->shownCanvas_.reset();
  host_ = nullptr;
  painter_.hostDetached();
}

bool WexoSkiaView::hasDocument() const { return divuz_ != nullptr; }

// ---- Raster face: binding a raster document with the canvas's own
// compositor and its paths scene as the canvas's scene, and the refreshes
// that follow each change of it ----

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
  painter_.rasterAnts().invalidate();
  divuz_ = nullptr;
  // The paths scene stays with the raster model; the canvas stops observing it.
  if (scene_ != nullptr && scene_ == divuzPaths_) {
    unbindScene(true);
    selection_.forget();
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
  painter_.rasterAnts().invalidate();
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
  if (camera_.pageX == 0 && camera_.pageY == 0 && camera_.pageW == width && camera_.pageH == height) return;
  // The zoom is relative to the fit of the page: as when the window changes
  // size, the picture keeps its scale on screen and a held fit stays fitted;
  // either way the title and the rulers hear of the new camera.
  const double before = fitPointsPerUnit();
  setPageRect(0, 0, width, height);
  const double after = fitPointsPerUnit();
  if (!fitHeld() && before > 0 && after > 0) {
    setZoom(before / after * camera_.zoom, camera_.pan);
  } else {
    if (after > 0) camera_.zoom = camera_.heldFitZoom(fitPointsPerUnit());
    notifyCameraChanged();
  }
}

void WexoSkiaView::divuzInvalidateDocPicture() {
  painter_.markFullRedraw();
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
    selection_.forget();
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
  selection_.forget();
  if (!scene_) {
    setNeedsRender();
    return;
  }
  makeSceneServices(*scene_, true);
  // The paths scene never uses the GPU mesh road.
  renderer_->gpu_mesh = false;
  painter_.markFullRedraw();
  setNeedsRender();
}

// ---- Render backend ----

std::string WexoSkiaView::renderBackendName() const { return "CPU (raster)"; }

double WexoSkiaView::backingScale() const {
  if (!host_ || !host_->hostIsInWindow()) return 2.0;
  double scale = host_->hostWindowBackingScale();
  return scale > 0 ? scale : 1.0;
}

void WexoSkiaView::updateDrawableSize() {
  double scale = backingScale();
  double width = host_ ? host_->hostBoundsWidth() : 0;
  double height = host_ ? host_->hostBoundsHeight() : 0;
  camera_.drawableW = std::max(scale * width, 1.0);
  camera_.drawableH = std::max(scale * height, 1.0);
  painter_.drawableResized(camera_.drawableW, camera_.drawableH);
}

void WexoSkiaView::setFrameSize() {
  if (hasDocument()) {
    double before = fitPointsPerUnit();
    updateDrawableSize();
    double after = fitPointsPerUnit();
    // Zoom is relative to the fit scale: unchanged, it keeps a held fit.
    // During a live resize the scale comes from the anchor every time, so a
    // pass through a tiny or huge size, where the zoom range clamps, leaves
    // no trace.
    if (after > 0 && camera_.fitHold == CanvasCamera::FitHold::none) {
      if (camera_.resizeAnchorPPU > 0) {
        camera_.zoom = CanvasCamera::clampZoom(camera_.resizeAnchorPPU / after);
      } else if (before > 0) {
        camera_.zoom = CanvasCamera::clampZoom(before / after * camera_.zoom);
      }
    } else if (after > 0) {
      camera_.zoom = camera_.heldFitZoom(fitPointsPerUnit());
    }
  } else {
    updateDrawableSize();
  }
  notifyCameraChanged();
  renderNow();
}

void WexoSkiaView::viewWillStartLiveResize() {
  if (!hasDocument()) return;
  double fit = fitPointsPerUnit();
  camera_.resizeAnchorPPU = fit > 0 ? fit * camera_.zoom : 0;
}

void WexoSkiaView::viewDidEndLiveResize() {
  camera_.resizeAnchorPPU = 0;
  setNeedsRender();
}

void WexoSkiaView::viewDidMoveToWindow() {
  updateDrawableSize();
  setNeedsRender();
}

void WexoSkiaView::viewDidChangeBackingProperties() {
  updateDrawableSize();
  notifyCameraChanged();
  setNeedsRender();
}

void WexoSkiaView::canvasMayBeStale() {
  if (!host_ || !host_->hostIsInWindow() || !host_->hostWindowIsVisible()) return;
  painter_.resetRetries();
  painter_.markFullRedraw();
  setNeedsRender();
}

// ---- Frame loop ----

void WexoSkiaView::setNeedsRender() { painter_.requestFrame(); }

void WexoSkiaView::renderNow() {
  // The window hears of a new text selection before the frame that shows it.
  if (TextTool* text = toolAs<TextTool>()) text->session().reportSelectionIfChanged();
  if (!painter_.canPresentFrame()) return;
  if (!hasDocument()) ensureBoundToActiveScene();
  if (sceneMode_ || hasDocument() || scene_) {
    painter_.renderSceneIncremental();
  } else {
    painter_.renderDOM();
  }
}

void WexoSkiaView::presentFromCache() { painter_.renderSceneIncremental(); }

void WexoSkiaView::invalidateDocPicture() {
  textMeasures_.caches().cage.drop();
  painter_.invalidateDocPicture();
}

void WexoSkiaView::clearMovePreviewPictures() { painter_.clearMovePreview(); }

float WexoSkiaView::antsPhaseForCycle(double cycle) const {
  using namespace std::chrono;
  const double seconds = duration<double>(steady_clock::now().time_since_epoch()).count();
  const double twice = 2 * seconds;
  return static_cast<float>(backingScale() * cycle * (twice - std::floor(twice)));
}

// ---- Camera ----

cairo_matrix_t WexoSkiaView::cameraMatrix() const {
  double scale = backingScale();
  double pageW = camera_.pageW > 0 ? camera_.pageW : 1;
  double pageH = camera_.pageH > 0 ? camera_.pageH : 1;
  double fit = std::min(camera_.drawableH / pageH, camera_.drawableW / pageW);
  double s = camera_.zoom * fit;
  double cx = camera_.pageX + pageW / 2;
  double cy = camera_.pageY + pageH / 2;
  cairo_matrix_t m;
  cairo_matrix_init(&m, s, 0, 0, s, camera_.pan.x * scale + camera_.drawableW / 2 - s * cx,
                    camera_.pan.y * scale + camera_.drawableH / 2 - s * cy);
  // A picture's pixel edges start on device pixel edges: off by half a
  // pixel, every device pixel would mix two of the picture's and the page
  // border would fall on its last row and column.
  if (divuz_) {
    m.x0 = std::round(m.x0);
    m.y0 = std::round(m.y0);
  }
  // A turned crop box turns the document under it: document points pass
  // through the crop's rotation first.
  cairo_matrix_t turn;
  if (divuz_ && raster_.tools().cropViewRotation(&turn)) {
    cairo_matrix_t turned;
    cairo_matrix_multiply(&turned, &turn, &m);
    return turned;
  }
  return m;
}

WexoPoint WexoSkiaView::worldFromView(WexoPoint view) const {
  double scale = backingScale();
  cairo_matrix_t m = cameraMatrix();
  double det = m.xx * m.yy - m.xy * m.yx;
  if (std::fabs(det) < 1e-12) return {view.x * scale, view.y * scale};
  cairo_matrix_invert(&m);
  double x = view.x * scale;
  double y = view.y * scale;
  cairo_matrix_transform_point(&m, &x, &y);
  return {x, y};
}

void WexoSkiaView::setZoom(double zoom, WexoPoint pan) {
  bool raster = hasDocument();
  camera_.fitHold = CanvasCamera::FitHold::none;
  camera_.zoom = CanvasCamera::clampZoom(zoom);
  camera_.pan = pan;
  painter_.markFullRedraw();
  double start = raster ? platform::now_ms() : 0;
  notifyCameraChanged();
  if (raster) {
    double spent = platform::now_ms() - start;
    setNeedsRender();
    if (spent > 1) {
      platform::perf_log("setZoom: notifyCameraChanged " + platform::format_fixed(spent, 2) +
                          " ms (rulers + title + palettes)");
    }
  } else {
    setNeedsRender();
  }
}

double WexoSkiaView::fitPointsPerUnit() const {
  double scale = backingScale();
  if (scale <= 0 || camera_.drawableW <= 0 || camera_.drawableH <= 0) return 0;
  double pageW = camera_.pageW > 0 ? camera_.pageW : 1;
  double pageH = camera_.pageH > 0 ? camera_.pageH : 1;
  return std::min(camera_.drawableH / pageH, camera_.drawableW / pageW) / scale;
}

void WexoSkiaView::fitPage() { setFitZoom(kFitPageZoom); }

void WexoSkiaView::setFitZoom(double zoom) {
  setZoom(zoom, {0, 0});
  camera_.fitHold = CanvasCamera::FitHold::scale;
}

void WexoSkiaView::setFitZoomAtMostActualSize() {
  camera_.fitHold = CanvasCamera::FitHold::atMostActualSize;
  const double zoom = camera_.heldFitZoom(fitPointsPerUnit());
  setZoom(zoom, {0, 0});
  camera_.fitHold = CanvasCamera::FitHold::atMostActualSize;
}

bool WexoSkiaView::rulerZoom(double* zoom, double* originX, double* originY) const {
  double scale = backingScale();
  cairo_matrix_t m = cameraMatrix();
  if ((!hasDocument() && !scene_) || !(camera_.pageW > 0) || !(camera_.pageH > 0) || scale <= 0 || m.xx <= 0)
    return false;
  if (zoom) *zoom = m.xx / scale;
  if (originX) *originX = m.x0 / scale;
  if (originY) *originY = m.y0 / scale;
  return true;
}

void WexoSkiaView::zoomAroundView(WexoPoint view, double factor) {
  WexoPoint world = worldFromView(view);
  double z = CanvasCamera::clampZoom(camera_.zoom * factor);
  if (z == camera_.zoom) return;
  double pageW = camera_.pageW > 0 ? camera_.pageW : 1;
  double pageH = camera_.pageH > 0 ? camera_.pageH : 1;
  // Fit scale in device pixels per world unit.
  double fit = std::min(camera_.drawableH / pageH, camera_.drawableW / pageW);
  double scale = backingScale();
  WexoPoint pan = camera_.pan;
  if (fit > 0 && scale > 0) {
    pan.x += (camera_.zoom * fit - z * fit) * (world.x - (camera_.pageX + pageW / 2)) / scale;
    pan.y += (camera_.zoom * fit - z * fit) * (world.y - (camera_.pageY + pageH / 2)) / scale;
  }
  setZoom(z, pan);
}

void WexoSkiaView::notifyCameraChanged() {
  if (onCameraChanged) onCameraChanged();
}

void WexoSkiaView::setPageRect(double x, double y, double width, double height) {
  camera_.pageX = x;
  camera_.pageY = y;
  camera_.pageW = width;
  camera_.pageH = height;
  painter_.markFullRedraw();
}

}  // namespace skiabridge
