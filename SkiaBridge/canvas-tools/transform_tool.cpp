/*
 * Turns one pointer drag into one matrix about a pivot, acting on the selected objects or on a
 * path edit's selected anchors. A press fixes the box, the pivot and the starting point; drags
 * then change either the pivot or the factors and angle. matrix() builds its result from those
 * fields alone, and the live box, the ghost, the anchor preview and the commit all take it from
 * there, so they agree. reset() runs before and after a gesture and keeps the placed pivot, which
 * outlives both.
 */
#include "SkiaBridge/canvas-tools/transform_tool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SkiaBridge/canvas-tools/live_info_box.h"
#include "SkiaBridge/canvas-tools/tool_path_host.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas-tools/transform_gesture.h"

namespace skiabridge {

namespace {

// How near the pivot a press grabs it (view points).
constexpr double kPivotGrab = 9;
// How far the pointer goes before the transform starts (device pixels).
constexpr double kThreshold = 2;

double tool_degrees(double radians) { return radians * 180 / std::numbers::pi; }

WexoPoint box_centre(const svgscene::Rect& box) { return {(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2}; }

// How near the pivot a press grabs it, world units.
double pivot_grab(const ToolRoles& canvas) {
  // Device pixels per world unit. The backing scale cancels out in the division, so the grab
  // radius depends on the zoom alone: at 2 view points per unit it is 9 / 2 = 4.5 units. A zero
  // scale falls back to 9 units rather than dividing by zero.
  const double perDevice = canvas.view.viewPointsPerUnit() * canvas.view.backingScale();
  return perDevice > 0 ? kPivotGrab * canvas.view.backingScale() / perDevice : kPivotGrab;
}

}  // namespace

TransformTool::TransformTool(ToolRoles canvas, std::string_view name) : CanvasTool(canvas), points_(canvas) {
  // Any name but the first three becomes a shear; the closing branches of pointerDragged() and
  // matrix() count on that.
  kind_ = name == "xscale" ? "scale" : name == "xrotate" ? "rotate" : name == "xreflect" ? "reflect" : "shear";
}

// Selected objects take precedence: anchors are the target only while no object is selected.
bool TransformTool::onPoints() const {
  return canvas_.paths.editScene() && points_.session().xformPointsAvailable() && canvas_.selection.selectedIds().empty();
}

svgscene::Rect TransformTool::targetBox() const {
  return onPoints() ? points_.session().peSelectedPointsWorldBBox() : canvas_.selection.selectionBox();
}

// Until a pivot is placed, the centre is worked out afresh on each call, so it follows the
// selection. On false, *out is left untouched.
bool TransformTool::pivot(WexoPoint* out) const {
  // A placed pivot is returned even when there is no box, so pointerDown() tests the box
  // separately.
  if (placed_) {
    *out = pivot_;
    return true;
  }
  const svgscene::Rect box = targetBox();
  if (box.empty()) return false;
  *out = box_centre(box);
  return true;
}

void TransformTool::placePivot(WexoPoint world) {
  // A NaN or infinite pivot would spread into every matrix built about it.
  if (!std::isfinite(world.x) || !std::isfinite(world.y)) return;
  pivot_ = world;
  placed_ = true;
  snapped_ = false;
  canvas_.view.setNeedsRender();
}

void TransformTool::resetPivot() {
  placed_ = snapped_ = false;
  canvas_.view.setNeedsRender();
}

// The two checks must run before the flags are cleared. Only a drag past the threshold has
// published live info, and a pointsGesture_ still set here means the anchors' preview was not
// committed, so it is taken back. placed_ and pivot_ are kept.
void TransformTool::reset() {
  if (moved_) canvas_.view.liveInfo().end();
  if (pointsGesture_) points_.cancelPointsTransform();
  active_ = placing_ = grab_ = moved_ = snapped_ = pointsGesture_ = false;
  sx_ = sy_ = 1;
  angle_ = 0;
  ghost_.clear();
}

std::string_view TransformTool::cursorAt(const ToolPointer& pointer) const {
  if (pointer.alt || !canvas_.view.sceneShown() || (!onPoints() && canvas_.selection.selectedIds().empty())) return {};
  // While the pivot is dragged it stays under the pointer.
  if (active_ && grab_) return "crosshair";
  WexoPoint p;
  if (active_ || !pivot(&p)) return {};
  return std::hypot(pointer.world.x - p.x, pointer.world.y - p.y) <= pivot_grab(canvas_) ? "crosshair"
                                                                                         : std::string_view{};
}

bool TransformTool::pointerDown(const ToolPointer& pointer) {
  const bool points = onPoints();
  if (!canvas_.view.sceneShown() || (!points && canvas_.selection.selectedIds().empty())) return false;
  box_ = targetBox();
  WexoPoint p;
  // Tested before reset(), so a refused press leaves the state as it was.
  if (box_.empty() || !pivot(&p)) return false;
  reset();
  // Holds the centre for this gesture without setting placed_, so the next gesture starts from the
  // new centre unless the pivot is dragged.
  pivot_ = p;
  if (points) {
    pointsGesture_ = true;
    points_.beginPointsTransform();
  }
  down_ = pointer.world;
  active_ = true;
  const double grab = pivot_grab(canvas_);
  if (pointer.alt) {
    // Must be set before the call below, which would otherwise take the transform path. That call
    // places and snaps the pivot at once, without waiting for a move.
    placing_ = true;
    pointerDragged(pointer);
  } else if (std::hypot(pointer.world.x - p.x, pointer.world.y - p.y) <= grab) {
    placing_ = grab_ = true;
    // Keeps the pivot from jumping to the pointer: pressed at x 102 with the pivot at 100, the
    // offset is -2, and a drag to 110 puts the pivot at 108.
    grabOff_ = {p.x - pointer.world.x, p.y - pointer.world.y};
  }
  canvas_.view.renderNow();
  return true;
}

void TransformTool::pointerDragged(const ToolPointer& pointer) {
  if (!active_) return;
  WexoPoint q = pointer.world;
  if (placing_) {
    if (grab_) q = {q.x + grabOff_.x, q.y + grabOff_.y};
    WexoPoint snapped;
    // The snap is looked up from the corrected point, not from the raw pointer.
    snapped_ = canvas_.selection.pivotSnap(q, &snapped);
    pivot_ = snapped_ ? snapped : q;
    placed_ = true;
    canvas_.view.renderNow();
    return;
  }
  const WexoPoint p = pivot_;
  const WexoPoint d = down_;
  if (!moved_) {
    const double perDevice = canvas_.view.viewPointsPerUnit() * canvas_.view.backingScale();
    // The threshold in world units: with 4 device pixels per unit it is 2 / 4 = 0.5. Once it is
    // passed, moved_ stays set, so coming back near the start still updates the transform.
    const double least = perDevice > 1e-6 ? kThreshold / perDevice : kThreshold;
    if (std::hypot(q.x - d.x, q.y - d.y) < least) return;
    moved_ = true;
  }
  if (kind_ == "rotate") {
    double a = tool_degrees(std::atan2(q.y - p.y, q.x - p.x) - std::atan2(d.y - p.y, d.x - p.x));
    angle_ = pointer.shift ? snap_45(a) : a;
  } else if (kind_ == "reflect") {
    // Only the pointer's present direction from the pivot counts here, not where the press was.
    const double a = tool_degrees(std::atan2(q.y - p.y, q.x - p.x));
    angle_ = pointer.shift ? snap_45(a) : a;
  } else if (kind_ == "scale") {
    // Pressed 50 units right of the pivot and dragged to 75, the factor is 1.5; past the pivot it
    // turns negative and flips the shape. An axis on which the press lay within 0.001 of the pivot
    // keeps 1, since its ratio would blow up.
    double tx = std::abs(d.x - p.x) > 0.001 ? (q.x - p.x) / (d.x - p.x) : 1;
    double ty = std::abs(d.y - p.y) > 0.001 ? (q.y - p.y) / (d.y - p.y) : 1;
    if (pointer.shift) {
      // The mean of both sizes, each axis keeping its own sign: 2 and -1 become 1.5 and -1.5.
      const double m = (std::abs(tx) + std::abs(ty)) / 2;
      tx = std::copysign(m, tx);
      ty = std::copysign(m, ty);
    }
    sx_ = sanitize_scale_factor(tx, box_.x1 - box_.x0);
    sy_ = sanitize_scale_factor(ty, box_.y1 - box_.y0);
  } else {
    // The vertical distance from the pivot sets the leverage: 10 units of travel at 10 units from
    // the pivot give 45 degrees. Its floor of 1 keeps the second argument positive, and so the
    // angle between -90 and 90.
    const double a = tool_degrees(std::atan2(q.x - d.x, std::max(std::abs(q.y - p.y), 1.0)));
    // Shift may reach a right angle; keep clear of its unbounded tangent.
    angle_ = pointer.shift ? std::clamp(snap_45(a), -89.0, 89.0) : a;
  }
  // box_ is the box at the press. The anchors' preview moves the scene, so a box read now would
  // have the matrix applied twice.
  canvas_.view.liveInfo().publish(mapped_box(box_, matrix()), angle_, kind_ == "rotate");
  if (pointsGesture_) {
    points_.previewPointsTransform(matrix());
    return;
  }
  canvas_.view.renderNow();
}

svgscene::Mat3 TransformTool::matrix() const {
  using svgscene::Mat3;
  if (kind_ == "scale") return about(Mat3::scale(sx_, sy_), pivot_);
  if (kind_ == "rotate") return Mat3::rotate_about(angle_, pivot_.x, pivot_.y);
  if (kind_ == "reflect") return about(reflect_core(angle_), pivot_);
  return about(Mat3::skew_x(angle_), pivot_);
}

// Only rotate and shear read `copy`: a plain rotation is labelled "Transform", a rotated copy
// "Rotate".
std::string TransformTool::label(bool copy) const {
  if (kind_ == "scale") return "Scale";
  if (kind_ == "reflect") return "Reflect";
  if (!copy) return "Transform";
  return kind_ == "rotate" ? "Rotate" : "Shear";
}

void TransformTool::pointerUp(const ToolPointer& pointer) {
  if (!active_) return;
  if (!placing_ && moved_) {
    // A drag that came back to its start commits nothing, not even a copy. A mirror is never the
    // identity, so a reflection commits at any angle.
    const bool nothing = kind_ == "scale"     ? std::abs(sx_ - 1) < 1e-9 && std::abs(sy_ - 1) < 1e-9
                         : kind_ == "reflect" ? false
                                              : std::abs(angle_) < 1e-9;
    if (pointsGesture_) {
      // Cleared first, or the reset() below would cancel the transform just committed.
      pointsGesture_ = false;
      if (nothing) {
        points_.cancelPointsTransform();
      } else {
        points_.commitPointsTransform(matrix(), kind_);
      }
    } else if (!nothing) {
      TransformCommit commit;
      commit.world = matrix();
      commit.scale = kind_ == "scale";
      commit.sx = sx_;
      commit.sy = sy_;
      commit.anchor = pivot_;
      commit.rotate = kind_ == "rotate";
      commit.angle = angle_;
      commit.kind = kind_;
      // Alt is read at the release, because Alt at the press places the pivot instead.
      commit.copy = pointer.alt;
      commit.label = label(pointer.alt);
      canvas_.selection.commitTransform(commit);
    }
  }
  reset();
  canvas_.view.renderNow();
}

bool TransformTool::cancel() {
  // Read before reset() clears it. reset() also takes back an anchor preview before the path edit
  // is left, and leave() stands first in the return so that `||` cannot skip it.
  const bool was = active_;
  reset();
  // Another kind of tool ends the path edit, reselecting its paths.
  return points_.leave(true) || was;
}

void TransformTool::drawOverlay(cairo_t* cr, const cairo_matrix_t& camera) {
  const double b = canvas_.view.backingScale();
  WexoPoint p;
  points_.drawOverlay(cr);
  if (active_ && !placing_ && moved_) {
    if (!pointsGesture_) canvas_.selection.drawSelectionGhost(cr, camera, matrix(), ghost_);
    p = pivot_;
    // Over a ghost the marker would hide the shape being turned; anchors
    // move in the scene itself, so their pivot stays shown.
    const bool ghost = !pointsGesture_;
    if (kind_ == "reflect") {
      double ux = std::cos(angle_ * std::numbers::pi / 180), uy = std::sin(angle_ * std::numbers::pi / 180);
      // The direction goes through the camera without its translation, then is brought to length
      // 1, so `reach` below counts device pixels at any zoom.
      cairo_matrix_transform_distance(&camera, &ux, &uy);
      const double len = std::hypot(ux, uy);
      if (len > 1e-9) {
        ux /= len;
        uy /= len;
        double cx = p.x, cy = p.y;
        cairo_matrix_transform_point(&camera, &cx, &cy);
        // Across the whole frame, whatever its size.
        cairo_surface_t* target = cairo_get_target(cr);
        const bool image = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE;
        const double w = image ? cairo_image_surface_get_width(target) : 0;
        const double h = image ? cairo_image_surface_get_height(target) : 0;
        // One frame diagonal each way crosses the frame from any pivot inside it: 300 by 400 gives
        // 501. Surfaces other than images get a fixed long reach.
        const double reach = w > 0 && h > 0 ? std::hypot(w, h) + 1 : 1e5;
        cairo_save(cr);
        set_ghost_paint(cr, b);
        const double dash[2] = {4 * b, 3 * b};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_move_to(cr, cx - reach * ux, cy - reach * uy);
        cairo_line_to(cr, cx + reach * ux, cy + reach * uy);
        cairo_stroke(cr);
        cairo_restore(cr);
      }
    }
    if (ghost) return;
  } else if (!pivot(&p)) {
    return;
  }
  svgscene::Point d{p.x, p.y};
  // Only the point goes through the camera; the marker and the square are sized by the backing
  // scale, so they do not grow with the zoom.
  cairo_matrix_transform_point(&camera, &d.x, &d.y);
  draw_pivot_marker(cr, d, b);
  if (placing_ && snapped_) {
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, d.x - 3 * b, d.y - 3 * b, 6 * b, 6 * b);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Keeps the rectangle as the current path for the stroke that follows.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1.0);
    cairo_set_line_width(cr, 1.5 * b);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

}  // namespace skiabridge
