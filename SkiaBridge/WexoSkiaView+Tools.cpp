// The current tool: choosing it, handing it the pointer, and what the
// tools ask of the canvas (snapping, the scene's selection, creations).

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas_hit_visitors.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/canvas-tools/path_edit_gesture.h"
#include "SkiaBridge/canvas-tools/pen_tool.h"
#include "SkiaBridge/canvas-tools/raster_shape_anchors.h"
#include "SkiaBridge/canvas-tools/raster_tool_dispatch.h"
#include "SkiaBridge/canvas-tools/tool_catalogue.h"
#include "SkiaBridge/canvas-tools/tool_points.h"
#include "SkiaBridge/canvas-tools/vector_cursor.h"
#include "platform/log.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

bool WexoSkiaView::toolIsCreation() const {
  const CanvasToolRow* row = canvas_tool_row(activeTool_);
  return row && row->creation;
}

bool WexoSkiaView::toolIsDirectSelect() const {
  if (activeTool_ == "directselect") return true;
  // A hold over the direct selection that no longer needs Command (the zoom
  // under Alt and Meta) still selects directly once the button is up.
  return hold_.holding() && !leftMouseDown_ && hold_.baseTool() == "directselect" && !hold_.commandHeld();
}

// Puts a session in place of the current tool while activeTool_ keeps its name, which is what lets
// restoreChosenTool() build the chosen tool again later. A null session changes nothing.
void WexoSkiaView::beginToolSession(std::shared_ptr<CanvasTool> session) {
  if (!session) return;
  // This reference keeps the leaving tool alive until the method returns, after tool_ has let go
  // of it.
  const std::shared_ptr<CanvasTool> leaving = tool_;
  leaving->cancel();
  tool_ = std::move(session);
  applyCursor(toolCursor());
  painter_.markFullRedraw();
  setNeedsRender();
}

// Builds a fresh tool from activeTool_. It neither cancels the tool it replaces nor updates the
// cursor or asks for a frame.
void WexoSkiaView::restoreChosenTool() { tool_ = make_canvas_tool(activeTool_, toolRoles()); }

PathEditReport WexoSkiaView::pathEditState() const { return tool_ ? tool_->pathEdit() : PathEditReport{}; }

// The early return keeps pointer moves from firing the callback for an unchanged cursor. The
// callback takes no argument, so cursor_ must be set before it runs.
void WexoSkiaView::applyCursor(const std::string& cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  if (onCursorChanged) onCursorChanged();
}

// No name means "select". The hold is dropped before the switch because switchTool() records the
// last arrow tool only when nothing is held.
void WexoSkiaView::setActiveTool(std::optional<std::string_view> tool) {
  // A tool chosen by hand ends a hold without going back.
  hold_.drop();
  switchTool(std::string(tool.value_or("select")));
}

// Lets the hold decide from the modifier keys whether another tool should stand in for the current
// one; an empty answer leaves the tool alone. Over a raster document, or with no scene shown, a
// running hold is ended instead.
void WexoSkiaView::vectorModifiersChanged(bool alt, bool ctrl, bool meta) {
  if (divuz_ != nullptr || !sceneShown()) {
    endTempHold();
    return;
  }
  if (tool_->readsKeyboard()) return;
  const PenTool* pen = toolAs<PenTool>();
  if (std::optional<std::string> next =
          hold_.reconcile(ctrl, meta, alt, activeTool_, lastArrowTool_, leftMouseDown_, pen && pen->active())) {
    switchTool(*next);
  }
}

void WexoSkiaView::endTempHold() {
  if (std::optional<std::string> back = hold_.restore()) switchTool(*back);
}

// The one path by which both chosen and held tools change. The name already active returns at
// once, so asking for it again does not end a session begun by beginToolSession().
void WexoSkiaView::switchTool(const std::string& name) {
  if (name == activeTool_) return;
  const std::string old = activeTool_;
  if (divuz_ != nullptr) raster_.rasterCancelGesture();
  // Only the arrows edit a shape layer's anchors.
  bool full = divuz_ != nullptr && name != "movelayer" && name != "directselect" && raster_.tools().shapeAnchors().leave();
  // Set before the new tool is built and the old one cancelled, so whatever asks for the active
  // tool during those calls gets the new name.
  activeTool_ = name;
  // A hold's guest is never the last arrow tool.
  if (toolIsArrow(name) && !hold_.holding()) lastArrowTool_ = name;
  // A tool that carries over stays the same object and is only told its new name, with no
  // cancel(). Otherwise a new tool is built and takes over the path edit before the old one is
  // cancelled, while there is still an edit to hand on.
  if (!tool_->carriesOverTo(name)) {
    const std::shared_ptr<CanvasTool> leaving = tool_;
    std::shared_ptr<CanvasTool> next = make_canvas_tool(name, toolRoles());
    // Tools that edit the same points go on with the leaving tool's path edit.
    hand_over_path_edit(*leaving, *next, name);
    // cancel() stands on the left of the || so that it runs even when full is already true; the
    // other way round it would be skipped.
    full = leaving->cancel() || full;
    tool_ = std::move(next);
  } else {
    tool_->carriedOverTo(name);
  }
  // Either row may be null for a name the catalogue does not hold, hence the checks below.
  const CanvasToolRow* was = canvas_tool_row(old);
  const CanvasToolRow* now = canvas_tool_row(name);
  if ((was && was->creation) || (now && now->creation) || old == "scissor" || name == "scissor" ||
      old == "gradienttool" || name == "gradienttool") {
    full = true;
  }
  if (hasDocument() && (old == "movelayer" || name == "movelayer" || old == "directselect" || name == "directselect")) {
    full = true;
  }
  // True when exactly one of the two tools is the direct selection: "select" to "directselect"
  // repaints a selection, "select" to "scissor" does not by this test.
  if (!selection_.ids().empty() && ((old == "directselect") != (name == "directselect"))) full = true;
  if (full) {
    painter_.markFullRedraw();
    setNeedsRender();
  }
  applyCursor(toolCursor());
}

// The first that has an answer wins: the Space hand, the raster tools unless a placement is
// active, the tool's own cursor, then the default for the tool's name.
std::string WexoSkiaView::toolCursor() const {
  if (const std::string_view hand = navigation_.spaceHand().cursor(); !hand.empty()) return std::string(hand);
  if (divuz_ != nullptr && !raster_.placementActive()) {
    std::string raster = raster_.tools().cursor();
    if (!raster.empty()) return raster;
  }
  const std::string_view wanted = tool_->cursor();
  if (!wanted.empty()) return std::string(wanted);
  if (divuz_ != nullptr) return canvas_tool_cursor(activeTool_);
  return vector_tool_cursor(activeTool_, {}, {});
}

// Modifiers and what lies under the pointer count only when no fixed cursor applies; in the other
// cases this is toolCursor().
std::string WexoSkiaView::toolCursorAt(const ToolPointer& pointer) const {
  if (divuz_ != nullptr || !navigation_.spaceHand().cursor().empty() || !tool_->cursor().empty()) return toolCursor();
  return vector_tool_cursor(activeTool_, {pointer.shift, pointer.alt, pointer.ctrl}, tool_->cursorAt(pointer));
}

WexoPoint WexoSkiaView::gridSnap(WexoPoint world) const { return grid_snap(options_.snapConfig(), world); }

// View points per world unit, or 0 when there is no usable camera. A camera scale of 3 device
// pixels per unit at a backing scale of 2 gives 1.5.
double WexoSkiaView::viewPointsPerUnit() const {
  double zoom = 0;
  return rulerZoom(&zoom, nullptr, nullptr) && zoom > 0 ? zoom : 0;
}

ToolPointer WexoSkiaView::toolPointer(WexoPoint view, bool shift, bool alt, bool ctrl, int clicks) const {
  return {view, worldFromView(view), shift, alt, ctrl, clicks};
}

// Offers the press to the Space hand, the raster tools, the shape anchors and last the current
// tool, stopping at the first that takes it. The drag and the release go through the same order.
bool WexoSkiaView::pointerDown(WexoPoint view, bool shift, bool alt, bool ctrl, int clicks, float pressure) {
  leftMouseDown_ = true;
  // With Space held the press pans, whatever the tool.
  if (navigation_.spaceHand().pointerDown(toolPointer(view, shift, alt, ctrl, clicks))) {
    applyCursor(toolCursor());
    return true;
  }
  if (divuz_ != nullptr) {
    // Control travels as the raster Command flag: Shift with Control gives kRasterShift |
    // kRasterCommand.
    const std::uint64_t flags = (shift ? kRasterShift : 0) | (alt ? kRasterOption : 0) | (ctrl ? kRasterCommand : 0);
    const RasterPointer event = raster_.rasterPointer(view, flags, clicks, pressure);
    if (raster_.rasterMouseDown(event)) return true;
    // What the raster tools left of an arrow's press on a shape layer's
    // path is path editing's.
    const bool borrowed = raster_.tools().record().rtPathPressBorrowed || activeTool_ == "directselect";
    if (borrowed && raster_.tools().shapeAnchors().pointerDown(event)) return true;
  }
  // The local reference keeps the tool alive through its own handler, even if the press makes the
  // canvas change tools.
  const std::shared_ptr<CanvasTool> tool = tool_;
  const bool taken = tool->pointerDown(toolPointer(view, shift, alt, ctrl, clicks));
  // A drag may want its own cursor (the hand closes).
  applyCursor(toolCursor());
  return taken;
}

void WexoSkiaView::pointerDragged(WexoPoint view, bool shift, bool alt, bool ctrl, float pressure) {
  if (navigation_.spaceHand().pointerDragged(toolPointer(view, shift, alt, ctrl))) return;
  if (divuz_ != nullptr) {
    const std::uint64_t flags = (shift ? kRasterShift : 0) | (alt ? kRasterOption : 0) | (ctrl ? kRasterCommand : 0);
    if (raster_.rasterMouseDragged(raster_.rasterPointer(view, flags, 1, pressure))) return;
    // The anchors get the drag only if they hold a press; otherwise it goes on to the current
    // tool.
    if (raster_.tools().shapeAnchors().pressed()) {
      raster_.tools().shapeAnchors().pointerDragged(raster_.rasterPointer(view, flags, 1, pressure));
      return;
    }
  }
  const std::shared_ptr<CanvasTool> tool = tool_;
  const ToolPointer pointer = toolPointer(view, shift, alt, ctrl);
  // The handler may replace tool_, so the cursor for this pointer is applied only if the same tool
  // is still in place.
  tool->pointerDragged(pointer);
  // A move turns into a copy and back as Alt goes down and up.
  if (tool == tool_) applyCursor(toolCursorAt(pointer));
}

void WexoSkiaView::pointerUp(WexoPoint view, bool shift, bool alt, bool ctrl) {
  if (navigation_.spaceHand().pointerUp(toolPointer(view, shift, alt, ctrl))) {
    leftMouseDown_ = false;
    applyCursor(toolCursor());
    return;
  }
  if (divuz_ != nullptr) {
    const std::uint64_t flags = (shift ? kRasterShift : 0) | (alt ? kRasterOption : 0) | (ctrl ? kRasterCommand : 0);
    if (raster_.rasterMouseUp(raster_.rasterPointer(view, flags))) {
      leftMouseDown_ = false;
      return;
    }
    if (raster_.tools().shapeAnchors().pressed()) {
      raster_.tools().shapeAnchors().pointerUp(raster_.rasterPointer(view, flags));
      leftMouseDown_ = false;
      return;
    }
  }
  const std::shared_ptr<CanvasTool> tool = tool_;
  tool->pointerUp(toolPointer(view, shift, alt, ctrl));
  // Cleared after the tool's pointerUp(), which still sees the button as down, and before the hold
  // is settled, since the switch back and toolIsDirectSelect() depend on the button being up.
  leftMouseDown_ = false;
  // Keys released during the drag bring the held tool back now.
  if (std::optional<std::string> back = hold_.buttonReleased()) switchTool(*back);
  applyCursor(toolCursor());
}

void WexoSkiaView::mouseMoved(WexoPoint view, bool shift, bool alt, bool ctrl) {
  if (divuz_ != nullptr) raster_.tools().hover(raster_.rasterPointer(view, 0));
  const ToolPointer pointer = toolPointer(view, shift, alt, ctrl);
  applyCursor(sceneShown() ? toolCursorAt(pointer) : toolCursor());
  if (hasDocument()) {
    if (onDivuzCursor) {
      const WexoPoint w = worldFromView(view);
      // The page is half open: on a page 100 wide, x = 0 and x = 99.9 are inside and x = 100 is
      // outside. The listener gets the coordinates in either case.
      const bool inside = w.x >= 0 && w.x < camera_.pageW && w.y >= 0 && w.y < camera_.pageH;
      onDivuzCursor(inside, w.x, w.y);
    }
    // The path tools draw on the image's paths as on a drawing: the pen's
    // rubber band follows the pointer there too.
    if (!rasterPaths_.divuzToolIsPathFamily()) return;
  }
  const std::shared_ptr<CanvasTool> tool = tool_;
  tool->hover(pointer);
  // The hover may have changed what a press does (the pen's closing point).
  if (tool == tool_ && sceneShown()) applyCursor(toolCursorAt(pointer));
}

void WexoSkiaView::mouseExited() {
  const std::shared_ptr<CanvasTool> tool = tool_;
  tool->pointerExited();
  // A drag or a middle-button pan can go on outside the view, so its cursor is kept until it ends.
  if (hasDocument() && !leftMouseDown_ && !navigation_.middleHand().panning()) applyCursor("arrow");
}





// Only these two tools react to the width. applyCursor() does nothing when the cursor's name stays
// the same, so a frame is presented as well.
void WexoSkiaView::brushWidthChanged() {
  if (activeTool_ != "spray" && activeTool_ != "eraser") return;
  applyCursor(toolCursor());
  presentFromCache();
}





// Only passes the wish to the listener; the tool itself changes when setActiveTool() is called.
// With a document bound, nothing is sent.
void WexoSkiaView::selectTool(std::string_view tool) {
  if (onSelectTool && !hasDocument()) onSelectTool(std::string(tool));
}

void WexoSkiaView::reportToolFailure(const std::string& operation, const std::string& sentence) {
  platform::log(platform::LogLevel::Warn, "canvas-tools", operation + ": " + sentence);
  if (onRasterToolFailure) onRasterToolFailure(operation, sentence);
}






// Finds the guide nearest to a view point, within 5 view points. Each output may be null, and none
// is written when the result is false.
bool WexoSkiaView::guideAt(WexoPoint view, std::string* id, std::string* kind, double* coord) const {
  if (!scene_ || options_.guidesLocked()) return false;
  const svgscene::Node* layer = guides_layer_of(scene_->root);
  if (!layer || guides_layer_hidden(*layer)) return false;
  const svgscene::Mat3 t = svgscene::world_transform(*scene_, layer->id);
  const cairo_matrix_t m = cameraMatrix();
  const auto to_device = [&m](svgscene::Point p) {
    cairo_matrix_transform_point(&m, &p.x, &p.y);
    return p;
  };
  const double b = backingScale();
  // Both the reach and the best distance so far: each hit lowers it, so a later guide must be as
  // near or nearer. At equal distance the later child wins.
  double best = 5;
  bool found = false;
  for (const svgscene::Node& guide : layer->children) {
    if (guide.type != svgscene::NodeType::element) continue;
    const std::string gk = guide.attr("data-wexo-guide");
    const std::string gid = guide.attr("id");
    if (gk.empty() || gid.empty()) continue;
    const double x1 = guide.num_attr("x1", 0), y1 = guide.num_attr("y1", 0);
    const double x2 = guide.num_attr("x2", 0), y2 = guide.num_attr("y2", 0);
    svgscene::Point a = to_device(t.apply({x1, y1}));
    svgscene::Point c = to_device(t.apply({x2, y2}));
    // The camera maps to device pixels while the pointer is in view points: 240 device pixels at a
    // backing scale of 2 become 120.
    a = {a.x / b, a.y / b};
    c = {c.x / b, c.y / b};
    const double vx = c.x - a.x, vy = c.y - a.y;
    const double len2 = vx * vx + vy * vy;
    svgscene::Point q = a;
    // A guide whose ends fall together has no direction to project on, so its first end stands for
    // it and the division by zero is avoided.
    if (len2 > 1e-12) {
      // Projects the pointer on the segment and clamps to its ends. For a guide from (100, 0) to
      // (100, 200) and a pointer at (103, 50), t01 is 10000 / 40000 = 0.25, the nearest point is
      // (100, 50) and the distance is 3.
      const double t01 = std::clamp(((view.x - a.x) * vx + (view.y - a.y) * vy) / len2, 0.0, 1.0);
      q = {a.x + vx * t01, a.y + vy * t01};
    }
    const double d = std::hypot(view.x - q.x, view.y - q.y);
    if (d <= best) {
      best = d;
      found = true;
      if (id) *id = gid;
      if (kind) *kind = gk;
      // The coordinate is the guide's own attribute, before the layer's transform and the camera:
      // x1 for kind "v", y1 for any other kind.
      if (coord) *coord = gk == "v" ? x1 : y1;
    }
  }
  return found;
}

// An empty id switches the override off, whatever the other arguments hold.
void WexoSkiaView::showGuideAt(const std::string& id, const std::string& kind, double coord) {
  options_.setGuideOverride({!id.empty(), id, kind, coord});
}

// The commit is announced only after the model has accepted the move; without a model, or when it
// refuses, nothing is fired.
bool WexoSkiaView::moveGuide(const std::string& id, double coord) {
  if (!masterModel_ || !masterModel_->masterMoveGuideId(id, coord)) return false;
  fireMasterCommit();
  return true;
}

void WexoSkiaView::requestSelectTool() {
  if (onNativeRequestSelectTool) {
    onNativeRequestSelectTool();
  } else {
    selectTool("select");
  }
}

}  // namespace skiabridge
