/*
 * Fits a chain of cubics to sampled points. fit_bezier_curves removes repeated neighbours, seeds
 * the context with a knot on the first point and calls fit_cubic_range, which appends knots from
 * left to right, either accepting one cubic for a range or splitting it and recursing.
 * chain_segments turns the knots into cubics and fit_stroke_path writes those as text. The
 * context's last knot is the shared state: each new piece starts there and fills in its outgoing
 * handle.
 */
#include "vector-engine/effects/curve_fitting.h"

#include <algorithm>
#include <cmath>

#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

namespace {

constexpr int kMaxDepth = 95;

Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point mul(Point a, double k) { return {a.x * k, a.y * k}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }

// A zero vector stays zero instead of becoming NaN; a tangent without direction then yields
// handles of no length.
Point unit(Point v) {
  const double len = std::hypot(v.x, v.y);
  return len > 0 ? Point{v.x / len, v.y / len} : Point{};
}

// Second derivative of the cubic at t.
Point cubic_second_derivative(const Cubic& c, double t) {
  const Point e0 = add(sub(c.c2, mul(c.c1, 2)), c.start);
  const Point e1 = add(sub(c.end, mul(c.c2, 2)), c.c1);
  return mul(add(mul(e0, 1 - t), mul(e1, t)), 6);
}

// Least-squares handle lengths along the unit tangents, with the fallbacks
// for a singular system and for handles that are too short or overshoot.
Cubic fit_handles(const std::vector<Point>& p, int first, int last, const std::vector<double>& u, Point t1,
                  Point t2) {
  const Point p0 = p[first];
  const Point p3 = p[last];
  double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
  for (int k = first; k <= last; ++k) {
    const double s = u[k - first];
    const double r = 1 - s;
    const double b0 = r * r * r;
    const double b1 = 3 * r * r * s;
    const double b2 = 3 * r * s * s;
    const double b3 = s * s * s;
    const Point a1 = mul(t1, b1);
    const Point a2 = mul(t2, b2);
    // The curve is p0 and p3 with weights b0 + b1 and b2 + b3, plus the two handles with weights
    // b1 and b2. What is left after taking the end points out is what the handles have to explain.
    const Point rest = sub(sub(p[k], mul(p0, b0 + b1)), mul(p3, b2 + b3));
    c11 += dot(a1, a1);
    c12 += dot(a1, a2);
    c22 += dot(a2, a2);
    x1 += dot(a1, rest);
    x2 += dot(a2, rest);
  }
  double a1 = 0;
  double a2 = 0;
  // Cramer's rule on the 2 by 2 normal equations. When the determinant vanishes, both handles are
  // taken as equally long, which lets one of the two rows give the length.
  const double det = c11 * c22 - c12 * c12;
  if (std::fabs(det) > 1e-12) {
    a1 = (x1 * c22 - x2 * c12) / det;
    a2 = (c11 * x2 - c12 * x1) / det;
  } else if (std::fabs(c11 + c12) > 1e-12) {
    a1 = a2 = x1 / (c11 + c12);
  } else if (std::fabs(c22 + c12) > 1e-12) {
    a1 = a2 = x2 / (c22 + c12);
  }
  const Point chord = sub(p3, p0);
  const double length = std::hypot(chord.x, chord.y);
  const Point left = mul(t1, a1);
  const Point right = mul(t2, a2);
  // Besides tiny or negative lengths this catches handles whose projections on the chord add up to
  // more than the chord. For a chord of 10 with handles reaching 7 forward and 5 back along it, 70
  // + 50 exceeds 100, so both become 10 / 3.
  if (a1 < 1e-12 * length || a2 < 1e-12 * length || dot(left, chord) - dot(right, chord) > length * length) {
    a1 = a2 = length / 3;
  }
  return {p0, add(p0, mul(t1, a1)), add(p3, mul(t2, a2)), p3};
}

void append_segment(CurveFitContext& context, const Cubic& c) {
  // The previous knot learns its outgoing handle only now; the new knot's stays zero until another
  // segment follows.
  context.knots.back().out = sub(c.c1, c.start);
  context.knots.push_back({c.end, sub(c.c2, c.end), {}});
}

}  // namespace

void fit_cubic_range(CurveFitContext& context, int first, int last, int depth, double tolerance,
                     Point start_tangent, Point end_tangent) {
  const std::vector<Point>& p = *context.points;
  if (last <= first || context.knots.empty()) return;
  const Point t1 = unit(start_tangent);
  const Point t2 = unit(end_tangent);
  // Two points leave no interior sample to measure, so the tangents are used as they are with
  // handles a third of the distance long.
  if (last == first + 1) {
    const double handle = distance(p[first], p[last]) / 3;
    context.knots.back().out = mul(t1, handle);
    context.knots.push_back({p[last], mul(t2, handle), {}});
    return;
  }

  const int count = last - first + 1;
  std::vector<double> u(static_cast<std::size_t>(count));
  u[0] = 0;
  for (int k = 1; k < count; ++k) u[k] = u[k - 1] + distance(p[first + k - 1], p[first + k]);
  // If the points of the range all coincide the total is 0, and the parameters stay 0 rather than
  // being divided by it.
  if (u[count - 1] != 0) {
    const double total = u[count - 1];
    for (double& v : u) v /= total;
  }

  // With no positive factor, a tolerance of 0.25 gives a threshold of 0.25 and a tolerance of 4
  // gives 16.
  double threshold = context.first_pass_factor > 0 ? context.first_pass_factor * tolerance
                                                   : std::max(tolerance, tolerance * tolerance);
  bool increasing = true;
  int split = -1;
  for (int pass = 0; pass < std::max(1, context.max_passes); ++pass) {
    const Cubic curve = fit_handles(p, first, last, u, t1, t2);
    double error = 0;
    split = -1;
    for (int k = first + 1; k < last; ++k) {
      const Point q = cubic_point(curve, u[k - first]);
      const double dx = q.x - p[k].x;
      const double dy = q.y - p[k].y;
      const double e = dx * dx + dy * dy;
      // Taking ties as well sets a split even when the errors are exactly 0. Errors that are NaN
      // leave it at -1, which rules out splitting below.
      if (e >= error) {
        error = e;
        split = k;
      }
    }
    // A small error is not enough: if the last Newton step put parameters out of order, the curve
    // would pass the samples in a different order than they were drawn.
    if (error < tolerance && increasing) {
      append_segment(context, curve);
      context.max_error = std::max(context.max_error, error);
      return;
    }
    // From the second pass on the threshold is the previous error, so refining goes on only while
    // the error falls.
    if (error >= threshold) break;
    increasing = true;
    for (int k = 0; k < count; ++k) {
      const double s = u[k];
      const Point diff = sub(cubic_point(curve, s), p[first + k]);
      const Point d1 = cubic_derivative(curve, s);
      const Point d2 = cubic_second_derivative(curve, s);
      const double den = dot(d1, d1) + dot(diff, d2);
      // One Newton step towards the parameter where the curve's offset from the sample is
      // perpendicular to its tangent. With s = 0.5, a numerator of 2 and a denominator of 40 it
      // moves to 0.45; a denominator near 0 leaves it in place.
      if (std::fabs(den) >= 1e-6) u[k] = s - dot(diff, d1) / den;
      if (k > 0 && !(u[k] > u[k - 1])) increasing = false;
    }
    threshold = error;
  }

  if (depth <= kMaxDepth && first < split && split < last) {
    // Points backwards along the stroke, as the left half's end tangent must; negated it starts
    // the right half, so the two join without a corner. The left half has to run first, because
    // the right one continues from the knot it leaves on the split point.
    const Point centre = sub(p[split - 1], p[split + 1]);
    fit_cubic_range(context, first, split, depth + 1, tolerance, start_tangent, centre);
    fit_cubic_range(context, split, last, depth + 1, tolerance, mul(centre, -1), end_tangent);
    return;
  }
  for (int k = first; k < last; ++k) {
    const Point third = mul(sub(p[k + 1], p[k]), 1.0 / 3.0);
    context.knots.back().out = third;
    context.knots.push_back({p[k + 1], mul(third, -1), {}});
  }
}

std::vector<Cubic> chain_segments(const CurveFitContext& context) {
  std::vector<Cubic> out;
  if (context.knots.size() < 2) return out;
  out.reserve(context.knots.size() - 1);
  for (std::size_t k = 0; k + 1 < context.knots.size(); ++k) {
    const CurveKnot& a = context.knots[k];
    const CurveKnot& b = context.knots[k + 1];
    out.push_back({a.point, add(a.point, a.out), add(b.point, b.in), b.point});
  }
  return out;
}

std::vector<Cubic> fit_bezier_curves(const std::vector<Point>& points, double tolerance) {
  std::vector<Point> p;
  p.reserve(points.size());
  for (const Point& q : points) {
    // Removing repeated neighbours guarantees that the two end tangents passed below are not zero.
    if (p.empty() || p.back().x != q.x || p.back().y != q.y) p.push_back(q);
  }
  if (p.size() < 2) return {};
  CurveFitContext context;
  context.first_pass_factor = -1;
  // The context borrows this local list, so it must not outlive the function.
  context.points = &p;
  context.knots.push_back({p.front(), {}, {}});
  const int last = static_cast<int>(p.size()) - 1;
  fit_cubic_range(context, 0, last, 0, tolerance > 0 ? tolerance : 1e-9, sub(p[1], p[0]),
                  sub(p[last - 1], p[last]));
  return chain_segments(context);
}

std::string fit_stroke_path(const std::vector<Point>& points, double tolerance) {
  const std::vector<Cubic> segments = fit_bezier_curves(points, tolerance);
  if (segments.empty()) return {};
  auto pair = [](std::string& out, Point q) {
    out += format_coord(q.x);
    out += ',';
    out += format_coord(q.y);
  };
  std::string out = "M";
  pair(out, segments.front().start);
  for (const Cubic& c : segments) {
    out += " C";
    pair(out, c.c1);
    out += ' ';
    pair(out, c.c2);
    out += ' ';
    pair(out, c.end);
  }
  return out;
}

}  // namespace svgscene
