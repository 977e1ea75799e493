/*
 * Lets the user move and scale a placed smart object until the placement is confirmed or
 * abandoned. A press picks a handle through handleAt and stores the box at that moment; each drag
 * computes a new box from that stored one and writes it to the model as a matrix. Boxes are in
 * document pixels while the matrix is in document points, so the helper functions convert by the
 * dpi. Confirming and abandoning both set done_, which turns later input into a no-op, and then go
 * through end.
 */
#include "SkiaBridge/canvas-tools/placement_tool.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas-tools/raster_scale_cage.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "raster-engine/layers/layer_moves.h"

namespace skiabridge {

// The session is held weakly, so this tool does not keep it alive, and each use has to lock it and
// handle a null result.
PlacementTool::PlacementTool(ToolRoles canvas, std::weak_ptr<RasterSession> model, std::uint64_t layerId,
                             std::function<void()> ended, std::function<void(const std::string&)> report)
    : CanvasTool(canvas),
      model_(std::move(model)),
      layerId_(layerId),
      ended_(std::move(ended)),
      report_(std::move(report)) {}

namespace {

constexpr double kPlaceHandleViewPoints = 10;

// At 144 dpi this is 2 pixels per point. A missing or negative dpi counts as one pixel per point.
double pixels_per_point(const RasterSession& model) { return model.dpi() > 0 ? model.dpi() / 72 : 1; }

bool read_placement(const RasterSession& model, std::uint64_t layerId, std::array<double, 6>* m,
                    std::array<double, 2>* size) {
  if (!model.hasDocument() || !model.smartObjects().smartObjectPlacement(layerId, m, size)) return false;
  // Zero, negative or NaN sides become 1, because set_placement_box divides by them.
  for (double& side : *size)
    if (!(side > 0)) side = 1;
  return true;
}

}  // namespace

// With the matrix {2, 0, 0, 2, 10, 20}, a content size of 100 by 50 and 144 dpi, x runs from 10 *
// 2 = 20 to 210 * 2 = 420 and y from 40 to 240. The result is false when a bound is not finite,
// though the box has been written by then.
bool placement_box(const RasterSession& model, std::uint64_t layerId, RasterTransformBox* out) {
  std::array<double, 6> m{};
  std::array<double, 2> size{};
  if (!read_placement(model, layerId, &m, &size)) return false;
  const double k = pixels_per_point(model);
  double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
  for (const auto& [u, v] : std::array<std::array<double, 2>, 4>{{{0, 0}, {size[0], 0}, {size[0], size[1]}, {0, size[1]}}}) {
    const double x = (m[0] * u + m[2] * v + m[4]) * k, y = (m[1] * u + m[3] * v + m[5]) * k;
    l = std::min(l, x);
    r = std::max(r, x);
    t = std::min(t, y);
    b = std::max(b, y);
  }
  *out = {l, t, r, b, 0};
  return std::isfinite(l) && std::isfinite(t) && std::isfinite(r) && std::isfinite(b);
}

bool set_placement_box(RasterSession& model, std::uint64_t layerId, const RasterTransformBox& box) {
  std::array<double, 6> m{};
  std::array<double, 2> size{};
  if (!read_placement(model, layerId, &m, &size)) return false;
  const double k = pixels_per_point(model);
  // The box is taken as at least one pixel wide, so the scale cannot reach zero or turn negative.
  // A width of 400 pixels at 2 pixels per point over content 100 wide gives 2.
  const double sx = (std::max(box.right, box.left + 1) - box.left) / (k * size[0]);
  const double sy = (std::max(box.bottom, box.top + 1) - box.top) / (k * size[1]);
  const std::array<double, 6> next{sx, 0, 0, sy, box.left / k, box.top / k};
  return model.smartObjects().setSmartObjectPlacement(layerId, &next);
}

bool fit_placement_to_box(RasterSession& model, std::uint64_t layerId, const RasterTransformBox& box) {
  RasterTransformBox now;
  std::array<double, 6> m{};
  std::array<double, 2> size{};
  if (!placement_box(model, layerId, &now) || !read_placement(model, layerId, &m, &size)) return false;
  const double k = pixels_per_point(model);
  const double w = now.right - now.left, h = now.bottom - now.top;
  // Bounds with almost no extent cannot give a ratio, so that axis keeps its scale.
  const double sx = w > 1e-9 ? (std::max(box.right, box.left + 1) - box.left) / w : 1;
  const double sy = h > 1e-9 ? (std::max(box.bottom, box.top + 1) - box.top) / h : 1;
  // Document points: x' = left' + (x − left)·sx, applied after the matrix.
  const std::array<double, 6> next{m[0] * sx, m[1] * sy, m[2] * sx, m[3] * sy,
                                   box.left / k + (m[4] - now.left / k) * sx, box.top / k + (m[5] - now.top / k) * sy};
  return model.smartObjects().setSmartObjectPlacement(layerId, &next);
}

// Dragging an edge past the opposite one leaves the sides swapped, and the return value sorts them
// again. A handle outside 0 to 8 gives back the box with its sides in order.
RasterTransformBox placement_drag_box(const RasterTransformBox& box, std::int32_t handle, WexoPoint press,
                                      WexoPoint pointer, bool shift) {
  RasterTransformBox next = box;
  if (handle == 8) {
    double dx = pointer.x - press.x, dy = pointer.y - press.y;
    photodoc::constrain_45(&dx, &dy, shift);
    next = {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy, 0};
  } else if (handle >= 4 && handle <= 7) {
    if (handle == 4) next.top = pointer.y;
    if (handle == 5) next.right = pointer.x;
    if (handle == 6) next.bottom = pointer.y;
    if (handle == 7) next.left = pointer.x;
  } else if (handle >= 0 && handle <= 3) {
    const WexoPoint corner[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
    // Corners run clockwise from the top left, so two steps on is the opposite corner, which stays
    // fixed: handle 0 is held by corner 2.
    const WexoPoint anchor = corner[(handle + 2) % 4];
    WexoPoint moved = pointer;
    if (!shift) {
      const double gx = corner[handle].x - anchor.x, gy = corner[handle].y - anchor.y;
      const double g2 = gx * gx + gy * gy;
      // Projects the pointer onto the diagonal to keep the proportions. For a box from (0, 0) to
      // (100, 50) with corner 2 dragged to (120, 50), t is 14500 / 12500 = 1.16 and the corner
      // lands on (116, 58). The floor of 0.02 stops the box from collapsing or flipping over.
      const double t = g2 <= 1e-6 ? 1 : std::max(0.02, ((pointer.x - anchor.x) * gx + (pointer.y - anchor.y) * gy) / g2);
      moved = {anchor.x + t * gx, anchor.y + t * gy};
    }
    next = {anchor.x, anchor.y, moved.x, moved.y, 0};
  }
  return {std::min(next.left, next.right), std::min(next.top, next.bottom), std::max(next.left, next.right),
          std::max(next.top, next.bottom), 0};
}

std::int32_t PlacementTool::handleAt(const ToolPointer& pointer) const {
  const std::shared_ptr<RasterSession> model = model_.lock();
  RasterTransformBox box;
  if (done_ || !model || !placement_box(*model, layerId_, &box)) return -1;
  const double ppu = canvas_.view.viewPointsPerUnit();
  // The view maps document pixels by a scale and an offset, read off the pointer.
  const auto view = [&](WexoPoint doc) {
    return WexoPoint{pointer.view.x + (doc.x - pointer.world.x) * ppu, pointer.view.y + (doc.y - pointer.world.y) * ppu};
  };
  const WexoPoint corner[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  WexoPoint points[8];
  for (int i = 0; i < 4; ++i) {
    points[i] = view(corner[i]);
    // The middle after corner i gets number 4 + i, giving top, right, bottom and left, which is
    // the order placement_drag_box expects.
    points[4 + i] = view({(corner[i].x + corner[(i + 1) % 4].x) / 2, (corner[i].y + corner[(i + 1) % 4].y) / 2});
  }
  // Corners come first, so on a box small enough for the targets to overlap a corner wins over an
  // edge.
  for (int i = 0; i < 8; ++i)
    if (std::hypot(pointer.view.x - points[i].x, pointer.view.y - points[i].y) <= kPlaceHandleViewPoints) return i;
  const bool inside = pointer.world.x >= box.left && pointer.world.x <= box.right && pointer.world.y >= box.top &&
                      pointer.world.y <= box.bottom;
  return inside ? 8 : -1;
}

bool PlacementTool::pointerDown(const ToolPointer& pointer) {
  const std::int32_t handle = handleAt(pointer);
  const std::shared_ptr<RasterSession> model = model_.lock();
  // A lost session ends the placement here too. The press is consumed in either case.
  if (handle < 0 || pointer.clicks >= 2 || !model) {
    confirm();
    return true;
  }
  handle_ = handle;
  press_ = pointer.world;
  // Drags start from this snapshot and not from the last result, so errors do not build up. The
  // press itself leaves the matrix alone; only a drag writes it and drops a turn.
  placement_box(*model, layerId_, &pressBox_);
  return true;
}

void PlacementTool::pointerDragged(const ToolPointer& pointer) {
  const std::shared_ptr<RasterSession> model = model_.lock();
  if (done_ || handle_ < 0 || !model) return;
  set_placement_box(*model, layerId_, placement_drag_box(pressBox_, handle_, press_, pointer.world, pointer.shift));
  canvas_.view.markFullRedraw();
  canvas_.view.setNeedsRender();
}

void PlacementTool::pointerUp(const ToolPointer&) { handle_ = -1; }

bool PlacementTool::cancel() {
  confirm();
  return true;
}

bool PlacementTool::confirm() {
  if (done_) return false;
  // Set before the commit, so a call that comes back in through the model or a callback returns at
  // once.
  done_ = true;
  std::string error;
  const std::shared_ptr<RasterSession> model = model_.lock();
  const bool ok = model && model->smartObjects().commitPlacedSmartObject(layerId_, &error);
  // The tool ends even when the commit fails, so the result is false both for a failure and for a
  // placement that had already ended.
  if (!ok && report_) report_("Place: " + (error.empty() ? std::string("the placement could not be committed") : error));
  end();
  return ok;
}

bool PlacementTool::abandon() {
  if (done_) return false;
  done_ = true;
  const std::shared_ptr<RasterSession> model = model_.lock();
  const bool ok = model && model->smartObjects().cancelPlacedSmartObject(layerId_, nullptr);
  end();
  return ok;
}

void PlacementTool::end() {
  canvas_.view.markFullRedraw();
  canvas_.view.setNeedsRender();
  // Moving the callback to a local makes it run at most once and keeps it alive if it destroys
  // this tool. Touch no member after the call.
  if (std::function<void()> ended = std::move(ended_)) ended();
}

void PlacementTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  const std::shared_ptr<RasterSession> model = model_.lock();
  RasterTransformBox box;
  if (done_ || !model || !placement_box(*model, layerId_, &box)) return;
  WexoPoint corners[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
  for (WexoPoint& p : corners) cairo_matrix_transform_point(&camera, &p.x, &p.y);
  raster_draw_handle_box(cr, corners, canvas_.view.backingScale());
}

}  // namespace skiabridge
