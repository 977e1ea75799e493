#include "vector-engine/effects/stroke_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "platform/set_error.h"
#include "vector-engine/geometry/curve_clipper.h"
#include "vector-engine/geometry/path_ops.h"

namespace svgscene {

namespace {

constexpr double kPi = std::numbers::pi;

Point add(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point mul(Point a, double k) { return {a.x * k, a.y * k}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

// Every point of the outline is made by this one expression, so that points
// that bands, joins and caps share are equal to the last bit.
Point aside(Point at, Point normal, double distance) { return add(at, mul(normal, distance)); }

// Direction of travel for a unit left normal (-dy, dx).
Point travel(Point normal) { return {normal.y, -normal.x}; }

struct StrokeStyle {
  double half = 0;
  LineCap cap = LineCap::butt;
  LineJoin join = LineJoin::miter;
  double miter_limit = 4;
};

// Unit left normals of a piece (a line or a cubic) at its two ends.
Point start_normal(const CurvePiece& p) {
  if (p.kind == PieceKind::line) {
    const Point d = sub(p.curve.end, p.curve.start);
    const double l = std::hypot(d.x, d.y);
    return {-d.y / l, d.x / l};
  }
  return cubic_normal(p.curve, 0);
}

Point end_normal(const CurvePiece& p) {
  return p.kind == PieceKind::line ? start_normal(p) : cubic_normal(p.curve, 1);
}

double signed_area(const std::vector<Point>& points) {
  double sum = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point a = points[i];
    const Point b = points[(i + 1) % points.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2;
}

// Builds the rings whose union is the stroke: a band along each segment
// (strips of quads between neighbouring samples, single triangles where the
// inner side folds back), wedges at the joins, caps and dots.
class StrokeBuilder {
 public:
  StrokeBuilder(CurveClipper& clipper, const StrokeStyle& style, double tolerance, int operand)
      : clipper_(clipper), style_(style), tolerance_(tolerance), operand_(operand) {}

  void add_path(const PathPieces& path) {
    for (std::size_t s = 0; s < path.subpath_starts.size(); ++s) {
      const std::size_t first = path.subpath_starts[s];
      const std::size_t last = s + 1 < path.subpath_starts.size() ? path.subpath_starts[s + 1] : path.pieces.size();
      if (first == last) continue;
      for (std::size_t i = first; i < last; ++i) {
        band(path.pieces[i]);
        if (i + 1 < last) join(path.pieces[i], path.pieces[i + 1]);
      }
      if (path.closed[s]) {
        join(path.pieces[last - 1], path.pieces[first]);
      } else {
        start_cap(path.pieces[first]);
        end_cap(path.pieces[last - 1]);
      }
    }
    for (const Point& p : path.lone_points) lone_point(p);
  }

  // The offset of one closed contour by `o` along its left normals as a
  // single ring: the pieces' offsets, joined where they part (on the outer
  // side of a turn) and led through the corner where they overlap, whose
  // loops then wind the right way for a positive fill. `centre` receives
  // the contour's own samples. False where an offset folds back (a curve
  // tighter than the distance, or a cusp): one ring cannot follow that.
  bool offset_contour(const std::vector<CurvePiece>& contour, double o, std::vector<Point>& centre) {
    RingBuilder ring;
    const std::size_t count = contour.size();
    for (std::size_t i = 0; i < count; ++i) {
      const CurvePiece& piece = contour[i];
      if (piece.kind == PieceKind::line) {
        const Point n = start_normal(piece);
        const Point a = aside(piece.curve.start, n, o);
        centre.push_back(piece.curve.start);
        ring.point(a, line(a, aside(piece.curve.end, n, o)), 0, 1);
      } else if (!offset_cubic(piece.curve, o, ring, centre)) {
        return false;
      }
      contour_join(piece, contour[(i + 1) % count], o, ring);
    }
    clipper_.add_ring(operand_, std::move(ring.ring));
    return true;
  }

 private:
  struct RingBuilder {
    TracedRing ring;
    void point(Point p, std::int32_t piece = -1, double t0 = 0, double t1 = 0) {
      ring.points.push_back(p);
      ring.edges.push_back({piece, t0, t1});
    }
  };

  std::int32_t line(Point a, Point b) { return clipper_.add_piece(CurvePiece::line(a, b)); }

  // A circular arc of the stroke's half width round `at`, from `from` (at
  // angle `start`) by `sweep` to `to`; the band's own corner points are used
  // at its ends so that neighbouring rings meet exactly.
  void arc(RingBuilder& ring, Point at, double start, double sweep, Point from, Point to) {
    const std::int32_t id = clipper_.add_piece(CurvePiece::arc(at, style_.half, start, sweep));
    const int n = clipper_.piece(id).steps(tolerance_);
    for (int k = 0; k < n; ++k) {
      const double t0 = static_cast<double>(k) / n;
      ring.point(k == 0 ? from : clipper_.piece(id).point(t0), id, t0, static_cast<double>(k + 1) / n);
    }
    ring.point(to);
  }

  // Adds a ring with positive orientation, so that the nonzero union of all
  // rings is the union of their areas.
  void finish(RingBuilder& b) {
    TracedRing& r = b.ring;
    if (signed_area(r.points) < 0) {
      const std::size_t n = r.points.size();
      TracedRing reversed;
      reversed.points.assign(r.points.rbegin(), r.points.rend());
      reversed.edges.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        const TracedEdge& e = r.edges[i + 1 < n ? n - 2 - i : n - 1];
        reversed.edges[i] = {e.piece, e.t1, e.t0};
      }
      clipper_.add_ring(operand_, std::move(reversed));
      return;
    }
    clipper_.add_ring(operand_, std::move(r));
  }

  void band(const CurvePiece& centre) {
    const double h = style_.half;
    if (centre.kind == PieceKind::line) {
      const Point a = centre.curve.start;
      const Point b = centre.curve.end;
      const Point n = start_normal(centre);
      const Point ra = aside(a, n, -h), rb = aside(b, n, -h), lb = aside(b, n, h), la = aside(a, n, h);
      RingBuilder r;
      r.point(ra, line(ra, rb), 0, 1);
      r.point(rb, line(rb, lb), 0, 1);
      r.point(lb, line(lb, la), 0, 1);
      r.point(la, line(la, ra), 0, 1);
      finish(r);
      return;
    }
    const Cubic& c = centre.curve;
    const std::int32_t left = clipper_.add_piece(CurvePiece::offset_of(c, h));
    const std::int32_t right = clipper_.add_piece(CurvePiece::offset_of(c, -h));
    const int n = clipper_.piece(left).steps(tolerance_);
    std::vector<double> t(static_cast<std::size_t>(n) + 1);
    std::vector<Point> l(t.size()), r(t.size()), normal(t.size());
    for (int i = 0; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      t[k] = static_cast<double>(i) / n;
      normal[k] = cubic_normal(c, t[k]);
      const Point at = cubic_point(c, t[k]);
      l[k] = aside(at, normal[k], h);
      r[k] = aside(at, normal[k], -h);
    }
    auto regular = [&](std::size_t i) {
      return cross(sub(r[i + 1], r[i]), sub(l[i + 1], r[i])) > 0 && cross(sub(l[i + 1], r[i]), sub(l[i], r[i])) > 0;
    };
    auto strip = [&](std::size_t from, std::size_t to) {
      if (to <= from) return;
      RingBuilder ring;
      for (std::size_t i = from; i < to; ++i) ring.point(r[i], right, t[i], t[i + 1]);
      ring.point(r[to], line(r[to], l[to]), 0, 1);
      for (std::size_t i = to; i > from; --i) ring.point(l[i], left, t[i], t[i - 1]);
      ring.point(l[from], line(l[from], r[from]), 0, 1);
      finish(ring);
    };
    std::size_t from = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
      if (dot(normal[i], normal[i + 1]) < 0) cusp(c, t[i], t[i + 1]);
      if (regular(i)) continue;
      strip(from, i);
      // Where the inner side folds back, the quad's two triangles cover the
      // band between the samples.
      RingBuilder first;
      first.point(r[i], right, t[i], t[i + 1]);
      first.point(r[i + 1]);
      first.point(l[i + 1]);
      finish(first);
      RingBuilder second;
      second.point(r[i]);
      second.point(l[i + 1], left, t[i + 1], t[i]);
      second.point(l[i]);
      finish(second);
      from = i + 1;
    }
    strip(from, static_cast<std::size_t>(n));
  }

  // The offset of a cubic sampled as its flattening steps, checking that it
  // runs the same way as the curve between every two samples.
  // Where two pieces meet: the normals either side, how far the path turns
  // there and the side of its outer edge (the right one of a left turn).
  struct Corner {
    Point at, n_in, n_out;
    double turn, side;
  };
  static Corner corner(const CurvePiece& before, const CurvePiece& after) {
    const Point n_in = end_normal(before);
    const Point n_out = start_normal(after);
    const Point d_in = travel(n_in);
    const Point d_out = travel(n_out);
    return {before.curve.end, n_in, n_out, std::atan2(std::fabs(cross(d_in, d_out)), dot(d_in, d_out)),
            cross(d_in, d_out) > 0 ? -1.0 : 1.0};
  }

  // A miter's two edges out to its tip, when the turn keeps it within the
  // limit; false for a bevel.
  bool miter(RingBuilder& ring, Point at, Point o_in, Point o_out, double turn, Point a, Point b) {
    const double half_turn = std::cos(turn / 2);
    if (!(turn < kPi && half_turn > 0 && 1 / half_turn <= style_.miter_limit)) return false;
    const Point bisector = add(o_in, o_out);
    const double l = std::hypot(bisector.x, bisector.y);
    const Point tip = aside(at, {bisector.x / l, bisector.y / l}, style_.half / half_turn);
    ring.point(a, line(a, tip), 0, 1);
    ring.point(tip, line(tip, b), 0, 1);
    return true;
  }

  bool offset_cubic(const Cubic& c, double o, RingBuilder& ring, std::vector<Point>& centre) {
    const std::int32_t id = clipper_.add_piece(CurvePiece::offset_of(c, o));
    const int n = clipper_.piece(id).steps(tolerance_);
    Point at = c.start, normal = cubic_normal(c, 0), off = aside(at, normal, o);
    for (int k = 0; k < n; ++k) {
      const double t0 = static_cast<double>(k) / n, t1 = static_cast<double>(k + 1) / n;
      centre.push_back(at);
      ring.point(off, id, t0, t1);
      const Point next_at = cubic_point(c, t1), next_normal = cubic_normal(c, t1);
      const Point next_off = aside(next_at, next_normal, o);
      if (!(dot(normal, next_normal) > 0) || !(dot(sub(next_off, off), sub(next_at, at)) > 0)) return false;
      at = next_at;
      normal = next_normal;
      off = next_off;
    }
    return true;
  }

  // Between two pieces of an offset contour: the join where the offsets
  // part, the corner itself where they overlap; the next piece's first
  // point closes the last edge added here.
  void contour_join(const CurvePiece& before, const CurvePiece& after, double o, RingBuilder& ring) {
    const double h = style_.half;
    const auto [at, n_in, n_out, turn, side] = corner(before, after);
    if (!(turn > 1e-9)) return;
    const Point a = aside(at, n_in, o);
    const Point b = aside(at, n_out, o);
    if ((o > 0) != (side > 0)) {
      ring.point(a, line(a, at), 0, 1);
      ring.point(at, line(at, b), 0, 1);
      return;
    }
    const Point o_in = mul(n_in, side);
    const Point o_out = mul(n_out, side);
    switch (style_.join) {
      case LineJoin::round: {
        const double start = std::atan2(o_in.y, o_in.x);
        const std::int32_t id =
            clipper_.add_piece(CurvePiece::arc(at, h, start, std::atan2(cross(o_in, o_out), dot(o_in, o_out))));
        const int n = clipper_.piece(id).steps(tolerance_);
        for (int k = 0; k < n; ++k) {
          const double t0 = static_cast<double>(k) / n;
          ring.point(k == 0 ? a : clipper_.piece(id).point(t0), id, t0, static_cast<double>(k + 1) / n);
        }
        return;
      }
      case LineJoin::miter: {
        if (miter(ring, at, o_in, o_out, turn, a, b)) return;
        [[fallthrough]];
      }
      case LineJoin::bevel:
        ring.point(a, line(a, b), 0, 1);
        return;
    }
  }

  // A cusp inside a cubic: the stroke turns round it like a round join.
  void cusp(const Cubic& c, double a, double b) {
    for (int k = 0; k < 40; ++k) {
      const double m1 = a + (b - a) / 3;
      const double m2 = b - (b - a) / 3;
      const Point d1 = cubic_derivative(c, m1);
      const Point d2 = cubic_derivative(c, m2);
      if (dot(d1, d1) < dot(d2, d2)) {
        b = m2;
      } else {
        a = m1;
      }
    }
    disc(cubic_point(c, (a + b) / 2));
  }

  void disc(Point at) {
    const std::int32_t arc = clipper_.add_piece(CurvePiece::arc(at, style_.half, 0, 2 * kPi));
    RingBuilder ring;
    clipper_.trace(arc, 0, 1, tolerance_, ring.ring);
    finish(ring);
  }

  void join(const CurvePiece& before, const CurvePiece& after) {
    const double h = style_.half;
    const auto [at, n_in, n_out, turn, side] = corner(before, after);
    if (!(turn > 1e-9)) return;
    const Point o_in = mul(n_in, side);
    const Point o_out = mul(n_out, side);
    const Point a = aside(at, n_in, side * h);
    const Point b = aside(at, n_out, side * h);
    RingBuilder ring;
    ring.point(at);
    switch (style_.join) {
      case LineJoin::round: {
        arc(ring, at, std::atan2(o_in.y, o_in.x), std::atan2(cross(o_in, o_out), dot(o_in, o_out)), a, b);
        break;
      }
      case LineJoin::miter: {
        if (miter(ring, at, o_in, o_out, turn, a, b)) {
          ring.point(b);
          break;
        }
        [[fallthrough]];
      }
      case LineJoin::bevel:
        ring.point(a, line(a, b), 0, 1);
        ring.point(b);
        break;
    }
    finish(ring);
  }

  void start_cap(const CurvePiece& first) {
    const Point at = first.curve.start;
    const Point n = start_normal(first);
    cap(at, n, mul(travel(n), -1), aside(at, n, style_.half), aside(at, n, -style_.half));
  }

  void end_cap(const CurvePiece& last) {
    const Point at = last.curve.end;
    const Point n = end_normal(last);
    cap(at, mul(n, -1), travel(n), aside(at, n, -style_.half), aside(at, n, style_.half));
  }

  // A cap beyond `at` in direction `out`, from point `from` (at + h·from_normal)
  // round to `to`, the band's two corners there.
  void cap(Point at, Point from_normal, Point out, Point from, Point to) {
    const double h = style_.half;
    RingBuilder ring;
    switch (style_.cap) {
      case LineCap::butt: return;
      case LineCap::square: {
        const Point far_from = aside(from, out, h);
        const Point far_to = aside(to, out, h);
        ring.point(from, line(from, far_from), 0, 1);
        ring.point(far_from, line(far_from, far_to), 0, 1);
        ring.point(far_to, line(far_to, to), 0, 1);
        ring.point(to);
        break;
      }
      case LineCap::round: {
        arc(ring, at, std::atan2(from_normal.y, from_normal.x), kPi, from, to);
        break;
      }
    }
    finish(ring);
  }

  // A subpath of no length: a disc or an upright square under those caps.
  void lone_point(Point at) {
    const double h = style_.half;
    if (style_.cap == LineCap::round) {
      disc(at);
    } else if (style_.cap == LineCap::square) {
      const Point corners[4] = {{at.x - h, at.y - h}, {at.x + h, at.y - h}, {at.x + h, at.y + h}, {at.x - h, at.y + h}};
      RingBuilder ring;
      for (int k = 0; k < 4; ++k) ring.point(corners[k], line(corners[k], corners[(k + 1) % 4]), 0, 1);
      finish(ring);
    }
  }

  CurveClipper& clipper_;
  StrokeStyle style_;
  double tolerance_;
  int operand_;
};

bool segments_meet(Point a, Point b, Point c, Point d) {
  const double d1 = cross(sub(b, a), sub(c, a)), d2 = cross(sub(b, a), sub(d, a));
  const double d3 = cross(sub(d, c), sub(a, c)), d4 = cross(sub(d, c), sub(b, c));
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto on = [](Point p, Point q, Point r, double side) {
    return side == 0 && std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  return on(a, b, c, d1) || on(a, b, d, d2) || on(c, d, a, d3) || on(c, d, b, d4);
}

// Whether the closed polygon neither crosses nor touches itself, nor turns
// straight back along an edge. Edges are swept in order of their left end,
// so each is tested only against those its x range overlaps.
bool simple_polygon(const std::vector<Point>& p) {
  const std::size_t n = p.size();
  if (n < 3) return false;
  auto at = [&](std::size_t i) { return p[i < n ? i : i - n]; };
  std::vector<std::pair<double, std::size_t>> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = {std::min(at(i).x, at(i + 1).x), i};
  std::sort(order.begin(), order.end());
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k].second;
    const Point a = at(i), b = at(i + 1);
    const double right = std::max(a.x, b.x);
    for (std::size_t m = k + 1; m < n && order[m].first <= right; ++m) {
      const std::size_t j = order[m].second;
      const Point c = at(j), d = at(j + 1);
      if ((j + 1) % n == i || (i + 1) % n == j) {
        // Neighbours share a corner; they only fail by folding back on each other.
        const Point shared = (i + 1) % n == j ? b : a;
        const Point u = (i + 1) % n == j ? sub(a, shared) : sub(b, shared);
        const Point v = (i + 1) % n == j ? sub(d, shared) : sub(c, shared);
        if (cross(u, v) == 0 && dot(u, v) > 0) return false;
        continue;
      }
      if (segments_meet(a, b, c, d)) return false;
    }
  }
  return true;
}

// The contour drawn the other way round.
std::vector<CurvePiece> reversed_contour(const std::vector<CurvePiece>& contour) {
  std::vector<CurvePiece> out;
  out.reserve(contour.size());
  for (auto it = contour.rbegin(); it != contour.rend(); ++it) {
    const Cubic& c = it->curve;
    out.push_back(it->kind == PieceKind::line ? CurvePiece::line(c.end, c.start)
                                              : CurvePiece::cubic({c.end, c.c2, c.c1, c.start}));
  }
  return out;
}

// A single closed contour that does not cross itself is grown or shrunk by
// one ring of offsets; false when the path is not such a contour or the
// ring cannot follow it, and the caller unites it with its stroke instead.
bool offset_simple_contour(const PathPieces& pieces, const StrokeStyle& style, double distance, double tolerance,
                           double fit, PathData* out, std::string* error) {
  if (pieces.subpath_starts.size() != 1 || !pieces.closed[0] || !pieces.lone_points.empty()) return false;
  for (const CurvePiece& p : pieces.pieces) {
    if (p.kind != PieceKind::line && p.kind != PieceKind::cubic) return false;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::vector<CurvePiece> contour = attempt == 0 ? pieces.pieces : reversed_contour(pieces.pieces);
    CurveClipper clipper;
    clipper.set_fit_tolerance(fit);
    std::vector<Point> centre;
    // Growing moves a contour that turns left (positive area) to its right.
    if (!StrokeBuilder(clipper, style, tolerance, 0).offset_contour(contour, -distance, centre)) return false;
    const double area = signed_area(centre);
    if (!(std::fabs(area) > 0)) return false;
    if (area < 0) continue;
    if (!simple_polygon(centre)) return false;
    return clipper.run(ClipOperation::unite, FillRule::positive, FillRule::positive, tolerance, out, error);
  }
  return false;
}

// The size of the stroke's outline: the path's bounds and the joins' reach.
double stroke_extent(const PathData& path, const StrokeStyle& style) {
  const Rect bounds = path_bounds(path);
  const double reach = style.half * std::max(1.0, style.join == LineJoin::miter ? style.miter_limit : 1.0);
  return (bounds.empty() ? 0 : std::max(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0)) + 2 * reach;
}

// Offset curves are fitted: within a ten-thousandth of the extent, and
// within a fifth of a percent of a thin stroke's width.
double stroke_fit_tolerance(double extent, const StrokeStyle& style) {
  return std::min(extent * 1e-4, style.half * 2e-3);
}

// The flattening tolerance for a stroke of the path, and whether any
// flattening fits the point budget.
double stroke_tolerance(const PathData& path, const PathPieces& pieces, const StrokeStyle& style,
                        CurveClipper& clipper, std::string* error) {
  const double extent = stroke_extent(path, style);
  clipper.set_fit_tolerance(stroke_fit_tolerance(extent, style));
  return clip_tolerance(
      extent,
      [&](double t) {
        const std::size_t round_steps =
            static_cast<std::size_t>(CurvePiece::arc({}, style.half, 0, 2 * kPi).steps(t));
        std::size_t n = 0;
        for (const CurvePiece& p : pieces.pieces) {
          n += p.kind == PieceKind::line ? 8 : 2 * static_cast<std::size_t>(CurvePiece::offset_of(p.curve, style.half).steps(t)) + 4;
          n += style.join == LineJoin::round ? round_steps / 2 + 2 : 4;
        }
        n += (pieces.subpath_starts.size() + pieces.lone_points.size()) * (round_steps + 4);
        return n;
      },
      error);
}

bool check_stroke_input(const PathData& path, double width, std::string* error) {
  if (!check_clip_coordinates(path, "path", error)) return false;
  if (!(std::fabs(width) < kMaxClipCoordinate)) {
    platform::set_error(error, "The stroke is too wide to outline precisely.");
    return false;
  }
  return true;
}

}  // namespace

LineCap line_cap(std::string_view text) {
  if (text == "round") return LineCap::round;
  if (text == "square") return LineCap::square;
  return LineCap::butt;
}

LineJoin line_join(std::string_view text) {
  if (text == "round") return LineJoin::round;
  if (text == "bevel") return LineJoin::bevel;
  return LineJoin::miter;
}

PathData stroke_outline(const PathData& path, std::string_view cap, std::string_view join, double width,
                        double miter_limit, std::string* error) {
  if (!(width > 0) || !std::isfinite(width) || path.segments.empty()) return {};
  if (!check_stroke_input(path, width, error)) return {};
  const PathPieces pieces = path_pieces(path);
  if (pieces.pieces.empty() && pieces.lone_points.empty()) return {};
  const StrokeStyle style{width / 2, line_cap(cap), line_join(join), miter_limit > 0 ? miter_limit : 4};
  CurveClipper clipper;
  const double tolerance = stroke_tolerance(path, pieces, style, clipper, error);
  if (!(tolerance > 0)) return {};
  StrokeBuilder(clipper, style, tolerance, 0).add_path(pieces);
  PathData out;
  if (!clipper.run(ClipOperation::unite, FillRule::nonzero, FillRule::nonzero, tolerance, &out, error)) return {};
  return out;
}

PathData offset_by_stroke(const PathData& path, std::string_view join, bool even_odd, double distance,
                          double miter_limit, std::string* error) {
  if (!std::isfinite(distance) || distance == 0 || path.segments.empty()) return {};
  if (!check_stroke_input(path, 2 * distance, error)) return {};
  const PathPieces pieces = path_pieces(path);
  if (pieces.pieces.empty()) return {};
  const StrokeStyle style{std::fabs(distance), LineCap::butt, line_join(join), miter_limit > 0 ? miter_limit : 4};
  CurveClipper clipper;
  const double fine = stroke_tolerance(path, pieces, style, clipper, error);
  if (!(fine > 0)) return {};
  // The result follows the pieces themselves and only its crossings are
  // found on the polygons (then refined on the curves), so the polygons need
  // be no finer than the offsets' fit; finer ones only multiply the crossings
  // Clipper sorts where the bands overlap.
  const double fit = stroke_fit_tolerance(stroke_extent(path, style), style);
  const double tolerance = std::max(fine, fit);
  const bool closed = std::any_of(path.segments.begin(), path.segments.end(),
                                  [](const PathSegment& s) { return s.kind == SegmentKind::close; });
  PathData out;
  std::string failure;
  if (closed && offset_simple_contour(pieces, style, distance, tolerance, fit, &out, &failure)) return out;
  if (!failure.empty()) {
    platform::set_error(error, failure);
    return {};
  }
  bool done = false;
  if (closed) {
    clipper.add_path(0, pieces, tolerance);
    StrokeBuilder(clipper, style, tolerance, 1).add_path(pieces);
    done = clipper.run(distance > 0 ? ClipOperation::unite : ClipOperation::subtract,
                       even_odd ? FillRule::even_odd : FillRule::nonzero, FillRule::nonzero, tolerance, &out, error);
  } else {
    StrokeBuilder(clipper, style, tolerance, 0).add_path(pieces);
    done = clipper.run(ClipOperation::unite, FillRule::nonzero, FillRule::nonzero, tolerance, &out, error);
  }
  return done ? out : PathData{};
}

}  // namespace svgscene
