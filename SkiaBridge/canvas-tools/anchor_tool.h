#pragma once

// The anchor tools ("addanchor", "delanchor", "convertanchor", which share
// it): a click on a path enters path edit on it, then adds an anchor in the
// middle of the nearest segment, deletes the anchor under the pointer
// (closed paths stay closed), or pulls that anchor's handles into it. Alt
// swaps adding and deleting. Each click is one undo step; the path's grips
// stay shown until another tool is chosen.

#include <string>
#include <string_view>

#include "SkiaBridge/canvas-tools/canvas_tool.h"
#include "SkiaBridge/canvas-tools/path_edit_gesture.h"

namespace skiabridge {

class AnchorTool : public CanvasTool {
 public:
  AnchorTool(ToolRoles canvas, std::string_view name) : CanvasTool(canvas), name_(name), edit_(canvas) {}

  bool pointerDown(const ToolPointer& pointer) override;
  bool cancel() override { return edit_.leave(true); }
  bool carriesOverTo(std::string_view tool) const override {
    return tool == "addanchor" || tool == "delanchor" || tool == "convertanchor";
  }
  bool gestureOpen() const override { return edit_.session().active(); }
  void finishKey() override { edit_.leave(true); }
  void drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) override;
  PathEditReport pathEdit() const override { return edit_.report(); }
  PathEditGesture* pathEditing() override { return &edit_; }

  PathEditSession& session() { return edit_.session(); }

 private:
  std::string name_;
  PathEditGesture edit_;
};

}  // namespace skiabridge
