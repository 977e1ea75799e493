#include "SkiaBridge/WexoSkiaView.h"

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/main_queue.h"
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

namespace skiabridge {

namespace {

constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 256;
constexpr double kFitPageZoom = 0.9;
constexpr double kFirstRetryDelay = 0.033;
constexpr double kMaxRetryDelay = 0.5;
constexpr int kMaxRetries = 40;
constexpr double kSlowFrameMs = 20;

double clamp_zoom(double zoom) { return std::clamp(zoom, kMinZoom, kMaxZoom); }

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
  view->setupRenderBackend();
  return view;
}

WexoSkiaView::WexoSkiaView(WexoSkiaViewHost* host)
    : host_(host), tool_(make_canvas_tool(activeTool_, toolRoles())) {}

WexoSkiaView::~WexoSkiaView() {
  antsTimer_.cancel();
  releaseGoneMaster();
  const bool masterAlive = masterModel_ && masterModel_->masterScene() == scene_ &&
                           masterModel_->masterGeneration() == masterGeneration_;
  // A bound paths scene belongs to a raster model that outlives this call.
  const bool pathsAlive = scene_ != nullptr && scene_ == divuzPaths_;
  unbindScene(localScene_ ? true : (masterAlive || pathsAlive));
  localScene_.reset();
  divuzCompositor_.reset();
  renderRetryTimer_.cancel();
}

void WexoSkiaView::detachHost() {
  if (host_ && host_->shownCanvas_.lock().get() == this) host_->shownCanvas_.reset();
  host_ = nullptr;
  cpuLayer_ = false;
  renderRetryTimer_.cancel();
}

bool WexoSkiaView::hasDocument() const { return divuz_ != nullptr; }

// ---- Render backend ----

void WexoSkiaView::setupRenderBackend() {
  // No GPU context exists on this platform: the CPU raster canvas is the road.
  setupCPURaster();
  updateDrawableSize();
  platform::log(platform::LogLevel::Info, "SkiaProto", "Skia raster backend now: " + renderBackendName());
}

void WexoSkiaView::setupCPURaster() { cpuLayer_ = host_ != nullptr; }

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
  drawablePxW_ = std::max(scale * width, 1.0);
  drawablePxH_ = std::max(scale * height, 1.0);
  if (!cpuLayer_) return;
  if (static_cast<int>(drawablePxW_) != cpuW_ || static_cast<int>(drawablePxH_) != cpuH_) {
    cpuSurface_.reset();
    cpuW_ = 0;
    cpuH_ = 0;
  }
  cacheDirtyFull_ = true;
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
    if (after > 0 && fitHold_ == FitHold::none) {
      if (divuzResizeAnchorPPU_ > 0) {
        zoom_ = clamp_zoom(divuzResizeAnchorPPU_ / after);
      } else if (before > 0) {
        zoom_ = clamp_zoom(before / after * zoom_);
      }
    } else if (after > 0) {
      zoom_ = heldFitZoom();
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
  divuzResizeAnchorPPU_ = fit > 0 ? fit * zoom_ : 0;
}

void WexoSkiaView::viewDidEndLiveResize() {
  divuzResizeAnchorPPU_ = 0;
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
  renderRetryDelay_ = 0;
  renderRetryCount_ = 0;
  cacheDirtyFull_ = true;
  setNeedsRender();
}

// ---- Frame loop ----

void WexoSkiaView::setNeedsRender() {
  if (renderScheduled_) return;
  renderScheduled_ = true;
  // The posted block keeps the canvas alive until it runs.
  std::shared_ptr<WexoSkiaView> self = shared_from_this();
  platform::main_queue_post([self] {
    self->renderScheduled_ = false;
    self->renderNow();
  });
}

void WexoSkiaView::renderNow() {
  // The window hears of a new text selection before the frame that shows it.
  if (TextTool* text = toolAs<TextTool>()) text->session().reportSelectionIfChanged();
  if (!canPresentFrame()) return;
  if (!hasDocument()) ensureBoundToActiveScene();
  if (sceneMode_ || hasDocument() || scene_) {
    renderSceneIncremental();
  } else {
    renderDOM();
  }
}

bool WexoSkiaView::canPresentFrame() const { return cpuLayer_ && host_ != nullptr; }

svgscene::cairo::Surface WexoSkiaView::acquireFrameSurface(int width, int height) {
  if (!cpuSurface_ || cpuW_ != width || cpuH_ != height) {
    cpuSurface_.reset();
    cpuW_ = 0;
    cpuH_ = 0;
    cpuSurface_ = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, width, height);
    if (!cpuSurface_) return nullptr;
    cpuW_ = width;
    cpuH_ = height;
  }
  return svgscene::cairo::Surface(cairo_surface_reference(cpuSurface_.get()));
}

void WexoSkiaView::presentFrameSurface(cairo_surface_t* surface) { presentCPUFrame(surface); }

void WexoSkiaView::presentCPUFrame(cairo_surface_t* surface) {
  if (!surface || !canPresentFrame()) return;
  cairo_surface_flush(surface);
  // The host blits these very bytes; nothing is copied.
  if (presented_.get() != surface) presented_.reset(cairo_surface_reference(surface));
  host_->hostShowFrame();
}

void WexoSkiaView::renderFrameDropped() {
  if (renderRetryTimer_.active()) return;
  if (!host_ || !host_->hostIsInWindow() || !host_->hostWindowIsVisible()) return;
  int tries = renderRetryCount_;
  renderRetryCount_ = tries + 1;
  if (tries >= kMaxRetries) return;
  renderRetryDelay_ = renderRetryDelay_ == 0 ? kFirstRetryDelay : std::min(2 * renderRetryDelay_, kMaxRetryDelay);
  std::weak_ptr<WexoSkiaView> weak = weak_from_this();
  renderRetryTimer_ = platform::Timer::once(
      std::chrono::milliseconds(static_cast<long long>(std::lround(renderRetryDelay_ * 1000))), [weak] {
        std::shared_ptr<WexoSkiaView> self = weak.lock();
        if (!self) return;
        self->setNeedsRender();
      });
}

void WexoSkiaView::renderFramePresented() {
  renderRetryDelay_ = 0;
  renderRetryCount_ = 0;
}

void WexoSkiaView::renderDOM() {
  int width = static_cast<int>(drawablePxW_);
  int height = static_cast<int>(drawablePxH_);
  if (width < 1 || height < 1) return;
  const svgscene::cairo::Surface frame = acquireFrameSurface(width, height);
  if (!frame) {
    renderFrameDropped();
    return;
  }
  cairo_surface_t* surface = frame.get();
  {
    const svgscene::cairo::Context cr(cairo_create(surface));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
  }
  if (debugDumps_.armed()) debugDumps_.writeFrame(surface);
  presentFrameSurface(surface);
  renderFramePresented();
}

void WexoSkiaView::renderSceneIncremental() {
  if (!canPresentFrame()) return;
  int width = static_cast<int>(drawablePxW_);
  int height = static_cast<int>(drawablePxH_);
  if (width < 1 || height < 1) return;
  updateAntsTimer();
  bool raster = hasDocument();
  bool haveCamera = raster || (scene_ && renderer_);
  cairo_matrix_t camera;
  cairo_matrix_init_identity(&camera);
  if (haveCamera) camera = cameraMatrix();

  bool perf = platform::perf_log_enabled();
  double start = perf ? platform::now_ms() : 0;
  const svgscene::cairo::Surface target = acquireFrameSurface(width, height);
  double acquired = perf ? platform::now_ms() : 0;
  if (!target) {
    renderFrameDropped();
    return;
  }
  cairo_surface_t* surface = target.get();
  svgscene::cairo::Context context(cairo_create(surface));
  cairo_t* cr = context.get();
  if (raster) {
    cairo_set_source_rgb(cr, 0x28 / 255.0, 0x28 / 255.0, 0x28 / 255.0);
  } else {
    cairo_set_source_rgb(cr, 1, 1, 1);
  }
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  double docStart = 0, docEnd = 0;
  const FurnitureFrame frame = furnitureFrame(camera);
  if (options_.values().transparency_visible) drawTransparencyChecker(cr, frame);
  if (haveCamera) {
    if (!options_.values().artboard_hidden) drawPageShadow(cr, frame);
    // A vector frame is cleared white already.
    if (!options_.values().transparency_visible && raster) {
      cairo_save(cr);
      cairo_transform(cr, &camera);
      cairo_rectangle(cr, wx_, wy_, ww_, wh_);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill(cr);
      cairo_restore(cr);
    }
    if (!raster && options_.values().grid_visible) drawGrid(cr, frame, options_.values().grid);
    docStart = perf ? platform::now_ms() : 0;
    if (raster) {
      drawFrameContent(cr, camera);
      cairo_save(cr);
      cairo_transform(cr, &camera);
      rasterPaths_.divuzDrawArtOverlay(cr);
      rasterPaths_.divuzDrawTextOverlay(cr);
      cairo_restore(cr);
    } else {
      drawVectorContent(cr, camera, width, height);
    }
    docEnd = perf ? platform::now_ms() : 0;
    if (!options_.values().artboard_hidden) drawPageBorder(cr, frame);
    if (!raster && !options_.values().page_tiling_hidden) drawPageMargin(cr, frame, options_.values().page_margin);
  }
  if (raster) {
    drawPixelGrid(cr, frame);
    if (options_.values().grid_visible) drawGrid(cr, frame, options_.values().grid);
    drawDivuzGuides(cr, camera);
    drawDivuzSelectionAnts(cr, camera);
    // The placement handles, and the caret and selection of text typed here.
    if (placement_.active() || toolAs<TextTool>() != nullptr) tool_->drawOverlay(cr, camera);
    raster_.tools().drawOverlay(cr, camera, backingScale(), antsPhaseForCycle(8));
  }
  if (haveCamera) drawSceneGuides(cr, camera);
  drawChrome(cr, camera);
  if (raster) rasterPaths_.divuzDrawPathsOverlay(cr);
  context.reset();
  if (debugDumps_.armed()) debugDumps_.writeFrame(surface);

  double beforePresent = perf ? platform::now_ms() : 0;
  presentFrameSurface(surface);
  double afterPresent = perf ? platform::now_ms() : 0;
  renderFramePresented();
  cacheDirtyFull_ = false;

  if (perf) {
    double total = afterPresent - start;
    if (total > kSlowFrameMs || platform::perf_frames_enabled()) {
      double acquire = acquired - start;
      double doc = docEnd - docStart;
      double chrome = beforePresent - start - acquire - doc;
      platform::perf_log("FRAME " + platform::format_fixed(total, 2) + " ms  " + (raster ? "divuz" : "vector") +
                          "  " + std::to_string(width) + "x" + std::to_string(height) + "  zoom " +
                          platform::format_fixed(zoom_, 4) + "  [acquire " + platform::format_fixed(acquire, 2) +
                          "  doc " + platform::format_fixed(doc, 2) + "  chrome " + platform::format_fixed(chrome, 2) +
                          "  present " + platform::format_fixed(afterPresent - beforePresent, 2) + "]");
    }
  }
}

void WexoSkiaView::presentFromCache() { renderSceneIncremental(); }

FurnitureFrame WexoSkiaView::furnitureFrame(const cairo_matrix_t& camera) const {
  FurnitureFrame f;
  f.m = camera;
  f.backing = backingScale();
  f.width = drawablePxW_;
  f.height = drawablePxH_;
  f.wx = wx_;
  f.wy = wy_;
  f.ww = ww_;
  f.wh = wh_;
  return f;
}

void WexoSkiaView::drawFrameContent(cairo_t* cr, const cairo_matrix_t& camera) {
  // The composite is kept as a raster at this camera: pans and chrome-only
  // frames blit it; any change of the document drops it.
  if (!docPictureValid_) {
    docPictureValid_ = true;
    ++docPictureEpoch_;
  }
  const bool nearest = divuzCameraIsMagnified();
  auto draw = [this, nearest](cairo_t* c, const svgscene::Rect&) {
    drawDivuzCheckerboard(c);
    if (divuzCompositor_) {
      photodoc::CompositeOptions options;
      options.nearest_sampling = nearest;
      options.quick_mask_overlay = true;  // draws only while Quick Mask is on
      divuzCompositor_->draw(c, *divuz_, options);
    }
  };
  int x = 0, y = 0;
  cairo_surface_t* raster = docRaster_.ensure(docPictureEpoch_, camera, static_cast<int>(drawablePxW_),
                                              static_cast<int>(drawablePxH_), draw, &x, &y);
  cairo_save(cr);
  if (raster) {
    cairo_set_source_surface(cr, raster, x, y);
    cairo_paint(cr);
  } else {
    cairo_transform(cr, &camera);
    draw(cr, svgscene::Rect{});
  }
  cairo_restore(cr);
}

// ---- Camera ----

cairo_matrix_t WexoSkiaView::cameraMatrix() const {
  double scale = backingScale();
  double pageW = ww_ > 0 ? ww_ : 1;
  double pageH = wh_ > 0 ? wh_ : 1;
  double fit = std::min(drawablePxH_ / pageH, drawablePxW_ / pageW);
  double s = zoom_ * fit;
  double cx = wx_ + pageW / 2;
  double cy = wy_ + pageH / 2;
  cairo_matrix_t m;
  cairo_matrix_init(&m, s, 0, 0, s, pan_.x * scale + drawablePxW_ / 2 - s * cx,
                    pan_.y * scale + drawablePxH_ / 2 - s * cy);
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
  fitHold_ = FitHold::none;
  zoom_ = clamp_zoom(zoom);
  pan_ = pan;
  cacheDirtyFull_ = true;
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
  if (scale <= 0 || drawablePxW_ <= 0 || drawablePxH_ <= 0) return 0;
  double pageW = ww_ > 0 ? ww_ : 1;
  double pageH = wh_ > 0 ? wh_ : 1;
  return std::min(drawablePxH_ / pageH, drawablePxW_ / pageW) / scale;
}

void WexoSkiaView::fitPage() { setFitZoom(kFitPageZoom); }

void WexoSkiaView::setFitZoom(double zoom) {
  setZoom(zoom, {0, 0});
  fitHold_ = FitHold::scale;
}

void WexoSkiaView::setFitZoomAtMostActualSize() {
  fitHold_ = FitHold::atMostActualSize;
  const double zoom = heldFitZoom();
  setZoom(zoom, {0, 0});
  fitHold_ = FitHold::atMostActualSize;
}

double WexoSkiaView::heldFitZoom() const {
  if (fitHold_ != FitHold::atMostActualSize) return zoom_;
  const double fit = fitPointsPerUnit();
  return fit > 1 ? clamp_zoom(1 / fit) : 1;
}

bool WexoSkiaView::rulerZoom(double* zoom, double* originX, double* originY) const {
  double scale = backingScale();
  cairo_matrix_t m = cameraMatrix();
  if ((!hasDocument() && !scene_) || !(ww_ > 0) || !(wh_ > 0) || scale <= 0 || m.xx <= 0) return false;
  if (zoom) *zoom = m.xx / scale;
  if (originX) *originX = m.x0 / scale;
  if (originY) *originY = m.y0 / scale;
  return true;
}

double WexoSkiaView::zoomPercent() const {
  double zoom = 0;
  if (rulerZoom(&zoom, nullptr, nullptr) && zoom > 0) return zoom * 100;
  return 100;
}

void WexoSkiaView::zoomAroundView(WexoPoint view, double factor) {
  WexoPoint world = worldFromView(view);
  double z = clamp_zoom(zoom_ * factor);
  if (z == zoom_) return;
  double pageW = ww_ > 0 ? ww_ : 1;
  double pageH = wh_ > 0 ? wh_ : 1;
  // Fit scale in device pixels per world unit.
  double fit = std::min(drawablePxH_ / pageH, drawablePxW_ / pageW);
  double scale = backingScale();
  WexoPoint pan = pan_;
  if (fit > 0 && scale > 0) {
    pan.x += (zoom_ * fit - z * fit) * (world.x - (wx_ + pageW / 2)) / scale;
    pan.y += (zoom_ * fit - z * fit) * (world.y - (wy_ + pageH / 2)) / scale;
  }
  setZoom(z, pan);
}

void WexoSkiaView::notifyCameraChanged() {
  if (onCameraChanged) onCameraChanged();
}

void WexoSkiaView::setPageRect(double x, double y, double width, double height) {
  wx_ = x;
  wy_ = y;
  ww_ = width;
  wh_ = height;
  docW_ = width;
  docH_ = height;
  cacheDirtyFull_ = true;
}

}  // namespace skiabridge
