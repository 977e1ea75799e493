#pragma once

// One smooth piece of an outline that polygon operations carry through:
// a line, a cubic, the offset of a cubic at a signed distance, or a circular
// arc. Polygon clipping works on flattened pieces; the pieces then give the
// exact geometry of the parts that survive, so results keep their curves.

#include "vector-engine/geometry/path_data.h"
#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

enum class PieceKind : std::uint8_t { line, cubic, offset, arc };

struct CurvePiece {
  PieceKind kind = PieceKind::line;
  Cubic curve;          // line: start and end; cubic and offset: the curve
  double offset = 0;    // offset: distance along the left normal (-dy, dx)
  Point centre;         // arc
  double radius = 0;    // arc
  double start_angle = 0;  // arc, radians
  double sweep = 0;        // arc, radians, signed

  static CurvePiece line(Point a, Point b);
  static CurvePiece cubic(const Cubic& c);
  static CurvePiece offset_of(const Cubic& c, double distance);
  static CurvePiece arc(Point centre, double radius, double start_angle, double sweep);

  Point point(double t) const;
  Point derivative(double t) const;
  // Steps of equal parameter whose chords stay within `tolerance` of the
  // piece (1 for a line; at most 65536).
  int steps(double tolerance) const;
  // Appends to `out` the part between t0 and t1 (either order), drawn from
  // `from` to `to`: the caller's exact end points, which lie within the
  // flattening tolerance of the piece's own.
  void append(double t0, double t1, Point from, Point to, double tolerance, PathData& out) const;
};

// The unit left normal (-dy, dx) of the cubic's direction at t, looking a
// little aside where the derivative vanishes; (0, 0) for a point.
Point cubic_normal(const Cubic& c, double t);

}  // namespace svgscene
