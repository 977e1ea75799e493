#pragma once

// The canvas's frames on the CPU road: a frame is drawn by Cairo at the
// frame's camera into a surface reused while the drawable's size holds,
// presented to the host, and a dropped frame is retried at growing delays.
// It shows the document (the raster document through its compositor, or the
// vector scene's raster, outline view, pixel preview and live-move runs), the
// page furniture, the guides, the selection chrome and the marching ants,
// whose timer runs while they show. Main thread only.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SkiaBridge/canvas-tools/ghost_lines.h"
#include "SkiaBridge/canvas-tools/raster_view_ants.h"
#include "SkiaBridge/document_raster_cache.h"
#include "SkiaBridge/page_furniture.h"
#include "platform/timer.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

class WexoSkiaView;
class WexoSkiaViewHost;
struct CanvasCamera;

class CanvasFramePainter {
 public:
  // Reads the view's scene, selection and tools, the camera's page and
  // drawable, and the host it presents to (null once detached);
  // `displayOnly` says the scene is shown for display only, without chrome.
  CanvasFramePainter(WexoSkiaView& view, const CanvasCamera& camera, WexoSkiaViewHost* const& host,
                     const bool& displayOnly)
      : view_(view), camera_(camera), host_(host), displayOnly_(displayOnly) {}
  CanvasFramePainter(const CanvasFramePainter&) = delete;
  CanvasFramePainter& operator=(const CanvasFramePainter&) = delete;

  // ---- Frame loop ----
  // The CPU raster canvas, sized to the drawable.
  void setupRenderBackend();
  void setupCPURaster();
  bool canPresentFrame() const;
  // One coalesced frame on the main queue; the posted call keeps the canvas
  // alive until it runs.
  void requestFrame();
  // The host went away: no frame is presented or retried.
  void hostDetached();
  // Stops the timers before the canvas goes.
  void stop();
  // The drawable changed size: a frame surface of another size goes.
  void drawableResized(double width, double height);
  // The next dropped frame is retried at the first, shortest delay again.
  void resetRetries() { renderFramePresented(); }
  // The last presented frame, or null; valid until the next present.
  cairo_surface_t* presentedFrame() const { return presented_.get(); }
  // The whole frame is drawn anew (after a frame, false again).
  void markFullRedraw() { fullRedraw_ = true; }
  // A frame surface of width x height device pixels, reused while the size
  // holds: a reference of the caller's own; null when none can be made.
  svgscene::cairo::Surface acquireFrameSurface(int width, int height);
  void presentFrameSurface(cairo_surface_t* surface);
  void presentCPUFrame(cairo_surface_t* surface);
  void renderFrameDropped();
  void renderFramePresented();
  // A white frame: no scene to show.
  void renderDOM();
  // The frame of a scene or a raster document: content, furniture, chrome.
  void renderSceneIncremental();
  bool renderScheduled() const;
  int renderRetryCount() const;
  double renderRetryDelay() const;

  // ---- What a frame shows ----

  FurnitureFrame furnitureFrame(const cairo_matrix_t& camera) const;
  // The document at the camera: a raster document's composite, else the
  // vector scene.
  void drawFrameContent(cairo_t* cr, const cairo_matrix_t& camera);
  void drawVectorContent(cairo_t* cr, const cairo_matrix_t& camera, int width, int height);
  void drawWholeScene(cairo_t* cr, const svgscene::Rect& clip);
  void drawChrome(cairo_t* cr, const cairo_matrix_t& camera);
  void drawSelectionEdges(cairo_t* cr, const cairo_matrix_t& camera);
  // Baselines of selected point text and its anchor square.
  void drawTextBaselines(cairo_t* cr, const cairo_matrix_t& camera);
  void drawSceneGuides(cairo_t* cr, const cairo_matrix_t& camera);
  // The selection's device edges are drawn anew.
  void dropSelectionEdges() { selEdgeValid_ = false; }

  // ---- Document rasters ----
  // The recorded picture of the document goes; the next frame draws it anew
  // and raises its epoch.
  void invalidateDocPicture();
  bool docPictureValid() const { return docPictureValid_; }
  std::uint64_t docPictureEpoch() const { return docPictureEpoch_; }
  const DocumentRasterCache& docRaster() const { return docRaster_; }
  DocumentRasterCache& outlineRaster() { return outlineRaster_; }
  const DocumentRasterCache& outlineRaster() const { return outlineRaster_; }
  svgscene::cairo::Surface& pixelPreviewImage() { return ppImage_; }
  // The elements the renderer skipped at the last full draw.
  std::int64_t unsupportedElementCount() const { return unsupportedCount_; }
  // The raster selection's ants, drawn by the frame.
  RasterViewAnts& rasterAnts() { return divuzAnts_; }

  // ---- Raster document ----
  bool divuzCameraIsMagnified() const;
  // Document length of one view point at the current camera.
  double nonScalingStrokeUnit() const;
  void drawDivuzCheckerboard(cairo_t* cr) const;
  // The raster selection's marching ants, unless the outline is hidden.
  bool divuzAntsShown() const;
  void drawDivuzSelectionAnts(cairo_t* cr, const cairo_matrix_t& camera);
  // The document's ruler guides across the page, unless guides are hidden.
  void drawDivuzGuides(cairo_t* cr, const cairo_matrix_t& camera);

  // ---- Live move preview ----
  // The runs of paint order drawn as separate rasters while the current
  // tool drags the selection live.
  std::size_t moveSelPictureCount() const { return moveSelRasters_.size(); }
  std::size_t moveRestPictureCount() const { return moveRestRasters_.size(); }
  void ensureMovePreviewPictures();
  void clearMovePreview();

  // ---- Marching ants ----
  bool antsActive() const;
  void updateAntsTimer();
  bool antsTimerRunning() const { return antsTimer_.active(); }
  void cancelAntsTimer() { antsTimer_.cancel(); }

 private:
  WexoSkiaView& view_;
  const CanvasCamera& camera_;
  WexoSkiaViewHost* const& host_;
  const bool& displayOnly_;

  // Render backend: the CPU road only; the host widget stands for the layer.
  bool cpuLayer_ = false;
  svgscene::cairo::Surface cpuSurface_;
  int cpuW_ = 0;
  int cpuH_ = 0;
  svgscene::cairo::Surface presented_;

  // Frame loop.
  bool renderScheduled_ = false;
  double renderRetryDelay_ = 0;
  int renderRetryCount_ = 0;
  // Armed while it waits to retry a dropped frame.
  platform::Timer renderRetryTimer_;
  bool fullRedraw_ = true;

  // Document raster (the recorded picture of the design) and its epoch.
  DocumentRasterCache docRaster_;
  bool docPictureValid_ = false;
  std::uint64_t docPictureEpoch_ = 0;
  std::int64_t unsupportedCount_ = 0;
  // Outline view and pixel preview keep their own rasters.
  DocumentRasterCache outlineRaster_;
  double outlineRasterWidth_ = 0;
  svgscene::cairo::Surface ppImage_;
  std::uint64_t ppImageEpoch_ = 0;

  RasterViewAnts divuzAnts_;

  // Selection-edge cache: device paths keyed by epoch, selection and camera.
  GhostLines selEdgePaths_{1};
  std::uint64_t selEdgeEpoch_ = 0;
  std::vector<std::uint64_t> selEdgeSel_;
  double selEdgeCamA_ = 0, selEdgeCamE_ = 0, selEdgeCamF_ = 0;
  bool selEdgeValid_ = false;

  // Live move preview.
  bool movePreviewRecorded_ = false;
  cairo_matrix_t movePreviewCamera_{};
  std::vector<svgscene::cairo::Surface> moveRestRasters_;
  std::vector<svgscene::cairo::Surface> moveSelRasters_;

  // Marching ants; the timer runs while they show.
  platform::Timer antsTimer_;
};

}  // namespace skiabridge
