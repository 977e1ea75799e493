#pragma once

// The move drag of the selection tools: a press on the selection, then the
// selection follows the drag as a ghost at the drag's offset, or live (the
// objects themselves) after a hold or when the selection is all pictures.
// Its measurements show the moved ink box. Ending or cancelling the drag
// leaves the scene as it was.

#include <optional>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/live_hold.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

class MoveTool : public CanvasTool {
 public:
  explicit MoveTool(ToolRoles canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer&) override { end(); }
  bool cancel() override;
  SelectionDrag selectionDrag() const override { return {moved_, ghost_, hold_.armed()}; }

  // The drag has moved by `delta` world units from the press (or not yet).
  void setDragMoved(bool moved, WexoPoint delta = {});
  void end();
  // The hold's half second is up with the pointer at a view point.
  void holdTimeUp(WexoPoint pointer);
  void cancelHold() { hold_.cancel(); }

  bool pending() const { return pending_; }
  bool moved() const { return moved_; }
  bool holdArmed() const { return hold_.armed(); }
  bool dragIsLive() const;

 private:
  bool pending_ = false;
  bool moved_ = false;
  WexoPoint ghost_;
  LiveHold hold_;
  // The selection's ink box when the drag began to move.
  std::optional<svgscene::Rect> baseInk_;
};

}  // namespace skiabridge
