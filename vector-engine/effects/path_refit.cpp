/*
 * Thins out path data by merging collinear lines and replacing smooth runs of segments with fewer
 * cubics. plan_refit parses the text into subpaths, drops segments of no length and cuts the rest
 * at its corners into runs; fit_refit_run fills in a run's replacement through refit_run, and
 * write_refit joins the results back into text. A fit is taken only when samples of the old and
 * the new run lie within the tolerance of each other, which EdgeGrid tests. Pieces refer to runs
 * by index, so the runs have to be fitted before the text is written.
 */
#include "vector-engine/effects/path_refit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "platform/numbers.h"
#include "vector-engine/effects/curve_fitting.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/scene/ascii_text.h"

namespace svgscene {

namespace {

// Two unit directions whose dot product falls below this, about 0.9962, meet at a corner. A turn
// of 3 degrees gives 0.9986 and stays smooth; one of 10 degrees gives 0.9848 and cuts the run.
const double kCornerCosine = std::cos(5 * std::numbers::pi / 180);
constexpr double kSameEnd = 0.001;

Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double length_of(Point v) { return std::hypot(v.x, v.y); }

Point unit_or_zero(Point v) {
  const double len = length_of(v);
  return len < 1e-12 ? Point{} : Point{v.x / len, v.y / len};
}

struct Subpath {
  Point start;
  std::vector<RefitSegment> segments;
  bool closed = false;
};

// Reads the text; false when any part of it is unreadable.
bool read_subpaths(std::string_view text, std::vector<Subpath>& out) {
  char command = 0;
  bool after_close = false;
  Point current;
  std::vector<double> numbers;
  auto need = [](char c) {
    switch (c) {
      case 'M': case 'L': return 2;
      case 'C': return 6;
      case 'Q': return 4;
      default: return 0;
    }
  };
  auto flush = [&]() -> bool {
    if (numbers.size() < static_cast<std::size_t>(need(command))) return true;
    const std::vector<double>& n = numbers;
    if (command == 'M') {
      out.push_back({{n[0], n[1]}, {}, false});
      current = {n[0], n[1]};
      // More pairs after an M are lines: M 0 0 5 5 reads as a move to 0,0 and a line to 5,5.
      command = 'L';
    } else {
      if (out.empty()) return false;
      // Drawing that goes on after a Z without an M opens a new subpath at the point the Z
      // returned to.
      if (out.back().closed) out.push_back({current, {}, false});
      RefitSegment seg;
      if (command == 'L') {
        seg.end = {n[0], n[1]};
      } else if (command == 'C') {
        seg = {true, {n[0], n[1]}, {n[2], n[3]}, {n[4], n[5]}};
      } else {
        const Point q{n[0], n[1]};
        const Point end{n[2], n[3]};
        // The same curve as a cubic: each control lies two thirds of the way from its end point to
        // the quadratic's control. With x values 0, 3 and 6 the new controls are at 2 and 4.
        seg = {true, lerp(current, q, 2.0 / 3.0), lerp(end, q, 2.0 / 3.0), end};
      }
      out.back().segments.push_back(seg);
      current = seg.end;
    }
    numbers.clear();
    return true;
  };

  std::size_t i = 0;
  while (i < text.size()) {
    if (is_ascii_space(text[i]) || text[i] == ',') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !is_ascii_space(text[j]) && text[j] != ',') ++j;
    const std::string_view token = text.substr(i, j - i);
    i = j;
    const char first = token.front();
    if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) {
      if (token.size() != 1 || std::string_view("MLCQZ").find(first) == std::string_view::npos) return false;
      if (!numbers.empty()) return false;  // a command cut short
      command = first;
      after_close = false;
      if (first == 'Z') {
        if (out.empty()) return false;
        out.back().closed = true;
        current = out.back().start;
        after_close = true;
      }
      continue;
    }
    if (command == 0 || after_close) return false;
    double value = 0;
    if (platform::parse_double_prefix(token.data(), token.data() + token.size(), &value) == nullptr) return false;
    numbers.push_back(value);
    if (numbers.size() == static_cast<std::size_t>(need(command)) && !flush()) return false;
  }
  return numbers.empty();
}

bool near(Point a, Point b) { return distance(a, b) <= kSameEnd; }

// Segments of no length walked away from the subpath's start.
std::vector<RefitSegment> drop_empty(const Subpath& sub_path) {
  std::vector<RefitSegment> kept;
  // The end of the last kept segment. It stays put when a segment is dropped, so tiny steps add
  // up: of line ends at 0.0004, 0.0008 and 0.0012 along an axis, the third is kept.
  Point current = sub_path.start;
  for (const RefitSegment& seg : sub_path.segments) {
    // A curve that returns to its start is still a loop while a control lies away from it, so both
    // controls have to sit at the ends too.
    const bool empty =
        near(seg.end, current) && (!seg.curve || (near(seg.c1, current) && near(seg.c2, seg.end)));
    if (empty) continue;
    kept.push_back(seg);
    current = seg.end;
  }
  return kept;
}

// Samples of a run: its start, then each line's end and n points per curve.
std::vector<Point> sample_run(Point start, const std::vector<RefitSegment>& segments) {
  std::vector<Point> out{start};
  Point from = start;
  for (const RefitSegment& seg : segments) {
    if (!seg.curve) {
      out.push_back(seg.end);
    } else {
      const double polygon = distance(from, seg.c1) + distance(seg.c1, seg.c2) + distance(seg.c2, seg.end);
      // About one sample per unit of the control polygon's length, between 8 and 64: a polygon
      // 20.7 long gives 20. A length that isn't finite is replaced first, since converting it to
      // int would be undefined.
      const int n = static_cast<int>(std::clamp(std::isfinite(polygon) ? polygon : 64.0, 8.0, 64.0));
      const Cubic c{from, seg.c1, seg.c2, seg.end};
      for (int k = 1; k <= n; ++k) out.push_back(cubic_point(c, static_cast<double>(k) / n));
    }
    from = seg.end;
  }
  return out;
}

// The squared distance from p to the segment ab: the grid only compares it
// with the squared reach, so no root is taken.
double point_segment_distance2(Point p, Point a, Point b) {
  // For p (3,4), a (0,0) and b (10,0), t is 0.3 and the result 16. An edge of almost no length
  // counts as the point a, which avoids dividing by 0.
  const Point d = sub(b, a);
  const double len2 = dot(d, d);
  const Point q = len2 <= 1e-18 ? a : [&] {
    const double t = std::clamp(dot(sub(p, a), d) / len2, 0.0, 1.0);
    return Point{a.x + d.x * t, a.y + d.y * t};
  }();
  const Point e = sub(p, q);
  return dot(e, e);
}

// Whether points lie within a distance of a polyline, through a grid of the
// polyline's edges so that long runs stay linear. The grid is dense over the
// line's bounds, its cells grown until there are few more cells than edges;
// the edges of a cell are kept in one array, in order.
class EdgeGrid {
 public:
  // Keeps a reference to the line, which therefore has to outlive the grid.
  EdgeGrid(const std::vector<Point>& line, double reach) : line_(line), reach_(reach), reach2_(reach * reach) {}

  // `hint`: the edge that held the previous point of a walk along a line;
  // the next point is most often near it or the edge after, so those are
  // tried first, and the grid is built only when they miss. It is set to
  // the edge found.
  bool within(Point p, std::size_t& hint) {
    if (line_.size() == 1) return distance(p, line_[0]) <= reach_;
    if (line_.size() < 2) return false;
    auto close = [&](std::size_t i) {
      if (point_segment_distance2(p, line_[i], line_[i + 1]) > reach2_) return false;
      hint = i;
      return true;
    };
    const std::size_t edges = line_.size() - 1;
    if (hint < edges && (close(hint) || (hint + 1 < edges && close(hint + 1)))) return true;
    if (!built_) build();
    // These edges are in no cell, so a lookup that gets this far has to try them one by one.
    for (std::size_t i : long_edges_) {
      if (close(i)) return true;
    }
    if (nx_ == 0) return false;
    // The cells touched by the square of side 2 * reach around p. cell_of gives -1 or the count
    // for a coordinate outside, so a square wholly beyond the bounds leaves an empty range.
    const long long x0 = std::max(0LL, cell_of_x(p.x - reach_)), x1 = std::min(nx_ - 1, cell_of_x(p.x + reach_));
    const long long y0 = std::max(0LL, cell_of_y(p.y - reach_)), y1 = std::min(ny_ - 1, cell_of_y(p.y + reach_));
    for (long long y = y0; y <= y1; ++y) {
      for (long long x = x0; x <= x1; ++x) {
        const std::size_t c = static_cast<std::size_t>(y * nx_ + x);
        for (std::uint32_t k = start_[c]; k < start_[c + 1]; ++k) {
          if (close(edges_[k])) return true;
        }
      }
    }
    return false;
  }

 private:
  void build() {
    built_ = true;
    const std::vector<Point>& line = line_;
    const double reach = reach_;
    double total = 0;
    Point lo = line[0], hi = line[0];
    for (std::size_t i = 0; i + 1 < line.size(); ++i) total += distance(line[i], line[i + 1]);
    for (const Point& q : line) {
      lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
      hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    const std::size_t edges = line.size() - 1;
    const double mean = total / static_cast<double>(edges);
    // Cells at least 2 * reach wide keep a lookup to two columns and two rows; at least the mean
    // edge length, they keep edges from spreading over many cells. The 1e-9 avoids a division by
    // 0.
    cell_ = std::max({2 * reach, mean, 1e-9});
    origin_ = lo;
    const double budget = 4.0 * static_cast<double>(edges) + 64;
    for (;;) {
      const double nx = std::floor((hi.x - lo.x) / cell_) + 1, ny = std::floor((hi.y - lo.y) / cell_) + 1;
      if (!std::isfinite(nx) || !std::isfinite(ny)) {  // no grid spans it: every edge is tried
        for (std::size_t i = 0; i < edges; ++i) long_edges_.push_back(i);
        return;
      }
      if (nx * ny <= budget) {
        nx_ = static_cast<long long>(nx);
        ny_ = static_cast<long long>(ny);
        break;
      }
      // Grows the cell side by the root of the excess, so a grid four times over budget gets cells
      // twice as wide. The factor of at least 1.5 makes the loop end.
      cell_ *= std::max(1.5, std::sqrt(nx * ny / budget));
    }
    // One slot more than there are cells: the count of cell c goes into slot c + 1, so that the
    // running sum turns each slot into the place where its cell's edges begin. Counts of 2, 0 and
    // 3 give 0, 2, 2, 5.
    std::vector<std::uint32_t> count(static_cast<std::size_t>(nx_ * ny_) + 1, 0);
    auto each_cell = [&](std::size_t i, const auto& body) {
      const Point a = line[i], b = line[i + 1];
      const long long x0 = cell_of_x(std::min(a.x, b.x)), x1 = cell_of_x(std::max(a.x, b.x));
      const long long y0 = cell_of_y(std::min(a.y, b.y)), y1 = cell_of_y(std::max(a.y, b.y));
      // An edge whose bounding box covers more than 64 cells is kept apart. Both passes decide
      // this alike, so the second writes just what the first counted.
      if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) return false;
      for (long long x = x0; x <= x1; ++x)
        for (long long y = y0; y <= y1; ++y) body(static_cast<std::size_t>(y * nx_ + x));
      return true;
    };
    for (std::size_t i = 0; i < edges; ++i) {
      if (!each_cell(i, [&](std::size_t c) { ++count[c + 1]; })) long_edges_.push_back(i);
    }
    for (std::size_t c = 1; c < count.size(); ++c) count[c] += count[c - 1];
    start_ = count;
    edges_.resize(count.back());
    for (std::size_t i = 0; i < edges; ++i) {
      each_cell(i, [&](std::size_t c) { edges_[count[c]++] = static_cast<std::uint32_t>(i); });
    }
  }

  long long cell_of_x(double v) const { return cell_of(v - origin_.x, nx_); }
  long long cell_of_y(double v) const { return cell_of(v - origin_.y, ny_); }
  // Clamped while still a double, since a distant point could give a cell number beyond the range
  // of long long. -1 and n stand for before and after the grid.
  long long cell_of(double offset, long long n) const {
    const double c = std::floor(offset / cell_);
    return static_cast<long long>(std::clamp(c, -1.0, static_cast<double>(n)));
  }

  const std::vector<Point>& line_;
  double reach_;
  double reach2_;
  double cell_ = 1;
  Point origin_;
  long long nx_ = 0, ny_ = 0;
  std::vector<std::uint32_t> start_;
  std::vector<std::uint32_t> edges_;
  std::vector<std::size_t> long_edges_;
  bool built_ = false;
};

bool all_within(const std::vector<Point>& points, EdgeGrid&& grid) {
  std::size_t hint = 0;
  return std::all_of(points.begin(), points.end(), [&](Point p) { return grid.within(p, hint); });
}

void write_pair(std::string& out, Point p) {
  out += format_coord(p.x);
  out += ',';
  out += format_coord(p.y);
}

void write_segments(std::string& out, const std::vector<RefitSegment>& segments) {
  for (const RefitSegment& seg : segments) {
    if (seg.curve) {
      out += " C";
      write_pair(out, seg.c1);
      out += ' ';
      write_pair(out, seg.c2);
      out += ' ';
    } else {
      out += " L";
    }
    write_pair(out, seg.end);
  }
}

}  // namespace

Point segment_start_tangent(const RefitSegment& segment, Point start) {
  if (!segment.curve) return unit_or_zero(sub(segment.end, start));
  Point v = sub(segment.c1, start);
  if (length_of(v) <= 1e-9) v = sub(segment.c2, start);
  if (length_of(v) <= 1e-9) v = sub(segment.end, start);
  return unit_or_zero(v);
}

Point segment_end_tangent(const RefitSegment& segment, Point start) {
  if (!segment.curve) return unit_or_zero(sub(segment.end, start));
  Point v = sub(segment.end, segment.c2);
  if (length_of(v) <= 1e-9) v = sub(segment.end, segment.c1);
  if (length_of(v) <= 1e-9) v = sub(segment.end, start);
  return unit_or_zero(v);
}

void refit_run(Point start, const std::vector<RefitSegment>& segments, Point end, std::vector<RefitSegment>& out,
               double tolerance) {
  if (segments.empty()) return;
  if (segments.size() == 1) {
    out.push_back(segments.front());
    return;
  }
  const bool only_lines =
      std::none_of(segments.begin(), segments.end(), [](const RefitSegment& s) { return s.curve; });
  if (only_lines) {
    const Point chord = sub(end, start);
    const double len = length_of(chord);
    // A chord of almost no length, as when lines run back to their start, gives no direction to
    // measure from; the lines are then kept.
    bool collinear = len >= 1e-9;
    for (std::size_t i = 0; collinear && i < segments.size(); ++i) {
      const Point v = sub(segments[i].end, start);
      // The cross product over the chord's length is the distance from the chord's line: with
      // chord (10,0) and point (5,0.05) it is 0.5 / 10 = 0.05.
      collinear = std::fabs(chord.x * v.y - chord.y * v.x) / len <= tolerance;
    }
    if (collinear) {
      out.push_back({false, {}, {}, end});
    } else {
      out.insert(out.end(), segments.begin(), segments.end());
    }
    return;
  }

  const std::vector<Point> samples = sample_run(start, segments);
  const std::vector<Cubic> fitted = fit_bezier_curves(samples, tolerance * tolerance);
  bool accepted = !fitted.empty() && fitted.size() < segments.size();
  if (accepted) {
    std::vector<Point> fitted_samples;
    fitted_samples.reserve(fitted.size() * 25);
    for (const Cubic& c : fitted) {
      fitted_samples.push_back(c.start);
      for (int i = 1; i <= 24; ++i) fitted_samples.push_back(cubic_point(c, i / 24.0));
    }
    // The first test catches a fit that cuts off part of the run, the second one that bulges away
    // from it. Either alone would miss the other case.
    accepted = all_within(samples, EdgeGrid(fitted_samples, tolerance)) &&
               all_within(fitted_samples, EdgeGrid(samples, tolerance));
  }
  if (!accepted) {
    out.insert(out.end(), segments.begin(), segments.end());
    return;
  }
  for (const Cubic& c : fitted) out.push_back({true, c.c1, c.c2, c.end});
  // Sets the exact corner in place of the fitted end, so that the next run starts where this one
  // stops.
  out.back().end = end;
}

RefitPlan plan_refit(std::string_view text, double tolerance) {
  RefitPlan plan;
  plan.tolerance = tolerance > 0 ? tolerance : 1e-9;
  std::vector<Subpath> subpaths;
  if (!read_subpaths(text, subpaths) || subpaths.empty()) {
    plan.unread = std::string(text);
    return plan;
  }
  for (const Subpath& sp : subpaths) {
    RefitPlan::Piece piece;
    piece.closed = sp.closed;
    piece.start = sp.start;
    std::vector<RefitSegment> segs = drop_empty(sp);
    // Every segment was empty: the piece keeps them and gets no run, so a dot such as M 5 5 L 5 5
    // is still written.
    if (segs.empty()) {
      piece.unchanged = sp.segments;
      plan.pieces.push_back(std::move(piece));
      continue;
    }
    // The edge that Z draws becomes a real segment, or the last end is moved exactly onto the
    // start, so that the ring can be walked round with no special case at its seam.
    if (sp.closed) {
      if (near(segs.back().end, sp.start)) {
        segs.back().end = sp.start;
      } else {
        segs.push_back({false, {}, {}, sp.start});
      }
    }
    const std::size_t n = segs.size();
    // Point k is where segment k starts.
    std::vector<Point> points(n + 1);
    points[0] = sp.start;
    for (std::size_t k = 0; k < n; ++k) points[k + 1] = segs[k].end;
    // Whether the path turns sharply where segment k starts. For k = 0 the segment before is the
    // last one, which fits only a closed subpath. A missing direction counts as a corner, which
    // keeps the point exact.
    auto corner = [&](std::size_t k) {
      const std::size_t before = k == 0 ? n - 1 : k - 1;
      const Point in = segment_end_tangent(segs[before], points[before]);
      const Point leave = segment_start_tangent(segs[k], points[k]);
      if ((in.x == 0 && in.y == 0) || (leave.x == 0 && leave.y == 0)) return true;
      return dot(in, leave) < kCornerCosine;
    };
    piece.first_run = plan.runs.size();
    auto run = [&](std::size_t from, std::size_t count) {
      RefitPlan::Run r;
      r.segments.reserve(count);
      for (std::size_t j = 0; j < count; ++j) r.segments.push_back(segs[(from + j) % n]);
      r.start = points[from];
      r.end = sp.closed ? points[(from + count) % n] : points[from + count];
      plan.runs.push_back(std::move(r));
    };
    if (!sp.closed) {
      std::size_t from = 0;
      for (std::size_t k = 1; k <= n; ++k) {
        // k == n is tested first, as there is no segment n for corner to look at.
        if (k == n || corner(k)) {
          run(from, k - from);
          from = k;
        }
      }
    } else {
      std::vector<std::size_t> corners;
      for (std::size_t k = 0; k < n; ++k) {
        if (corner(k)) corners.push_back(k);
      }
      if (corners.empty()) {
        run(0, n);
      } else {
        // The output starts at the first corner, so that the old start, if smooth, doesn't split a
        // run. With 4 segments and corners 1 and 3 the runs are segments 1, 2 and segments 3, 0.
        piece.start = points[corners.front()];
        for (std::size_t c = 0; c < corners.size(); ++c) {
          const std::size_t from = corners[c];
          const std::size_t to = c + 1 < corners.size() ? corners[c + 1] : corners.front() + n;
          run(from, to - from);
        }
      }
    }
    piece.end_run = plan.runs.size();
    plan.pieces.push_back(std::move(piece));
  }
  return plan;
}

// Writes only to its own run, and clears it first so that fitting again replaces the result
// instead of adding to it.
void fit_refit_run(RefitPlan& plan, std::size_t index) {
  RefitPlan::Run& r = plan.runs[index];
  r.fitted.clear();
  refit_run(r.start, r.segments, r.end, r.fitted, plan.tolerance);
}

std::string write_refit(const RefitPlan& plan) {
  if (plan.pieces.empty()) return plan.unread;
  std::string out;
  for (const RefitPlan::Piece& piece : plan.pieces) {
    if (!out.empty()) out += ' ';
    out += 'M';
    write_pair(out, piece.start);
    if (piece.first_run == piece.end_run) {
      write_segments(out, piece.unchanged);
    } else {
      std::vector<RefitSegment> result;
      // A run that was not fitted has an empty list here and would vanish from the output.
      for (std::size_t i = piece.first_run; i < piece.end_run; ++i) {
        const std::vector<RefitSegment>& fitted = plan.runs[i].fitted;
        result.insert(result.end(), fitted.begin(), fitted.end());
      }
      // Z draws the closing line itself, so a last line back to the start is left out; a curve has
      // to stay.
      if (piece.closed && !result.empty() && !result.back().curve && near(result.back().end, piece.start)) {
        result.pop_back();
      }
      write_segments(out, result);
    }
    if (piece.closed) out += " Z";
  }
  return out;
}

std::string refit_path_data(std::string_view text, double tolerance) {
  RefitPlan plan = plan_refit(text, tolerance);
  for (std::size_t i = 0; i < plan.runs.size(); ++i) fit_refit_run(plan, i);
  return write_refit(plan);
}

}  // namespace svgscene
