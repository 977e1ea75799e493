// The current tool: choosing it, handing it the pointer, and what the
// tools ask of the canvas (snapping, the scene's selection, creations).

#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/canvas-tools/tool_catalogue.h"
#include "SkiaBridge/canvas-tools/tool_points.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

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
  if (divuz_ != nullptr) rasterCancelGesture();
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

bool WexoSkiaView::pointerDown(WexoPoint view, bool shift, bool alt, bool command, int clicks, float pressure) {
  leftMouseDown_ = true;
  if (divuz_ != nullptr) {
    const std::uint64_t flags = (shift ? kRasterShift : 0) | (alt ? kRasterOption : 0) | (command ? kRasterCommand : 0);
    if (rasterMouseDown(rasterPointer(view, flags, clicks, pressure))) return true;
  }
  const std::shared_ptr<CanvasTool> tool = tool_;
  return tool->pointerDown(toolPointer(view, shift, alt));
}

void WexoSkiaView::pointerDragged(WexoPoint view, bool shift, bool alt, bool command, float pressure) {
  if (divuz_ != nullptr) {
    const std::uint64_t flags = (shift ? kRasterShift : 0) | (alt ? kRasterOption : 0) | (command ? kRasterCommand : 0);
    if (rasterMouseDragged(rasterPointer(view, flags, 1, pressure))) return;
  }
  const std::shared_ptr<CanvasTool> tool = tool_;
  tool->pointerDragged(toolPointer(view, shift, alt));
}

void WexoSkiaView::pointerUp(WexoPoint view, bool shift, bool alt, bool command) {
  if (divuz_ != nullptr) {
    const std::uint64_t flags = (shift ? kRasterShift : 0) | (alt ? kRasterOption : 0) | (command ? kRasterCommand : 0);
    if (rasterMouseUp(rasterPointer(view, flags))) {
      leftMouseDown_ = false;
      return;
    }
  }
  const std::shared_ptr<CanvasTool> tool = tool_;
  tool->pointerUp(toolPointer(view, shift, alt));
  leftMouseDown_ = false;
}

void WexoSkiaView::mouseMoved(WexoPoint view) {
  applyCursor(toolCursor());
  if (hasDocument()) {
    if (divuz_ != nullptr) rasterTools_->hover(rasterPointer(view, 0));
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

// ---- What the tools ask of the scene ----

bool WexoSkiaView::selectionIsAllImages() const {
  if (!scene_ || selection_.empty()) return false;
  for (std::uint64_t id : selection_) {
    const svgscene::Node* node = scene_->find(id);
    if (!node || !is_image_element(*node)) return false;
  }
  return true;
}

svgscene::Rect WexoSkiaView::selectionInkBox() const {
  svgscene::Rect ink;
  if (scene_) {
    for (std::uint64_t id : selection_) ink.unite(svgscene::visual_bounds_of(*scene_, id));
  }
  return ink;
}

void WexoSkiaView::setSnapConfigEnabled(bool enabled, double step, double origin) {
  snapConfig_ = {enabled, step, origin};
}

}  // namespace skiabridge
