/*
 * Applies a matrix to a list of path segments in place and tells where a segment ends. A pure
 * translation shifts the stored points directly; any other matrix builds a second list, in which
 * arcs become cubics, and moves it in at the end. That second route tracks the pen with
 * segment_end, because an arc stores its end but not the start that its conversion needs.
 */
#include "vector-engine/geometry/path_data.h"

#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

namespace {

void translate_points(PathSegment& seg, double dx, double dy) {
  auto move = [&](Point& p) {
    p.x += dx;
    p.y += dy;
  };
  switch (seg.kind) {
    case SegmentKind::move:
    case SegmentKind::line:
    case SegmentKind::arc: move(seg.p0); break;
    case SegmentKind::quad:
      move(seg.p0);
      move(seg.p1);
      break;
    case SegmentKind::cubic:
      move(seg.p0);
      move(seg.p1);
      move(seg.p2);
      break;
    case SegmentKind::close: break;
  }
}

}  // namespace

Point segment_end(const PathSegment& segment) {
  switch (segment.kind) {
    case SegmentKind::move:
    case SegmentKind::line:
    case SegmentKind::arc: return segment.p0;
    case SegmentKind::quad: return segment.p1;
    case SegmentKind::cubic: return segment.p2;
    case SegmentKind::close: break;
  }
  return {};
}

void PathData::transform(const Mat3& m) {
  // Compared exactly: a linear part that is off by one rounding step takes the general route and
  // loses its arcs.
  if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1) {
    for (PathSegment& seg : segments) translate_points(seg, m.e, m.f);
    return;
  }
  std::vector<PathSegment> out;
  out.reserve(segments.size());
  Point current;
  Point start;
  for (const PathSegment& seg : segments) {
    PathSegment t = seg;
    switch (seg.kind) {
      case SegmentKind::move:
      case SegmentKind::line:
        t.p0 = m.apply(seg.p0);
        out.push_back(t);
        break;
      case SegmentKind::quad:
        t.p0 = m.apply(seg.p0);
        t.p1 = m.apply(seg.p1);
        out.push_back(t);
        break;
      case SegmentKind::cubic:
        t.p0 = m.apply(seg.p0);
        t.p1 = m.apply(seg.p1);
        t.p2 = m.apply(seg.p2);
        out.push_back(t);
        break;
      case SegmentKind::arc: {
        std::vector<Cubic> cubics = arc_to_cubics(current, seg);
        // No cubics come back when the arc ends where it starts; a line to that point keeps a
        // segment in its place.
        if (cubics.empty()) {
          PathSegment line;
          line.kind = SegmentKind::line;
          line.p0 = m.apply(seg.p0);
          out.push_back(line);
        }
        for (const Cubic& c : cubics) {
          PathSegment cubic;
          cubic.kind = SegmentKind::cubic;
          cubic.p0 = m.apply(c.c1);
          cubic.p1 = m.apply(c.c2);
          cubic.p2 = m.apply(c.end);
          out.push_back(cubic);
        }
        break;
      }
      case SegmentKind::close: out.push_back(t); break;
    }
    // The pen stays in untransformed coordinates, since the next arc is converted before the
    // matrix is applied. A close returns it to the subpath's move point.
    if (seg.kind == SegmentKind::close) {
      current = start;
    } else {
      current = segment_end(seg);
      if (seg.kind == SegmentKind::move) start = current;
    }
  }
  segments = std::move(out);
}

}  // namespace svgscene
