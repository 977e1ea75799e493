#pragma once

// The selection tools ("select" and "directselect", which share it). A
// press on an object selects it (Shift adds, or marks a selected one to
// leave at the release) and arms a move; a release without a drag narrows
// the selection to the object pressed. Ctrl-clicks pick the object behind
// the one selected first, Alt+Shift clicks the next one down under the
// pointer. A press on empty canvas starts a marquee (Shift keeps what was
// selected); a press on a guide drags it. A double click enters the group
// under the pointer, one level further each time; on a path or a basic
// shape (converted first) it starts path edit. The move snaps the
// selection's corner to the grid (Ctrl: to 10 units), Shift keeps it to 45
// degree steps, and a release with Alt leaves moved copies instead. Without
// Shift or a grid the move snaps to smart guides (8 view points) and to
// anchors (6 view points, not with Ctrl), drawn as magenta lines or a square. A
// press on a grip of the cage resizes, one outside a corner rotates. A
// release ends the drag; another tool drops whatever a drag left open.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/marquee_tool.h"
#include "SkiaBridge/canvas-tools/move_snap.h"
#include "SkiaBridge/canvas-tools/move_tool.h"
#include "SkiaBridge/canvas-tools/path_edit_gesture.h"
#include "SkiaBridge/canvas-tools/resize_tool.h"
#include "SkiaBridge/canvas-tools/area_thread_ports.h"
#include "SkiaBridge/canvas-tools/rotate_tool.h"
#include "SkiaBridge/canvas-tools/text_path_brackets.h"

namespace skiabridge {

class SelectTool : public CanvasTool {
 public:
  explicit SelectTool(ToolRoles canvas);

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerDragged(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer& pointer) override;
  bool cancel() override;
  bool carriesOverTo(std::string_view tool) const override { return tool == "select" || tool == "directselect"; }
  // The selection tool ends path edit, reselecting the edited paths.
  void carriedOverTo(std::string_view tool) override {
    if (tool != "directselect") pathEdit_.leave(true);
  }
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  bool overlayAnimates() const override;
  SelectionDrag selectionDrag() const override { return move_.selectionDrag(); }
  PathEditReport pathEdit() const override;
  PathEditGesture* pathEditing() override { return &pathEdit_; }
  // Return, Enter and Escape leave path edit, reselecting the paths.
  bool gestureOpen() const override;
  // Escape, Return and Enter end thread loading first.
  void finishKey() override;
  // The text-in-frame cursor while thread loading is armed.
  // Thread loading makes a frame: the area type cursor.
  std::string_view cursor() const override { return threads_.armed() ? "text-in-rect" : std::string_view{}; }
  // "duplicate" while Alt makes a moving drag leave copies; "move" over the
  // path edit's move grip, the text-on-path cursor over a bracket, the
  // cage's resize and rotate cursors over its grips and rotate zones; then
  // "duplicate" over an object a press with Alt would grab.
  std::string_view cursorAt(const ToolPointer& pointer) const override;

  MarqueeTool& marquee() { return marquee_; }
  MoveTool& move() { return move_; }
  ResizeTool& resize() { return resize_; }
  PathEditGesture& pathEditGesture() { return pathEdit_; }
  RotateTool& rotate() { return rotate_; }
  AreaThreadPorts& threadPorts() { return threads_; }

  // The group presses work inside (0: none).
  std::uint64_t isolationGroup() const { return isolation_; }
  void leaveIsolation() { isolation_ = 0; }
  bool guideDragging() const { return guide_; }
  // The offset of the move drag so far, world units.
  WexoPoint moveDelta() const { return delta_; }
  const MoveSnap& snap() const { return snap_; }

 private:
  // The object a press at a leaf selects: the isolation group's child on
  // the way down to it, else its outermost object (which leaves the group).
  std::uint64_t pressTarget(std::uint64_t leaf, std::uint64_t top);
  bool doubleClick(const ToolPointer& pointer);
  bool cycleBehind(WexoPoint world, std::uint64_t anchor);
  void armMove(const ToolPointer& pointer);
  void select(std::vector<std::uint64_t> ids);
  std::vector<std::uint64_t> marqueeSelection(WexoPoint to) const;
  void endMoveGesture();

  MarqueeTool marquee_;
  MoveTool move_;
  ResizeTool resize_;
  RotateTool rotate_;
  MoveSnap snap_;
  PathEditGesture pathEdit_;
  TextPathBracketDrag brackets_{canvas_};
  AreaThreadPorts threads_{canvas_};

  WexoPoint downView_, downWorld_;
  bool direct_ = false;
  WexoPoint delta_;
  // What a release without a drag does.
  std::uint64_t narrowOnUp_ = 0;
  std::uint64_t shiftToggleOnUp_ = 0;
  bool behindArmed_ = false;
  std::uint64_t behindFrom_ = 0;
  std::vector<std::uint64_t> marqueeBase_;
  std::uint64_t isolation_ = 0;
  // A guide drag.
  bool guide_ = false;
  std::string guideId_, guideKind_;
  double guideFrom_ = 0, guideCoord_ = 0;
};

}  // namespace skiabridge
