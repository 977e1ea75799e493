#include "SkiaBridge/canvas-tools/pen_tool.h"

#include <cmath>
#include <string>

#include "SkiaBridge/canvas-tools/tool_canvas.h"
#include "SkiaBridge/canvas-tools/tool_points.h"
#include "platform/numbers.h"

namespace skiabridge {

double PenTool::tolerance() const {
  const double zoom = canvas_.viewPointsPerUnit();
  return zoom > 0 ? 6 / zoom : 6;
}

bool PenTool::wouldCloseAt(const ToolPointer& pointer) const {
  if (!canvas_.sceneShown() || !active_ || anchors_.size() < 2) return false;
  const WexoPoint p = canvas_.gridSnap(pointer.world);
  const double tol = tolerance();
  return std::fabs(p.x - anchors_.front().x) <= tol && std::fabs(p.y - anchors_.front().y) <= tol;
}

bool PenTool::pointerDown(const ToolPointer& pointer) {
  WexoPoint p = canvas_.gridSnap(pointer.world);
  const double tol = tolerance();
  auto near = [&](WexoPoint a) { return std::fabs(p.x - a.x) <= tol && std::fabs(p.y - a.y) <= tol; };
  if (active_ && !anchors_.empty()) {
    if (anchors_.size() >= 2 && near(anchors_.front())) {
      closing_ = true;
      closingDragged_ = dragging_ = handleStarted_ = hasCur_ = false;
      downContent_ = anchors_.front();
      canvas_.setNeedsRender();
      return true;
    }
    if (anchors_.size() >= 3 && near(anchors_.back())) {
      finish(false, true);
      return true;
    }
    for (const WexoPoint& anchor : anchors_) {
      if (near(anchor)) {
        dragging_ = handleStarted_ = hasCur_ = false;
        canvas_.setNeedsRender();
        return true;
      }
    }
    if (pointer.shift) p = constrained_to_45(anchors_.back(), p);
  }
  active_ = true;
  anchors_.push_back(p);
  dragging_ = true;
  handleStarted_ = false;
  downContent_ = cur_ = p;
  hasCur_ = false;
  canvas_.renderNow();
  return true;
}

void PenTool::hover(const ToolPointer& pointer) {
  if (!canvas_.sceneShown() || !active_) return;
  // Shift is read by the press; hover follows the pointer as it is.
  cur_ = canvas_.gridSnap(pointer.world);
  hasCur_ = true;
  canvas_.presentFromCache();
}

bool PenTool::cancel() {
  if (active_) finish(false, false);
  return false;
}

void PenTool::finish(bool closed, bool select) {
  std::vector<WexoPoint> anchors = std::move(anchors_);
  anchors_.clear();
  active_ = dragging_ = handleStarted_ = hasCur_ = closing_ = closingDragged_ = false;
  if (anchors.size() >= 2) {
    std::string d;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
      d += (i == 0 ? "M" : " L") + platform::format_shortest(anchors[i].x) + " " +
           platform::format_shortest(anchors[i].y);
    }
    if (closed) d += " Z";
    canvas_.createPath(d, select);
  }
  canvas_.markFullRedraw();
  canvas_.setNeedsRender();
}

}  // namespace skiabridge
