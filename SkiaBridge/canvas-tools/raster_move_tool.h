#pragma once

// The raster move tool's gesture: drags the active layer, a copy of it, the
// selected pixels or a floating copy of them. The drag is only previewed by
// the compositor (the document keeps its press state, so a save or script
// mid-drag sees it unmoved); the release makes the one history step.

#include <cairo.h>

#include <cstdint>
#include <string>

#include "SkiaBridge/canvas-tools/raster_tool_canvas.h"
#include "SkiaBridge/canvas-tools/raster_float_image.h"

namespace skiabridge {

class RasterMoveGesture {
 public:
  enum class Kind : std::uint8_t { layer, duplicate, selectedPixels, floating };

  explicit RasterMoveGesture(RasterToolCanvas& canvas) : canvas_(canvas) {}
  RasterMoveGesture(const RasterMoveGesture&) = delete;
  RasterMoveGesture& operator=(const RasterMoveGesture&) = delete;

  // Chooses the kind of move for a press at `doc`; false when the active
  // layer cannot be moved, after the reason was reported.
  bool begin(WexoPoint doc, std::uint64_t flags);
  // The press-to-pointer vector in document pixels.
  void dragBy(double dx, double dy, std::uint64_t flags);
  // Ends the preview and records the move; a zero offset records nothing.
  void commit();
  // Ends the preview; nothing is recorded.
  void cancel();

  Kind kind() const { return kind_; }
  std::uint64_t layer() const { return layer_; }
  std::int32_t offsetX() const { return dx_; }
  std::int32_t offsetY() const { return dy_; }
  // The floating copy drawn at its place plus the offset.
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) const;

 private:
  bool refuse(const std::string& sentence);
  void preview();
  void endPreview();

  RasterToolCanvas& canvas_;
  Kind kind_ = Kind::layer;
  std::uint64_t layer_ = 0;
  std::int32_t dx_ = 0;
  std::int32_t dy_ = 0;
  std::uint32_t background_ = 0xFFFFFF;
  bool previewing_ = false;
  RasterFloatImage floatImage_;
};

}  // namespace skiabridge
