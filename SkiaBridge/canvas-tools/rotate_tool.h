#pragma once

// The rotate drag of the selection tool: a press just outside a corner of
// a single object's cage turns the selection about the centre of its box,
// measured from the grabbed corner (Shift: 45 degree steps). The drag shows
// the ghost; the release commits one "Transform" step.

#include <string>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/ghost_lines.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

class RotateTool : public CanvasTool {
 public:
  explicit RotateTool(ToolRoles canvas) : CanvasTool(canvas) {}

  // A press in the rotate zone of the corner `dir`.
  void begin(const ToolPointer& pointer, std::string dir);
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;

  bool rotating() const { return rotating_; }
  double angle() const { return angle_; }
  WexoPoint centre() const;
  svgscene::Mat3 matrix() const;

 private:
  void end();

  bool rotating_ = false;
  std::string dir_;
  svgscene::Rect box_;
  double angle_ = 0;
  GhostOutline ghost_;
};

}  // namespace skiabridge
