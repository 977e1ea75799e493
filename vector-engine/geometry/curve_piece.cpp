/*
 * Evaluates, samples and writes back four kinds of outline piece through one tagged type, whose
 * `kind` picks the branch in each method. Sampling rests on point, while steps turns a tolerance
 * into a sample count and append emits the part between two parameters as path commands that end
 * on the caller's points. Lines, cubics and arcs are written directly; an offset is fitted with
 * cubics, halving the range and sampling point again until the fit is close enough. cubic_normal
 * serves both the offset's position and the estimate of how far a curve turns.
 */
#include "vector-engine/geometry/curve_piece.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>


namespace svgscene {

namespace {

constexpr int kMaxSteps = 65536;

Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point mul(Point a, double k) { return {a.x * k, a.y * k}; }
double len(Point v) { return std::hypot(v.x, v.y); }

int clamp_steps(double n) {
  // The negated test also sends NaN to 1. The cap below is applied before the cast, so an infinite
  // count never reaches the int conversion.
  if (!(n >= 1)) return 1;
  return n >= kMaxSteps ? kMaxSteps : static_cast<int>(std::ceil(n));
}

// Steps of equal parameter for a cubic whose chords stay within `tolerance`
// (the bound on the second differences of its control points).
double cubic_steps(const Cubic& c, double tolerance) {
  const Point d1 = add(sub(c.start, mul(c.c1, 2)), c.c2);
  const Point d2 = add(sub(c.c1, mul(c.c2, 2)), c.end);
  const double m = std::max(len(d1), len(d2));
  // The second derivative is at most 6m, so a chord over a step h strays by at most 6m·h²/8 =
  // 0.75·m·h², solved here for 1/h. With m = 12 and tolerance 0.25 this gives 6 steps.
  return std::sqrt(0.75 * m / tolerance);
}

// The angle step at which a circle of `radius` keeps its chords within
// `tolerance`.
double angle_step(double radius, double tolerance) {
  if (!(radius > tolerance)) return std::numbers::pi / 2;
  // A chord spanning angle s has its middle radius·(1 - cos(s/2)) inside the circle. For radius 10
  // and tolerance 0.1 the step is 2·acos(0.99), about 0.283.
  return std::min(2 * std::acos(1 - tolerance / radius), std::numbers::pi / 2);
}

// How far the cubic's direction turns along it, in radians.
double turning(const Cubic& c) {
  constexpr int kProbes = 32;
  double total = 0;
  Point before = cubic_normal(c, 0);
  for (int i = 1; i <= kProbes; ++i) {
    const Point now = cubic_normal(c, static_cast<double>(i) / kProbes);
    // Absolute angles are summed so that the two bends of an S-shaped curve add up instead of
    // cancelling.
    total += std::fabs(std::atan2(before.x * now.y - before.y * now.x, before.x * now.x + before.y * now.y));
    before = now;
  }
  return total;
}

void append_arc(Point centre, double radius, double a0, double a1, Point from, Point to, PathData& out) {
  const double delta = a1 - a0;
  // The small subtraction absorbs rounding, so a full turn gives 4 segments and not 5.
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
  const double step = delta / n;
  // The handle length takes the sign of the step, which turns the handles round for a negative
  // sweep. A quarter turn of radius 1 gives about 0.5523.
  const double k = 4.0 / 3.0 * std::tan(step / 4) * radius;
  Point start = from;
  for (int i = 0; i < n; ++i) {
    const double b0 = a0 + step * i;
    const double b1 = a0 + step * (i + 1);
    // The last segment ends on `to` itself, so rounding in cos and sin opens no gap to the next
    // piece.
    const Point end = i == n - 1 ? to : Point{centre.x + radius * std::cos(b1), centre.y + radius * std::sin(b1)};
    const Point c1{start.x - k * std::sin(b0), start.y + k * std::cos(b0)};
    const Point c2{end.x + k * std::sin(b1), end.y - k * std::cos(b1)};
    out.cubic_to(c1, c2, end);
    start = end;
  }
}


// Largest distance of the offset's points inside [t0, t1] from the cubic,
// each found by Newton steps from the matching parameter.
double offset_error(const CurvePiece& piece, double t0, double t1, const Cubic& c) {
  double worst = 0;
  // Only the seven inner samples are measured, since the fitted cubic starts and ends on the given
  // points.
  for (int k = 1; k < 8; ++k) {
    const Point p = piece.point(t0 + (t1 - t0) * k / 8);
    double u = k / 8.0;
    for (int i = 0; i < 8; ++i) {
      const Point d = sub(cubic_point(c, u), p);
      const Point d1 = cubic_derivative(c, u);
      const double den = d1.x * d1.x + d1.y * d1.y;
      // With no derivative there is no direction to step in, so the distance at the current u
      // counts.
      if (!(den > 0)) break;
      u = std::clamp(u - (d.x * d1.x + d.y * d1.y) / den, 0.0, 1.0);
    }
    worst = std::max(worst, len(sub(cubic_point(c, u), p)));
  }
  return worst;
}

// The offset between t0 and t1 as cubics: end directions from the offset
// itself and handle lengths that put the cubic's middle on the offset's
// middle, halved until within the tolerance.
void append_offset(const CurvePiece& piece, double t0, double t1, Point from, Point to, double tolerance, int depth,
                   PathData& out) {
  // When t1 lies before t0 both derivatives are flipped, so that they point along the direction of
  // travel.
  const double direction = t1 >= t0 ? 1 : -1;
  Point leave = mul(piece.derivative(t0), direction);
  Point arrive = mul(piece.derivative(t1), direction);
  const Point chord = sub(to, from);
  if (len(leave) == 0) leave = chord;
  if (len(arrive) == 0) arrive = chord;
  const Point u0 = mul(leave, 1 / std::max(len(leave), 1e-300));
  const Point u1 = mul(arrive, 1 / std::max(len(arrive), 1e-300));
  // 3a·u0 - 3b·u1 = 8·mid - 4·from - 4·to.
  const Point mid = piece.point((t0 + t1) / 2);
  const Point rhs = sub(mul(mid, 8), mul(add(from, to), 4));
  // Solved by Cramer's rule. Nearly parallel end directions make the determinant vanish, and the
  // handles then stay at a third of the chord.
  const double det = 3 * (u1.x * u0.y - u0.x * u1.y);
  double a = len(chord) / 3;
  double b = a;
  if (std::fabs(det) > 1e-12) {
    const double sa = (u1.x * rhs.y - rhs.x * u1.y) / det;
    const double sb = (u0.x * rhs.y - rhs.x * u0.y) / det;
    // A negative length would turn a handle backwards and a very long one could make the cubic
    // loop, so such solutions are dropped.
    if (sa > 0 && sb > 0 && sa < 2 * len(chord) + 1e-9 && sb < 2 * len(chord) + 1e-9) {
      a = sa;
      b = sb;
    }
  }
  const Cubic c{from, add(from, mul(u0, a)), sub(to, mul(u1, b)), to};
  // The depth limit bounds one call to 4096 cubics; at that depth the fit is accepted whatever its
  // error.
  if (depth < 12 && offset_error(piece, t0, t1, c) > tolerance) {
    const double tm = (t0 + t1) / 2;
    // Both halves receive the same `mid`, which keeps the joint closed.
    append_offset(piece, t0, tm, from, mid, tolerance, depth + 1, out);
    append_offset(piece, tm, t1, mid, to, tolerance, depth + 1, out);
    return;
  }
  out.cubic_to(c.c1, c.c2, c.end);
}

}  // namespace

Point cubic_normal(const Cubic& c, double t) {
  // Compared squared: offsets sample this many times per piece.
  auto square = [](Point v) { return v.x * v.x + v.y * v.y; };
  const double scale = std::max({square(sub(c.c1, c.start)), square(sub(c.c2, c.c1)), square(sub(c.end, c.c2))});
  Point d = cubic_derivative(c, t);
  // The threshold is relative to the longest control leg, so it works at any drawing scale.
  // Equality lets a cubic with all points equal through to the (0, 0) result.
  if (square(d) <= 1e-24 * scale) {
    // A vanishing derivative: the direction just beside t, then the chord.
    d = cubic_derivative(c, t < 0.5 ? t + 1e-6 : t - 1e-6);
    if (square(d) <= 1e-24 * scale) d = sub(c.end, c.start);
  }
  const double l = len(d);
  return l > 0 ? Point{-d.y / l, d.x / l} : Point{};
}

CurvePiece CurvePiece::line(Point a, Point b) {
  CurvePiece p;
  p.kind = PieceKind::line;
  p.curve = {a, a, b, b};
  return p;
}

CurvePiece CurvePiece::cubic(const Cubic& c) {
  CurvePiece p;
  p.kind = PieceKind::cubic;
  p.curve = c;
  return p;
}

CurvePiece CurvePiece::offset_of(const Cubic& c, double distance) {
  CurvePiece p;
  p.kind = PieceKind::offset;
  p.curve = c;
  p.offset = distance;
  return p;
}

CurvePiece CurvePiece::arc(Point centre, double radius, double start_angle, double sweep) {
  CurvePiece p;
  p.kind = PieceKind::arc;
  p.centre = centre;
  p.radius = radius;
  p.start_angle = start_angle;
  p.sweep = sweep;
  // point reads the arc fields, so they must be set before this. The curve then holds only the
  // arc's end points, not its shape.
  const Point a = p.point(0);
  const Point b = p.point(1);
  p.curve = {a, a, b, b};
  return p;
}

Point CurvePiece::point(double t) const {
  switch (kind) {
    case PieceKind::line: return lerp(curve.start, curve.end, t);
    case PieceKind::cubic: return cubic_point(curve, t);
    case PieceKind::offset: return add(cubic_point(curve, t), mul(cubic_normal(curve, t), offset));
    case PieceKind::arc: {
      const double a = start_angle + sweep * t;
      return {centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
    }
  }
  return {};
}

Point CurvePiece::derivative(double t) const {
  switch (kind) {
    case PieceKind::line: return sub(curve.end, curve.start);
    case PieceKind::cubic: return cubic_derivative(curve, t);
    case PieceKind::offset: {
      // Parallel to the curve's derivative, scaled by how the offset
      // stretches it; a central difference captures both.
      const double h = 1e-6;
      // At the ends of the range the difference becomes one-sided, hence the division by the real
      // width b - a.
      const double a = std::max(0.0, t - h);
      const double b = std::min(1.0, t + h);
      return mul(sub(point(b), point(a)), 1 / (b - a));
    }
    case PieceKind::arc: {
      const double a = start_angle + sweep * t;
      return {-radius * sweep * std::sin(a), radius * sweep * std::cos(a)};
    }
  }
  return {};
}

int CurvePiece::steps(double tolerance) const {
  switch (kind) {
    case PieceKind::line: return 1;
    case PieceKind::cubic: return clamp_steps(cubic_steps(curve, tolerance));
    case PieceKind::offset:
      // The base curve's own count can be too low where the offset swings round a tight bend, so
      // the turning is also divided by the angle step of a circle with the offset as its radius.
      return clamp_steps(std::max(cubic_steps(curve, tolerance),
                                  turning(curve) / angle_step(std::fabs(offset), tolerance)));
    case PieceKind::arc: return clamp_steps(std::fabs(sweep) / angle_step(radius, tolerance));
  }
  return 1;
}

void CurvePiece::append(double t0, double t1, Point from, Point to, double tolerance, PathData& out) const {
  switch (kind) {
    case PieceKind::line:
      out.line_to(to);
      return;
    case PieceKind::cubic: {
      const Cubic part = cubic_between(curve, t0, t1);
      // Each handle moves by the same amount as its end point, which keeps the end tangents when
      // the caller's points differ slightly from the computed ones.
      out.cubic_to(add(part.c1, sub(from, part.start)), add(part.c2, sub(to, part.end)), to);
      return;
    }
    case PieceKind::arc:
      append_arc(centre, radius, start_angle + sweep * t0, start_angle + sweep * t1, from, to, out);
      return;
    case PieceKind::offset:
      append_offset(*this, t0, t1, from, to, tolerance, 0, out);
      return;
  }
}

}  // namespace svgscene
