/*
 * Edits path data one subpath at a time: opens or closes it, moves the start of a closed one, or
 * joins two end anchors. The text editors parse the string, work on command indices and write the
 * whole path again; empty text with -1 in `out` means the edit was refused. Work on closed
 * subpaths rests on the layout from closed_subpath_info, while joining turns subpaths into
 * PathAnchor lists that can be reversed. Indices refer to the parsed command list, so those held
 * from before an edit may no longer fit after it.
 */
#include "vector-engine/geometry/subpath_edits.h"

#include <algorithm>
#include <cmath>

#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_segments.h"

namespace svgscene {

namespace {

// Gives -1 when no M comes before the index, and also for a negative index.
int last_move_at_or_before(const PathCmds& cmds, int index) {
  for (int j = index; j >= 0; --j) {
    if (cmds[j].cmd == 'M') return j;
  }
  return -1;
}

// The commands from..to with S and T written as the C and Q they draw.
PathCmds explicit_range(const PathCmds& cmds, int from, int to) {
  // The whole list is copied, not just the range, so that callers can use the same indices in the
  // copy as in the original.
  PathCmds out = cmds;
  std::vector<int> indices;
  for (int j = from; j <= to; ++j) indices.push_back(j);
  expand_shorthands(out, indices);
  return out;
}

void set_out(int* out, int value) {
  if (out != nullptr) *out = value;
}

// A span ends at its last drawing command; the Z only sets the flag and lies outside. M L L Z M L
// gives 0 to 2 closed and 4 to 5 open. Commands before the first M belong to no span, and a lone M
// has equal start and end.
std::vector<SubpathSpan> subpath_spans(const PathCmds& cmds) {
  std::vector<SubpathSpan> spans;
  for (int j = 0; j < static_cast<int>(cmds.size()); ++j) {
    if (cmds[j].cmd == 'M') {
      spans.push_back({j, j, false});
    } else if (spans.empty()) {
      continue;
    } else if (cmds[j].cmd == 'Z') {
      spans.back().closed = true;
    } else {
      spans.back().end = j;
    }
  }
  return spans;
}

PathAnchor anchor_at(int kind, Point p) {
  PathAnchor a;
  a.kind = kind;
  a.x = p.x;
  a.y = p.y;
  return a;
}

// The control points describe the segment that arrives at this anchor: c1 lies next to the
// previous anchor, c2 next to this one.
PathAnchor cubic_anchor(Point c1, Point c2, Point end) {
  PathAnchor a = anchor_at(PathAnchor::kCubic, end);
  a.c1x = c1.x;
  a.c1y = c1.y;
  a.c2x = c2.x;
  a.c2y = c2.y;
  return a;
}

// Opens the closed subpath `info` at anchor `index` (not its M): the subpath
// then starts and ends there, with the closing line written out.
bool open_at_anchor(const PathCmds& cmds, const ClosedSubpath& info, int index, PathCmds& out) {
  // A command straight after the Z would draw from the subpath's old start. Opening moves the end
  // of the subpath to the chosen anchor, so that command would change shape; only a new M or the
  // end of the path may follow.
  if (info.end < static_cast<int>(cmds.size()) && cmds[info.end].cmd != 'M') return false;
  const PathCmds ex = explicit_range(cmds, info.move + 1, info.close - 1);
  const Point move_point = command_end(cmds[info.move]);
  const Point anchor = command_end(cmds[index]);
  // For M A, L B, L C, L D, Z opened at B the result is M B, L C, L D, L A, L B. What lies before
  // and after the subpath is copied unchanged. `out` must not be the same list as `cmds`, which is
  // still read after this line.
  out.assign(cmds.begin(), cmds.begin() + info.move);
  out.push_back({'M', {anchor.x, anchor.y}});
  for (int j = index + 1; j < info.close; ++j) out.push_back(ex[j]);
  // When the last command already lands on the start, there is no closing side to write out, and
  // this line would have zero length.
  if (!info.closes_on_start) out.push_back({'L', {move_point.x, move_point.y}});
  for (int j = info.move + 1; j <= index; ++j) out.push_back(ex[j]);
  out.insert(out.end(), cmds.begin() + info.end, cmds.end());
  return true;
}

}  // namespace

// Finds the closed subpath around a command; `info` is written only on success. It fails for a Z,
// for an index outside the list, when another M or the end of the list comes before a Z, and when
// nothing is drawn between M and Z.
bool closed_subpath_info(const PathCmds& cmds, int index, ClosedSubpath& info) {
  if (!in_list(cmds, index) || cmds[index].cmd == 'Z') return false;
  const int move = last_move_at_or_before(cmds, index);
  if (move < 0) return false;
  const int n = static_cast<int>(cmds.size());
  int z = move + 1;
  while (z < n && cmds[z].cmd != 'Z') {
    if (cmds[z].cmd == 'M') return false;
    ++z;
  }
  if (z >= n) return false;
  ClosedSubpath out;
  out.move = move;
  out.close = z;
  out.end = z + 1;
  out.segments = z - move - 1;
  if (out.segments <= 0) return false;
  // True when the last command returns to the M, so that its anchor duplicates the start. A single
  // segment that does so is not counted this way, which leaves it a ring of 2 instead of 1.
  out.closes_on_start =
      out.segments != 1 && near_point(command_end(cmds[z - 1]), command_end(cmds[move]), kSamePoint);
  // The number of distinct anchors, the M being position 0. M A, L B, L C, Z has 2 segments and a
  // ring of 3; with L A before the Z it has 3 segments and still a ring of 3.
  out.ring = out.closes_on_start ? out.segments : out.segments + 1;
  info = out;
  return true;
}

std::string open_close_subpath(const std::string& d, int index, int* out) {
  set_out(out, -1);
  PathCmds cmds = parse_path_cmds(d);
  // A Z is no anchor: toggling "at" it has no meaning.
  if (!in_list(cmds, index) || cmds[index].cmd == 'Z') return {};
  const int n = static_cast<int>(cmds.size());
  const int move = last_move_at_or_before(cmds, index);
  // Stops at the first M or Z after the anchor, or at n. Meeting a Z first means that the subpath
  // is closed and must be opened.
  int i = index + 1;
  while (i < n && cmds[i].cmd != 'M' && cmds[i].cmd != 'Z') ++i;

  if (i == n || cmds[i].cmd == 'M') {
    if (move < 0) return {};
    const Point p = command_end(cmds[move]);
    // The side back to the start is written as a line of its own before the Z, both placed ahead
    // of any following M. Removing that Z later leaves the line standing.
    cmds.insert(cmds.begin() + i, {PathCmd{'L', {p.x, p.y}}, PathCmd{'Z', {}}});
    set_out(out, i < n ? i + 1 : i);
    return write_path_cmds(cmds);
  }

  // At the M the path already starts in the right place, so dropping the Z is enough; the side
  // that only the Z drew goes with it.
  if (cmds[index].cmd == 'M') {
    cmds.erase(cmds.begin() + i);
    set_out(out, index);
    return write_path_cmds(cmds);
  }
  ClosedSubpath info;
  if (!closed_subpath_info(cmds, index, info) || info.close != i) return {};
  // The last anchor lies on the start, so the subpath already begins and ends there, and here too
  // only the Z has to go.
  if (info.closes_on_start && index - info.move == info.segments) {
    cmds.erase(cmds.begin() + info.close);
    set_out(out, info.move);
    return write_path_cmds(cmds);
  }
  PathCmds opened;
  if (!open_at_anchor(cmds, info, index, opened)) return {};
  set_out(out, info.move);
  return write_path_cmds(opened);
}

// Chooses the selected anchor nearest after the M as the new start. The first index inside a
// closed subpath decides which one is meant; an index outside that subpath makes the whole
// selection fail with -1.
int reorient_target(const std::string& d, const std::vector<int>& selection) {
  if (selection.empty()) return -1;
  const PathCmds cmds = parse_path_cmds(d);
  if (cmds.empty()) return -1;
  ClosedSubpath info;
  bool found = false;
  for (int index : selection) {
    if (closed_subpath_info(cmds, index, info)) {
      found = true;
      break;
    }
  }
  if (!found) return -1;
  int best = -1;
  for (int index : selection) {
    // This range test comes before the lookup in cmds below, and keeps that index valid.
    if (index < info.move || index >= info.end) return -1;
    const int k = index - info.move;
    // Usable positions run from 1 to ring - 1: the M is the start already, and a last anchor lying
    // on it is the same point.
    if (k < 1 || k >= info.ring || cmds[index].cmd == 'Z') continue;
    if (info.closes_on_start && k == info.segments) continue;
    if (best < 0 || k < best) best = k;
  }
  return best < 0 ? -1 : info.move + best;
}

std::string reorient_subpath(const std::string& d, int index, int* out) {
  set_out(out, -1);
  const PathCmds cmds = parse_path_cmds(d);
  ClosedSubpath info;
  if (!closed_subpath_info(cmds, index, info)) return {};
  const int k = index - info.move;
  if (index <= info.move || index >= info.end || cmds[index].cmd == 'Z' || k >= info.ring ||
      (k == info.segments && info.closes_on_start)) {
    return {};
  }
  // Copied commands get new predecessors: shorthands must not reflect them.
  const PathCmds ex = explicit_range(cmds, info.move + 1, info.close - 1);
  const Point move_point = command_end(cmds[info.move]);
  const Point anchor = command_end(cmds[index]);
  PathCmds result(cmds.begin(), cmds.begin() + info.move);
  result.push_back({'M', {anchor.x, anchor.y}});
  // Walks once round the ring from the anchor after the new start. For M A, L B, L C, L D, Z and
  // index 2, k is 2 and t takes 3, 0, 1, giving M C, L D, L A, L B, Z. Position 0 stands for the
  // side arriving at the old start, which is either the last command or the line the Z drew.
  for (int j = 1; j < info.ring; ++j) {
    const int t = (k + j) % info.ring;
    if (t != 0) {
      result.push_back(ex[info.move + t]);
    } else if (info.closes_on_start) {
      result.push_back(ex[info.close - 1]);
    } else {
      result.push_back({'L', {move_point.x, move_point.y}});
    }
  }
  // The side arriving at the new start comes last. A straight one is drawn by the Z, but a curve
  // has to be written out or it would turn into a line.
  if (cmds[index].cmd != 'L') result.push_back(ex[index]);
  result.push_back({'Z', {}});
  result.insert(result.end(), cmds.begin() + info.end, cmds.end());
  set_out(out, info.move);
  return write_path_cmds(result);
}

// Lists the anchors of commands first to last, both included. An arc becomes several cubic
// anchors, so the result can be longer than the range and its positions need not match command
// indices.
std::vector<PathAnchor> subpath_anchors(const PathCmds& cmds, int first, int last) {
  std::vector<PathAnchor> anchors;
  if (last < first || !in_list(cmds, first) || !in_list(cmds, last)) return anchors;
  // The segment form of the stretch from the subpath's M resolves shorthands
  // and gives arcs their start points.
  const int from = std::max(0, last_move_at_or_before(cmds, first));
  PathSegments segs;
  // If the stretch cannot be converted, S, T and A commands become straight lines to their end
  // points below, while the other commands do not need the segments.
  const bool resolved = to_path_segments(PathCmds(cmds.begin() + from, cmds.begin() + last + 1), segs);
  Point current;
  Point start;
  // Starts at `from`, not at `first`, so that `current` and `start` are right when the first
  // wanted command is reached.
  for (int j = from; j <= last; ++j) {
    const PathCmd& c = cmds[j];
    const Point end = command_end(c);
    const PathSegment* s = resolved ? &segs[static_cast<std::size_t>(j - from)] : nullptr;
    if (j >= first) {
      switch (c.cmd) {
        case 'M': anchors.push_back(anchor_at(PathAnchor::kMove, end)); break;
        case 'L': anchors.push_back(anchor_at(PathAnchor::kLine, end)); break;
        case 'C':
          anchors.push_back(cubic_anchor({c.args[0], c.args[1]}, {c.args[2], c.args[3]}, end));
          break;
        case 'Q': {
          PathAnchor a = anchor_at(PathAnchor::kQuad, end);
          a.c1x = c.args[0];
          a.c1y = c.args[1];
          anchors.push_back(a);
          break;
        }
        case 'S':
          if (s != nullptr) {
            anchors.push_back(cubic_anchor(s->p0, s->p1, s->p2));
          } else {
            anchors.push_back(anchor_at(PathAnchor::kLine, end));
          }
          break;
        case 'T':
          if (s != nullptr) {
            PathAnchor a = anchor_at(PathAnchor::kQuad, s->p1);
            a.c1x = s->p0.x;
            a.c1y = s->p0.y;
            anchors.push_back(a);
          } else {
            anchors.push_back(anchor_at(PathAnchor::kLine, end));
          }
          break;
        case 'A':
          if (s != nullptr) {
            const std::vector<Cubic> cubics = arc_to_cubics(current, *s);
            for (const Cubic& q : cubics) anchors.push_back(cubic_anchor(q.c1, q.c2, q.end));
          } else {
            anchors.push_back(anchor_at(PathAnchor::kLine, end));
          }
          break;
        // A Z counts as a line back to the point of the latest M.
        case 'Z': anchors.push_back(anchor_at(PathAnchor::kLine, start)); break;
        default: anchors.push_back(anchor_at(PathAnchor::kLine, end)); break;
      }
    }
    // Updated only after the switch, because an arc needs the point where the previous command
    // ended. After a Z drawing goes on from the subpath's start.
    if (c.cmd == 'M') start = end;
    current = c.cmd == 'Z' ? start : end;
  }
  return anchors;
}

// Gives the span's anchors so that they begin at `from`: unchanged for its start, reversed for any
// other value.
std::vector<PathAnchor> oriented_anchors(const PathCmds& cmds, const SubpathSpan& span, int from) {
  std::vector<PathAnchor> anchors = subpath_anchors(cmds, span.start, span.end);
  if (from == span.start || anchors.empty()) return anchors;
  std::vector<PathAnchor> reversed;
  reversed.reserve(anchors.size());
  reversed.push_back(anchor_at(PathAnchor::kMove, {anchors.back().x, anchors.back().y}));
  for (std::size_t n = anchors.size() - 1; n >= 1; --n) {
    // Reversed, each segment keeps its kind and controls but ends at the anchor before it, and a
    // cubic swaps its controls. M A, C c1 c2 B becomes M B, C c2 c1 A. A quadratic has one
    // control, so nothing is swapped.
    PathAnchor a = anchors[n];
    a.x = anchors[n - 1].x;
    a.y = anchors[n - 1].y;
    if (a.kind == PathAnchor::kCubic) {
      std::swap(a.c1x, a.c2x);
      std::swap(a.c1y, a.c2y);
    }
    reversed.push_back(a);
  }
  return reversed;
}

void append_anchors(PathCmds& out, const std::vector<PathAnchor>& anchors, bool with_move, bool close) {
  for (std::size_t k = 0; k < anchors.size(); ++k) {
    const PathAnchor& a = anchors[k];
    // The first anchor is only a position. Without `with_move` it is left out, and the next
    // segment starts from wherever `out` already ends.
    if (k == 0) {
      if (with_move) out.push_back({'M', {a.x, a.y}});
    } else if (a.kind == PathAnchor::kQuad) {
      out.push_back({'Q', {a.c1x, a.c1y, a.x, a.y}});
    } else if (a.kind == PathAnchor::kCubic) {
      out.push_back({'C', {a.c1x, a.c1y, a.c2x, a.c2y, a.x, a.y}});
    } else {
      out.push_back({'L', {a.x, a.y}});
    }
  }
  if (close) out.push_back({'Z', {}});
}

std::string join_anchors(const std::string& d, int a, int b, int* out) {
  set_out(out, -1);
  const PathCmds cmds = parse_path_cmds(d);
  if (!in_list(cmds, a) || !in_list(cmds, b)) return {};
  const std::vector<SubpathSpan> spans = subpath_spans(cmds);
  auto span_of = [&](int anchor) {
    for (std::size_t s = 0; s < spans.size(); ++s) {
      if (spans[s].start <= anchor && anchor <= spans[s].end) return static_cast<int>(s);
    }
    // A Z or a command before the first M lies in no span, so it cannot be joined.
    return -1;
  };
  const int sa = span_of(a);
  const int sb = span_of(b);
  if (sa < 0 || sb < 0) return {};
  // Only the two ends of an open subpath with at least one segment can be joined.
  auto joinable = [&](int s, int anchor) {
    const SubpathSpan& span = spans[s];
    return !span.closed && span.start != span.end && (anchor == span.start || anchor == span.end);
  };
  if (!joinable(sa, a) || !joinable(sb, b)) return {};

  // A span's commands as written: from its M to the next span's M.
  auto span_commands = [&](int s) {
    const int stop = s + 1 < static_cast<int>(spans.size()) ? spans[s + 1].start : static_cast<int>(cmds.size());
    return PathCmds(cmds.begin() + spans[s].start, cmds.begin() + stop);
  };
  PathCmds result;
  // Both anchors in one subpath, which includes a and b being equal, means closing that subpath.
  if (sa == sb) {
    // Closing needs no rewrite: the same commands and a Z after the last one.
    for (int s = 0; s < static_cast<int>(spans.size()); ++s) {
      const PathCmds own = span_commands(s);
      result.insert(result.end(), own.begin(), own.end());
      if (s == sa) result.push_back({'Z', {}});
    }
    return result.empty() ? std::string() : write_path_cmds(result);
  }
  // Untouched subpaths keep their order but move to the front, as the joined one is written last.
  // This changes indices and painting order within the path.
  for (int s = 0; s < static_cast<int>(spans.size()); ++s) {
    if (s == sa || s == sb) continue;
    const PathCmds own = span_commands(s);
    result.insert(result.end(), own.begin(), own.end());
  }
  const SubpathSpan& span_a = spans[sa];
  const SubpathSpan& span_b = spans[sb];
  // The first part must finish at a, so it is read from its opposite end; the second part must
  // begin at b. If a is the start of its subpath, that subpath is therefore reversed.
  append_anchors(result, oriented_anchors(cmds, span_a, a == span_a.start ? span_a.end : span_a.start), true,
                 false);
  const std::vector<PathAnchor> tail = oriented_anchors(cmds, span_b, b);
  if (!tail.empty()) {
    const Point last = command_end(result.back());
    // A gap below 0.5 in both x and y gets no connecting line; the next segment then starts at a's
    // point instead of b's. A gap of (0.3, 0.4) is absorbed this way, one of (0.6, 0) adds a line.
    if (std::fabs(tail[0].x - last.x) >= 0.5 || std::fabs(tail[0].y - last.y) >= 0.5) {
      result.push_back({'L', {tail[0].x, tail[0].y}});
    }
  }
  append_anchors(result, tail, false, false);
  return result.empty() ? std::string() : write_path_cmds(result);
}

}  // namespace svgscene
