#include "vector-engine/geometry/curve_clipper.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

#include "platform/set_error.h"

namespace svgscene {

namespace {

namespace cl = ClipperLib;

// Flattening tolerance as a fraction of the outlines' extent.
constexpr double kRelativeTolerance = 1e-5;
// Grid units a traced edge may stray from the input edge it lies on: the
// library rounds crossings to whole units.
constexpr double kOnEdge = 1.5;

Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }

bool same(Point a, Point b) { return a.x == b.x && a.y == b.y; }

// One flattened ring on the grid, with the exact point and the edge of each
// vertex.
struct GridRing {
  cl::Path path;
  std::vector<Point> exact;
  std::vector<TracedEdge> edges;
};

struct VertexRef {
  std::uint32_t ring;
  std::uint32_t index;
};

// An edge of the result traced back to a piece: the parameters at its start
// and end, or piece -1 when it follows none.
struct Trace {
  std::int32_t piece = -1;
  double ta = 0;
  double tb = 0;
};

// Where the result's edges come from: input vertices by grid point, and
// input edges by grid cell for edges that start and end at crossings.
class EdgeIndex {
 public:
  explicit EdgeIndex(const std::vector<GridRing>& rings) : rings_(rings) {
    std::size_t total = 0;
    for (const GridRing& ring : rings) total += ring.path.size();
    std::size_t capacity = 16;
    while (capacity < 2 * total) capacity <<= 1;
    mask_ = capacity - 1;
    heads_.assign(capacity, kNone);
    refs_.reserve(total);
    next_.reserve(total);
    for (std::uint32_t r = 0; r < rings.size(); ++r) {
      for (std::uint32_t i = 0; i < rings[r].path.size(); ++i) {
        const std::size_t slot = slot_of(rings[r].path[i]);
        next_.push_back(heads_[slot]);
        heads_[slot] = static_cast<std::uint32_t>(refs_.size());
        refs_.push_back({r, i});
      }
    }
  }

  // The exact point of an input vertex at p, when p is one.
  bool exact(const cl::IntPoint& p, Point* out) const {
    const std::uint32_t head = heads_[slot_of(p)];
    if (head == kNone) return false;
    *out = rings_[refs_[head].ring].exact[refs_[head].index];
    return true;
  }

  Trace trace(const cl::IntPoint& p, const cl::IntPoint& q) const {
    const Point pp{static_cast<double>(p.X), static_cast<double>(p.Y)};
    const Point qq{static_cast<double>(q.X), static_cast<double>(q.Y)};
    // An edge leaving or reaching a vertex of the input.
    Trace found;
    if (from_vertex(p, qq, &found)) return found;
    if (from_vertex(q, pp, &found)) {
      std::swap(found.ta, found.tb);
      return found;
    }
    return trace_by_cell(pp, qq);
  }

 private:
  static Point point(const GridRing& ring, std::size_t i) {
    return {static_cast<double>(ring.path[i].X), static_cast<double>(ring.path[i].Y)};
  }

  static constexpr std::uint32_t kNone = 0xffffffffu;

  // The input edge at vertex v along which `to` lies, traced from v to `to`.
  bool from_vertex(const cl::IntPoint& v, Point to, Trace* out) const {
    const Point from{static_cast<double>(v.X), static_cast<double>(v.Y)};
    for (std::uint32_t g = heads_[slot_of(v)]; g != kNone; g = next_[g]) {
      const VertexRef& at = refs_[g];
      const GridRing& ring = rings_[at.ring];
      const std::size_t n = ring.path.size();
      const std::size_t prev = (at.index + n - 1) % n;
      double s = 0;
      if (along(from, point(ring, (at.index + 1) % n), to, &s)) {
        const TracedEdge& e = ring.edges[at.index];
        *out = {e.piece, e.t0, e.t0 + (e.t1 - e.t0) * s};
        return true;
      }
      if (along(from, point(ring, prev), to, &s)) {
        const TracedEdge& e = ring.edges[prev];
        *out = {e.piece, e.t1, e.t1 + (e.t0 - e.t1) * s};
        return true;
      }
    }
    return false;
  }

  // The slot of point p in the open-addressed table: the one holding p's
  // chain of vertices, or the empty one where it would go.
  std::size_t slot_of(const cl::IntPoint& p) const {
    std::uint64_t h = static_cast<std::uint64_t>(p.X) * 0x9E3779B97F4A7C15ull ^
                      static_cast<std::uint64_t>(p.Y) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    std::size_t slot = static_cast<std::size_t>(h) & mask_;
    while (heads_[slot] != kNone) {
      const VertexRef& v = refs_[heads_[slot]];
      if (rings_[v.ring].path[v.index] == p) break;
      slot = (slot + 1) & mask_;
    }
    return slot;
  }

  // Whether x lies on the segment from a towards b (beyond a), with its
  // fraction of the way.
  static bool along(Point a, Point b, Point x, double* s) {
    const Point d = sub(b, a);
    const double l2 = dot(d, d);
    if (l2 == 0) return false;
    const Point ax = sub(x, a);
    const double c = cross(d, ax);
    if (c * c > kOnEdge * kOnEdge * l2) return false;
    const double f = dot(ax, d) / l2;
    const double slack = kOnEdge / std::sqrt(l2);
    if (!(f > 0) || f > 1 + slack) return false;
    *s = std::min(f, 1.0);
    return true;
  }

  void build_cells() const {
    built_ = true;
    double total = 0;
    std::size_t count = 0;
    for (const GridRing& ring : rings_) {
      const std::size_t n = ring.path.size();
      for (std::size_t i = 0; i < n; ++i) total += std::hypot(static_cast<double>(ring.path[(i + 1) % n].X - ring.path[i].X),
                                                        static_cast<double>(ring.path[(i + 1) % n].Y - ring.path[i].Y));
      count += n;
    }
    cell_ = std::max(count > 0 ? total / static_cast<double>(count) : 1.0, 64.0);
    for (std::uint32_t r = 0; r < rings_.size(); ++r) {
      const GridRing& ring = rings_[r];
      const std::size_t n = ring.path.size();
      for (std::uint32_t i = 0; i < n; ++i) {
        const Point a = point(ring, i);
        const Point b = point(ring, (i + 1) % n);
        const long long x0 = cell_of(std::min(a.x, b.x));
        const long long x1 = cell_of(std::max(a.x, b.x));
        const long long y0 = cell_of(std::min(a.y, b.y));
        const long long y1 = cell_of(std::max(a.y, b.y));
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 16) {
          long_edges_.push_back({r, i});
          continue;
        }
        for (long long x = x0; x <= x1; ++x) {
          for (long long y = y0; y <= y1; ++y) cells_[cell_key(x, y)].push_back({r, i});
        }
      }
    }
  }

  long long cell_of(double v) const { return static_cast<long long>(std::floor(v / cell_)); }
  static std::uint64_t cell_key(long long x, long long y) {
    return (static_cast<std::uint64_t>(x) << 32) ^ (static_cast<std::uint64_t>(y) & 0xffffffffu);
  }

  // An edge of the result with both ends at crossings lies inside one input
  // edge; find it near the middle.
  Trace trace_by_cell(Point p, Point q) const {
    if (!built_) build_cells();
    const Point mid = lerp(p, q, 0.5);
    auto test = [&](const VertexRef& v, Trace* out) {
      const GridRing& ring = rings_[v.ring];
      const std::size_t n = ring.path.size();
      const Point a = point(ring, v.index);
      const Point b = point(ring, (v.index + 1) % n);
      const Point d = sub(b, a);
      const double l2 = dot(d, d);
      if (l2 == 0) return false;
      for (Point x : {p, q}) {
        const double c = cross(d, sub(x, a));
        if (c * c > kOnEdge * kOnEdge * l2) return false;
      }
      const double sp = std::clamp(dot(sub(p, a), d) / l2, 0.0, 1.0);
      const double sq = std::clamp(dot(sub(q, a), d) / l2, 0.0, 1.0);
      const TracedEdge& e = ring.edges[v.index];
      *out = {e.piece, e.t0 + (e.t1 - e.t0) * sp, e.t0 + (e.t1 - e.t0) * sq};
      return true;
    };
    Trace found;
    auto it = cells_.find(cell_key(cell_of(mid.x), cell_of(mid.y)));
    if (it != cells_.end()) {
      for (const VertexRef& v : it->second) {
        if (test(v, &found)) return found;
      }
    }
    for (const VertexRef& v : long_edges_) {
      if (test(v, &found)) return found;
    }
    return {};
  }

  const std::vector<GridRing>& rings_;
  // Input vertices by grid point: each slot heads a chain through next_.
  std::size_t mask_ = 0;
  std::vector<std::uint32_t> heads_;
  std::vector<VertexRef> refs_;
  std::vector<std::uint32_t> next_;
  mutable bool built_ = false;
  mutable double cell_ = 64;
  mutable std::unordered_map<std::uint64_t, std::vector<VertexRef>> cells_;
  mutable std::vector<VertexRef> long_edges_;
};

// The crossing of two pieces near their parameters, refined by Newton steps
// on both curves: piece a arrives there along a span that starts at
// a_start, piece b leaves along one that ends at b_end. False when it does
// not settle on a crossing within `reach` of the grid's guess (crossings at
// a shallow angle move furthest) or would leave either span.
bool refine_crossing(const CurvePiece& a, double a_start, double* ta, const CurvePiece& b, double b_end, double* tb,
                     Point guess, double reach, Point* at) {
  const double precision = reach * 1e-9;
  double s = *ta;
  double u = *tb;
  for (int k = 0; k < 40; ++k) {
    const Point f = sub(a.point(s), b.point(u));
    if (std::hypot(f.x, f.y) <= precision) break;
    const Point da = a.derivative(s);
    const Point db = b.derivative(u);
    // Solve da·ds − db·du = −f.
    const double det = -da.x * db.y + db.x * da.y;
    if (!(std::fabs(det) > 1e-300)) return false;
    const double ds = (-f.x * -db.y + db.x * -f.y) / det;
    const double du = (da.x * -f.y - -f.x * da.y) / det;
    s = std::clamp(s + ds, 0.0, 1.0);
    u = std::clamp(u + du, 0.0, 1.0);
  }
  const Point pa = a.point(s);
  const Point pb = b.point(u);
  const bool on_a_span = (s - a_start) * (*ta - a_start) >= 0;
  const bool on_b_span = (b_end - u) * (b_end - *tb) >= 0;
  if (!(std::hypot(pa.x - pb.x, pa.y - pb.y) <= precision * 1e3) || !on_a_span || !on_b_span ||
      !(std::hypot(pa.x - guess.x, pa.y - guess.y) <= reach)) {
    return false;
  }
  *ta = s;
  *tb = u;
  *at = lerp(pa, pb, 0.5);
  return true;
}

// Appends a line, extending the path's last line instead when the two run on
// in one direction (collinear vertices the clipping kept).
void append_line(PathData& path, Point to) {
  const std::size_t n = path.segments.size();
  if (n >= 2 && path.segments[n - 1].kind == SegmentKind::line) {
    const Point from = segment_end(path.segments[n - 2]);
    const Point mid = path.segments[n - 1].p0;
    const Point a = sub(mid, from);
    const Point b = sub(to, mid);
    const double scale = std::hypot(a.x, a.y) * std::hypot(b.x, b.y);
    if (path.segments[n - 2].kind != SegmentKind::close && dot(a, b) > 0 &&
        std::fabs(cross(a, b)) <= 1e-12 * scale) {
      path.segments[n - 1].p0 = to;
      return;
    }
  }
  path.line_to(to);
}

}  // namespace

std::int32_t CurveClipper::add_piece(const CurvePiece& piece) {
  pieces_.push_back(piece);
  return static_cast<std::int32_t>(pieces_.size() - 1);
}

void CurveClipper::trace(std::int32_t id, double t0, double t1, double tolerance, TracedRing& ring) const {
  const CurvePiece& p = piece(id);
  const int n = std::max(1, static_cast<int>(std::ceil(p.steps(tolerance) * std::fabs(t1 - t0) - 1e-9)));
  for (int k = 0; k < n; ++k) {
    const double a = t0 + (t1 - t0) * k / n;
    const double b = k + 1 == n ? t1 : t0 + (t1 - t0) * (k + 1) / n;
    ring.points.push_back(p.point(a));
    ring.edges.push_back({id, a, b});
  }
}

void CurveClipper::add_ring(int operand, TracedRing ring) {
  if (ring.points.size() >= 3) rings_[operand == 0 ? 0 : 1].push_back(std::move(ring));
}

void CurveClipper::add_path(int operand, const PathData& path, double tolerance) {
  add_path(operand, path_pieces(path), tolerance);
}

void CurveClipper::add_path(int operand, const PathPieces& pp, double tolerance) {
  std::vector<std::int32_t> ids;
  ids.reserve(pp.pieces.size());
  for (const CurvePiece& p : pp.pieces) ids.push_back(add_piece(p));
  for (std::size_t s = 0; s < pp.subpath_starts.size(); ++s) {
    const std::size_t first = pp.subpath_starts[s];
    const std::size_t last = s + 1 < pp.subpath_starts.size() ? pp.subpath_starts[s + 1] : pp.pieces.size();
    TracedRing ring;
    for (std::size_t i = first; i < last; ++i) trace(ids[i], 0, 1, tolerance, ring);
    if (first < last) {
      const Point start = pp.pieces[first].curve.start;
      const Point end = pp.pieces[last - 1].curve.end;
      if (!same(start, end)) trace(add_piece(CurvePiece::line(end, start)), 0, 1, tolerance, ring);
    }
    add_ring(operand, std::move(ring));
  }
}

bool CurveClipper::run(ClipOperation operation, FillRule subject, FillRule clip, double tolerance, PathData* out,
                       std::string* error) const {
  try {
    return combine(operation, subject, clip, tolerance, out, nullptr, error);
  } catch (const std::bad_alloc&) {
    out->segments.clear();
    platform::set_error(error, "There was not enough memory to combine the outlines.");
    return false;
  }
}

bool CurveClipper::overlaps(FillRule subject, FillRule clip, double tolerance, bool* meets, std::string* error) const {
  *meets = false;
  try {
    return combine(ClipOperation::intersect, subject, clip, tolerance, nullptr, meets, error);
  } catch (const std::bad_alloc&) {
    platform::set_error(error, "There was not enough memory to combine the outlines.");
    return false;
  }
}

bool CurveClipper::combine(ClipOperation operation, FillRule subject, FillRule clip, double tolerance, PathData* out,
                           bool* meets, std::string* error) const {
  if (out != nullptr) {
    out->segments.clear();
    out->ok = true;
  }
  auto fail = [error](const char* sentence) {
    platform::set_error(error, sentence);
    return false;
  };

  // The grid: centred on the rings' bounds, as fine as 30-bit coordinates allow.
  Rect bounds;
  for (const auto& side : rings_) {
    for (const TracedRing& ring : side) {
      for (const Point& p : ring.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return fail("A coordinate of the outline is not a finite number.");
        if (std::fabs(p.x) >= kMaxClipCoordinate || std::fabs(p.y) >= kMaxClipCoordinate) {
          return fail("The outline reaches coordinates of 1e13 or more, which cannot be combined precisely.");
        }
        bounds.add(p);
      }
    }
  }
  if (bounds.empty()) return true;
  const Point origin{(bounds.x0 + bounds.x1) / 2, (bounds.y0 + bounds.y1) / 2};
  const double half = std::max(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0) / 2;
  int exponent = 0;
  std::frexp(half > 0 ? half : 1.0, &exponent);
  const double scale = std::ldexp(1.0, std::clamp(30 - exponent, -1000, 1000));
  auto to_grid = [&](Point p) {
    return cl::IntPoint(static_cast<cl::cInt>(std::llround((p.x - origin.x) * scale)),
                        static_cast<cl::cInt>(std::llround((p.y - origin.y) * scale)));
  };
  auto from_grid = [&](const cl::IntPoint& q) {
    return Point{static_cast<double>(q.X) / scale + origin.x, static_cast<double>(q.Y) / scale + origin.y};
  };

  std::vector<GridRing> grid_rings;
  cl::Clipper clipper;
  clipper.PreserveCollinear(true);
  try {
    for (int side = 0; side < 2; ++side) {
      for (const TracedRing& ring : rings_[side]) {
        GridRing g;
        const std::size_t n = ring.points.size();
        g.path.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
          const cl::IntPoint q = to_grid(ring.points[i]);
          if (!g.path.empty() && g.path.back() == q) {
            // A step shorter than the grid: the edge that leaves it stays.
            g.edges.back() = ring.edges[i];
            continue;
          }
          g.path.push_back(q);
          g.exact.push_back(ring.points[i]);
          g.edges.push_back(ring.edges[i]);
        }
        while (g.path.size() > 1 && g.path.back() == g.path.front()) {
          g.path.pop_back();
          g.exact.pop_back();
          g.edges.pop_back();
        }
        if (g.path.size() < 3) continue;
        if (!clipper.AddPath(g.path, side == 0 ? cl::ptSubject : cl::ptClip, true)) continue;
        grid_rings.push_back(std::move(g));
      }
    }
  } catch (const cl::clipperException&) {
    return fail("The polygon library refused the outline's coordinates.");
  }

  cl::Paths solution;
  const cl::ClipType type = operation == ClipOperation::subtract   ? cl::ctDifference
                            : operation == ClipOperation::intersect ? cl::ctIntersection
                            : operation == ClipOperation::exclude   ? cl::ctXor
                                                                    : cl::ctUnion;
  auto fill = [](FillRule r) {
    return r == FillRule::even_odd ? cl::pftEvenOdd : r == FillRule::positive ? cl::pftPositive : cl::pftNonZero;
  };
  bool done = false;
  try {
    done = clipper.Execute(type, solution, fill(subject), fill(clip));
  } catch (const cl::clipperException&) {
    done = false;
  }
  if (!done) return fail("The polygon library could not combine the outlines.");
  if (meets != nullptr) {
    *meets = std::any_of(solution.begin(), solution.end(), [](const cl::Path& path) { return path.size() >= 3; });
    return true;
  }

  const EdgeIndex index(grid_rings);
  const double fit_tolerance = std::max(tolerance, fit_tolerance_ > 0 ? fit_tolerance_ : 2 * half * 1e-4);
  // How far a crossing may lie from the grid's: flattening moves crossings
  // at shallow angles along the curves by far more than across them.
  const double reach = 256 * tolerance + 4 / scale;
  for (const cl::Path& path : solution) {
    const std::size_t m = path.size();
    if (m < 3) continue;
    std::vector<Trace> traces(m);
    for (std::size_t j = 0; j < m; ++j) traces[j] = index.trace(path[j], path[(j + 1) % m]);

    // Vertex j joins trace j - 1 to trace j; it is a break unless both
    // follow one piece without a jump in its parameter.
    auto continues = [&](std::size_t j) {
      const Trace& before = traces[(j + m - 1) % m];
      const Trace& after = traces[j];
      if (before.piece < 0 || before.piece != after.piece) return false;
      if (std::fabs(after.ta - before.tb) > 1e-7) return false;
      const double d0 = before.tb - before.ta;
      const double d1 = after.tb - after.ta;
      return !(d0 > 0 && d1 < 0) && !(d0 < 0 && d1 > 0);
    };
    std::size_t first = m;
    for (std::size_t j = 0; j < m; ++j) {
      if (!continues(j)) {
        first = j;
        break;
      }
    }
    if (first == m) first = 0;

    // Spans: maximal runs of traces that continue one piece.
    struct Span {
      std::int32_t piece;
      double ta;
      double tb;
      std::size_t start_vertex;
    };
    std::vector<Span> spans;
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t j = (first + k) % m;
      if (k > 0 && continues(j)) {
        spans.back().tb = traces[j].tb;
      } else {
        spans.push_back({traces[j].piece, traces[j].ta, traces[j].tb, j});
      }
    }

    // The exact point where each span starts: an input vertex, a refined
    // crossing of the two pieces, or the grid point.
    const std::size_t count = spans.size();
    std::vector<Point> starts(count);
    for (std::size_t s = 0; s < count; ++s) {
      Span& span = spans[s];
      Span& before = spans[(s + count - 1) % count];
      const cl::IntPoint& v = path[span.start_vertex];
      if (index.exact(v, &starts[s])) continue;
      starts[s] = from_grid(v);
      if (span.piece >= 0 && before.piece >= 0) {
        double ta = before.tb;
        double tb = span.ta;
        Point at;
        if (refine_crossing(piece(before.piece), before.ta, &ta, piece(span.piece), span.tb, &tb, starts[s], reach,
                            &at)) {
          before.tb = ta;
          span.ta = tb;
          starts[s] = at;
        }
      }
    }

    out->move_to(starts[0]);
    for (std::size_t s = 0; s < count; ++s) {
      const Span& span = spans[s];
      const Point from = starts[s];
      const Point to = starts[(s + 1) % count];
      if (same(from, to) && (span.piece < 0 || span.ta == span.tb)) continue;
      const CurvePiece* source = span.piece < 0 ? nullptr : &piece(span.piece);
      if (source == nullptr || source->kind == PieceKind::line) {
        append_line(*out, to);
      } else {
        source->append(span.ta, span.tb, from, to, fit_tolerance, *out);
      }
    }
    // The close draws the last line back to the start.
    const PathSegment& last = out->segments.back();
    if (last.kind == SegmentKind::line && same(last.p0, starts[0])) out->segments.pop_back();
    out->close();
  }
  return true;
}

PathPieces path_pieces(const PathData& path) {
  PathPieces out;
  Point current;
  Point start;
  bool open = false;   // a subpath has been started since the last move or Z
  bool drawn = false;  // it has a drawing command, even one of no length
  auto add = [&](const CurvePiece& p) {
    if (!open) {
      out.subpath_starts.push_back(out.pieces.size());
      out.closed.push_back(false);
      open = true;
    }
    out.pieces.push_back(p);
  };
  auto finish = [&](bool closing) {
    if (open) {
      out.closed.back() = closing;
    } else if (drawn) {
      out.lone_points.push_back(start);
    }
    open = false;
    drawn = false;
  };
  auto degenerate = [](const Cubic& c) { return same(c.start, c.c1) && same(c.c1, c.c2) && same(c.c2, c.end); };
  for (const PathSegment& seg : path.segments) {
    if (seg.kind != SegmentKind::move) drawn = true;
    switch (seg.kind) {
      case SegmentKind::move:
        finish(false);
        current = start = seg.p0;
        break;
      case SegmentKind::line:
        if (!same(current, seg.p0)) add(CurvePiece::line(current, seg.p0));
        current = seg.p0;
        break;
      case SegmentKind::quad: {
        const Cubic c{current, lerp(current, seg.p0, 2.0 / 3.0), lerp(seg.p1, seg.p0, 2.0 / 3.0), seg.p1};
        if (!degenerate(c)) add(CurvePiece::cubic(c));
        current = seg.p1;
        break;
      }
      case SegmentKind::cubic: {
        const Cubic c{current, seg.p0, seg.p1, seg.p2};
        if (!degenerate(c)) add(CurvePiece::cubic(c));
        current = seg.p2;
        break;
      }
      case SegmentKind::arc:
        for (const Cubic& c : arc_to_cubics(current, seg)) add(CurvePiece::cubic(c));
        current = seg.p0;
        break;
      case SegmentKind::close:
        if (open && !same(current, start)) add(CurvePiece::line(current, start));
        finish(true);
        current = start;
        break;
    }
  }
  finish(false);
  return out;
}

bool check_clip_coordinates(const PathData& path, const char* what, std::string* error) {
  for (const PathSegment& seg : path.segments) {
    for (double v : {seg.p0.x, seg.p0.y, seg.p1.x, seg.p1.y, seg.p2.x, seg.p2.y, seg.rx, seg.ry, seg.rotation}) {
      if (!std::isfinite(v)) {
        platform::set_error(error, std::string("A coordinate of the ") + what + " is not a finite number.");
        return false;
      }
      if (std::fabs(v) >= kMaxClipCoordinate) {
        platform::set_error(error, std::string("The ") + what +
                                       " reaches coordinates of 1e13 or more, which cannot be combined precisely.");
        return false;
      }
    }
  }
  return true;
}

double clip_tolerance(double extent, const std::function<std::size_t(double)>& points_at, std::string* error) {
  double tolerance = std::max(extent, 1e-9) * kRelativeTolerance;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::size_t points = points_at(tolerance);
    if (points <= kMaxClipPoints) return tolerance;
    // Step counts grow as the inverse square root of the tolerance.
    const double ratio = static_cast<double>(points) / static_cast<double>(kMaxClipPoints);
    tolerance *= ratio * ratio * 1.1;
  }
  platform::set_error(error, "The outlines have too many segments to combine.");
  return 0;
}

}  // namespace svgscene
