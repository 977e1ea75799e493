/*
 * Derives new path data from a path for five effects: roughening, corner rounding, trimming,
 * hatching and stamping a pattern. Roughening, trimming and stamping first call measure, which
 * splits the path into contours of edges with known lengths, and then look up points or pieces by
 * distance. Corner rounding walks the segments directly, and hatching scans flattened rings in a
 * rotated and scaled space. No state is kept between calls, and sizes that are not finite and
 * positive give an empty path.
 */
#include "vector-engine/effects/path_effects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

namespace {

// Work limits, so that a tiny spacing over a huge path cannot hang the editor.
constexpr long kMaxSamples = 100000;   // roughen points and stamps per call
constexpr long kMaxHatchRows = 100000;

bool finite(double v) { return std::isfinite(v); }

// One piece of a contour: a line (start and end used) or a cubic, with its
// arc length tabulated against the curve parameter.
struct Edge {
  bool curve = false;
  Cubic c;
  std::vector<double> t;  // ascending, 0 first and 1 last (curves only)
  std::vector<double> d;  // length from the edge's start at each t
  double start = 0;       // contour length before the edge
  double length = 0;
};

struct Contour {
  std::vector<Edge> edges;
  bool closed = false;
  double length = 0;
};

Edge line_edge(Point a, Point b) {
  Edge e;
  e.c = {a, a, b, b};
  e.length = distance(a, b);
  return e;
}

Edge cubic_edge(const Cubic& c) {
  Edge e;
  e.curve = true;
  e.c = c;
  // The control polygon is at least as long as the curve, so it sets the number of steps: a hull
  // of 30 gives 60, a hull of 2 is raised to 8 and one of 1000 is held at 256.
  const double hull = distance(c.start, c.c1) + distance(c.c1, c.c2) + distance(c.c2, c.end);
  const int n = std::clamp(static_cast<int>(std::ceil(hull / 0.5)), 8, 256);
  e.t.reserve(n + 1);
  e.d.reserve(n + 1);
  Point prev = c.start;
  double total = 0;
  e.t.push_back(0);
  e.d.push_back(0);
  for (int i = 1; i <= n; ++i) {
    const double t = static_cast<double>(i) / n;
    const Point p = cubic_point(c, t);
    total += distance(prev, p);
    prev = p;
    e.t.push_back(t);
    e.d.push_back(total);
  }
  e.length = total;
  return e;
}

// The parameter at `d` along the edge (0 ≤ d ≤ length).
double edge_t(const Edge& e, double d) {
  if (e.length <= 0) return 0;
  if (!e.curve) return std::clamp(d / e.length, 0.0, 1.0);
  // Finds the first tabulated length not below d and interpolates between it and the one before.
  // With lengths 4 at t = 0.5 and 5 at t = 0.625, d = 4.5 gives f = 0.5 and t = 0.5625.
  const auto it = std::lower_bound(e.d.begin(), e.d.end(), d);
  if (it == e.d.begin()) return 0;
  if (it == e.d.end()) return 1;
  const std::size_t i = static_cast<std::size_t>(it - e.d.begin());
  const double span = e.d[i] - e.d[i - 1];
  const double f = span > 0 ? (d - e.d[i - 1]) / span : 0;
  return e.t[i - 1] + (e.t[i] - e.t[i - 1]) * f;
}

Point edge_point(const Edge& e, double t) { return e.curve ? cubic_point(e.c, t) : lerp(e.c.start, e.c.end, t); }

Point edge_tangent(const Edge& e, double t) {
  Point v = e.curve ? cubic_derivative(e.c, t) : Point{e.c.end.x - e.c.start.x, e.c.end.y - e.c.start.y};
  double len = std::hypot(v.x, v.y);
  // A cubic whose control point coincides with its end has a zero derivative there, so the chord
  // gives the direction, and the x axis is the last resort. The negated test also catches NaN.
  if (!(len > 1e-12) && e.curve) {
    v = {e.c.end.x - e.c.start.x, e.c.end.y - e.c.start.y};
    len = std::hypot(v.x, v.y);
  }
  if (!(len > 1e-12)) return {1, 0};
  return {v.x / len, v.y / len};
}

// Gives the cubic control point next to s for a quadratic with control q, two thirds of the way
// from s to q. Passing the quadratic's end as s gives the second control point.
Point quad_c1(Point s, Point q) { return {s.x + 2.0 / 3.0 * (q.x - s.x), s.y + 2.0 / 3.0 * (q.y - s.y)}; }

// The path's contours with their lengths; a closed contour gets its closing
// line. Contours of length 0 (or not finite) are dropped.
std::vector<Contour> measure(const PathData& path) {
  std::vector<Contour> out;
  Contour current;
  Point start{}, cur{};
  bool open_contour = false;
  // Fills in where each edge starts along the contour, keeps the contour if its length is usable,
  // and resets current, which may have been moved from.
  auto finish = [&]() {
    if (open_contour) {
      double total = 0;
      for (Edge& e : current.edges) {
        e.start = total;
        total += e.length;
      }
      current.length = total;
      if (total > 0 && finite(total)) out.push_back(std::move(current));
    }
    current = Contour{};
    open_contour = false;
  };
  // Drawing may go on after a close without a move; the new contour then starts at the current
  // point, which the close has put back at the old start.
  auto ensure_open = [&]() {
    if (!open_contour) {
      open_contour = true;
      start = cur;
    }
  };
  for (const PathSegment& s : path.segments) {
    switch (s.kind) {
      case SegmentKind::move:
        finish();
        cur = start = s.p0;
        open_contour = true;
        break;
      case SegmentKind::line:
        ensure_open();
        current.edges.push_back(line_edge(cur, s.p0));
        cur = s.p0;
        break;
      case SegmentKind::quad:
        ensure_open();
        current.edges.push_back(cubic_edge({cur, quad_c1(cur, s.p0), quad_c1(s.p1, s.p0), s.p1}));
        cur = s.p1;
        break;
      case SegmentKind::cubic:
        ensure_open();
        current.edges.push_back(cubic_edge({cur, s.p0, s.p1, s.p2}));
        cur = s.p2;
        break;
      case SegmentKind::arc:
        ensure_open();
        for (const Cubic& c : arc_to_cubics(cur, s)) current.edges.push_back(cubic_edge(c));
        cur = s.p0;
        break;
      case SegmentKind::close:
        if (!open_contour) break;
        if (cur.x != start.x || cur.y != start.y) current.edges.push_back(line_edge(cur, start));
        current.closed = true;
        cur = start;
        finish();
        break;
    }
  }
  finish();
  return out;
}

// Index of the edge holding `d` (clamped to the contour).
std::size_t edge_at(const Contour& c, double d) {
  // Binary search for the last edge that starts at or before d: with starts 0, 10 and 25, d = 10
  // gives index 1, and a d below 0 gives index 0. Callers check first that there are edges.
  std::size_t lo = 0, hi = c.edges.size();
  while (hi - lo > 1) {
    const std::size_t mid = (lo + hi) / 2;
    if (c.edges[mid].start <= d) lo = mid; else hi = mid;
  }
  return lo;
}

// Returns false, with the outputs untouched, for a contour without edges. The contours measure
// returns have a positive length and so have edges, which is why the effects below ignore the
// result.
bool pos_tan(const Contour& c, double d, Point* pos, Point* tan) {
  if (c.edges.empty()) return false;
  d = std::clamp(d, 0.0, c.length);
  const Edge& e = c.edges[edge_at(c, d)];
  const double t = edge_t(e, d - e.start);
  if (pos) *pos = edge_point(e, t);
  if (tan) *tan = edge_tangent(e, t);
  return true;
}

// A line piece needs only t1, since the output must already stand at the point for t0, through a
// move or the piece before.
void append_piece(const Edge& e, double t0, double t1, PathData& out) {
  if (!e.curve) {
    out.line_to(lerp(e.c.start, e.c.end, t1));
    return;
  }
  const Cubic part = cubic_between(e.c, t0, t1);
  out.cubic_to(part.c1, part.c2, part.end);
}

// Appends the part of the contour between d0 and d1, starting with a move.
void contour_segment(const Contour& c, double d0, double d1, PathData& out) {
  d0 = std::max(d0, 0.0);
  d1 = std::min(d1, c.length);
  if (!(d0 < d1) || c.edges.empty()) return;
  const std::size_t i0 = edge_at(c, d0);
  // With edges starting at 0 and 10, d1 = 10 finds edge 1 and the loop steps back to edge 0, so no
  // zero-length piece is added.
  std::size_t i1 = edge_at(c, d1);
  // An end on an edge's start closes the edge before it instead.
  while (i1 > i0 && c.edges[i1].start >= d1) --i1;
  const Edge& e0 = c.edges[i0];
  const double t0 = edge_t(e0, d0 - e0.start);
  out.move_to(edge_point(e0, t0));
  if (i0 == i1) {
    append_piece(e0, t0, edge_t(e0, d1 - e0.start), out);
    return;
  }
  append_piece(e0, t0, 1, out);
  for (std::size_t i = i0 + 1; i < i1; ++i) append_piece(c.edges[i], 0, 1, out);
  const Edge& e1 = c.edges[i1];
  append_piece(e1, 0, edge_t(e1, d1 - e1.start), out);
}

// Same contour again: the original segments of a contour that an effect
// leaves alone.
void append_contour(const Contour& c, PathData& out) {
  if (c.edges.empty()) return;
  out.move_to(c.edges.front().c.start);
  for (const Edge& e : c.edges) append_piece(e, 0, 1, out);
  if (c.closed) out.close();
}

// Linear congruential sequence; signed values in [-1, 1).
class Jitter {
 public:
  explicit Jitter(std::uint32_t seed) : state_(seed) {}
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(static_cast<std::int32_t>(state_)) / 2147483648.0;
  }

 private:
  std::uint32_t state_;
};

// Segments as lines, quadratics and cubics only (arcs as cubics).
PathData without_arcs(const PathData& path) {
  PathData out;
  Point cur{}, start{};
  for (const PathSegment& s : path.segments) {
    switch (s.kind) {
      case SegmentKind::move: out.segments.push_back(s); cur = start = s.p0; break;
      case SegmentKind::line: out.segments.push_back(s); cur = s.p0; break;
      case SegmentKind::quad: out.segments.push_back(s); cur = s.p1; break;
      case SegmentKind::cubic: out.segments.push_back(s); cur = s.p2; break;
      case SegmentKind::arc: {
        const std::vector<Cubic> cubics = arc_to_cubics(cur, s);
        for (const Cubic& c : cubics) out.cubic_to(c.c1, c.c2, c.end);
        // An arc that yields no cubics must still reach its end point, or the next segment would
        // start from the wrong place.
        if (cubics.empty()) out.line_to(s.p0);
        cur = s.p0;
        break;
      }
      case SegmentKind::close: out.segments.push_back(s); cur = start; break;
    }
  }
  return out;
}

bool has_segments(const PathData& path) { return !path.segments.empty(); }

}  // namespace

PathData roughen_path(const PathData& path, std::uint32_t seed, double segment_length, double deviation) {
  PathData out;
  if (!has_segments(path) || !(segment_length > 0) || !finite(segment_length) || !(deviation > 0) ||
      !finite(deviation)) {
    return out;
  }
  long budget = kMaxSamples;
  for (const Contour& c : measure(path)) {
    if (segment_length * 3 > c.length) {
      append_contour(c, out);
      continue;
    }
    long n = std::lround(c.length / segment_length);
    n = std::min(n, budget);
    if (n <= 0) break;
    budget -= n;
    // The step is adjusted to fit a whole number of times: length 100 with segment_length 12 gives
    // n = 8 and delta = 12.5. When the budget cuts n, delta grows, so the points still span the
    // contour.
    const double delta = c.length / static_cast<double>(n);
    double along = 0;
    // A closed contour starts half a step in and draws one line fewer, leaving the last gap to the
    // close: in the example 8 points run from 6.25 to 93.75. An open one gets 9 points, from 0 to
    // 100.
    if (c.closed) {
      --n;
      along += delta / 2;
    }
    // The contour's length joins the seed so that equal seeds on different
    // contours still differ.
    Jitter jitter(seed ^ static_cast<std::uint32_t>(std::llround(std::min(c.length, 4e9))));
    // Shifts the point at d along the normal by at most deviation to either side. Each call uses
    // up one number, so the order of calls decides the shape.
    auto perturbed = [&](double d) {
      Point p, t;
      pos_tan(c, d, &p, &t);
      const double k = jitter.next() * deviation;
      return Point{p.x - t.y * k, p.y + t.x * k};
    };
    out.move_to(perturbed(along));
    while (--n >= 0) {
      along += delta;
      out.line_to(perturbed(along));
    }
    if (c.closed) out.close();
  }
  return out;
}

PathData round_path_corners(const PathData& path, double radius) {
  PathData out;
  if (!has_segments(path) || !(radius > 0) || !finite(radius)) return out;
  const PathData src = without_arcs(path);
  // Walks the path as lines and curves, each closed contour with its closing
  // line, rounding each line-to-line join.
  Point move{}, last_corner{}, first_step{}, step{};
  // prev_valid tells whether the output has a current point to draw from. It is false after a
  // closed contour's move, because the output must start one step past the first corner, and that
  // step is known only once the first line is seen.
  bool closed = false, prev_valid = true;
  SegmentKind prev = SegmentKind::close;
  bool prev_none = true;
  Point cur{};
  // Sets step to the offset from a toward b: radius long, or half the segment when that is at most
  // twice the radius. False then tells line() that the two roundings meet in the middle with no
  // straight part between. Equal points take the half branch, so the division below has a nonzero
  // dist.
  auto compute_step = [&](Point a, Point b) {
    const double dist = distance(a, b);
    step = {b.x - a.x, b.y - a.y};
    if (dist <= radius * 2) {
      step = {step.x * 0.5, step.y * 0.5};
      return false;
    }
    step = {step.x * radius / dist, step.y * radius / dist};
    return true;
  };
  auto line = [&](Point a, Point b) {
    const bool draw = compute_step(a, b);
    if (!prev_valid) {
      out.move_to({move.x + step.x, move.y + step.y});
      prev_valid = true;
    } else {
      // Rounds the corner at a by using it as the control point. On the first line of an open
      // contour the output already stands at a, so this comes out straight.
      out.segments.push_back({SegmentKind::quad, a, {a.x + step.x, a.y + step.y}, {}});
    }
    if (draw) out.line_to({b.x - step.x, b.y - step.y});
    last_corner = b;
    prev_valid = true;
  };
  // Whether the contour that starts at segment i ends with a close.
  auto contour_closed = [&](std::size_t i) {
    for (std::size_t j = i + 1; j < src.segments.size(); ++j) {
      if (src.segments[j].kind == SegmentKind::move) return false;
      if (src.segments[j].kind == SegmentKind::close) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < src.segments.size(); ++i) {
    const PathSegment& s = src.segments[i];
    SegmentKind verb = s.kind;
    switch (s.kind) {
      case SegmentKind::move:
        // line() stops a step short of its end to leave room for rounding; an open contour has no
        // corner there, so the remainder is drawn now.
        if (!prev_none && prev == SegmentKind::line) out.line_to(last_corner);
        closed = contour_closed(i);
        if (closed) {
          move = s.p0;
          prev_valid = false;
        } else {
          out.move_to(s.p0);
          prev_valid = true;
        }
        cur = s.p0;
        first_step = {};
        break;
      case SegmentKind::line:
        line(cur, s.p0);
        cur = s.p0;
        break;
      case SegmentKind::quad:
      case SegmentKind::cubic: {
        if (!prev_valid) {
          out.move_to(cur);
          prev_valid = true;
        }
        out.segments.push_back(s);
        cur = segment_end(s);
        last_corner = cur;
        first_step = {};
        break;
      }
      case SegmentKind::arc:
        break;
      case SegmentKind::close:
        // The closing line joins the walk as an ordinary line.
        if (cur.x != move.x || cur.y != move.y) line(cur, move);
        // For a 10 by 10 square from the origin, first side along x and radius 2, the output
        // starts at (2, 0) and the closing line ends at (0, 2); this quadratic over (0, 0) leads
        // back to (2, 0).
        if (first_step.x != 0 || first_step.y != 0) {
          out.segments.push_back(
              {SegmentKind::quad, last_corner, {last_corner.x + first_step.x, last_corner.y + first_step.y}, {}});
        }
        out.close();
        prev_valid = false;
        cur = move;
        break;
    }
    // The first join of a closed contour is rounded when it closes.
    if (!prev_none && prev == SegmentKind::move) first_step = verb == SegmentKind::line ? step : Point{};
    prev = verb;
    prev_none = false;
  }
  if (prev_valid && !prev_none && prev == SegmentKind::line) out.line_to(last_corner);
  if (out.segments.size() < 2) return {};
  return out;
}

PathData trim_path(const PathData& path, bool complement, double start, double stop) {
  PathData out;
  if (!has_segments(path) || !finite(start) || !finite(stop)) return out;
  // The fractions are single precision, as the commands' dialogs keep them.
  float lo = static_cast<float>(start);
  float hi = static_cast<float>(stop);
  // Keeping the whole path gives an empty result, not a copy, so callers cannot read empty as
  // "everything was cut away".
  if (lo <= 0 && hi >= 1 && !complement) return out;
  lo = std::max(lo, 0.0f);
  hi = std::min(hi, 1.0f);
  if (!(hi > lo)) return out;
  const std::vector<Contour> contours = measure(path);
  double total = 0;
  for (const Contour& c : contours) total += c.length;
  // d0 and d1 run along all contours laid end to end. With lengths 100 and 50, the range 75 to 135
  // takes 75 to 100 of the first and -25 to 35 of the second, which contour_segment clamps to 0 to
  // 35.
  auto add_segments = [&](double d0, double d1) {
    double offset = 0;
    for (const Contour& c : contours) {
      const double next = offset + c.length;
      if (d0 < next) {
        contour_segment(c, d0 - offset, d1 - offset, out);
        if (d1 <= next) break;
      }
      offset = next;
    }
  };
  const double arc_start = total * lo;
  const double arc_stop = total * hi;
  if (!complement) {
    add_segments(arc_start, arc_stop);
  } else {
    // The complement is two separate runs, before and after the range; they are not joined, even
    // on a closed contour.
    if (arc_start > 0) add_segments(0, arc_start);
    if (arc_stop < total) add_segments(arc_stop, total);
  }
  return out;
}

PathData hatch_path(const PathData& path, bool evenodd, double angle, double spacing) {
  PathData out;
  if (!has_segments(path) || !(spacing > 0) || !finite(spacing) || !finite(angle)) return out;
  // Lattice space: x in quarter units along the lines, y in line spacings.
  const Mat3 lattice = Mat3::rotate(angle) * Mat3::scale(0.25, spacing);
  // The inverse carries the outline into lattice space, where hatch lines are horizontal and one
  // unit apart; finished lines go back through lattice.
  const std::optional<Mat3> inverse = renderer::inverse_of(lattice);
  if (!inverse) return out;
  std::vector<Polyline> rings = flatten(path, 0.05);
  Rect box;
  for (Polyline& ring : rings) {
    for (Point& p : ring) {
      p = inverse->apply(p);
      box.add(p);
    }
  }
  if (box.empty() || !finite(box.x0) || !finite(box.x1) || !finite(box.y0) || !finite(box.y1)) return out;
  // Rows lie at half-integer y, so rounding the box picks those inside it: y from 0.3 to 3.7 gives
  // rows at 0.5, 1.5, 2.5 and 3.5.
  const double row0 = std::round(box.y0);
  const double row1 = std::round(box.y1);
  if (row1 - row0 > kMaxHatchRows || std::round(box.x1) - std::round(box.x0) < 1) return out;
  struct Crossing {
    double x;
    int winding;
  };
  // Edges by their lowest y, each ring closed for filling; a row visits only
  // the edges that span it.
  struct RingEdge {
    Point a, b;
    double lo, hi;
  };
  std::vector<RingEdge> edges;
  for (const Polyline& ring : rings) {
    const std::size_t n = ring.size();
    if (n < 2) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const Point a = ring[i];
      const Point b = ring[(i + 1) % n];
      // Horizontal edges are left out: they cross no row and would divide by zero in the crossing
      // formula.
      if (a.y != b.y) edges.push_back({a, b, std::min(a.y, b.y), std::max(a.y, b.y)});
    }
  }
  // The order lets next_edge move forward once over all rows. edges must not grow after this,
  // since active holds pointers into it.
  std::sort(edges.begin(), edges.end(), [](const RingEdge& p, const RingEdge& q) { return p.lo < q.lo; });
  std::vector<const RingEdge*> active;
  std::size_t next_edge = 0;
  std::vector<Crossing> crossings;
  for (double v = row0; v < row1; ++v) {
    const double y = v + 0.5;
    while (next_edge < edges.size() && edges[next_edge].lo <= y) active.push_back(&edges[next_edge++]);
    // An edge counts from its lower end up to, but not including, its upper end, so a row exactly
    // through the vertex between two rising edges gets one crossing, not two.
    active.erase(std::remove_if(active.begin(), active.end(), [&](const RingEdge* e) { return e->hi <= y; }),
                 active.end());
    crossings.clear();
    for (const RingEdge* e : active) {
      const Point a = e->a, b = e->b;
      if ((a.y <= y) == (b.y <= y)) continue;
      crossings.push_back({a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), b.y > a.y ? 1 : -1});
    }
    if (crossings.size() < 2) continue;
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    int wind = 0;
    double run_start = 0;
    bool inside = false;
    auto emit = [&](double xa, double xb) {
      // Cells whose centre lies inside the run.
      const double u0 = std::ceil(xa - 0.5);
      const double u1 = std::ceil(xb - 0.5);
      if (u1 - u0 > 1) {
        out.move_to(lattice.apply({u0 + 0.5, y}));
        out.line_to(lattice.apply({u1 + 0.5, y}));
      }
    };
    // Rings are closed, so the windings of a row add up to 0 and a crossing ends the last run;
    // nothing is left to emit after the loop.
    for (const Crossing& c : crossings) {
      wind += c.winding;
      const bool now = evenodd ? (wind & 1) != 0 : wind != 0;
      if (now && !inside) run_start = c.x;
      if (!now && inside) emit(run_start, c.x);
      inside = now;
    }
  }
  return out;
}

PathData pattern_along_path(const PathData& path, const PathData& stamp, int style, bool /*evenodd*/,
                            double advance, double phase) {
  PathData out;
  if (!has_segments(path) || !has_segments(stamp) || !(advance > 0) || !finite(advance) || !finite(phase)) {
    return out;
  }
  // The phase becomes the distance of the first stamp from a contour's start.
  double offset = phase;
  // With advance 10, a phase of 3 gives offset 7, -3 gives 3, and 23 gives 7 through the
  // remainder. Phase 0 gives 10, which the last test turns into 0.
  if (offset < 0) {
    offset = -offset;
    if (offset > advance) offset = std::fmod(offset, advance);
  } else {
    if (offset > advance) offset = std::fmod(offset, advance);
    offset = advance - offset;
  }
  if (offset >= advance) offset = 0;
  // Bending moves points one by one, which suits lines and Bézier curves but not an arc's radii,
  // so arcs are replaced first, once for all stamps.
  const PathData shape = without_arcs(stamp);
  long budget = kMaxSamples;
  for (const Contour& c : measure(path)) {
    // The distance restarts at offset on each contour, while the budget is shared by all of them.
    for (double d = offset; d < c.length && budget > 0; d += advance, --budget) {
      Point pos, tan;
      pos_tan(c, d, &pos, &tan);
      if (style == 1) {
        const Mat3 m{tan.x, tan.y, -tan.y, tan.x, pos.x, pos.y};
        PathData placed = transform_path(shape, m);
        out.segments.insert(out.segments.end(), placed.segments.begin(), placed.segments.end());
      } else if (style == 2) {
        // Each point (x, y) goes to the path's point at d + x, moved y along
        // the normal there; a line becomes a quadratic over its bent middle.
        auto bend = [&](Point p) {
          // pos_tan clamps the distance, so parts of a stamp that reach past an end of the contour
          // gather at that end.
          Point q, t;
          pos_tan(c, d + p.x, &q, &t);
          return Point{q.x - t.y * p.y, q.y + t.x * p.y};
        };
        Point cur{}, start{};
        for (const PathSegment& s : shape.segments) {
          switch (s.kind) {
            case SegmentKind::move: out.move_to(bend(s.p0)); cur = start = s.p0; break;
            case SegmentKind::line:
              out.segments.push_back({SegmentKind::quad, bend(lerp(cur, s.p0, 0.5)), bend(s.p0), {}});
              cur = s.p0;
              break;
            case SegmentKind::quad:
              out.segments.push_back({SegmentKind::quad, bend(s.p0), bend(s.p1), {}});
              cur = s.p1;
              break;
            case SegmentKind::cubic:
              out.cubic_to(bend(s.p0), bend(s.p1), bend(s.p2));
              cur = s.p2;
              break;
            case SegmentKind::arc: break;
            case SegmentKind::close: out.close(); cur = start; break;
          }
        }
      } else {
        PathData placed = transform_path(shape, Mat3::translate(pos.x, pos.y));
        out.segments.insert(out.segments.end(), placed.segments.begin(), placed.segments.end());
      }
    }
  }
  return out;
}

}  // namespace svgscene
