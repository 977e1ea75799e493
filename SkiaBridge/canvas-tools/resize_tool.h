#pragma once

// The resize drag of the selection tools: a press on a grip of the
// selection's cage scales the selection about the opposite edge (about the
// centre with Alt; Shift keeps the proportions, the grid catches the moving
// edge). The drag shows the outlines scaled (the ghost) and the anchor; the
// release commits one "Scale" step. A hold (or a selection of pictures, or
// a lone area text, whose frame is reflowed instead of stretched) makes the
// drag live: the scene itself shows it, at most 60 times a second.

#include <string>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/ghost_lines.h"
#include "SkiaBridge/canvas-tools/live_hold.h"
#include "SkiaBridge/canvas-tools/transform_gesture.h"

namespace skiabridge {

class ResizeTool : public CanvasTool {
 public:
  explicit ResizeTool(ToolRoles canvas) : CanvasTool(canvas) {}

  // A press on the grip named `dir` ("nw", "n", … "se").
  void begin(const ToolPointer& pointer, std::string dir);
  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  // Commits what the drag made, then ends.
  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;

  void end();
  // The hold's half second is up with the pointer at a view point.
  void holdTimeUp(WexoPoint pointer);
  void cancelHold() { hold_.cancel(); }

  bool resizing() const { return resizing_; }
  bool holdArmed() const { return hold_.armed(); }
  bool dragIsLive() const;
  const ScaleAbout& current() const { return scale_; }
  // The matrix the release would commit.
  svgscene::Mat3 matrix() const;
  // The scale the release would commit, which the live preview shows.
  TransformCommit gesture() const;
  // What the drag makes of the selection's ink: the outline's new box grown
  // by the strokes' margins at the press, scaled when strokes scale.
  svgscene::Rect inkBox() const;

 private:
  bool resizing_ = false;
  bool moved_ = false;
  std::string dir_;
  ResizeDrag drag_;
  WexoPoint downView_;
  ScaleAbout scale_;
  // The scene shows the drag itself: when it last did (monotonic seconds).
  bool previewing_ = false;
  double lastPreview_ = 0;
  LiveHold hold_;
  GhostOutline ghost_;
};

}  // namespace skiabridge
