#pragma once

// Debug frame dumps of the canvas: the next drawn frame, in full, goes to a
// path as a PNG; one arming writes one frame. Main thread only.

#include <cairo.h>

#include <string>

namespace skiabridge {

class ToolView;

class CanvasDebugDumps {
 public:
  // Arming redraws the whole frame through `repaint`.
  explicit CanvasDebugDumps(ToolView& repaint) : repaint_(repaint) {}
  CanvasDebugDumps(const CanvasDebugDumps&) = delete;
  CanvasDebugDumps& operator=(const CanvasDebugDumps&) = delete;

  void dumpNextFrameTo(const std::string& path);
  // Called with each drawn frame before it is presented.
  void writeFrame(cairo_surface_t* surface);
  bool armed() const { return !framePath_.empty(); }
  const std::string& framePath() const { return framePath_; }

 private:
  ToolView& repaint_;
  // Empty unless a frame dump is armed.
  std::string framePath_;
};

}  // namespace skiabridge
