#pragma once

// The pen: each press adds a corner anchor; a press and drag pulls out
// smooth handles, mirrored through the anchor unless Alt holds the incoming
// one still. A press on the first anchor (two or more) closes the path, a
// click there closing with a straight segment and a drag pulling the first
// anchor's handles; a press on the last (three or more) finishes it open
// and selected. Anchors snap to the grid and Shift turns the new segment to
// 45 degree steps. Finished paths of two anchors or more go to the window's
// model as path data in world units, end points quantised to one view point.
// Between paths, Alt on an anchor of a path converts it (entering path edit
// on that path: a drag pulls smooth handles, a click makes a corner) and Alt
// on a handle of the edited path drags it; a plain press starts a new path
// and ends that path edit.

#include <optional>
#include <string>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/path_edit_gesture.h"

namespace skiabridge {

struct PenAnchor {
  WexoPoint point;
  bool hasIn = false;
  WexoPoint in;
  bool hasOut = false;
  WexoPoint out;
  bool operator==(const PenAnchor&) const = default;
};

class PenTool : public CanvasTool {
 public:
  explicit PenTool(ToolRoles canvas) : CanvasTool(canvas), edit_(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  void hover(const ToolPointer& pointer) override;
  // Finishes an open path open, without selecting it.
  bool cancel() override;
  // Return, Enter and Escape finish the path open, unselected, or else
  // leave the path edit.
  bool gestureOpen() const override { return active_ || edit_.session().active(); }
  PathEditReport pathEdit() const override { return edit_.report(); }
  PathEditGesture* pathEditing() override { return &edit_; }
  void finishKey() override;
  // Undo while drawing takes back the last anchor; redo does nothing then.
  bool consumeUndo(bool redo) override;
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  // "pen-close" where a click closes the path; with Alt over a handle of
  // the open path, "edit-anchor".
  std::string_view cursorAt(const ToolPointer& pointer) const override;

  // A press here would close the open path.
  bool wouldCloseAt(const ToolPointer& pointer) const;
  void finish(bool closed, bool select);
  // The path data of the anchors, or none below two anchors.
  std::optional<std::string> serialize(bool closed) const;
  bool active() const { return active_; }
  bool closing() const { return closing_; }
  const std::vector<PenAnchor>& anchors() const { return anchors_; }
  // The hovering pointer, grid snapped; valid while hasCurrent().
  WexoPoint current() const { return cur_; }
  bool hasCurrent() const { return hasCur_; }

 private:
  // Six view points in world units at the current zoom.
  double tolerance() const;
  // View points per world unit, 1 without a usable camera.
  double zoom() const;

  bool active_ = false;
  std::vector<PenAnchor> anchors_;
  bool dragging_ = false;
  bool handleStarted_ = false;
  WexoPoint downContent_;
  WexoPoint cur_;
  bool hasCur_ = false;
  bool closing_ = false;
  bool closingDragged_ = false;
  PathEditGesture edit_;
};

}  // namespace skiabridge
