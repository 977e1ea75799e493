#pragma once

// What the canvas hands its current tool: left-button presses, drags and
// releases, the pointer hovering and leaving, the tool being put away, and
// a place to draw over the frame. A tool keeps its own gesture state and
// reaches its canvas only through the roles it is handed (tool_roles.h). Main thread only.

#include <cairo.h>

#include <cstdint>
#include <string_view>

#include "SkiaBridge/canvas-tools/tool_roles.h"
#include "SkiaBridge/canvas-tools/vector_keys.h"
#include "SkiaBridge/values/WexoPoint.h"

namespace skiabridge {

class PathEditGesture;

// One pointer report: the view point (top left origin, y down) and the same
// point in world units (document pixels of a raster document).
struct ToolPointer {
  WexoPoint view;
  WexoPoint world;
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  // 2 for the press of a double click.
  int clicks = 1;
};

// How the frame shows a drag of the selection.
struct SelectionDrag {
  // The selection has left its place: drawn `offset` world units away,
  // without its edges.
  bool moved = false;
  WexoPoint offset;
  // A hold made the drag live: the objects themselves move, not a ghost.
  bool holdArmed = false;
};

// What a tool that edits a path's points has in hand: whether it edits one,
// how many anchors are selected, and the segment Reorient Path would make
// the start of its closed subpath (negative when none).
struct PathEditReport {
  bool active = false;
  std::int64_t selectedCount = 0;
  std::int64_t reorientTargetSeg = -1;
};

class CanvasTool {
 public:
  explicit CanvasTool(ToolRoles canvas) : canvas_(canvas) {}
  virtual ~CanvasTool() = default;
  CanvasTool(const CanvasTool&) = delete;
  CanvasTool& operator=(const CanvasTool&) = delete;

  // A left-button press; false when the tool does not take it.
  virtual bool pointerDown(const ToolPointer&) { return false; }
  virtual void pointerDragged(const ToolPointer&) {}
  virtual void pointerUp(const ToolPointer&) {}
  // The pointer moved over the canvas with no button held.
  virtual void hover(const ToolPointer&) {}
  virtual void pointerExited() {}
  // Another tool is chosen: the tool ends what it left open, each its own
  // way (a pen path is finished open, a drag is dropped without touching
  // the scene). True when what it showed needs a full redraw.
  virtual bool cancel() { return false; }
  // A tool serving several names keeps its state across a switch between
  // them instead of being cancelled and made anew.
  virtual bool carriesOverTo(std::string_view /*tool*/) const { return false; }
  // The switch to another of its names happened.
  virtual void carriedOverTo(std::string_view /*tool*/) {}
  // The tool has something open that Return, Enter or Escape ends
  // (`finishKey`) before the canvas reads those keys.
  virtual bool gestureOpen() const { return false; }
  virtual void finishKey() {}
  // Undo (or redo) while the tool holds a gesture of its own that it takes
  // back itself; false lets the document undo.
  virtual bool consumeUndo(bool /*redo*/) { return false; }
  // A key of a vector canvas before its own rules; true when taken.
  virtual bool keyDown(const VectorKeyEvent& /*event*/) { return false; }
  // Whether keyDown would take the key (menu shortcuts yield to it).
  virtual bool takesKey(const VectorKeyEvent& /*event*/) const { return false; }
  // The tool reads the keyboard itself for now (text being edited): held
  // modifiers switch to no other tool and Space does not pan.
  virtual bool readsKeyboard() const { return false; }
  // The master scene changed by undo, redo or a command from elsewhere: a
  // path edit the tool carries follows it (path_edit_gesture.cpp).
  virtual void sceneMutated();
  // Drawn over a vector frame's selection chrome; device pixels, `camera`
  // maps world units to them.
  virtual void drawOverlay(cairo_t* /*cr*/, const cairo_matrix_t& /*camera*/) {}
  // The overlay animates (marching ants): the canvas keeps redrawing.
  virtual bool overlayAnimates() const { return false; }
  // The cursor the tool wants now; empty for its catalogue row's.
  virtual std::string_view cursor() const { return {}; }
  // What a press at the pointer would do, as a cursor name (the keys are
  // the pointer's); empty for the tool's own cursor for those keys.
  virtual std::string_view cursorAt(const ToolPointer& /*pointer*/) const { return {}; }
  virtual SelectionDrag selectionDrag() const { return {}; }
  virtual PathEditReport pathEdit() const { return {}; }
  // The path edit the tool carries (its keys, menu commands and a tool
  // chosen next that edits the same points reach it here); null when the
  // tool edits no points.
  virtual PathEditGesture* pathEditing() { return nullptr; }

 protected:
  ToolRoles canvas_;
};

}  // namespace skiabridge
