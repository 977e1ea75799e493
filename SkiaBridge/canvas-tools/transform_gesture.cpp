/*
 * Turns pointer drags into scale factors, angles, matrices and boxes, and draws the chrome in
 * device pixels. The calculations keep no state: each call works from the box at the press and the
 * current pointer, so rounding does not build up during a drag. Matrices are built around the
 * origin and given their pivot separately. A committed gesture is restated at the end in the units
 * and turning sense of its repeat record.
 */
#include "SkiaBridge/canvas-tools/transform_gesture.h"

#include <cmath>
#include <numbers>

#include "SkiaBridge/canvas-tools/tool_points.h"
#include "SkiaBridge/canvas-tools/tool_selection_host.h"

namespace skiabridge {

namespace {

bool has(std::string_view dir, char c) { return dir.find(c) != std::string_view::npos; }

// Ignores grid.enabled, so the caller tests it first. With step 10 and origin 3, 17 becomes 13.
double snap_value(const WexoSnapConfig& grid, double v) {
  if (grid.step <= 0) return v;
  if (grid.origin != 0) return grid.origin + grid.step * round_half_away((v - grid.origin) / grid.step);
  return grid.step * round_half_away(v / grid.step);
}

double gesture_degrees(double radians) { return radians * 180 / std::numbers::pi; }

}  // namespace

ScaleAbout resize_factors(const ResizeDrag& r) {
  ScaleAbout out;
  const svgscene::Rect& b = r.box;
  const double w0 = b.x1 - b.x0;
  const double h0 = b.y1 - b.y0;
  if (b.empty() || w0 <= 0 || h0 <= 0) return out;
  const bool e = has(r.dir, 'e'), w = has(r.dir, 'w'), n = has(r.dir, 'n'), s = has(r.dir, 's');
  // A side grip leaves the other axis at 0, which makes that factor exactly 1; the Shift step
  // relies on this.
  double dx = (e || w) ? r.pointer.x - r.down.x : 0;
  double dy = (n || s) ? r.pointer.y - r.down.y : 0;
  const bool gridded = r.grid.enabled && !r.rotated;
  if (gridded) {
    if (e) {
      // The moved edge is snapped, not the pointer: an edge at 97 dragged by 6 reaches 103, snaps
      // to 100, and dx becomes 3.
      dx = snap_value(r.grid, b.x1 + dx) - b.x1;
    } else if (w) {
      dx = snap_value(r.grid, b.x0 + dx) - b.x0;
    }
    if (s) {
      dy = snap_value(r.grid, b.y1 + dy) - b.y1;
    } else if (n) {
      dy = snap_value(r.grid, b.y0 + dy) - b.y0;
    }
  }
  // On the west and north sides a negative offset enlarges: width 100 and dx -20 give 1.2.
  // Dragging past the fixed edge gives a negative factor, a flip.
  double sx = w ? (w0 - dx) / w0 : (w0 + dx) / w0;
  double sy = n ? (h0 - dy) / h0 : (h0 + dy) / h0;
  if (r.alt) {
    // With the centre fixed both edges move, so the change doubles: 1.1 becomes 1.2, and the
    // grabbed edge still follows the pointer.
    sx = 2 * sx - 1;
    sy = 2 * sy - 1;
    out.anchor = {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
  } else {
    out.anchor = {w ? b.x1 : b.x0, n ? b.y1 : b.y0};
  }
  if (r.shift) {
    const double k = sx != 1 ? sx : sy;
    sx = sy = k;
  }
  // The stroke's outer edge on the fixed side stays where it was.
  if (!r.alt && r.scaleStrokes && !r.ink.empty() && !gridded) {
    // Strokes grow by k, so the anchor shifts by (k - 1) * margin / (1 - sx). With both factors 2
    // and a margin of 1, it moves 1 outwards: the outline edge goes 1 inwards and the doubled
    // margin ends where it began. A factor near 1 is skipped because the divisor vanishes. Gridded
    // drags are left out, since moving the anchor would take the snapped edge off the grid.
    const double k = std::sqrt(std::abs(sx * sy));
    if (std::isfinite(k) && std::abs(k - 1) > 1e-9) {
      if (std::abs(1 - sx) > 1e-9) {
        const double margin = w ? r.ink.x1 - b.x1 : b.x0 - r.ink.x0;
        if (margin > 1e-9) out.anchor.x += (w ? -1 : 1) * (k - 1) * margin / (1 - sx);
      }
      if (std::abs(1 - sy) > 1e-9) {
        const double margin = n ? r.ink.y1 - b.y1 : b.y0 - r.ink.y0;
        if (margin > 1e-9) out.anchor.y += (n ? -1 : 1) * (k - 1) * margin / (1 - sy);
      }
    }
  }
  out.sx = sx;
  out.sy = sy;
  out.valid = true;
  return out;
}

double snap_45(double deg) { return round_half_away(deg / 45) * 45; }

double cage_rotate_angle(const svgscene::Rect& b, std::string_view dir, WexoPoint p, bool shift) {
  const WexoPoint c{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
  // The grabbed corner mirrored left to right about the centre.
  WexoPoint k{b.x0, b.y0};
  if (dir == "nw") {
    k = {b.x1, b.y0};
  } else if (dir == "se") {
    k = {b.x0, b.y1};
  } else if (dir == "sw") {
    k = {b.x1, b.y1};
  }
  auto a = [&](WexoPoint x) { return gesture_degrees(std::atan2(c.y - x.y, c.x - x.x)); };
  // Mirroring negates the corner's angle from vertical, so the sum is the pointer's angle minus
  // the corner's, up to a full turn. From "nw" of a square to above its centre: 0 + 45 = 45.
  double angle = (a(p) - 90) + (a(k) - 90);
  if (shift) angle = snap_45(angle);
  if (angle < -180) angle += 360;
  return angle;
}

// An extent of 200 gives a least size of 0.005, so -0.001 becomes -0.005. Zero becomes positive,
// and a factor that is not finite becomes 1.
double sanitize_scale_factor(double s, double extent) {
  double least = extent > 1e-6 ? 1 / extent : 0.001;
  if (!std::isfinite(least) || least > 1) least = 0.001;
  if (!std::isfinite(s)) return 1;
  if (std::abs(s) < least) return s < 0 ? -least : least;
  return s;
}

svgscene::Mat3 reflect_core(double axis) {
  const double t = 2 * axis * std::numbers::pi / 180;
  return {std::cos(t), std::sin(t), std::sin(t), -std::cos(t), 0, 0};
}

svgscene::Mat3 about(const svgscene::Mat3& core, WexoPoint p) {
  return svgscene::Mat3::translate(p.x, p.y) * core * svgscene::Mat3::translate(-p.x, -p.y);
}

svgscene::Rect mapped_box(const svgscene::Rect& box, const svgscene::Mat3& m) {
  svgscene::Rect out;
  if (box.empty()) return out;
  // All four corners are needed, because a turn or shear can make any of them the outermost.
  for (svgscene::Point p : {svgscene::Point{box.x0, box.y0}, svgscene::Point{box.x1, box.y0},
                            svgscene::Point{box.x1, box.y1}, svgscene::Point{box.x0, box.y1}}) {
    out.add(m.apply(p));
  }
  return out;
}

svgscene::Rect gesture_ink_box(const svgscene::Rect& live, const svgscene::Rect& base, const svgscene::Rect& ink,
                               double f) {
  if (live.empty() || base.empty() || ink.empty()) return live;
  svgscene::Rect out;
  // With base 0 to 10, ink -1 to 11, live 0 to 20 and f 1.5, the result runs from -1.5 to 21.5.
  out.add({live.x0 - f * (base.x0 - ink.x0), live.y0 - f * (base.y0 - ink.y0)});
  out.add({live.x1 + f * (ink.x1 - base.x1), live.y1 + f * (ink.y1 - base.y1)});
  return out;
}

void set_ghost_paint(cairo_t* cr, double backing) {
  cairo_set_source_rgb(cr, 0x4F / 255.0, 0x80 / 255.0, 1.0);
  cairo_set_line_width(cr, backing);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
}

void draw_pivot_marker(cairo_t* cr, svgscene::Point d, double b) {
  // set_ghost_paint changes the context's colour, width and antialiasing, so they are saved here
  // and restored at the end.
  cairo_save(cr);
  set_ghost_paint(cr, b);
  cairo_move_to(cr, d.x - 5 * b, d.y);
  cairo_line_to(cr, d.x + 5 * b, d.y);
  cairo_move_to(cr, d.x, d.y - 5 * b);
  cairo_line_to(cr, d.x, d.y + 5 * b);
  cairo_stroke(cr);
  cairo_new_sub_path(cr);
  cairo_arc(cr, d.x, d.y, 2 * b, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
  cairo_restore(cr);
}

WexoGestureRecord gesture_record(const TransformCommit& c, const svgscene::Rect& box) {
  WexoGestureRecord r;
  // The flags take precedence over the commit's own kind, scale before rotate.
  r.kind = c.scale ? "scale" : c.rotate ? "rotate" : c.kind;
  r.copy = c.copy;
  if (r.kind == "scale") {
    r.sx = c.sx * 100;
    r.sy = c.sy * 100;
  } else if (r.kind == "rotate") {
    // The dialog turns counter-clockwise on screen, the gestures clockwise.
    r.angle = -c.angle;
  } else if (r.kind == "reflect") {
    r.axis = "free";
    r.angle = -c.angle;
  } else {
    r.axis = "horizontal";
    r.angle = c.angle;
  }
  r.px = c.anchor.x;
  r.py = c.anchor.y;
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  // The pivot's place as a fraction of the box: 15 in a box from 10 to 30 gives 0.25. A flat axis
  // keeps the record's default, avoiding a division by zero.
  if (!box.empty() && w > 1e-12) r.pfx = (c.anchor.x - box.x0) / w;
  if (!box.empty() && h > 1e-12) r.pfy = (c.anchor.y - box.y0) / h;
  return r;
}

}  // namespace skiabridge
