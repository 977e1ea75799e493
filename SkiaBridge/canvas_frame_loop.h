#pragma once

// The canvas's frame loop on the CPU road: a frame is drawn into a surface
// reused while the drawable's size holds, presented to the host, and a
// dropped frame is retried at growing delays. Main thread only.

#include <cairo.h>

#include "vector-engine/render/cairo_objects.h"

namespace skiabridge {

class WexoSkiaView;

class CanvasFrameLoop {
 public:
  // Works on the view's render backend (its host, surfaces and retry
  // timer), which the view's own size and host changes also reset.
  explicit CanvasFrameLoop(WexoSkiaView& view) : view_(view) {}
  CanvasFrameLoop(const CanvasFrameLoop&) = delete;
  CanvasFrameLoop& operator=(const CanvasFrameLoop&) = delete;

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

 private:
  WexoSkiaView& view_;
};

}  // namespace skiabridge
