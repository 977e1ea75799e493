#pragma once

// The pen: each press adds an anchor; a press on the first anchor (two or
// more) starts closing the path, a press on the last (three or more)
// finishes it open and selected. Anchors snap to the grid and Shift turns
// the new segment to 45 degree steps. Finished paths of two anchors or more
// go to the window's model as absolute M, L and Z path data in world units.

#include <vector>

#include "SkiaBridge/canvas-tools/canvas_tool.h"

namespace skiabridge {

class PenTool : public CanvasTool {
 public:
  explicit PenTool(ToolCanvas& canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void hover(const ToolPointer& pointer) override;
  // Finishes an open path open, without selecting it.
  bool cancel() override;

  // A press here would close the open path.
  bool wouldCloseAt(const ToolPointer& pointer) const;
  void finish(bool closed, bool select);
  bool active() const { return active_; }
  bool closing() const { return closing_; }
  const std::vector<WexoPoint>& anchors() const { return anchors_; }
  // The hovering pointer, grid snapped; valid while hasCurrent().
  WexoPoint current() const { return cur_; }
  bool hasCurrent() const { return hasCur_; }

 private:
  // Six view points in world units at the current zoom.
  double tolerance() const;

  bool active_ = false;
  std::vector<WexoPoint> anchors_;
  bool dragging_ = false;
  bool handleStarted_ = false;
  WexoPoint downContent_;
  WexoPoint cur_;
  bool hasCur_ = false;
  bool closing_ = false;
  bool closingDragged_ = false;
};

}  // namespace skiabridge
