#pragma once

// The resize drag of the selection tools: a press on a handle of the
// selection's box, made live by a hold as the move drag is. Ending or
// cancelling it leaves the scene as it was.

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/live_hold.h"

namespace skiabridge {

class ResizeTool : public CanvasTool {
 public:
  explicit ResizeTool(ToolCanvas& canvas) : CanvasTool(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  void pointerUp(const ToolPointer&) override { end(); }
  bool cancel() override;

  void end();
  // The hold's half second is up with the pointer at a view point.
  void holdTimeUp(WexoPoint pointer);
  void cancelHold() { hold_.cancel(); }

  bool resizing() const { return resizing_; }
  bool holdArmed() const { return hold_.armed(); }
  bool dragIsLive() const;

 private:
  bool resizing_ = false;
  bool moved_ = false;
  LiveHold hold_;
};

}  // namespace skiabridge
