/*
 * Turns a path into contours of cubic pieces, each contour with a table that pairs distance along
 * it with a curve parameter. The constructor does the costly work once: it converts segments to
 * cubics, halves them until they are flat or the depth or sample budget runs out, and sums the
 * chord lengths. point_at then picks a contour by its start distance, and point_on searches that
 * contour's table and evaluates the curve itself at an interpolated parameter. The tables do not
 * change after construction.
 */
#include "vector-engine/effects/contour_sampler.h"

#include <algorithm>
#include <cmath>

namespace svgscene {

namespace {

// Flat when both controls lie within this of the chord's thirds.
constexpr double kTolerance = 0.5 / 64;
// At most 1024 steps per curve, and a bound on the whole table so that a
// path of huge curves cannot fill memory; past it curves count as flat.
constexpr int kMaxDepth = 10;
constexpr std::size_t kMaxSamples = std::size_t{1} << 22;

bool same_point(Point p, Point q) { return p.x == q.x && p.y == q.y; }

Cubic straight(Point a, Point b) { return {a, lerp(a, b, 1.0 / 3.0), lerp(a, b, 2.0 / 3.0), b}; }

// Controls on the chord's thirds make a straight cubic traversed at constant speed. Passing this
// test therefore means that t may be interpolated linearly with distance, which point_on relies
// on; a straight cubic with uneven controls is still split.
bool flat_enough(const Cubic& c) {
  const Point third = lerp(c.start, c.end, 1.0 / 3.0);
  const Point two_thirds = lerp(c.start, c.end, 2.0 / 3.0);
  return near_point(c.c1, third, kTolerance) && near_point(c.c2, two_thirds, kTolerance);
}

}  // namespace

ContourSampler::ContourSampler(const PathData& path) {
  // Pieces of each subpath; a segment after Z without a move starts a new
  // contour at the subpath's start.
  std::vector<std::vector<Cubic>> subpaths;
  Point current;
  Point start;
  bool open = false;
  auto add = [&](const Cubic& c) {
    if (!open) {
      subpaths.emplace_back();
      open = true;
    }
    subpaths.back().push_back(c);
  };
  for (const PathSegment& seg : path.segments) {
    switch (seg.kind) {
      case SegmentKind::move:
        current = start = seg.p0;
        open = false;
        break;
      case SegmentKind::line:
        add(straight(current, seg.p0));
        current = seg.p0;
        break;
      case SegmentKind::quad:
        // Raises the quadratic to a cubic of the same shape: from (0,0) over (3,3) to (6,0) the
        // controls become (2,2) and (4,2).
        add({current, lerp(current, seg.p0, 2.0 / 3.0), lerp(seg.p1, seg.p0, 2.0 / 3.0), seg.p1});
        current = seg.p1;
        break;
      case SegmentKind::cubic:
        add({current, seg.p0, seg.p1, seg.p2});
        current = seg.p2;
        break;
      case SegmentKind::arc:
        for (const Cubic& c : arc_to_cubics(current, seg)) add(c);
        current = seg.p0;
        break;
      case SegmentKind::close:
        if (!same_point(current, start)) add(straight(current, start));
        current = start;
        open = false;
        break;
    }
  }

  std::size_t budget = kMaxSamples;
  for (std::vector<Cubic>& pieces : subpaths) {
    Contour contour;
    contour.pieces = std::move(pieces);
    double length = 0;
    for (std::size_t k = 0; k < contour.pieces.size(); ++k) {
      const auto piece = static_cast<std::uint32_t>(k);
      contour.samples.push_back({length, piece, 0});
      // Depth-first halving with an explicit stack, left halves first.
      struct Span {
        Cubic c;
        double t0, t1;
        int depth;
      };
      std::vector<Span> stack{{contour.pieces[k], 0, 1, 0}};
      Point from = contour.pieces[k].start;
      while (!stack.empty()) {
        const Span span = stack.back();
        stack.pop_back();
        if (span.depth < kMaxDepth && budget > 0 && !flat_enough(span.c)) {
          const auto [left, right] = split_cubic(span.c, 0.5);
          const double mid = (span.t0 + span.t1) / 2;
          // The right half goes on the stack first so that the left one is popped next; samples
          // must be appended in ascending distance for the binary search in point_on.
          stack.push_back({right, mid, span.t1, span.depth + 1});
          stack.push_back({left, span.t0, mid, span.depth + 1});
          continue;
        }
        length += distance(from, span.c.end);
        from = span.c.end;
        contour.samples.push_back({length, piece, span.t1});
        // The budget is shared by all contours. Once it is 0, remaining spans are no longer split
        // but still get their end sample.
        if (budget > 0) --budget;
      }
    }
    // The negated comparison also rejects NaN. A skipped contour leaves total_ alone, so the next
    // one takes over its start distance.
    if (!(length > 0) || !std::isfinite(length)) continue;
    contour.start = total_;
    contour.length = length;
    total_ += length;
    contours_.push_back(std::move(contour));
  }
  if (!std::isfinite(total_)) {
    contours_.clear();
    total_ = 0;
  }
}

Point ContourSampler::point_on(const Contour& contour, double d) const {
  const std::vector<Sample>& s = contour.samples;
  auto it = std::lower_bound(s.begin(), s.end(), d, [](const Sample& a, double v) { return a.distance < v; });
  if (it == s.begin()) return cubic_point(contour.pieces[s.front().piece], s.front().t);
  if (it == s.end()) return cubic_point(contour.pieces[s.back().piece], s.back().t);
  const Sample& b = *it;
  const Sample& a = *(it - 1);
  // Parameters of different pieces lie on different curves and cannot be interpolated.
  if (a.piece != b.piece) return cubic_point(contour.pieces[b.piece], b.t);
  const double span = b.distance - a.distance;
  // With a at distance 10, t 0.25 and b at distance 14, t 0.5, a d of 11 is a quarter of the way
  // and gives t 0.3125.
  const double t = span > 0 ? a.t + (b.t - a.t) * ((d - a.distance) / span) : b.t;
  return cubic_point(contour.pieces[b.piece], t);
}

Point ContourSampler::point_at(double d) const {
  if (contours_.empty()) return {};
  if (!(d > 0)) return point_on(contours_.front(), 0);
  // The last contour that starts at or before d.
  auto it = std::upper_bound(contours_.begin(), contours_.end(), d,
                             [](double v, const Contour& c) { return v < c.start; });
  // For contours of length 10 and 5 the starts are 0 and 10: d = 10 already gives the second one's
  // start, d = 12 lies 2 along it, and d = 20 is held at its end.
  const Contour& contour = it == contours_.begin() ? contours_.front() : *(it - 1);
  return point_on(contour, std::min(d - contour.start, contour.length));
}

}  // namespace svgscene
