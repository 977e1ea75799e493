#pragma once

// The Scale, Rotate, Shear and Reflect tools ("xscale", "xrotate", "xshear",
// "xreflect"): the selection turns about a pivot, the centre of its box
// until one is placed. A press on the pivot drags it, a press with Alt puts
// it there (each caught by the selection's anchors and the box's reference
// points); any other press transforms once the pointer has gone 2 device
// pixels: scaled by the pointer's distance from the pivot on each axis,
// turned by its angle about the pivot, mirrored across the line from the
// pivot to the pointer, or sheared by its horizontal travel. Shift keeps
// the scale uniform and the angles to 45 degree steps. The drag shows the
// ghost; the release commits one step, on copies with Alt held. The placed
// pivot stays for the next gesture while the tool is kept. Chosen during a
// path edit with anchors selected, the tools act on those anchors (and
// their handles) instead, previewed in the scene, about the centre of the
// anchors' box until a pivot is placed.

#include <string>
#include <string_view>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/ghost_lines.h"
#include "SkiaBridge/canvas-tools/path_edit_gesture.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

class TransformTool : public CanvasTool {
 public:
  TransformTool(ToolRoles canvas, std::string_view name);

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  // The crosshair over the pivot, where a press without Alt grabs it.
  std::string_view cursorAt(const ToolPointer& pointer) const override;
  PathEditGesture* pathEditing() override { return &points_; }
  PathEditReport pathEdit() const override { return points_.report(); }
  // Return, Enter and Escape leave the path edit, reselecting the paths.
  bool gestureOpen() const override { return !active_ && points_.session().active(); }
  void finishKey() override { points_.leave(true); }

  // "scale", "rotate", "shear" or "reflect".
  const std::string& kind() const { return kind_; }
  // The pivot now; false without a selection.
  bool pivot(WexoPoint* out) const;
  // Puts the pivot at a world point (ignored unless finite).
  void placePivot(WexoPoint world);
  bool pivotPlaced() const { return placed_; }
  // The pivot follows the selection's centre again.
  void resetPivot();
  bool active() const { return active_; }
  // The tool acts on the selected anchors of a path edit.
  bool onPoints() const;
  bool moved() const { return moved_; }
  // The matrix the release would commit.
  svgscene::Mat3 matrix() const;
  double sx() const { return sx_; }
  double sy() const { return sy_; }
  // The rotation, shear or mirror-axis angle, degrees.
  double angle() const { return angle_; }

 private:
  void reset();
  std::string label(bool copy) const;
  // The box the gesture works on: the selected anchors' or the selection's.
  svgscene::Rect targetBox() const;

  std::string kind_;
  WexoPoint pivot_;
  bool placed_ = false;
  bool snapped_ = false;
  bool active_ = false;
  bool placing_ = false;
  bool grab_ = false;
  WexoPoint grabOff_;
  bool moved_ = false;
  WexoPoint down_;
  svgscene::Rect box_;
  double sx_ = 1, sy_ = 1, angle_ = 0;
  bool pointsGesture_ = false;
  PathEditGesture points_;
  GhostOutline ghost_;
};

}  // namespace skiabridge
