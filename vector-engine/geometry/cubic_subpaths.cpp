/*
 * Turns path segments into chains of cubics, passes every point of those chains through a caller's
 * function, and writes chains back as path segments. The intended order is to_cubic_subpaths,
 * map_cubic_subpaths, then from_cubic_subpaths, with the closed flag carried through all three. No
 * state is kept between calls. Lines survive the trip because is_straight tests geometry alone, so
 * a line the mapping has bent comes back as a curve.
 */
#include "vector-engine/geometry/cubic_subpaths.h"

#include <algorithm>
#include <cmath>

namespace svgscene {

namespace {

Cubic line_cubic(Point a, Point b) {
  return {a, {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3}, {a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3}, b};
}

// Both controls must lie within 1e-6 of the chord and project between its ends; one beyond an end
// would make the curve overshoot, which a line cannot show. A chord shorter than 1e-9 has no
// direction, so a loop stays a cubic.
bool is_straight(const Cubic& c) {
  const double dx = c.end.x - c.start.x;
  const double dy = c.end.y - c.start.y;
  const double len = std::hypot(dx, dy);
  if (len < 1e-9) return false;
  for (const Point& k : {c.c1, c.c2}) {
    const double off = std::fabs((dx * (k.y - c.start.y) - dy * (k.x - c.start.x)) / len);
    if (off > 1e-6) return false;
    const double t = ((k.x - c.start.x) * dx + (k.y - c.start.y) * dy) / (len * len);
    if (!(t > -1e-6 && t < 1.000001)) return false;
  }
  return true;
}

}  // namespace

std::vector<CubicSubpath> to_cubic_subpaths(const PathData& path) {
  std::vector<CubicSubpath> out;
  Point current, start;
  bool open = false;
  CubicSubpath building;
  auto begin_if_closed = [&] {
    // After a close, drawing may resume without a move; the new subpath then starts at the point
    // the close returned to.
    if (!open) start = current;
  };
  for (const PathSegment& seg : path.segments) {
    switch (seg.kind) {
      case SegmentKind::move:
        if (open && !building.cubics.empty()) out.push_back(std::move(building));
        // Clears the moved-from chain and its closed flag before reuse.
        building = {};
        current = start = seg.p0;
        open = true;
        break;
      case SegmentKind::line:
        begin_if_closed();
        if (distance(current, seg.p0) > 1e-9) building.cubics.push_back(line_cubic(current, seg.p0));
        current = seg.p0;
        open = true;
        break;
      case SegmentKind::quad: {
        begin_if_closed();
        const Point q = seg.p0, p = seg.p1;
        // Raises the degree without changing the shape: from (0,0) with control (3,3) to (6,0),
        // the controls become (2,2) and (4,2).
        building.cubics.push_back({current,
                                   {current.x + 2 * (q.x - current.x) / 3, current.y + 2 * (q.y - current.y) / 3},
                                   {p.x + 2 * (q.x - p.x) / 3, p.y + 2 * (q.y - p.y) / 3},
                                   p});
        current = p;
        open = true;
        break;
      }
      case SegmentKind::cubic:
        begin_if_closed();
        building.cubics.push_back({current, seg.p0, seg.p1, seg.p2});
        current = seg.p2;
        open = true;
        break;
      case SegmentKind::arc:
        begin_if_closed();
        for (const Cubic& c : arc_to_cubics(current, seg)) building.cubics.push_back(c);
        current = seg.p0;
        open = true;
        break;
      case SegmentKind::close:
        if (open) {
          if (distance(start, current) > 1e-9) building.cubics.push_back(line_cubic(current, start));
          building.closed = true;
          if (!building.cubics.empty()) out.push_back(std::move(building));
        }
        building = {};
        current = start;
        open = false;
        break;
    }
  }
  if (open && !building.cubics.empty()) out.push_back(std::move(building));
  return out;
}

PathData from_cubic_subpaths(const std::vector<CubicSubpath>& subpaths) {
  PathData path;
  for (const CubicSubpath& sub : subpaths) {
    if (sub.cubics.empty()) continue;
    const Point first = sub.cubics.front().start;
    path.move_to(first);
    for (std::size_t i = 0; i < sub.cubics.size(); ++i) {
      const Cubic& c = sub.cubics[i];
      if (is_straight(c)) {
        // Only a straight last cubic may be left to the close; a curved one must be written out or
        // its shape would be lost.
        const bool closing = sub.closed && i + 1 == sub.cubics.size() && distance(c.end, first) <= 1e-9;
        if (!closing) path.line_to(c.end);
      } else {
        path.cubic_to(c.c1, c.c2, c.end);
      }
    }
    if (sub.closed) path.close();
  }
  return path;
}

std::vector<CubicSubpath> map_cubic_subpaths(const std::vector<CubicSubpath>& subpaths,
                                             const std::function<Point(const Point&)>& f, double step) {
  std::vector<CubicSubpath> out;
  out.reserve(subpaths.size());
  for (const CubicSubpath& sub : subpaths) {
    CubicSubpath mapped;
    mapped.closed = sub.closed;
    // Neighbouring pieces map their shared point separately, so `f` must give equal results for
    // equal input or the chain breaks apart.
    auto emit = [&](const Cubic& piece) { mapped.cubics.push_back({f(piece.start), f(piece.c1), f(piece.c2), f(piece.end)}); };
    for (const Cubic& c : sub.cubics) {
      int n = 1;
      if (step > 1e-9) {
        const double length = distance(c.start, c.end) + distance(c.start, c.c1) + distance(c.c1, c.c2) + distance(c.c2, c.end);
        const double pieces = std::ceil(length / step);
        // Capping before the cast keeps huge or infinite counts out of int; NaN falls through to
        // 1.
        n = pieces >= 64 ? 64 : (pieces > 1 ? static_cast<int>(pieces) : 1);
      }
      Cubic rest = c;
      // Cutting 1/k off the remainder gives equal shares: for n = 4, a quarter, then a third of
      // three quarters, then half of one half.
      for (int k = n; k >= 2; --k) {
        const auto [head, tail] = split_cubic(rest, 1.0 / k);
        emit(head);
        rest = tail;
      }
      emit(rest);
    }
    if (!mapped.cubics.empty()) out.push_back(std::move(mapped));
  }
  return out;
}

}  // namespace svgscene
