/*
 * Turns a press point, a pointer point and the modifier flags into the geometry of a dragged
 * shape. The kind picks one of three paths: polygon or star, ellipse, or a rectangle for anything
 * else. The ellipse and rectangle paths apply the modifiers to the raw drag first and snap last,
 * so it is the final sizes that are rounded. No state survives a call, and shape_outline serves
 * both the polygon's box here and callers that already hold a centre, radius and rotation.
 */
#include "SkiaBridge/canvas-tools/shape_box.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SkiaBridge/canvas-tools/tool_points.h"

namespace skiabridge {

namespace {

// The step test also keeps the divisions below from dividing by zero.
bool grid_on(const WexoSnapConfig& grid) { return grid.enabled && grid.step > 0; }

// Lengths ignore the grid origin. With step 10 and origin 3, a length of 14 becomes 10 while the
// coordinate 14 becomes 13; a length under half a step becomes 0.
double snap_length(const WexoSnapConfig& grid, double v) {
  return grid_on(grid) ? grid.step * round_half_away(v / grid.step) : v;
}

double snap_coordinate(const WexoSnapConfig& grid, double v) {
  if (!grid_on(grid)) return v;
  return grid.origin + grid.step * round_half_away((v - grid.origin) / grid.step);
}

svgscene::Rect span(double x0, double y0, double x1, double y1) {
  svgscene::Rect r;
  r.add_point(x0, y0);
  r.add_point(x1, y1);
  return r;
}

}  // namespace

ShapeDragGeometry shape_drag_geometry(std::string_view kind, WexoPoint s, WexoPoint p, bool shift, bool alt,
                                      const WexoSnapConfig& grid) {
  ShapeDragGeometry out;
  const double dx = p.x - s.x, dy = p.y - s.y;
  // The press point is the centre here, so Alt has no effect on this path.
  if (kind == "polygon" || kind == "star") {
    out.radius = snap_length(grid, std::hypot(dx, dy));
    // The first corner lies at the rotation angle, so -pi/2 puts it at the centre's y minus the
    // radius.
    out.rotation = shift ? -std::numbers::pi / 2 : std::atan2(dy, dx);
    if (out.radius > 0) {
      for (const WexoPoint& corner : shape_outline(kind, s, out.radius, out.rotation)) {
        out.box.add_point(corner.x, corner.y);
      }
    }
    return out;
  }
  if (kind == "ellipse") {
    double rx, ry, cx, cy;
    if (alt) {
      cx = s.x;
      cy = s.y;
      rx = shift ? std::max(std::fabs(dx), std::fabs(dy)) : std::fabs(dx);
      ry = shift ? rx : std::fabs(dy);
    } else if (shift) {
      // The circle keeps touching the press point's row and column on the pointer's side: dx =
      // -20, dy = 10 gives m = 10 and a centre 10 left of and 10 below the press.
      const double m = std::max(std::fabs(dx) / 2, std::fabs(dy) / 2);
      rx = ry = m;
      cx = s.x + (dx < 0 ? -m : m);
      cy = s.y + (dy < 0 ? -m : m);
    } else {
      rx = std::fabs(dx) / 2;
      ry = std::fabs(dy) / 2;
      cx = s.x + dx / 2;
      cy = s.y + dy / 2;
    }
    // The centre lands on the grid as a rectangle's corner does.
    rx = snap_length(grid, rx);
    ry = snap_length(grid, ry);
    cx = snap_coordinate(grid, cx);
    cy = snap_coordinate(grid, cy);
    out.box = span(cx - rx, cy - ry, cx + rx, cy + ry);
    return out;
  }
  double w = std::fabs(dx), h = std::fabs(dy);
  double x = std::min(s.x, p.x), y = std::min(s.y, p.y);
  if (shift) {
    w = h = std::max(w, h);
    x = p.x > s.x ? s.x : s.x - w;
    y = p.y > s.y ? s.y : s.y - h;
  }
  // The corner is taken before the doubling, since w and h are still the half sizes at that point.
  if (alt) {
    x = s.x - w;
    y = s.y - h;
    w *= 2;
    h *= 2;
  }
  w = snap_length(grid, w);
  h = snap_length(grid, h);
  x = snap_coordinate(grid, x);
  y = snap_coordinate(grid, y);
  out.box = span(x, y, x + w, y + h);
  return out;
}

std::vector<WexoPoint> shape_outline(std::string_view kind, WexoPoint c, double r, double rotation) {
  std::vector<WexoPoint> corners;
  const bool star = kind == "star";
  const int count = star ? 10 : 6;
  for (int i = 0; i < count; ++i) {
    const double angle = rotation + (star ? i * std::numbers::pi / 5 : i * std::numbers::pi / 3);
    // Odd corners of a star are the inner ones, 36 degrees from their neighbours.
    const double radius = star && i % 2 == 1 ? r / 2 : r;
    corners.push_back({c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)});
  }
  return corners;
}

}  // namespace skiabridge
