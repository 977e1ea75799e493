/*
 * Finds the sample of a path nearest to a position, cuts a path inside one segment, and adds a
 * midpoint to its segments. Text is parsed to absolute commands and then to segments, which store
 * where they go but not where they begin, so each routine carries the current point and the
 * subpath's start along. The index and parameter reported by the search use the same segment
 * numbering that the cut takes. Arcs are handled in center form and divided by angle; cuts and
 * subdivisions are printed back as path text.
 */
#include "vector-engine/geometry/path_cutting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_segments.h"

namespace svgscene {

namespace {

// The ends k = 0 and k = 36 are left out, so a hit lies strictly inside its segment and a cut
// there leaves two real halves.
constexpr int kSteps = 36;

// Bernstein weights at t = k/36 for k = 1..35, computed as cubic_point and
// quad_point compute them.
struct SampleWeights {
  // Slot 0 of each table stays zero and unused, which lets k index the tables directly.
  std::array<double, kSteps> t{};
  std::array<std::array<double, 4>, kSteps> cubic{};
  std::array<std::array<double, 3>, kSteps> quad{};

  SampleWeights() {
    for (int k = 1; k < kSteps; ++k) {
      const double s = static_cast<double>(k) / kSteps;
      const double u = 1 - s;
      t[k] = s;
      cubic[k] = {u * u * u, 3 * u * u * s, 3 * u * s * s, s * s * s};
      quad[k] = {u * u, 2 * u * s, s * s};
    }
  }
};

// Built on first use; the language guarantees a single initialisation of the static, even with
// concurrent callers.
const SampleWeights& weights() {
  static const SampleWeights w;
  return w;
}

// The end point of every segment; a close ends at its subpath's start.
std::vector<Point> segment_ends(const PathSegments& segs) {
  std::vector<Point> ends(segs.size());
  Point start;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    if (segs[i].kind == SegmentKind::move) start = segs[i].p0;
    ends[i] = segs[i].kind == SegmentKind::close ? start : segment_end(segs[i]);
  }
  return ends;
}

PathSegment line_segment(Point to) {
  PathSegment s;
  s.kind = SegmentKind::line;
  s.p0 = to;
  return s;
}

// Radii, rotation and sweep come from the center form the cut was computed on, so both pieces lie
// on the same ellipse.
PathSegment arc_segment(const ArcCenter& c, bool large_arc, Point to) {
  PathSegment s;
  s.kind = SegmentKind::arc;
  s.rx = c.rx;
  s.ry = c.ry;
  s.rotation = c.rotation;
  s.large_arc = large_arc;
  s.sweep = c.sweep != 0;
  s.p0 = to;
  return s;
}

// The halves of segment s (starting at p0, in a subpath starting at `start`)
// at parameter t, and the cut point.
struct SplitSegment {
  PathSegment first;
  PathSegment second;
  Point cut;
};

// False for a move and for an arc without a valid center form; `out` must not be used then.
bool split_segment(const PathSegment& s, Point p0, Point start, double t, SplitSegment& out) {
  switch (s.kind) {
    case SegmentKind::line:
    // A close is cut as the line back to the subpath's start, and both halves come out as plain
    // lines.
    case SegmentKind::close: {
      const Point end = s.kind == SegmentKind::line ? s.p0 : start;
      out.cut = lerp(p0, end, t);
      out.first = line_segment(out.cut);
      out.second = line_segment(end);
      return true;
    }
    case SegmentKind::cubic: {
      const auto [a, b] = split_cubic({p0, s.p0, s.p1, s.p2}, t);
      out.cut = a.end;
      out.first.kind = out.second.kind = SegmentKind::cubic;
      out.first.p0 = a.c1;
      out.first.p1 = a.c2;
      out.first.p2 = a.end;
      out.second.p0 = b.c1;
      out.second.p1 = b.c2;
      out.second.p2 = b.end;
      return true;
    }
    case SegmentKind::quad: {
      // Repeated interpolation gives the halves' control points on the way to the cut: (0,0),
      // (10,20), (20,0) at 0.5 gives a = (5,10), b = (15,10) and the cut (10,10).
      const Point a = lerp(p0, s.p0, t);
      const Point b = lerp(s.p0, s.p1, t);
      out.cut = lerp(a, b, t);
      out.first.kind = out.second.kind = SegmentKind::quad;
      out.first.p0 = a;
      out.first.p1 = out.cut;
      out.second.p0 = b;
      out.second.p1 = s.p1;
      return true;
    }
    case SegmentKind::arc: {
      const ArcCenter c = arc_center(s, p0.x, p0.y);
      if (!c.valid) return false;
      out.cut = arc_point(c, c.theta1 + t * c.dtheta);
      // Each piece needs its own large-arc flag: a 270° arc cut at 0.8 leaves 216°, which is
      // large, and 54°, which is not.
      out.first = arc_segment(c, std::fabs(t * c.dtheta) > std::numbers::pi, out.cut);
      out.second = arc_segment(c, std::fabs((1 - t) * c.dtheta) > std::numbers::pi, s.p0);
      return true;
    }
    case SegmentKind::move: break;
  }
  return false;
}

// Does nothing when `from` exceeds `to`. Callers depend on this for ranges that can be empty, such
// as 0 to move − 1 when the subpath is the first.
void append_texts(std::string& out, double scale, const PathSegments& segs, int from, int to, bool skip_closes) {
  for (int j = from; j <= to; ++j) {
    if (skip_closes && segs[j].kind == SegmentKind::close) continue;
    out += segment_text(scale, segs[j]);
  }
}

std::string move_text(double scale, Point p) {
  PathSegment m;
  m.p0 = p;
  return segment_text(scale, m);
}

}  // namespace

PathHit nearest_path_point(const std::string& d, double px, double py) {
  PathSegments segs;
  if (!to_path_segments(parse_path_cmds(d), segs)) return {};
  return nearest_path_point(segs, px, py);
}

PathHit nearest_path_point(const PathSegments& segs, double px, double py) {
  PathHit hit;
  const SampleWeights& w = weights();
  double best = std::numeric_limits<double>::infinity();
  int index = 0;
  // The comparison is strict, so among equally near samples the first one met is kept.
  auto consider = [&](double x, double y, int i, int k) {
    const double dx = x - px;
    const double dy = y - py;
    const double dist2 = dx * dx + dy * dy;
    // Squared distances keep the order of distances and skip the roots.
    if (dist2 < best) {
      best = dist2;
      hit.found = true;
      hit.index = i;
      hit.t = w.t[k];
      hit.x = x;
      hit.y = y;
    }
  };
  // A segment whose hull lies farther than the best sample so far cannot
  // hold a nearer sample; the margin covers rounding of the samples.
  auto beyond = [&](double gap) { return gap > 0 && gap * gap > best * (1 + 1e-9); };
  // Distance from the position to the box around the given points, zero inside it: for a box from
  // (0,0) to (10,10) and the position (13,14) it is 5. A Bézier curve stays within the hull of its
  // points, so no sample can be nearer than this.
  auto box_gap = [&](std::initializer_list<Point> hull) {
    double x0 = hull.begin()->x, x1 = x0, y0 = hull.begin()->y, y1 = y0;
    for (const Point& p : hull) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    return std::hypot(std::max({x0 - px, px - x1, 0.0}), std::max({y0 - py, py - y1, 0.0}));
  };
  auto sample_line = [&](Point a, Point b, int i) {
    if (beyond(box_gap({a, b}))) return;
    for (int k = 1; k < kSteps; ++k) {
      const double s = w.t[k];
      consider(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, i, k);
    }
  };
  Point current;
  Point start;
  bool open = false;
  for (const PathSegment& s : segs) {
    switch (s.kind) {
      case SegmentKind::move:
        current = start = s.p0;
        open = true;
        break;
      case SegmentKind::line:
        sample_line(current, s.p0, index);
        current = s.p0;
        break;
      case SegmentKind::cubic:
        if (!beyond(box_gap({current, s.p0, s.p1, s.p2}))) {
          for (int k = 1; k < kSteps; ++k) {
            const auto& b = w.cubic[k];
            consider(b[0] * current.x + b[1] * s.p0.x + b[2] * s.p1.x + b[3] * s.p2.x,
                     b[0] * current.y + b[1] * s.p0.y + b[2] * s.p1.y + b[3] * s.p2.y, index, k);
          }
        }
        current = s.p2;
        break;
      case SegmentKind::quad:
        if (!beyond(box_gap({current, s.p0, s.p1}))) {
          for (int k = 1; k < kSteps; ++k) {
            const auto& b = w.quad[k];
            consider(b[0] * current.x + b[1] * s.p0.x + b[2] * s.p1.x,
                     b[0] * current.y + b[1] * s.p0.y + b[2] * s.p1.y, index, k);
          }
        }
        current = s.p1;
        break;
      case SegmentKind::arc: {
        const ArcCenter c = arc_center(s, current.x, current.y);
        // No point of the arc is farther from the center than the larger radius, so the difference
        // is a lower bound on the distance.
        if (c.valid && !beyond(std::hypot(c.cx - px, c.cy - py) - std::max(c.rx, c.ry))) {
          // arc_point's formula with the rotation's sine and cosine taken once.
          const double cos_phi = std::cos(c.phi);
          const double sin_phi = std::sin(c.phi);
          for (int k = 1; k < kSteps; ++k) {
            const double theta = c.theta1 + w.t[k] * c.dtheta;
            const double ct = std::cos(theta);
            const double st = std::sin(theta);
            consider(c.cx + cos_phi * c.rx * ct - sin_phi * c.ry * st, c.cy + sin_phi * c.rx * ct + cos_phi * c.ry * st,
                     index, k);
          }
        }
        // The current point advances even when the arc was skipped or has no center form, as the
        // next segment begins here.
        current = s.p0;
        break;
      }
      case SegmentKind::close:
        if (open) sample_line(current, start, index);
        current = start;
        break;
    }
    // Moves and closes are counted too, so the reported index addresses the segment list directly.
    ++index;
  }
  return hit;
}

PathCut cut_path_data(const std::string& d, int index, double t, double scale) {
  PathCut cut;
  PathSegments segs;
  if (!to_path_segments(parse_path_cmds(d), segs)) return cut;
  const int count = static_cast<int>(segs.size());
  // Segment 0 cannot be cut, as the cut needs the end of the segment before it.
  if (index < 1 || index >= count) return cut;

  int move = -1;
  // An index that names a move finds itself here and is later turned down by split_segment. The
  // loop stops at 1; segment 0 is checked separately because a path without a leading move cannot
  // be cut.
  for (int j = index; j >= 1 && move < 0; --j) {
    if (segs[j].kind == SegmentKind::move) move = j;
  }
  if (move < 0) {
    if (segs[0].kind != SegmentKind::move) return cut;
    move = 0;
  }
  // From here the subpath is the half-open range from `move` to `end`.
  int end = count;
  for (int j = move + 1; j < count; ++j) {
    if (segs[j].kind == SegmentKind::move) {
      end = j;
      break;
    }
  }
  const bool others_exist = move > 0 || end < count;
  const std::vector<Point> ends = segment_ends(segs);
  const Point start = segs[move].p0;
  const PathSegment& s = segs[index];
  SplitSegment halves;
  if (!split_segment(s, ends[index - 1], start, t, halves)) return cut;

  bool closed = false;
  for (int j = move; j < end; ++j) closed = closed || segs[j].kind == SegmentKind::close;
  cut.ok = true;
  cut.closed = closed;
  // A closed subpath stays in one piece and is opened at the cut: second half, the segments after
  // it, back through the start, the segments before it, first half. M0,0 L10,0 L10,10 L0,10 z cut
  // at index 2, t 0.5 becomes M10,5 L10,10 L0,10 L0,0 L10,0 L10,5.
  if (closed) {
    std::string ring = move_text(scale, halves.cut);
    ring += segment_text(scale, halves.second);
    Point last = ends[index];
    for (int j = index + 1; j < end; ++j) {
      if (segs[j].kind == SegmentKind::close) continue;
      ring += segment_text(scale, segs[j]);
      last = ends[j];
    }
    // The dropped close still has to draw its line, unless the last point is already within 0.001
    // of the start. When the close itself was cut, its second half has drawn that line.
    if (s.kind != SegmentKind::close && distance(last, start) > 0.001) ring += segment_text(scale, line_segment(start));
    append_texts(ring, scale, segs, move + 1, index - 1, false);
    ring += segment_text(scale, halves.first);
    // The other subpaths stay together in `first` and the opened ring goes to `second`; a ring
    // that is the whole path goes to `first`.
    if (others_exist) {
      append_texts(cut.first, scale, segs, 0, move - 1, false);
      append_texts(cut.first, scale, segs, end, count - 1, false);
      cut.second = std::move(ring);
      cut.separate = true;
    } else {
      cut.first = std::move(ring);
    }
    return cut;
  }
  // For an open subpath, `first` takes all that precedes the cut plus the later subpaths, and
  // `second` begins with a move of its own. M0,0 L10,0 L20,0 cut at index 1, t 0.5 gives M0,0 L5,0
  // and M5,0 L10,0 L20,0.
  append_texts(cut.first, scale, segs, 0, index - 1, false);
  cut.first += segment_text(scale, halves.first);
  append_texts(cut.first, scale, segs, end, count - 1, false);
  cut.second = move_text(scale, halves.cut);
  cut.second += segment_text(scale, halves.second);
  append_texts(cut.second, scale, segs, index + 1, end - 1, true);
  return cut;
}

// An empty result means that the text could not be read or that no segment was divided, as with a
// path of moves alone.
std::string subdivide_path_data(const std::string& d) {
  PathSegments segs;
  if (!to_path_segments(parse_path_cmds(d), segs) || segs.empty()) return {};
  PathCmds out;
  out.reserve(segs.size() * 2);
  Point current;
  Point start;
  bool open = false;
  bool split = false;
  auto add = [&](const PathSegment& seg) { out.push_back(segment_command(seg)); };
  for (const PathSegment& s : segs) {
    switch (s.kind) {
      case SegmentKind::move:
        add(s);
        current = start = s.p0;
        open = true;
        continue;
      case SegmentKind::close:
        // The close keeps drawing the second half itself: from (0, 10) back to (0, 0) a line to
        // (0, 5) is added before the z. A close of no length gets no midpoint.
        if (open && distance(current, start) > 1e-9) {
          add(line_segment(lerp(current, start, 0.5)));
          split = true;
        }
        add(s);
        current = start;
        // Skips the update after the switch, which would ask the close for an end point it does
        // not store.
        continue;
      case SegmentKind::arc: {
        const ArcCenter c = arc_center(s, current.x, current.y);
        if (c.valid) {
          // The halves are equal and share one flag: a 270° arc becomes two of 135°, neither of
          // them large.
          const bool large = std::fabs(c.dtheta) / 2 > std::numbers::pi;
          add(arc_segment(c, large, arc_point(c, c.theta1 + c.dtheta / 2)));
          add(arc_segment(c, large, s.p0));
          split = true;
        } else if (s.rx != 0 && s.ry != 0) {
          // Without a center form there is no midpoint to compute, so the arc is copied whole and
          // does not count as a split.
          add(s);
        } else {
          // SVG draws an arc with a zero radius as a straight line, so it is halved as one.
          add(line_segment(lerp(current, s.p0, 0.5)));
          add(line_segment(s.p0));
          split = true;
        }
        break;
      }
      default: {
        SplitSegment halves;
        // Lines, cubics and quadratics are what remains for this case, and split_segment succeeds
        // for each of them, so its result needs no check.
        split_segment(s, current, start, 0.5, halves);
        add(halves.first);
        add(halves.second);
        split = true;
        break;
      }
    }
    current = segment_end(s);
  }
  return split ? write_path_cmds(out) : std::string();
}

}  // namespace svgscene
