#include "vector-engine/geometry/shape_paths.h"

#include <algorithm>

#include "vector-engine/geometry/path_text.h"

namespace svgscene {

namespace {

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
  double rx2 = rx > 0 ? rx : ry > 0 ? ry : 0;
  double ry2 = ry > 0 ? ry : rx > 0 ? rx : 0;
  rx2 = std::min(rx2, w / 2);
  ry2 = std::min(ry2, h / 2);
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
  add_arc(path, rx, ry, cx - rx, cy);
  add_arc(path, rx, ry, cx + rx, cy);
  path.close();
  return path;
}

PathData line_path(double x1, double y1, double x2, double y2) {
  PathData path;
  path.move_to({x1, y1});
  path.line_to({x2, y2});
  return path;
}

PathData poly_path(const std::vector<Point>& points, bool closed) {
  PathData path;
  if (points.empty()) return path;
  path.segments.reserve(points.size() + 1);
  path.move_to({points[0].x, points[0].y});
  for (std::size_t i = 1; i < points.size(); ++i) path.line_to({points[i].x, points[i].y});
  if (closed) path.close();
  return path;
}

PathData shape_path(const Node& node) {
  if (node.type != NodeType::element) return {};
  auto num = [&](const char* name, double fallback = 0) { return node.num_attr(name, fallback); };
  switch (node.kind) {
    case ElementKind::path: return parse_path_data(node.attr("d"));
    case ElementKind::rect:
      return rounded_rect_path(num("x"), num("y"), num("width"), num("height"), num("rx", -1), num("ry", -1));
    case ElementKind::image: return rounded_rect_path(num("x"), num("y"), num("width"), num("height"), -1, -1);
    case ElementKind::circle: return ellipse_path(num("cx"), num("cy"), num("r"), num("r"));
    case ElementKind::ellipse: return ellipse_path(num("cx"), num("cy"), num("rx"), num("ry"));
    case ElementKind::line: return line_path(num("x1"), num("y1"), num("x2"), num("y2"));
    case ElementKind::polyline: return poly_path(parse_points(node.attr("points")), false);
    case ElementKind::polygon: return poly_path(parse_points(node.attr("points")), true);
    default: return {};
  }
}

}  // namespace svgscene
