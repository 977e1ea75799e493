/*
 * Builds outlines as PathData, either from plain numbers through the small builders or from a
 * node. shape_path_with maps the element kind to a builder and gets each length from a callable.
 * The two shape_path overloads differ only in that callable: one reads plain numbers, the other
 * resolves lengths in a frame. A missing radius travels as -1, which the rect and ellipse branches
 * each replace by the other radius.
 */
#include "vector-engine/geometry/shape_paths.h"

#include <algorithm>

#include "vector-engine/geometry/path_text.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

// An arc stores only its end, in p0; it starts wherever the path stands, so a move or line must
// come first. Sweep is set because the callers go clockwise on screen; rotation and the large-arc
// flag keep their defaults.
void add_arc(PathData& path, double rx, double ry, double x, double y) {
  PathSegment seg;
  seg.kind = SegmentKind::arc;
  seg.p0 = {x, y};
  seg.rx = rx;
  seg.ry = ry;
  seg.sweep = true;
  path.segments.push_back(seg);
}

}  // namespace

PathData rounded_rect_path(double x, double y, double w, double h, double rx, double ry) {
  PathData path;
  if (!(w > 0) || !(h > 0)) return path;
  // Both picks read the original arguments, so neither depends on the other's result. With rx =
  // -1, ry = 6, w = 8 and h = 40 both become 6, and the clamp then lowers only rx2, to 4.
  double rx2 = rx > 0 ? rx : ry > 0 ? ry : 0;
  double ry2 = ry > 0 ? ry : rx > 0 ? rx : 0;
  rx2 = std::min(rx2, w / 2);
  ry2 = std::min(ry2, h / 2);
  // Without two positive radii the corners are sharp, and the path has lines only, which spares
  // later steps from handling arcs of no size.
  if (!(rx2 > 0) || !(ry2 > 0)) {
    path.move_to({x, y});
    path.line_to({x + w, y});
    path.line_to({x + w, y + h});
    path.line_to({x, y + h});
    path.close();
    return path;
  }
  path.move_to({x + rx2, y});
  path.line_to({x + w - rx2, y});
  add_arc(path, rx2, ry2, x + w, y + ry2);
  path.line_to({x + w, y + h - ry2});
  add_arc(path, rx2, ry2, x + w - rx2, y + h);
  path.line_to({x + rx2, y + h});
  add_arc(path, rx2, ry2, x, y + h - ry2);
  path.line_to({x, y + ry2});
  add_arc(path, rx2, ry2, x + rx2, y);
  path.close();
  return path;
}

PathData ellipse_path(double cx, double cy, double rx, double ry) {
  PathData path;
  if (!(rx > 0) || !(ry > 0)) return path;
  path.move_to({cx + rx, cy});
  // Two halves are needed, because an SVG arc that ends where it starts draws nothing.
  add_arc(path, rx, ry, cx - rx, cy);
  add_arc(path, rx, ry, cx + rx, cy);
  path.close();
  return path;
}

PathData line_path(double x1, double y1, double x2, double y2) {
  // Coinciding ends still give a move and a line, not an empty path.
  PathData path;
  path.move_to({x1, y1});
  path.line_to({x2, y2});
  return path;
}

PathData poly_path(const std::vector<Point>& points, bool closed) {
  PathData path;
  if (points.empty()) return path;
  // One more than the points, to leave room for the close segment.
  path.segments.reserve(points.size() + 1);
  path.move_to({points[0].x, points[0].y});
  for (std::size_t i = 1; i < points.size(); ++i) path.line_to({points[i].x, points[i].y});
  if (closed) path.close();
  return path;
}

namespace {

// `len(name, axis, fallback)` reads one geometry attribute.
template <typename Len>
PathData shape_path_with(const Node& node, Len&& len) {
  if (node.type != NodeType::element) return {};
  using A = LengthAxis;
  switch (node.kind) {
    case ElementKind::path: return parse_path_data(node.attr("d"));
    case ElementKind::rect:
      // Position and size fall back to 0, so a missing size yields an empty path; the radii fall
      // back to -1 to mark them as missing.
      return rounded_rect_path(len("x", A::x, 0), len("y", A::y, 0), len("width", A::x, 0), len("height", A::y, 0),
                               len("rx", A::x, -1), len("ry", A::y, -1));
    // An image has its box as outline, with sharp corners: radius attributes are not read.
    case ElementKind::image:
      return rounded_rect_path(len("x", A::x, 0), len("y", A::y, 0), len("width", A::x, 0), len("height", A::y, 0), -1,
                               -1);
    case ElementKind::circle: {
      const double r = len("r", A::other, 0);
      return ellipse_path(len("cx", A::x, 0), len("cy", A::y, 0), r, r);
    }
    case ElementKind::ellipse: {
      // A radius that is missing (or "auto") takes the other one.
      double rx = len("rx", A::x, -1);
      double ry = len("ry", A::y, -1);
      // With only ry = 20 given, rx becomes 20. With both missing they stay -1 and ellipse_path
      // returns an empty path; an explicit 0 is not replaced, and also leaves it empty.
      if (rx < 0) rx = ry;
      if (ry < 0) ry = rx;
      return ellipse_path(len("cx", A::x, 0), len("cy", A::y, 0), rx, ry);
    }
    case ElementKind::line: return line_path(len("x1", A::x, 0), len("y1", A::y, 0), len("x2", A::x, 0), len("y2", A::y, 0));
    case ElementKind::polyline: return poly_path(parse_points(node.attr("points")), false);
    case ElementKind::polygon: return poly_path(parse_points(node.attr("points")), true);
    default: return {};
  }
}

}  // namespace

PathData shape_path(const Node& node) {
  return shape_path_with(node, [&](const char* name, LengthAxis, double fallback) {
    const Attr* a = node.find_attr(name);
    // Empty and "auto" values take the fallback before any number is read, so an "auto" radius
    // arrives as -1 and counts as missing. The axis is ignored, as there is no viewport to measure
    // against.
    return a != nullptr && !a->value.empty() && trim_lower(a->value) != "auto" ? node.num_attr(name, fallback)
                                                                                : fallback;
  });
}

PathData shape_path(const Node& node, const LengthFrame& frame) {
  return shape_path_with(node, [&](const char* name, LengthAxis axis, double fallback) {
    return length_attr(node, name, axis, frame, fallback);
  });
}

}  // namespace svgscene
