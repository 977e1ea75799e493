/*
 * Builds the filled outline of a straight-segment stroke. offset_polyline shifts the contour to
 * each side, and stroke_outline_text turns the two shifted copies into path data. For a closed
 * contour each copy passes through the simplifier polyline_path_text as a ring of its own. For an
 * open one the points are written one by one, because the caps and the return run rely on the
 * shifted lists matching the input index for index.
 */
#include "vector-engine/geometry/polyline_outline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/shape_path_text.h"

namespace svgscene {

namespace {

struct Normal {
  bool valid = false;
  double x = 0;
  double y = 0;
};

// The normal is the direction turned a quarter: a segment running right, (1, 0), gives (0, -1),
// which is up on screen. A segment under 1e-9 long has no usable direction and comes back invalid,
// so that the caller can borrow the neighbour's.
Normal segment_normal(Point from, Point to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  if (length < 1e-9) return {};
  return {true, dy / length, -dx / length};
}

Point direction(Point from, Point to) {
  double length = std::hypot(to.x - from.x, to.y - from.y);
  // Coinciding points give the vector (0, 0) instead of a division by zero; a square cap then adds
  // no length.
  if (length == 0) length = 1;
  return {(to.x - from.x) / length, (to.y - from.y) / length};
}

Point along(Point p, Point u, double h) { return {p.x + h * u.x, p.y + h * u.y}; }

}  // namespace

std::vector<Point> offset_polyline(const std::vector<Point>& points, bool closed, double distance) {
  const std::size_t n = points.size();
  if (distance == 0 || n < 2) return points;
  double d = distance;
  if (closed) {
    // Twice the signed area tells which way the ring runs. For (0,0), (10,0), (10,10), (0,10) it
    // is 200, and the top edge's normal (0, -1) already points outwards; the opposite run gives
    // -200 and flips the distance.
    double area = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Point& p = points[i];
      const Point& q = points[(i + 1) % n];
      area += p.x * q.y - p.y * q.x;
    }
    if (area < 0) d = -d;
  }
  std::vector<Point> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point& p = points[i];
    Normal n1;
    Normal n2;
    if (closed || i > 0) n1 = segment_normal(points[(i + n - 1) % n], p);
    if (closed || i + 1 < n) n2 = segment_normal(p, points[(i + 1) % n]);
    // A point that coincides with its neighbours is still written, as the result must keep one
    // point per input point.
    if (!n1.valid && !n2.valid) {
      out.push_back(p);
      continue;
    }
    if (!n1.valid) n1 = n2;
    if (!n2.valid) n2 = n1;
    // k is 1 plus the cosine of the turn, and the mitre offset is d * (n1 + n2) / k. At a right
    // angle with normals (0, -1) and (1, 0), k is 1 and the corner moves by (d, -d). As the path
    // folds back k nears 0 and the mitre would shoot far out, hence the limit below.
    const double k = 1 + n1.x * n2.x + n1.y * n2.y;
    if (k < 0.15) {
      out.push_back({p.x + d * n1.x, p.y + d * n1.y});
    } else {
      out.push_back({p.x + d / k * (n1.x + n2.x), p.y + d / k * (n1.y + n2.y)});
    }
  }
  return out;
}

std::string polyline_path_text(const std::vector<Point>& points, bool closed) {
  const std::size_t n = points.size();
  if (n < 2) return {};
  // The first and last points are kept whatever the shape. The list of spans takes the place of
  // recursion, so a long contour cannot exhaust the call stack.
  std::vector<bool> keep(n, false);
  keep.front() = true;
  keep.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  if (n > 2) spans.emplace_back(0, n - 1);
  while (!spans.empty()) {
    const auto [first, last] = spans.back();
    spans.pop_back();
    if (last <= first + 1) continue;
    const Point s = points[first];
    const Point e = points[last];
    const double ex = e.x - s.x;
    const double ey = e.y - s.y;
    const double h = std::hypot(ex, ey);
    double worst = -1;
    std::size_t at = first;
    for (std::size_t i = first + 1; i < last; ++i) {
      const double px = points[i].x - s.x;
      const double py = points[i].y - s.y;
      // Distance to the line through the span's ends: for (0,0) to (10,0) the point (5,2) gives 20
      // / 10 = 2, so it is kept. Where the ends coincide there is no line, and the distance to
      // that point is used.
      const double dist = h < 1e-9 ? std::hypot(px, py) : std::fabs(px * ey - py * ex) / h;
      if (dist > worst) {
        worst = dist;
        at = i;
      }
    }
    if (worst > 0.6) {
      keep[at] = true;
      spans.emplace_back(at, last);
      spans.emplace_back(first, at);
    }
  }
  std::string out;
  bool first = true;
  for (std::size_t i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    out += first ? "M" : "L";
    out += point_text(points[i]);
    first = false;
  }
  if (closed) out += "Z";
  return out;
}

std::string stroke_outline_text(const std::vector<Point>& points, bool closed, std::string_view linecap,
                                double half_width) {
  const double h = half_width;
  if (points.size() < 2) return {};
  if (closed) {
    // The sign of the distance does not depend on the ring's direction here, so -h is the inner
    // side either way.
    std::vector<Point> inner = offset_polyline(points, true, -h);
    std::reverse(inner.begin(), inner.end());
    return polyline_path_text(offset_polyline(points, true, h), true) + polyline_path_text(inner, true);
  }
  const std::size_t n = points.size();
  const std::vector<Point> l = offset_polyline(points, false, h);
  const std::vector<Point> r = offset_polyline(points, false, -h);
  // Both directions point away from the line, out of its last and first point, so that adding h
  // times them lengthens the stroke.
  const Point u_end = direction(points[n - 2], points[n - 1]);
  const Point u_start = direction(points[1], points[0]);
  const std::string radius = format_plain_number(h);
  std::string out = "M" + point_text(l[0]);
  for (std::size_t i = 1; i < n; ++i) out += "L" + point_text(l[i]);
  if (linecap == "round") {
    // The two sides lie 2h apart, so radius h gives a half circle. For a line from (0,0) to (10,0)
    // with h = 2 it runs from (10,-2) to (10,2), and sweep 1 makes it bulge past the end.
    out += "A" + radius + "," + radius + " 0 0,1 " + point_text(r[n - 1]);
  } else if (linecap == "square") {
    out += "L" + point_text(along(l[n - 1], u_end, h));
    out += "L" + point_text(along(r[n - 1], u_end, h));
    out += "L" + point_text(r[n - 1]);
  } else {
    out += "L" + point_text(r[n - 1]);
  }
  // The return run starts at n - 2, since each cap branch has already written r[n - 1]; testing
  // before decrementing lets the unsigned index reach 0 without wrapping.
  for (std::size_t i = n - 1; i-- > 0;) out += "L" + point_text(r[i]);
  if (linecap == "round") {
    out += "A" + radius + "," + radius + " 0 0,1 " + point_text(l[0]);
  } else if (linecap == "square") {
    out += "L" + point_text(along(r[0], u_start, h));
    out += "L" + point_text(along(l[0], u_start, h));
  }
  out += "Z";
  return out;
}

}  // namespace svgscene
