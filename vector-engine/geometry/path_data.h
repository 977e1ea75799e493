#pragma once

// The path model: absolute segments of six kinds, as read from SVG path text
// or built from a shape.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vector-engine/geometry/mat3.h"

namespace svgscene {

enum class SegmentKind : std::uint8_t { move = 0, line = 1, quad = 2, cubic = 3, arc = 4, close = 5 };

// Move and line use p0 as their point; quad p0 (control) and p1 (end); cubic
// p0, p1 (controls) and p2 (end); arc p0 (end) with rx, ry, rotation in degrees
// and the two flags; close uses none. Unused fields are 0.
struct PathSegment {
  SegmentKind kind = SegmentKind::move;
  Point p0;
  Point p1;
  Point p2;
  double rx = 0;
  double ry = 0;
  double rotation = 0;
  bool large_arc = false;
  bool sweep = false;
};

struct PathData {
  std::vector<PathSegment> segments;
  bool ok = true;                // false when reading stopped at an error
  std::size_t error_offset = 0;  // where reading stopped; 0 when ok

  void move_to(Point p) { segments.push_back({SegmentKind::move, p, {}, {}}); }
  void line_to(Point p) { segments.push_back({SegmentKind::line, p, {}, {}}); }
  void cubic_to(Point c1, Point c2, Point end) { segments.push_back({SegmentKind::cubic, c1, c2, end}); }
  void close() { segments.push_back({SegmentKind::close, {}, {}, {}}); }

  // A pure translation moves every point and keeps arcs; any other matrix
  // turns arcs into cubics, since a sheared or scaled arc is no longer one.
  void transform(const Mat3& m);
};

// The end point of a segment: p0 for move, line and arc, p1 for quad, p2 for
// cubic, (0, 0) for close.
Point segment_end(const PathSegment& segment);

}  // namespace svgscene
