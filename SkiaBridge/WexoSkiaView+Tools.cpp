// Tool choice, pointer tracking between presses, the line tool's clicks,
// and the live move and resize of a dragged selection with its live info.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/tool_catalogue.h"
#include "SkiaBridge/canvas-tools/tool_points.h"
#include "SkiaBridge/canvas_debug_log.h"
#include "platform/numbers.h"
#include "platform/perf_log.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

constexpr double kHoldSeconds = 0.5;
constexpr double kHoldTolerance = 4;

}  // namespace

bool WexoSkiaView::toolIsCreation() const {
  const CanvasToolRow* row = canvas_tool_row(activeTool_);
  return row && row->creation;
}

bool WexoSkiaView::toolIsDirectSelect() const { return activeTool_ == "directselect"; }

void WexoSkiaView::applyCursor(const std::string& cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  if (onCursorChanged) onCursorChanged();
}

void WexoSkiaView::setActiveTool(std::optional<std::string_view> tool) {
  const std::string name(tool.value_or("select"));
  if (name == activeTool_) return;
  const std::string old = activeTool_;
  activeTool_ = name;
  if (toolIsArrow(name)) lastArrowTool_ = name;
  bool full = false;
  if (!tool_->carriesOverTo(name)) {
    const std::shared_ptr<CanvasTool> leaving = tool_;
    full = leaving->cancel();
    tool_ = make_canvas_tool(name, *this);
  }
  const CanvasToolRow* was = canvas_tool_row(old);
  const CanvasToolRow* now = canvas_tool_row(name);
  if ((was && was->creation) || (now && now->creation) || old == "scissor" || name == "scissor" ||
      old == "gradienttool" || name == "gradienttool") {
    full = true;
  }
  if (hasDocument() && (old == "movelayer" || name == "movelayer" || old == "directselect" || name == "directselect")) {
    full = true;
  }
  if (!selection_.empty() && ((old == "directselect") != (name == "directselect"))) full = true;
  if (full) {
    cacheDirtyFull_ = true;
    setNeedsRender();
  }
  applyCursor(toolCursor());
}

std::string WexoSkiaView::toolCursor() const {
  const std::string_view wanted = tool_->cursor();
  return std::string(wanted.empty() ? canvas_tool_cursor(activeTool_) : wanted);
}

WexoPoint WexoSkiaView::gridSnap(WexoPoint world) const { return grid_snap(snapConfig_, world); }

double WexoSkiaView::viewPointsPerUnit() const {
  double zoom = 0;
  return rulerZoom(&zoom, nullptr, nullptr) && zoom > 0 ? zoom : 0;
}

ToolPointer WexoSkiaView::toolPointer(WexoPoint view, bool shift, bool alt) const {
  return {view, worldFromView(view), shift, alt};
}

bool WexoSkiaView::pointerDown(WexoPoint view, bool shift, bool alt) {
  leftMouseDown_ = true;
  const std::shared_ptr<CanvasTool> tool = tool_;
  return tool->pointerDown(toolPointer(view, shift, alt));
}

void WexoSkiaView::pointerDragged(WexoPoint view, bool shift, bool alt) {
  const std::shared_ptr<CanvasTool> tool = tool_;
  tool->pointerDragged(toolPointer(view, shift, alt));
}

void WexoSkiaView::pointerUp(WexoPoint view, bool shift, bool alt) {
  const std::shared_ptr<CanvasTool> tool = tool_;
  tool->pointerUp(toolPointer(view, shift, alt));
  leftMouseDown_ = false;
}

void WexoSkiaView::mouseMoved(WexoPoint view) {
  applyCursor(toolCursor());
  if (hasDocument()) {
    if (onDivuzCursor) {
      const WexoPoint w = worldFromView(view);
      const bool inside = w.x >= 0 && w.x < ww_ && w.y >= 0 && w.y < wh_;
      onDivuzCursor(inside, w.x, w.y);
    }
    return;
  }
  const std::shared_ptr<CanvasTool> tool = tool_;
  tool->hover(toolPointer(view));
}

void WexoSkiaView::mouseExited() {
  const std::shared_ptr<CanvasTool> tool = tool_;
  tool->pointerExited();
  if (hasDocument() && !leftMouseDown_ && !middlePanning_) applyCursor("arrow");
}

void WexoSkiaView::createLine(WexoPoint from, WexoPoint to) {
  if (onNativeCreateLine) onNativeCreateLine(from.x, from.y, to.x, to.y);
}

void WexoSkiaView::createPath(const std::string& d, bool select) {
  if (onNativeCreatePath) onNativeCreatePath(d, select);
}

// ---- Live move and resize ----

void WexoSkiaView::beginMovePress(WexoPoint view) {
  pendingMove_ = true;
  leftMouseDown_ = true;
  downView_ = view;
  dragMoved_ = false;
  clearMovePreviewPictures();
  armHoldLiveMove();
}

void WexoSkiaView::beginResizePress(WexoPoint view) {
  resizing_ = true;
  resizeMoved_ = false;
  leftMouseDown_ = true;
  downView_ = view;
  armHoldLiveResize();
}

void WexoSkiaView::armHoldTimer(bool resize) {
  invalidateHoldLiveTimer();
  (resize ? holdLiveResizeArmed_ : holdLiveArmed_) = false;
  if (!(resize ? resizing_ : pendingMove_)) return;
  std::weak_ptr<WexoSkiaView> weak = weak_from_this();
  holdLiveTimer_ = platform::Timer::once(std::chrono::milliseconds(static_cast<int>(kHoldSeconds * 1000)),
                                         [weak, resize] {
                                           std::shared_ptr<WexoSkiaView> self = weak.lock();
                                           if (!self) return;
                                           // Without a pointer report the pointer is where it went down.
                                           const WexoPoint at = self->downView_;
                                           if (resize) {
                                             self->holdLiveResizeFired(at);
                                           } else {
                                             self->holdLiveMoveFired(at);
                                           }
                                         });
}

void WexoSkiaView::armHoldLiveMove() { armHoldTimer(false); }
void WexoSkiaView::armHoldLiveResize() { armHoldTimer(true); }

void WexoSkiaView::invalidateHoldLiveTimer() { holdLiveTimer_.cancel(); }

void WexoSkiaView::cancelHoldLiveMove() {
  invalidateHoldLiveTimer();
  holdLiveArmed_ = false;
  holdLiveResizeArmed_ = false;
}

void WexoSkiaView::holdLiveMoveFired(WexoPoint pointer) {
  holdLiveTimer_.cancel();
  if (!pendingMove_ || dragMoved_ || !leftMouseDown_ || !host_) return;
  if (std::hypot(pointer.x - downView_.x, pointer.y - downView_.y) <= kHoldTolerance) holdLiveArmed_ = true;
}

void WexoSkiaView::holdLiveResizeFired(WexoPoint pointer) {
  holdLiveTimer_.cancel();
  if (!resizing_ || resizeMoved_ || !leftMouseDown_ || !host_) return;
  if (std::hypot(pointer.x - downView_.x, pointer.y - downView_.y) <= kHoldTolerance) holdLiveResizeArmed_ = true;
}

bool WexoSkiaView::selectionIsAllImages() const {
  if (!scene_ || selection_.empty()) return false;
  for (std::uint64_t id : selection_) {
    const svgscene::Node* node = scene_->find(id);
    if (!node || !is_image_element(*node)) return false;
  }
  return true;
}

void WexoSkiaView::setDragMoved(bool moved, WexoPoint delta) {
  if (moved && !dragMoved_) invalidateHoldLiveTimer();
  dragMoved_ = moved;
  ghostDelta_ = delta;
  if (moved) {
    svgscene::Rect ink = liveInfoMoveInkBox();
    if (!ink.empty()) {
      liveInfo_.publish({ink.x0 + delta.x, ink.y0 + delta.y, ink.x1 + delta.x, ink.y1 + delta.y}, 0, false);
    }
  }
  setNeedsRender();
}

void WexoSkiaView::endMoveDrag() {
  pendingMove_ = dragMoved_ = resizing_ = resizeMoved_ = false;
  leftMouseDown_ = false;
  ghostDelta_ = {};
  cancelHoldLiveMove();
  clearMovePreviewPictures();
  liveInfoHaveBaseInk_ = false;
  liveInfo_.end();
  setNeedsRender();
}

svgscene::Rect WexoSkiaView::liveInfoMoveInkBox() {
  if (liveInfoHaveBaseInk_) return liveInfoBaseInk_;
  svgscene::Rect ink;
  if (scene_) {
    for (std::uint64_t id : selection_) ink.unite(svgscene::visual_bounds_of(*scene_, id));
  }
  liveInfoBaseInk_ = ink;
  liveInfoHaveBaseInk_ = true;
  return ink;
}

void WexoSkiaView::setSnapConfigEnabled(bool enabled, double step, double origin) {
  snapConfig_ = {enabled, step, origin};
}

}  // namespace skiabridge
