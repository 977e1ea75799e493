/*
 * Turns a path into contours that can be asked for the point and direction at a given arc length.
 * measure_contours makes every segment a cubic, halves it until the parts are nearly straight, and
 * records for each part the running length and curve parameter at its end. pos_tan searches those
 * records, interpolates the parameter and evaluates the stored cubic. The lengths are sums of
 * chords, while the returned points come from the curve itself.
 */
#include "vector-engine/geometry/contour_measure.h"

#include <algorithm>
#include <cmath>

namespace svgscene {

namespace {

// Ten halvings allow at most 1024 pieces a curve, which also ends the cutting for curves that
// never pass the flatness test.
constexpr int kMaxDepth = 10;

Point cubic_tangent(const Cubic& c, double t) {
  const double u = 1 - t;
  Point d{3 * u * u * (c.c1.x - c.start.x) + 6 * u * t * (c.c2.x - c.c1.x) + 3 * t * t * (c.end.x - c.c2.x),
          3 * u * u * (c.c1.y - c.start.y) + 6 * u * t * (c.c2.y - c.c1.y) + 3 * t * t * (c.end.y - c.c2.y)};
  if (d.x == 0 && d.y == 0) {
    // Coincident control points at an end: the curve leaves along the chord.
    d = {c.end.x - c.start.x, c.end.y - c.start.y};
  }
  return d;
}

// With handles at the thirds the parameter grows evenly with length, so t = 0.25 is a quarter of
// the way along the line.
Cubic line_cubic(Point a, Point b) { return {a, lerp(a, b, 1.0 / 3), lerp(a, b, 2.0 / 3), b}; }

// Whether the control points lie within `tolerance` of the chord (a cheap,
// conservative test on the coordinates).
bool flat_enough(const Cubic& c, double tolerance) {
  const auto off = [&](Point p, double t) {
    const Point q = lerp(c.start, c.end, t);
    return std::max(std::fabs(p.x - q.x), std::fabs(p.y - q.y));
  };
  // Comparing with the thirds, not just the nearest chord point, also bounds uneven speed along
  // the piece, which the linear interpolation of t in pos_tan relies on.
  return off(c.c1, 1.0 / 3) <= tolerance && off(c.c2, 2.0 / 3) <= tolerance;
}

}  // namespace

bool ContourMeasure::pos_tan(double distance, Point* position, Point* tangent) const {
  if (!(length_ > 0) || pieces_.empty()) return false;
  // Written as a negated test so that NaN, like a negative distance, becomes 0.
  if (!(distance >= 0)) distance = 0;
  if (distance > length_) distance = length_;
  // Piece ends ascend, so this finds the first piece ending at or after the distance. With ends at
  // 3 and 7, distance 5 falls in the second piece, at (5 − 3) / 4 = 0.5 of it.
  auto it = std::lower_bound(pieces_.begin(), pieces_.end(), distance,
                             [](const Piece& p, double d) { return p.distance < d; });
  if (it == pieces_.end()) it = std::prev(pieces_.end());
  double start_distance = 0;
  double start_t = 0;
  if (it != pieces_.begin()) {
    const Piece& before = *std::prev(it);
    start_distance = before.distance;
    // Parameters start again at 0 on each curve, so the previous piece's end counts only when it
    // lies on the same curve.
    if (before.curve == it->curve) start_t = before.t;
  }
  const double span = it->distance - start_distance;
  const double f = span > 0 ? (distance - start_distance) / span : 0;
  const double t = start_t + (it->t - start_t) * f;
  const Cubic& c = curves_[it->curve];
  *position = cubic_point(c, t);
  const Point d = cubic_tangent(c, t);
  const double len = std::hypot(d.x, d.y);
  *tangent = len > 0 ? Point{d.x / len, d.y / len} : Point{0, 0};
  return true;
}

std::vector<ContourMeasure> measure_contours(const PathData& path, double resolution_scale) {
  if (!(resolution_scale > 0)) resolution_scale = 1;
  const double tolerance = 0.5 / resolution_scale;
  std::vector<ContourMeasure> out;
  ContourMeasure* current = nullptr;
  Point pen{0, 0};
  Point start{0, 0};

  // Appends a curve to the current contour, cut into flat pieces.
  const auto add_curve = [&](const Cubic& c, bool straight) {
    if (current == nullptr) {
      // `current` points into `out`, which may move its elements when it grows, so it is taken
      // anew after each emplace_back.
      out.emplace_back();
      current = &out.back();
    }
    const auto index = static_cast<std::uint32_t>(current->curves_.size());
    current->curves_.push_back(c);
    struct Frame {
      Cubic part;
      double t0;
      double t1;
      int depth;
    };
    std::vector<Frame> stack{{c, 0, 1, 0}};
    while (!stack.empty()) {
      const Frame f = stack.back();
      stack.pop_back();
      if (straight || f.depth >= kMaxDepth || flat_enough(f.part, tolerance)) {
        const double d = distance(f.part.start, f.part.end);
        current->length_ += d;
        // Pieces without length are left out, so a contour that is only a move keeps an empty list
        // and pos_tan returns false for it.
        if (d > 0) current->pieces_.push_back({current->length_, f.t1, index});
        continue;
      }
      // Halves; the second is pushed first so the first is measured first.
      const auto [first, second] = split_cubic(f.part, 0.5);
      const double tm = (f.t0 + f.t1) / 2;
      stack.push_back({second, tm, f.t1, f.depth + 1});
      stack.push_back({first, f.t0, tm, f.depth + 1});
    }
  };

  for (const PathSegment& s : path.segments) {
    switch (s.kind) {
      case SegmentKind::move:
        out.emplace_back();
        current = &out.back();
        pen = start = s.p0;
        break;
      case SegmentKind::line:
        add_curve(line_cubic(pen, s.p0), true);
        pen = s.p0;
        break;
      case SegmentKind::quad:
        add_curve({pen, lerp(pen, s.p0, 2.0 / 3), lerp(s.p1, s.p0, 2.0 / 3), s.p1}, false);
        pen = s.p1;
        break;
      case SegmentKind::cubic:
        add_curve({pen, s.p0, s.p1, s.p2}, false);
        pen = s.p2;
        break;
      case SegmentKind::arc:
        for (const Cubic& c : arc_to_cubics(pen, s)) add_curve(c, false);
        pen = s.p0;
        break;
      case SegmentKind::close:
        if (current != nullptr) {
          // The closing line is added only when the pen is away from the start; otherwise the
          // contour is closed with no extra piece.
          if (pen.x != start.x || pen.y != start.y) add_curve(line_cubic(pen, start), true);
          current->closed_ = true;
        }
        pen = start;
        // A segment drawn after a close without a move opens a new contour in add_curve, beginning
        // at the old start point.
        current = nullptr;
        break;
    }
  }
  return out;
}

}  // namespace svgscene
