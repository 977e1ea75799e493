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
#include "SkiaBridge/page_furniture.h"
#include "platform/timer.h"
#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

class WexoSkiaView;

class CanvasFramePainter {
 public:
  // Reads the view's scene, camera, selection, tools and document rasters,
  // and keeps the document raster's epoch.
  explicit CanvasFramePainter(WexoSkiaView& view) : view_(view) {}
  CanvasFramePainter(const CanvasFramePainter&) = delete;
  CanvasFramePainter& operator=(const CanvasFramePainter&) = delete;

  // ---- Frame loop (the render backend's state is the view's, which its own
  // size and host changes also reset) ----
  // The CPU raster canvas, sized to the drawable.
  void setupRenderBackend();
  void setupCPURaster();
  bool canPresentFrame() const;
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
