/*
 * Smooths path data in two ways. smooth_paths redraws whole contours: it flattens them all, takes
 * a working scale from their common bounds, then resamples each and fits cubics to it.
 * smooth_anchors works only around chosen anchors, where it lines up the handles of the two
 * commands that meet. It relies on the table that command_ends fills, which goes by index and so
 * has to be filled again when commands are inserted; quad_control and command_to_cubic read that
 * table to turn other commands into cubics.
 */
#include "vector-engine/effects/path_smoothing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/numbers.h"
#include "vector-engine/effects/polyline_smoothing.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_segments.h"

namespace svgscene {

namespace {

constexpr int kCurveSamples = 24;
constexpr double kCornerAngle = 30;

Point start_of(const CommandEnds& ends, int i) { return {ends.start_x[i], ends.start_y[i]}; }
Point end_of(const CommandEnds& ends, int i) { return {ends.end_x[i], ends.end_y[i]}; }

// A C, or a command that command_to_cubic can make into one; an anchor next to anything else, such
// as an arc, is left as it is.
bool is_smoothable(char cmd) { return cmd == 'C' || cmd == 'L' || cmd == 'Q' || cmd == 'S' || cmd == 'T'; }

struct Subpath {
  int start = 0;
  int end = 0;
  bool closed = false;
};

// The subpath's points: its M, then every segment sampled (curves at 24
// steps, arcs at most π/32 apart), closed ones returning to the M.
std::vector<Point> flatten_subpath(const PathSegments& segs, const Subpath& sub, Rect& box) {
  std::vector<Point> points;
  const Point start = segs[sub.start].p0;
  Point current = start;
  points.push_back(start);
  for (int j = sub.start + 1; j <= sub.end; ++j) {
    const PathSegment& s = segs[j];
    switch (s.kind) {
      case SegmentKind::close:
        // Drawing that follows starts from the subpath's M again. The `continue` skips the update
        // below the switch, which would overwrite that point.
        current = start;
        continue;
      case SegmentKind::arc: {
        const ArcCenter c = arc_center(s, current.x, current.y);
        if (c.valid) {
          // A quarter turn gives 16 steps, a very small arc still 2.
          const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(c.dtheta) / (std::numbers::pi / 32))));
          for (int k = 1; k <= n; ++k) points.push_back(arc_point(c, c.theta1 + c.dtheta * k / n));
        } else {
          points.push_back(s.p0);
        }
        break;
      }
      case SegmentKind::cubic:
        for (int k = 1; k <= kCurveSamples; ++k) {
          points.push_back(cubic_point({current, s.p0, s.p1, s.p2}, static_cast<double>(k) / kCurveSamples));
        }
        break;
      case SegmentKind::quad:
        for (int k = 1; k <= kCurveSamples; ++k) {
          points.push_back(quad_point(current, s.p0, s.p1, static_cast<double>(k) / kCurveSamples));
        }
        break;
      default: points.push_back(segment_end(s)); break;
    }
    current = segment_end(s);
  }
  if (sub.closed && distance(points.back(), start) > 1e-9) points.push_back(start);
  // The box is shared by the calls for all subpaths, since the scale depends on the whole path.
  for (const Point& p : points) box.add(p);
  return points;
}

double polyline_length(const std::vector<Point>& points) {
  double length = 0;
  for (std::size_t i = 1; i < points.size(); ++i) length += distance(points[i - 1], points[i]);
  return length;
}

void append_point3(std::string& out, Point p) { out += format_point3(p.x, p.y); }

// For each index j (and one past the end), the first M or Z at or after j;
// the list's size when there is none.
std::vector<int> first_move_or_close(const PathCmds& cmds) {
  // Filled from the back, each place taking over the answer of the one after it: M L L Z gives 0,
  // 3, 3, 3, 4. The extra place lets callers ask for the index after an M that comes last.
  std::vector<int> stop(cmds.size() + 1, static_cast<int>(cmds.size()));
  for (std::size_t j = cmds.size(); j-- > 0;) {
    stop[j] = cmds[j].cmd == 'M' || cmds[j].cmd == 'Z' ? static_cast<int>(j) : stop[j + 1];
  }
  return stop;
}

}  // namespace

std::string format_point3(double x, double y) {
  auto three = [](double v) {
    double back = v;
    if (std::isfinite(v)) platform::parse_double(platform::format_fixed(v, 3), &back);
    return format_number(back);
  };
  return three(x) + "," + three(y);
}

std::string smooth_paths(const std::string& d) {
  PathSegments segs;
  if (!to_path_segments(parse_path_cmds(d), segs) || segs.empty()) return {};
  std::vector<Subpath> subpaths;
  for (int j = 0; j < static_cast<int>(segs.size()); ++j) {
    if (segs[j].kind == SegmentKind::move) {
      subpaths.push_back({j, j, false});
    } else if (subpaths.empty()) {
      continue;  // a close before any move draws nothing
    } else if (segs[j].kind == SegmentKind::close) {
      subpaths.back().closed = true;
    } else {
      subpaths.back().end = j;
    }
  }
  Rect box;
  std::vector<std::vector<Point>> polylines;
  polylines.reserve(subpaths.size());
  for (const Subpath& sub : subpaths) polylines.push_back(flatten_subpath(segs, sub, box));
  const double diagonal = box.empty() ? 0 : std::hypot(box.x1 - box.x0, box.y1 - box.y0);
  // Half a percent of the diagonal, but at least 1. A 300 by 400 box has diagonal 500 and scale
  // 2.5, hence a max_step of 1.25 and a min_step of 0.05; any diagonal up to 200 gives scale 1.
  const double scale = std::max(0.005 * diagonal, 1.0);
  const double max_step = std::max(scale * 0.5, 1e-6);
  const double min_step = scale * 0.02;

  std::string out;
  for (std::size_t k = 0; k < subpaths.size(); ++k) {
    const std::vector<Point>& polyline = polylines[k];
    if (polyline.size() < 2 || !(polyline_length(polyline) > 0)) continue;
    const FitResult fit = fit_with_corners(resample_polyline(polyline, max_step, min_step), subpaths[k].closed,
                                           scale, kCornerAngle);
    if (!fit.ok || fit.segments.empty()) continue;
    out += 'M';
    append_point3(out, fit.segments.front().start);
    for (const Cubic& c : fit.segments) {
      out += 'C';
      append_point3(out, c.c1);
      out += ' ';
      append_point3(out, c.c2);
      out += ' ';
      append_point3(out, c.end);
    }
    if (subpaths[k].closed) out += 'Z';
  }
  return out;
}

// Each command starts where the one before ended, the first at 0,0. A Z ends at its subpath's M,
// and what follows without a new M still belongs to that M; commands before any M get subpath -1.
void command_ends(const PathCmds& cmds, CommandEnds& ends) {
  const std::size_t n = cmds.size();
  ends.start_x.assign(n, 0);
  ends.start_y.assign(n, 0);
  ends.end_x.assign(n, 0);
  ends.end_y.assign(n, 0);
  ends.subpath.assign(n, -1);
  int move = -1;
  Point previous;
  for (std::size_t i = 0; i < n; ++i) {
    if (cmds[i].cmd == 'M') move = static_cast<int>(i);
    const Point end = cmds[i].cmd == 'Z' ? (move >= 0 ? command_end(cmds[move]) : Point{}) : command_end(cmds[i]);
    ends.start_x[i] = previous.x;
    ends.start_y[i] = previous.y;
    ends.end_x[i] = end.x;
    ends.end_y[i] = end.y;
    ends.subpath[i] = move;
    previous = end;
  }
}

bool quad_control(const PathCmds& cmds, int index, const CommandEnds& ends, double& kx, double& ky) {
  if (!in_list(cmds, index)) return false;
  const PathCmd& c = cmds[index];
  if (c.cmd == 'Q') {
    kx = c.args[0];
    ky = c.args[1];
    return true;
  }
  if (c.cmd != 'T') return false;
  // Each T mirrors its predecessor's control about its own start: walk back
  // to the head of the chain, then mirror forward (no recursion on long chains).
  int head = index;
  while (head > 0 && cmds[head - 1].cmd == 'T') --head;
  Point k;
  int from = head;
  // With Q control (1,2) and end (2,0), the first T has control (3,-2); if that T ends at (4,0),
  // the next has (5,2). With no Q before the chain, the first T's control is its own start, so
  // mirroring begins one later.
  if (head > 0 && cmds[head - 1].cmd == 'Q') {
    k = {cmds[head - 1].args[0], cmds[head - 1].args[1]};
  } else {
    k = start_of(ends, head);
    from = head + 1;
  }
  for (int m = from; m <= index; ++m) {
    const Point s = start_of(ends, m);
    k = {2 * s.x - k.x, 2 * s.y - k.y};
  }
  kx = k.x;
  ky = k.y;
  return true;
}

// Rewrites one command in place as the C that draws the same curve. `ends` has to match the list,
// and a T needs the Q and T commands before it still unconverted, since its control is worked out
// from them. A C stays untouched.
void command_to_cubic(PathCmds& cmds, int index, const CommandEnds& ends) {
  if (!in_list(cmds, index)) return;
  PathCmd& c = cmds[index];
  const Point s = start_of(ends, index);
  const Point e = end_of(ends, index);
  auto cubic = [&](Point c1, Point c2, Point end) { c = {'C', {c1.x, c1.y, c2.x, c2.y, end.x, end.y}}; };
  switch (c.cmd) {
    case 'L': cubic(lerp(s, e, 1.0 / 3.0), lerp(e, s, 1.0 / 3.0), e); break;
    case 'Q':
    case 'T': {
      Point k;
      if (!quad_control(cmds, index, ends, k.x, k.y)) return;
      cubic(lerp(s, k, 2.0 / 3.0), lerp(e, k, 2.0 / 3.0), e);
      break;
    }
    case 'S': {
      Point c1 = s;
      if (index > 0 && cmds[index - 1].cmd == 'S') {
        c1 = {2 * s.x - cmds[index - 1].args[0], 2 * s.y - cmds[index - 1].args[1]};
      } else if (index > 0 && cmds[index - 1].cmd == 'C') {
        c1 = {2 * s.x - cmds[index - 1].args[2], 2 * s.y - cmds[index - 1].args[3]};
      }
      cubic(c1, {c.args[0], c.args[1]}, {c.args[2], c.args[3]});
      break;
    }
    default: break;
  }
}

std::string smooth_anchors(const std::string& d, const std::vector<int>& selection, std::vector<int>* new_selection) {
  if (new_selection != nullptr) new_selection->clear();
  PathCmds cmds = parse_path_cmds(d);
  if (cmds.empty() || selection.empty()) return {};
  // Compared with the result at the end, so that a mere difference in how `d` was written doesn't
  // count as a change.
  const std::string before = write_path_cmds(cmds);
  CommandEnds ends;
  command_ends(cmds, ends);
  const int n = static_cast<int>(cmds.size());

  // The first anchor of a closed subpath is smoothed at a closing line written
  // out, whose end lies on it.
  std::vector<int> stop = first_move_or_close(cmds);
  // Marks each Z that needs its line written out. In M 0 0 L 10 0 L 10 10 Z, choosing the M or the
  // last L does so: the first lacks a command arriving at it, the other one leaving it, and both
  // are the line back to 0,0.
  std::vector<char> closes(cmds.size(), 0);
  bool any_close = false;
  for (int index : selection) {
    if (!in_list(cmds, index) || cmds[index].cmd == 'Z' || ends.subpath[index] < 0) continue;
    const int m = ends.subpath[index];
    const int z = stop[m + 1];
    if (z >= n || cmds[z].cmd != 'Z') continue;
    const int i = z - 1;
    if (i > m && distance(end_of(ends, i), end_of(ends, m)) > kSamePoint && (index == m || index == i)) {
      closes[z] = 1;
      any_close = true;
    }
  }
  // Old index to new: with a line put in before the Z of M L L Z it reads 0, 1, 2, 4.
  std::vector<int> moved(cmds.size());
  for (int j = 0; j < n; ++j) moved[j] = j;
  if (any_close) {
    PathCmds rebuilt;
    rebuilt.reserve(cmds.size() + selection.size());
    for (int j = 0; j < n; ++j) {
      if (closes[j] != 0) {
        const Point m = end_of(ends, ends.subpath[j]);
        rebuilt.push_back({'L', {m.x, m.y}});
      }
      moved[j] = static_cast<int>(rebuilt.size());
      rebuilt.push_back(cmds[j]);
    }
    cmds = std::move(rebuilt);
    command_ends(cmds, ends);
    stop = first_move_or_close(cmds);
  }
  const int count = static_cast<int>(cmds.size());

  std::vector<int> chosen;
  std::vector<char> seen(cmds.size(), 0);
  for (int index : selection) {
    if (index < 0 || index >= n) continue;
    int ch = moved[index];
    if (!in_list(cmds, ch) || cmds[ch].cmd == 'Z') continue;
    // The M of a closed subpath and the command that ends on it are one anchor; the later command
    // stands for it, so choosing both smooths it once.
    if (cmds[ch].cmd == 'M') {
      const int z = stop[ch + 1];
      if (z < count && cmds[z].cmd == 'Z' && z - 1 > ch &&
          near_point(end_of(ends, z - 1), end_of(ends, ch), kSamePoint)) {
        ch = z - 1;
      }
    }
    if (seen[ch] == 0) {
      seen[ch] = 1;
      chosen.push_back(ch);
    }
  }
  if (new_selection != nullptr) *new_selection = chosen;
  if (chosen.empty()) return {};

  std::vector<SmoothHandle> handles;
  for (int ch : chosen) {
    if (ch < 1 || ch + 1 >= count || cmds[ch].cmd == 'M' || cmds[ch].cmd == 'Z' || cmds[ch + 1].cmd == 'M') continue;
    int next = ch + 1;
    // At the closing point the next command is the one after the M, provided the anchor lies on
    // the M and the subpath has more than this one command.
    if (cmds[ch + 1].cmd == 'Z') {
      const int m = ends.subpath[ch];
      const int first = m + 1;
      if (m < 0 || first >= count || first == ch || cmds[first].cmd == 'M' || cmds[first].cmd == 'Z' ||
          !near_point(end_of(ends, ch), end_of(ends, m), kSamePoint)) {
        continue;
      }
      next = first;
    }
    if (!is_smoothable(cmds[ch].cmd) || !is_smoothable(cmds[next].cmd)) continue;
    const Point prev = start_of(ends, ch);
    const Point p = end_of(ends, ch);
    const Point nx = end_of(ends, next);
    // The handles run parallel to the line between the neighbouring anchors, each a third as long
    // as its own side. For (0,0), (3,4), (6,0) the direction is (1,0) and both lengths are 5/3, so
    // the handles end at about (1.33,4) and (4.67,4).
    const double span = distance(prev, nx);
    const double len_in = distance(p, prev) / 3;
    const double len_out = distance(nx, p) / 3;
    if (!(span > kSamePoint) || !(len_in > kSamePoint) || !(len_out > kSamePoint)) continue;
    handles.push_back({ch, next, p.x, p.y, (nx.x - prev.x) / span, (nx.y - prev.y) / span, len_in, len_out});
  }
  if (handles.empty()) return {};

  std::vector<int> converted;
  for (const SmoothHandle& h : handles) {
    converted.push_back(h.index);
    converted.push_back(h.next);
  }
  // A command between two chosen anchors is listed by both; duplicates go, and the order serves
  // the binary search and the backward pass.
  std::sort(converted.begin(), converted.end());
  converted.erase(std::unique(converted.begin(), converted.end()), converted.end());
  // A shorthand right after a converted command would mirror a new handle:
  // it keeps its shape as the explicit curve it draws.
  std::vector<int> followers;
  for (int j : converted) {
    if (!std::binary_search(converted.begin(), converted.end(), j + 1)) followers.push_back(j + 1);
  }
  expand_shorthands(cmds, followers);
  command_ends(cmds, ends);
  // Shorthands go first and from the back: a T needs the Q or T before it in its old form, which
  // an earlier conversion would have replaced.
  for (auto it = converted.rbegin(); it != converted.rend(); ++it) {
    if (cmds[*it].cmd == 'S' || cmds[*it].cmd == 'T') command_to_cubic(cmds, *it, ends);
  }
  for (int j : converted) {
    if (cmds[j].cmd != 'C') command_to_cubic(cmds, j, ends);
  }
  // An anchor sets the second control of the command arriving and the first of the one leaving, so
  // two anchors sharing a command don't overwrite each other.
  for (const SmoothHandle& h : handles) {
    PathCmd& in = cmds[h.index];
    PathCmd& out = cmds[h.next];
    if (in.cmd != 'C' || out.cmd != 'C') continue;
    in.args[2] = h.px - h.dir_x * h.len_in;
    in.args[3] = h.py - h.dir_y * h.len_in;
    out.args[0] = h.px + h.dir_x * h.len_out;
    out.args[1] = h.py + h.dir_y * h.len_out;
  }
  std::string result = write_path_cmds(cmds);
  return result == before ? std::string() : result;
}

}  // namespace svgscene
