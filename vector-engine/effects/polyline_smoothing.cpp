/*
 * Turns a polyline into cubics in stages: near-duplicate points go first, corners are then looked
 * for, and each run between corners is fitted on its own so that its end tangents stay
 * independent. Without corners the whole polyline goes through one smooth fit. The cubic fitting
 * itself is done by fit_cubic_range, which shares a CurveFitContext across its calls;
 * chain_segments then reads the segments out of it. Resampling is a separate step that the fits
 * here do not call.
 */
#include "vector-engine/effects/polyline_smoothing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vector-engine/effects/curve_fitting.h"

namespace svgscene {

namespace {

constexpr int kMaxInsertedPerEdge = 4096;

Point sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

bool near_zero(Point v) { return std::hypot(v.x, v.y) <= 1e-9; }

// Principal direction of window points first..last (indices wrap when
// closed), oriented along the window's chord; false when it has none.
bool window_direction(const std::vector<Point>& p, int first, int last, bool wraps, Point& dir) {
  const int n = static_cast<int>(p.size());
  // Adding n after the first remainder brings negative indices into range: with n = 5, index -1
  // becomes 4.
  auto at = [&](int i) { return p[static_cast<std::size_t>(wraps ? ((i % n) + n) % n : i)]; };
  const Point chord = sub(at(last), at(first));
  if (std::hypot(chord.x, chord.y) <= 1e-9) return false;
  double mx = 0, my = 0;
  const int count = last - first + 1;
  for (int i = first; i <= last; ++i) {
    mx += at(i).x;
    my += at(i).y;
  }
  mx /= count;
  my /= count;
  double sxx = 0, syy = 0, sxy = 0;
  for (int i = first; i <= last; ++i) {
    const double dx = at(i).x - mx;
    const double dy = at(i).y - my;
    sxx += dx * dx;
    syy += dy * dy;
    sxy += dx * dy;
  }
  if (!(sxx + syy > 1e-9)) return false;
  // Half the angle of the doubled covariance gives the axis of greatest spread: points along y = x
  // have sxx = syy and sxy > 0, so 90 degrees halves to 45. An axis has no sense of travel, so the
  // chord picks the sign.
  const double angle = std::atan2(2 * sxy, sxx - syy) / 2;
  dir = {std::cos(angle), std::sin(angle)};
  if (dir.x * chord.x + dir.y * chord.y < 0) dir = {-dir.x, -dir.y};
  return true;
}

struct Candidate {
  int index = 0;
  double strength = 0;
};

}  // namespace

std::vector<Point> clean_polyline(const std::vector<Point>& points, bool closed) {
  std::vector<Point> out;
  out.reserve(points.size());
  for (const Point& p : points) {
    // Measured from the last point kept, so a run of tiny steps still adds a point once it has
    // moved far enough. The fits rely on this for nonzero end tangents.
    if (out.empty() || distance(out.back(), p) > 1e-9) out.push_back(p);
  }
  if (closed) {
    while (out.size() > 1 && distance(out.back(), out.front()) <= 1e-9) out.pop_back();
  }
  return out;
}

std::vector<Point> resample_polyline(const std::vector<Point>& points, double max_edge, double min_spacing) {
  std::vector<Point> out;
  if (points.empty()) return out;
  const double spacing = std::max(std::max(min_spacing, 0.0), 1e-9);
  out.push_back(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) {
    // A copy, because the insertions below may reallocate `out`.
    const Point from = out.back();
    const Point p = points[i];
    const double d = distance(from, p);
    if (d <= spacing && i + 1 != points.size()) continue;
    if (max_edge > 0 && d > max_edge) {
      const double pieces = std::ceil(d / max_edge);
      // The limit is tested on the double, before the cast, since a tiny max_edge could give a
      // count too large for int. An edge of 10 with max_edge 4 makes 3 pieces, so 2 points are
      // inserted.
      const int n = pieces > kMaxInsertedPerEdge + 1 ? kMaxInsertedPerEdge + 1 : static_cast<int>(pieces);
      for (int j = 1; j < n; ++j) out.push_back(lerp(from, p, static_cast<double>(j) / n));
    }
    out.push_back(p);
  }
  return out;
}

std::vector<int> detect_corners(const std::vector<Point>& p, bool closed, double radius, double angle) {
  std::vector<int> corners;
  const int n = static_cast<int>(p.size());
  if (n < 3) return corners;
  radius = std::max(radius, 1e-9);
  const double threshold = angle * std::numbers::pi / 180.0;
  auto wrap = [&](int i) { return ((i % n) + n) % n; };
  auto edge = [&](int i, int j) { return distance(p[static_cast<std::size_t>(wrap(i))], p[static_cast<std::size_t>(wrap(j))]); };

  std::vector<Candidate> candidates;
  // The ends of an open polyline have a direction on one side only and cannot be corners.
  const int first = closed ? 0 : 1;
  const int last = closed ? n - 1 : n - 2;
  for (int c = first; c <= last; ++c) {
    double back = 0;
    int b = c;
    int back_edges = 0;
    // Walks back until the window spans the radius. On a closed polyline b may go below 0, which
    // the wrapping lookups accept, and the edge limit keeps the window from running all the way
    // round.
    while (back < radius && (closed ? back_edges < n - 2 : b > 0)) {
      back += edge(b - 1, b);
      --b;
      ++back_edges;
    }
    double forward = 0;
    int f = c;
    int forward_edges = 0;
    while (forward < radius && (closed ? forward_edges < n - 2 : f < n - 1)) {
      forward += edge(f, f + 1);
      ++f;
      ++forward_edges;
    }
    // Near an open end the window may be cut short; less than half the radius is too little to
    // judge a direction by.
    if (back < radius / 2 || forward < radius / 2 || back_edges == 0) continue;
    Point in_dir;
    Point out_dir;
    if (!window_direction(p, b, c, closed, in_dir) || !window_direction(p, c, f, closed, out_dir)) continue;
    // The turn is in radians, 0 for straight on and about 1.571 for a right angle. Rounding can
    // push the dot product just past 1, where acos would give NaN.
    const double turn = std::acos(std::clamp(in_dir.x * out_dir.x + in_dir.y * out_dir.y, -1.0, 1.0));
    if (turn > threshold) candidates.push_back({c, turn});
  }
  if (candidates.empty()) return corners;

  std::vector<double> s(static_cast<std::size_t>(n), 0.0);
  for (int i = 1; i < n; ++i) s[i] = s[i - 1] + edge(i - 1, i);
  const double loop = closed ? s[n - 1] + edge(n - 1, 0) : 0;
  // Candidates come in index order, which is arc-length order: only the
  // neighbours within the radius on either side need comparing.
  const int m = static_cast<int>(candidates.size());
  auto along = [&](int from, int to) {  // arc length travelled forward from `from` to `to`
    double d = s[to] - s[from];
    // Travel past the seam comes out negative: from 9 to 2 on a loop of 10 is -7, which becomes 3.
    if (closed && d < 0) d += loop;
    return d;
  };
  auto beats = [&](const Candidate& other, const Candidate& self) {
    return other.strength > self.strength || (other.strength == self.strength && other.index < self.index);
  };
  // Each candidate is compared with all its neighbours in range, including those dropped
  // themselves. With strengths 1, 2, 3 spaced 0.8 radius apart on an open polyline, only the last
  // stays.
  for (int k = 0; k < m; ++k) {
    const Candidate& self = candidates[k];
    bool dropped = false;
    for (int step = 1; step < m && !dropped; ++step) {
      const int j = k + step;
      if (!closed && j >= m) break;
      const Candidate& other = candidates[j % m];
      if (along(self.index, other.index) > radius) break;
      dropped = beats(other, self);
    }
    for (int step = 1; step < m && !dropped; ++step) {
      const int j = k - step;
      if (!closed && j < 0) break;
      const Candidate& other = candidates[(j + m) % m];
      if (along(other.index, self.index) > radius) break;
      dropped = beats(other, self);
    }
    if (!dropped) corners.push_back(self.index);
  }
  return corners;
}

FitResult fit_through_points(const std::vector<Point>& points, bool closed, double tolerance) {
  FitResult result;
  result.closed = closed;
  std::vector<Point> p = clean_polyline(points, closed);
  if (p.size() < 2 || (closed && p.size() == 2)) return result;
  Point start_tangent;
  Point end_tangent;
  if (closed) {
    // The seam's tangent runs from the last point to the second, and both ends of the fit use it,
    // so the curve passes smoothly through the start. It must be taken before the first point is
    // appended again below.
    start_tangent = sub(p[1], p.back());
    if (near_zero(start_tangent)) start_tangent = sub(p[1], p[0]);
    p.push_back(p.front());
    end_tangent = {-start_tangent.x, -start_tangent.y};
  } else {
    start_tangent = sub(p[1], p[0]);
    // End tangents point back into the curve, against the direction of travel.
    end_tangent = sub(p[p.size() - 2], p.back());
  }
  CurveFitContext context;
  context.first_pass_factor = 100;
  context.points = &p;
  context.knots.push_back({p.front(), {}, {}});
  const double t = std::max(tolerance, 0.0);
  const double squared = t * t;
  const int count = static_cast<int>(p.size());
  // The count includes the repeated first point, so four distinct points are already enough for
  // the split.
  if (closed && count > 4) {
    std::vector<double> cumulative(p.size(), 0.0);
    for (int i = 1; i < count; ++i) cumulative[i] = cumulative[i - 1] + distance(p[i - 1], p[i]);
    const double total = cumulative.back();
    int i = count / 2;
    if (total > 0) {
      i = 1;
      while (i < count - 1 && cumulative[i] < total / 2) ++i;
    }
    // Leaves at least one edge in each half.
    i = std::clamp(i, 1, count - 2);
    Point split_tangent = sub(p[i + 1], p[i - 1]);
    if (near_zero(split_tangent)) split_tangent = sub(p[i], p[i - 1]);
    // Both halves share the split point and use opposite directions of one tangent, which keeps
    // the join between them smooth.
    fit_cubic_range(context, 0, i, 0, squared, start_tangent, {-split_tangent.x, -split_tangent.y});
    fit_cubic_range(context, i, count - 1, 0, squared, split_tangent, end_tangent);
  } else {
    fit_cubic_range(context, 0, count - 1, 0, squared, start_tangent, end_tangent);
  }
  result.segments = chain_segments(context);
  result.ok = !result.segments.empty();
  // The context works with squared distances, as the squared tolerance passed in shows.
  result.max_error = std::sqrt(context.max_error);
  if (closed && result.ok) result.segments.back().end = result.segments.front().start;
  return result;
}

FitResult fit_with_corners(const std::vector<Point>& points, bool closed, double tolerance, double corner_angle) {
  FitResult result;
  result.closed = closed;
  const std::vector<Point> p = clean_polyline(points, closed);
  if (p.size() < 2 || (closed && p.size() < 3)) return result;
  const std::vector<int> corners = detect_corners(p, closed, std::max(8 * tolerance, 1e-9), corner_angle);
  if (corners.empty()) return fit_through_points(p, closed, tolerance);

  const int n = static_cast<int>(p.size());
  std::vector<Point> run_points;
  std::vector<int> cuts{0};
  if (closed) {
    const int c0 = corners.front();
    run_points.reserve(p.size() + 1);
    // Rotated to begin at the first corner and repeat it at index n, so that no run crosses the
    // seam. With n = 10 and corners 3 and 7 the cuts are 0, 4, 10. A single corner gives one run
    // from that corner round to itself.
    for (int i = 0; i <= n; ++i) run_points.push_back(p[static_cast<std::size_t>((c0 + i) % n)]);
    for (int c : corners) {
      int offset = c - c0;
      if (offset < 0) offset += n;
      if (offset > 0 && offset < n) cuts.push_back(offset);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(n);
  } else {
    run_points = p;
    for (int c : corners) {
      if (c > 0 && c < n - 1) cuts.push_back(c);
    }
    cuts.push_back(n - 1);
  }
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    // The extra 1 includes the corner that ends this run, which also begins the next. Fitting the
    // run as open, even for a closed polyline, lets the direction break there.
    const std::vector<Point> run(run_points.begin() + cuts[k], run_points.begin() + cuts[k + 1] + 1);
    const FitResult piece = fit_through_points(run, false, tolerance);
    if (!piece.ok) continue;
    result.segments.insert(result.segments.end(), piece.segments.begin(), piece.segments.end());
    result.max_error = std::max(result.max_error, piece.max_error);
  }
  result.ok = !result.segments.empty();
  if (closed && result.ok) result.segments.back().end = result.segments.front().start;
  return result;
}

}  // namespace svgscene
