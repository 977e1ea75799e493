// The canvas's frame loop: frames drawn into a reused CPU surface, presented
// to the host, and a dropped frame retried at growing delays.

#include "SkiaBridge/canvas_frame_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Seconds between tries after a dropped frame. renderFrameDropped doubles the delay from here up
// to the cap: 0.033, 0.066, 0.132, 0.264, then 0.5, because 0.528 is over it.
constexpr double kFirstRetryDelay = 0.033;
constexpr double kMaxRetryDelay = 0.5;
constexpr int kMaxRetries = 40;
constexpr double kSlowFrameMs = 20;

}  // namespace

void CanvasFrameLoop::setupRenderBackend() {
  // No GPU context exists on this platform: the CPU raster canvas is the road.
  setupCPURaster();
  view_.updateDrawableSize();
  platform::log(platform::LogLevel::Info, "SkiaProto", "Skia raster backend now: " + view_.renderBackendName());
}

// Without a host there is nobody to show a frame to, so the layer stays off and canPresentFrame
// answers false.
void CanvasFrameLoop::setupCPURaster() { view_.cpuLayer_ = view_.host_ != nullptr; }

bool CanvasFrameLoop::canPresentFrame() const { return view_.cpuLayer_ && view_.host_ != nullptr; }

svgscene::cairo::Surface CanvasFrameLoop::acquireFrameSurface(int width, int height) {
  if (!view_.cpuSurface_ || view_.cpuW_ != width || view_.cpuH_ != height) {
    // The old surface and its size are dropped before the new one is made. If that fails, no stale
    // size is left behind, and the next frame tries the allocation again.
    view_.cpuSurface_.reset();
    view_.cpuW_ = 0;
    view_.cpuH_ = 0;
    view_.cpuSurface_ = svgscene::cairo::image_surface(CAIRO_FORMAT_ARGB32, width, height);
    if (!view_.cpuSurface_) return nullptr;
    view_.cpuW_ = width;
    view_.cpuH_ = height;
  }
  // The caller gets a reference of its own beside the one in cpuSurface_, so a frame being drawn
  // outlives a reset of the reused surface.
  return svgscene::cairo::Surface(cairo_surface_reference(view_.cpuSurface_.get()));
}

void CanvasFrameLoop::presentFrameSurface(cairo_surface_t* surface) { presentCPUFrame(surface); }

void CanvasFrameLoop::presentCPUFrame(cairo_surface_t* surface) {
  if (!surface || !canPresentFrame()) return;
  // Cairo may hold back drawing; the flush puts it into the pixel memory before the host reads the
  // bytes directly.
  cairo_surface_flush(surface);
  // The host blits these very bytes; nothing is copied.
  if (view_.presented_.get() != surface) view_.presented_.reset(cairo_surface_reference(surface));
  view_.host_->hostShowFrame();
}

void CanvasFrameLoop::renderFrameDropped() {
  // One pending retry is enough: further drops while the timer runs neither set a second one nor
  // count as tries.
  if (view_.renderRetryTimer_.active()) return;
  // A canvas that is off screen is not retried, and its drop does not use up one of the tries.
  if (!view_.host_ || !view_.host_->hostIsInWindow() || !view_.host_->hostWindowIsVisible()) return;
  int tries = view_.renderRetryCount_;
  view_.renderRetryCount_ = tries + 1;
  if (tries >= kMaxRetries) return;
  view_.renderRetryDelay_ =
      view_.renderRetryDelay_ == 0 ? kFirstRetryDelay : std::min(2 * view_.renderRetryDelay_, kMaxRetryDelay);
  // The timer holds the view weakly, so a pending retry does not keep a closed canvas alive; if
  // the view is gone when it fires, nothing happens.
  std::weak_ptr<WexoSkiaView> weak = view_.weak_from_this();
  view_.renderRetryTimer_ = platform::Timer::once(
      std::chrono::milliseconds(static_cast<long long>(std::lround(view_.renderRetryDelay_ * 1000))), [weak] {
        std::shared_ptr<WexoSkiaView> self = weak.lock();
        if (!self) return;
        self->setNeedsRender();
      });
}

// A shown frame ends the run of failures: the next drop starts again at the first delay with the
// full number of tries.
void CanvasFrameLoop::renderFramePresented() {
  view_.renderRetryDelay_ = 0;
  view_.renderRetryCount_ = 0;
}

void CanvasFrameLoop::renderDOM() {
  int width = static_cast<int>(view_.drawablePxW_);
  int height = static_cast<int>(view_.drawablePxH_);
  if (width < 1 || height < 1) return;
  const svgscene::cairo::Surface frame = acquireFrameSurface(width, height);
  if (!frame) {
    renderFrameDropped();
    return;
  }
  cairo_surface_t* surface = frame.get();
  {
    // The inner scope ends the cairo context before the surface is dumped or presented.
    const svgscene::cairo::Context cr(cairo_create(surface));
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
  }
  if (view_.debugDumps_.armed()) view_.debugDumps_.writeFrame(surface);
  presentFrameSurface(surface);
  renderFramePresented();
}

void CanvasFrameLoop::renderSceneIncremental() {
  if (!canPresentFrame()) return;
  int width = static_cast<int>(view_.drawablePxW_);
  int height = static_cast<int>(view_.drawablePxH_);
  if (width < 1 || height < 1) return;
  // Checked at the start of a frame, so the ants' timer starts or stops with the state this frame
  // is about to show.
  view_.painter_.updateAntsTimer();
  bool raster = view_.hasDocument();
  // A raster document is enough for a camera, while a vector scene also needs its renderer.
  // Without either, the matrix stays the identity and the page, its content and the scene guides
  // are skipped.
  bool haveCamera = raster || (view_.scene_ && view_.renderer_);
  cairo_matrix_t camera;
  cairo_matrix_init_identity(&camera);
  if (haveCamera) camera = view_.cameraMatrix();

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
  // SOURCE replaces what the last frame left in the reused surface. OVER has to come back before
  // anything else is drawn, or later shapes would overwrite instead of blend.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  double docStart = 0, docEnd = 0;
  const FurnitureFrame frame = view_.painter_.furnitureFrame(camera);
  if (view_.options_.values().transparency_visible) drawTransparencyChecker(cr, frame);
  if (haveCamera) {
    if (!view_.options_.values().artboard_hidden) drawPageShadow(cr, frame);
    // A vector frame is cleared white already.
    if (!view_.options_.values().transparency_visible && raster) {
      cairo_save(cr);
      cairo_transform(cr, &camera);
      cairo_rectangle(cr, view_.wx_, view_.wy_, view_.ww_, view_.wh_);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill(cr);
      cairo_restore(cr);
    }
    // The grid lies under a vector scene but over a raster document, whose opaque page would hide
    // it; the raster case therefore draws it after the content.
    if (!raster && view_.options_.values().grid_visible) drawGrid(cr, frame, view_.options_.values().grid);
    docStart = perf ? platform::now_ms() : 0;
    if (raster) {
      view_.painter_.drawFrameContent(cr, camera);
      // drawFrameContent applies the camera itself, so it gets the untransformed context. The two
      // overlays after it draw under the camera set here.
      cairo_save(cr);
      cairo_transform(cr, &camera);
      view_.rasterPaths_.divuzDrawArtOverlay(cr);
      view_.rasterPaths_.divuzDrawTextOverlay(cr);
      cairo_restore(cr);
    } else {
      view_.painter_.drawVectorContent(cr, camera, width, height);
    }
    docEnd = perf ? platform::now_ms() : 0;
    if (!view_.options_.values().artboard_hidden) drawPageBorder(cr, frame);
    if (!raster && !view_.options_.values().page_tiling_hidden)
      drawPageMargin(cr, frame, view_.options_.values().page_margin);
  }
  if (raster) {
    drawPixelGrid(cr, frame);
    if (view_.options_.values().grid_visible) drawGrid(cr, frame, view_.options_.values().grid);
    view_.painter_.drawDivuzGuides(cr, camera);
    view_.painter_.drawDivuzSelectionAnts(cr, camera);
    // The placement handles, and the caret and selection of text typed here.
    if (view_.raster_.placementActive() || view_.toolAs<TextTool>() != nullptr) view_.tool_->drawOverlay(cr, camera);
    view_.raster_.tools().drawOverlay(cr, camera, view_.backingScale(), view_.antsPhaseForCycle(8));
  }
  if (haveCamera) view_.painter_.drawSceneGuides(cr, camera);
  // Returns at once for a raster document, whose tool overlays were drawn in the block above. The
  // paths overlay comes after it and so ends up on top.
  view_.painter_.drawChrome(cr, camera);
  if (raster) view_.rasterPaths_.divuzDrawPathsOverlay(cr);
  // The context is released before the debug dump and the host read the surface.
  context.reset();
  if (view_.debugDumps_.armed()) view_.debugDumps_.writeFrame(surface);

  double beforePresent = perf ? platform::now_ms() : 0;
  presentFrameSurface(surface);
  double afterPresent = perf ? platform::now_ms() : 0;
  renderFramePresented();
  // Lowered once a frame has been presented; a dropped frame returns earlier and leaves the flag
  // as it was.
  view_.cacheDirtyFull_ = false;

  if (perf) {
    double total = afterPresent - start;
    if (total > kSlowFrameMs || platform::perf_frames_enabled()) {
      double acquire = acquired - start;
      double doc = docEnd - docStart;
      // Chrome is what remains before presenting, so it also holds the clearing and the page
      // furniture. With acquire 1, doc 9 and presenting begun at 14 ms, chrome is 4; a present of
      // 2 makes the total 16.
      double chrome = beforePresent - start - acquire - doc;
      platform::perf_log("FRAME " + platform::format_fixed(total, 2) + " ms  " + (raster ? "divuz" : "vector") +
                          "  " + std::to_string(width) + "x" + std::to_string(height) + "  zoom " +
                          platform::format_fixed(view_.zoom_, 4) + "  [acquire " + platform::format_fixed(acquire, 2) +
                          "  doc " + platform::format_fixed(doc, 2) + "  chrome " + platform::format_fixed(chrome, 2) +
                          "  present " + platform::format_fixed(afterPresent - beforePresent, 2) + "]");
    }
  }
}

bool CanvasFrameLoop::renderScheduled() const { return view_.renderScheduled_; }

int CanvasFrameLoop::renderRetryCount() const { return view_.renderRetryCount_; }

double CanvasFrameLoop::renderRetryDelay() const { return view_.renderRetryDelay_; }

}  // namespace skiabridge
