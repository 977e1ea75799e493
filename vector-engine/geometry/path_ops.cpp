/*
 * Turns path segments into cubics and derives bounds, polylines, inside tests, distances and
 * mapped copies from them. walk_cubics is the shared route: it follows the pen and hands moves,
 * curves and closes to the callbacks of to_cubics, path_bounds and flatten. path_contains and
 * path_distance work on the polylines from flatten, so they see chords instead of curves.
 * transform_path walks the segments itself, because it keeps lines and quads as they are and
 * converts just the arcs.
 */
#include "vector-engine/geometry/path_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "vector-engine/geometry/path_segments.h"

namespace svgscene {

namespace {

constexpr double kPi = std::numbers::pi;

Cubic straight_cubic(Point a, Point b) { return {a, lerp(a, b, 1.0 / 3.0), lerp(a, b, 2.0 / 3.0), b}; }

// The same curve one degree higher: each control lies two thirds of the way from its end to the
// quad's control. Ends 0 and 6 with control 3 give controls 2 and 4.
Cubic raised_quad(Point a, Point control, Point b) {
  return {a, lerp(a, control, 2.0 / 3.0), lerp(b, control, 2.0 / 3.0), b};
}

// Exact on purpose of its callers: however small a gap is, it still counts as one and gets a
// closing line.
bool same_point(Point p, Point q) { return p.x == q.x && p.y == q.y; }

// Walks a path as cubics, with the move points reported apart so that callers
// can start polylines or count lone moves.
template <typename OnMove, typename OnCubic, typename OnClose>
void walk_cubics(const PathData& path, OnMove on_move, OnCubic on_cubic, OnClose on_close) {
  Point current;
  Point start;
  for (const PathSegment& seg : path.segments) {
    switch (seg.kind) {
      case SegmentKind::move:
        current = start = seg.p0;
        on_move(seg.p0);
        break;
      case SegmentKind::line:
        on_cubic(straight_cubic(current, seg.p0), true);
        current = seg.p0;
        break;
      case SegmentKind::quad:
        on_cubic(raised_quad(current, seg.p0, seg.p1), false);
        current = seg.p1;
        break;
      case SegmentKind::cubic:
        on_cubic(Cubic{current, seg.p0, seg.p1, seg.p2}, false);
        current = seg.p2;
        break;
      case SegmentKind::arc:
        // An arc that ends at its start makes no call here, yet the pen is still set to its end.
        for (const Cubic& c : arc_to_cubics(current, seg)) on_cubic(c, false);
        current = seg.p0;
        break;
      case SegmentKind::close:
        // Reported before the pen returns, so the callback sees both ends of the closing line and
        // decides whether to draw it.
        on_close(current, start);
        current = start;
        break;
    }
  }
}

double distance_to_segment(Point p, Point a, Point b) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  double len2 = dx * dx + dy * dy;
  // Projects p onto the line through a and b; the clamp below keeps the foot between the ends.
  // When a and b coincide, t = 0 measures the distance to a.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return distance(p, {a.x + dx * t, a.y + dy * t});
}

}  // namespace

Point cubic_point(const Cubic& c, double t) {
  const double u = 1 - t;
  const double w0 = u * u * u;
  const double w1 = 3 * u * u * t;
  const double w2 = 3 * u * t * t;
  const double w3 = t * t * t;
  return {w0 * c.start.x + w1 * c.c1.x + w2 * c.c2.x + w3 * c.end.x,
          w0 * c.start.y + w1 * c.c1.y + w2 * c.c2.y + w3 * c.end.y};
}

Point quad_point(Point start, Point control, Point end, double t) {
  const double u = 1 - t;
  const double w0 = u * u;
  const double w1 = 2 * u * t;
  const double w2 = t * t;
  return {w0 * start.x + w1 * control.x + w2 * end.x, w0 * start.y + w1 * control.y + w2 * end.y};
}

// De Casteljau's construction: repeated interpolation yields the controls of both halves, which
// share `mid` exactly. For x values 0, 2, 4, 6 at t = 1/2 the halves are 0, 1, 2, 3 and 3, 4, 5,
// 6.
std::pair<Cubic, Cubic> split_cubic(const Cubic& c, double t) {
  const Point ab = lerp(c.start, c.c1, t);
  const Point bc = lerp(c.c1, c.c2, t);
  const Point cd = lerp(c.c2, c.end, t);
  const Point abc = lerp(ab, bc, t);
  const Point bcd = lerp(bc, cd, t);
  const Point mid = lerp(abc, bcd, t);
  return {Cubic{c.start, ab, abc, mid}, Cubic{mid, bcd, cd, c.end}};
}

Cubic cubic_between(const Cubic& c, double t0, double t1) {
  const double lo = std::min(t0, t1);
  const double hi = std::max(t0, t1);
  Cubic part = hi >= 1 ? c : split_cubic(c, hi).first;
  // The first cut rescaled the parameter, so the lower bound has to be divided by hi. For 0.25 to
  // 0.75 the curve is cut at 0.75, and that part again at 1/3.
  if (lo > 0 && hi > 0) part = split_cubic(part, lo / hi).second;
  // Bounds given in falling order return the same piece run backwards.
  if (t1 < t0) return {part.end, part.c2, part.c1, part.start};
  return part;
}

Point cubic_derivative(const Cubic& c, double t) {
  const double u = 1 - t;
  const double a = 3 * u * u;
  const double b = 6 * u * t;
  const double d = 3 * t * t;
  return {a * (c.c1.x - c.start.x) + b * (c.c2.x - c.c1.x) + d * (c.end.x - c.c2.x),
          a * (c.c1.y - c.start.y) + b * (c.c2.y - c.c1.y) + d * (c.end.y - c.c2.y)};
}

std::vector<Cubic> arc_to_cubics(Point from, const PathSegment& arc) {
  std::vector<Cubic> out;
  const Point to = arc.p0;
  // The result is empty in this case alone; a caller that must keep one segment per arc has to
  // handle it.
  if (same_point(from, to)) return out;
  if (arc.rx == 0 || arc.ry == 0) {
    out.push_back(straight_cubic(from, to));
    return out;
  }
  const ArcCenter centre = arc_center(arc, from.x, from.y);
  if (!centre.valid) {
    out.push_back(straight_cubic(from, to));
    return out;
  }
  const double rx = centre.rx;
  const double ry = centre.ry;
  const double cos_phi = std::cos(centre.phi);
  const double sin_phi = std::sin(centre.phi);
  const double theta1 = centre.theta1;
  const double delta = centre.dtheta;

  // Each piece covers at most a quarter turn, which keeps the cubic close to the ellipse. The
  // small subtraction stops rounding from adding a piece when the sweep is an exact multiple: a
  // half turn gives 2, not 3.
  const int n = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (kPi / 2) - 1e-9)));
  const double step = delta / n;
  // The handle length as a factor of the derivative by angle, about 0.5523 for a quarter turn. It
  // takes the sign of the step, so handles point the right way for negative sweeps too.
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto tangent = [&](double t) {
    return Point{-rx * cos_phi * std::sin(t) - ry * sin_phi * std::cos(t),
                 -rx * sin_phi * std::sin(t) + ry * cos_phi * std::cos(t)};
  };
  out.reserve(static_cast<std::size_t>(n));
  Point piece_start = from;
  for (int i = 0; i < n; ++i) {
    double t0 = theta1 + step * i;
    double t1 = theta1 + step * (i + 1);
    Point d0 = tangent(t0);
    Point d1 = tangent(t1);
    // The last piece ends on the stored end point itself, so rounding in the angles leaves no gap
    // before the next segment.
    Point piece_end = i == n - 1 ? to : arc_point(centre, t1);
    out.push_back({piece_start,
                   {piece_start.x + k * d0.x, piece_start.y + k * d0.y},
                   {piece_end.x - k * d1.x, piece_end.y - k * d1.y},
                   piece_end});
    piece_start = piece_end;
  }
  return out;
}

std::vector<Cubic> to_cubics(const PathData& path) {
  std::vector<Cubic> out;
  walk_cubics(
      path, [](Point) {}, [&](const Cubic& c, bool) { out.push_back(c); },
      [&](Point current, Point start) {
        if (!same_point(current, start)) out.push_back(straight_cubic(current, start));
      });
  return out;
}

// Returns parameters strictly inside 0..1; the caller has to consider the ends itself. For 0, 1,
// 1, 0 the coefficients are a = 0, b = -2 and c = 1, so the linear branch gives t = 1/2. A zero
// discriminant lists the same root twice.
std::vector<double> cubic_extrema(double p0, double p1, double p2, double p3) {
  // Derivative / 3 = a·t² + b·t + c.
  const double a = -p0 + 3 * p1 - 3 * p2 + p3;
  const double b = 2 * (p0 - 2 * p1 + p2);
  const double c = p1 - p0;
  std::vector<double> roots;
  auto keep = [&](double t) {
    if (t > 0 && t < 1) roots.push_back(t);
  };
  if (std::abs(a) < 1e-12) {
    if (std::abs(b) > 1e-12) keep(-c / b);
    return roots;
  }
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return roots;
  const double root = std::sqrt(disc);
  keep((-b + root) / (2 * a));
  keep((-b - root) / (2 * a));
  return roots;
}

// Measures the curves themselves: controls do not enter the box, but lone move points do. Each
// extremum is added as a full point, which lies on the curve and so cannot enlarge the box beyond
// it.
Rect path_bounds(const PathData& path) {
  Rect box;
  auto add_cubic = [&](const Cubic& c, bool) {
    box.add(c.start);
    box.add(c.end);
    for (double t : cubic_extrema(c.start.x, c.c1.x, c.c2.x, c.end.x)) box.add(cubic_point(c, t));
    for (double t : cubic_extrema(c.start.y, c.c1.y, c.c2.y, c.end.y)) box.add(cubic_point(c, t));
  };
  walk_cubics(
      path, [&](Point p) { box.add(p); }, add_cubic,
      [&](Point current, Point start) {
        if (!same_point(current, start)) add_cubic(straight_cubic(current, start), true);
      });
  return box;
}

// Appends the end of each flat piece and leaves the start to the caller, so consecutive curves
// join without doubled points. The depth limit ends the splitting when the tolerance is out of
// reach.
void subdivide_cubic(const Cubic& c, double tolerance, Polyline& out, int depth) {
  // Distance to the chord as a segment, not as a line: a curve whose controls
  // lie on the line beyond an end overshoots that end.
  auto off_chord = [&](Point p) { return distance_to_segment(p, c.start, c.end); };
  const double d1 = off_chord(c.c1);
  const double d2 = off_chord(c.c2);
  // Non-finite coordinates never flatten; splitting them would only fill memory.
  const bool flat = (d1 <= tolerance && d2 <= tolerance) || !std::isfinite(d1) || !std::isfinite(d2);
  if (flat || depth > 23) {
    out.push_back(c.end);
    return;
  }
  const auto [first, second] = split_cubic(c, 0.5);
  subdivide_cubic(first, tolerance, out, depth + 1);
  subdivide_cubic(second, tolerance, out, depth + 1);
}

std::vector<Polyline> flatten(const PathData& path, double tolerance) {
  // Written so that zero, negative and NaN tolerances all fall back to the default.
  if (!(tolerance > 0)) tolerance = 0.25;
  std::vector<Polyline> result;
  Polyline current;
  auto finish = [&] {
    // Drops a move that nothing was drawn from. The clear afterwards gives the moved-from polyline
    // a known empty state.
    if (current.size() >= 2) result.push_back(std::move(current));
    current.clear();
  };
  walk_cubics(
      path,
      [&](Point p) {
        finish();
        current.push_back(p);
      },
      [&](const Cubic& c, bool straight) {
        if (straight) {
          current.push_back(c.end);
        } else {
          subdivide_cubic(c, tolerance, current);
        }
      },
      [&](Point at, Point start) {
        // The polyline stays open after a close: segments that follow without a move continue it
        // from the start point.
        if (!same_point(at, start)) current.push_back(start);
      });
  finish();
  return result;
}

// Counts edges crossed by a ray towards greater x. With a square from (0, 0) to (10, 10) and the
// point (5, 5), the edge at x = 10 counts and the one at x = 0 does not, so the point is inside
// under both rules.
bool path_contains(const PathData& path, Point point, bool even_odd) {
  int crossings = 0;
  int winding = 0;
  for (const Polyline& line : flatten(path, 0.05)) {
    const std::size_t n = line.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point a = line[i];
      // The wrap closes open subpaths with a straight edge, as filling does.
      const Point b = line[(i + 1) % n];
      // The half-open comparison counts a vertex shared by two edges on the ray once if the
      // outline passes through. It also skips horizontal edges, which would divide by zero below.
      if ((point.y < a.y) == (point.y < b.y)) continue;
      const double x_at = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (point.x < x_at) {
        ++crossings;
        winding += point.y < b.y ? 1 : -1;
      }
    }
  }
  return even_odd ? (crossings % 2) == 1 : winding != 0;
}

// Unlike the inside test, this adds no edge to open subpaths. A path without a polyline gives
// infinity.
double path_distance(const PathData& path, Point point) {
  double best = std::numeric_limits<double>::infinity();
  for (const Polyline& line : flatten(path, 0.1)) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      best = std::min(best, distance_to_segment(point, line[i], line[i + 1]));
    }
  }
  return best;
}

// Leaves the source untouched and has no shortcut for translations: even a plain shift turns arcs
// into cubics here, unlike PathData::transform.
PathData transform_path(const PathData& path, const Mat3& m) {
  PathData out;
  out.segments.reserve(path.segments.size());
  // The pen is kept in source coordinates, because arcs are converted before their points are
  // mapped.
  Point current{0, 0};
  Point start{0, 0};
  for (const PathSegment& s : path.segments) {
    switch (s.kind) {
      case SegmentKind::move:
        out.move_to(m.apply(s.p0));
        current = start = s.p0;
        break;
      case SegmentKind::line:
        out.line_to(m.apply(s.p0));
        current = s.p0;
        break;
      case SegmentKind::quad:
        out.segments.push_back({SegmentKind::quad, m.apply(s.p0), m.apply(s.p1), {}});
        current = s.p1;
        break;
      case SegmentKind::cubic:
        out.cubic_to(m.apply(s.p0), m.apply(s.p1), m.apply(s.p2));
        current = s.p2;
        break;
      case SegmentKind::arc: {
        const std::vector<Cubic> cubics = arc_to_cubics(current, s);
        if (cubics.empty()) out.line_to(m.apply(s.p0));
        for (const Cubic& c : cubics) out.cubic_to(m.apply(c.c1), m.apply(c.c2), m.apply(c.end));
        current = s.p0;
        break;
      }
      case SegmentKind::close:
        out.close();
        current = start;
        break;
    }
  }
  return out;
}

}  // namespace svgscene
