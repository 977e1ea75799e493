/*
 * Edits a path given as text, at one anchor or at a list of segments: the text is parsed into
 * commands, some are replaced or split, and the list is written out again. Anchor i is the end
 * point of command i, so its incoming handle lies in command i and its outgoing one in the command
 * that leaves it. Empty text means that no edit applied. Since S takes its first handle from its
 * predecessor, the list edits write out an affected S before they touch that predecessor.
 */
#include "vector-engine/geometry/anchor_edits.h"

#include <algorithm>

#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_segments.h"

namespace svgscene {

namespace {

PathCmd line_to(Point p) { return {'L', {p.x, p.y}}; }

PathCmd cubic_to(Point c1, Point c2, Point end) { return {'C', {c1.x, c1.y, c2.x, c2.y, end.x, end.y}}; }

// The handle accessors need a command already known to be a C: an L has only two arguments.
Point first_control(const PathCmd& c) { return {c.args[0], c.args[1]}; }
Point second_control(const PathCmd& c) { return {c.args[2], c.args[3]}; }

void set_first_control(PathCmd& c, Point p) {
  c.args[0] = p.x;
  c.args[1] = p.y;
}

void set_second_control(PathCmd& c, Point p) {
  c.args[2] = p.x;
  c.args[3] = p.y;
}

// The command that leaves anchor i: command i + 1, or, when that closes the
// subpath, the first command of the subpath provided the subpath really
// returns to anchor i. −1 when there is none.
int command_after_anchor(const PathCmds& cmds, int i) {
  const int n = static_cast<int>(cmds.size());
  if (i + 1 >= n) return -1;
  if (cmds[i + 1].cmd != 'Z') return i + 1;
  int m = i;
  while (m > 0 && cmds[m].cmd != 'M') --m;
  if (cmds[m].cmd != 'M') return -1;
  const int first = m + 1;
  // With first == i the subpath has a single segment, which would otherwise count as both arriving
  // at and leaving the anchor.
  if (first >= n || first == i || cmds[first].cmd == 'Z' || cmds[first].cmd == 'M') return -1;
  // If the ends differ, Z draws a line of its own from anchor i, and that line has no handles to
  // edit. For M, C, C, Z with the last C ending on the M point, anchor 2 is left by command 1.
  if (!near_point(command_end(cmds[m]), command_end(cmds[i]), kSamePoint)) return -1;
  return first;
}

bool is_line_or_cubic(char cmd) { return cmd == 'L' || cmd == 'C'; }

// The letters as parsed, before shorthands are written out.
std::vector<char> letters_of(const PathCmds& cmds) {
  std::vector<char> letters;
  letters.reserve(cmds.size());
  for (const PathCmd& c : cmds) letters.push_back(c.cmd);
  return letters;
}

// The S commands right after the listed L and C commands: their implied
// handle mirrors the predecessor's, which the edit is about to change.
std::vector<int> shorthands_after(const PathCmds& cmds, const std::vector<int>& indices, bool cubic_only) {
  // Splitting an L leaves an L in front of the S, so cubic_only skips that case; turning an L into
  // a C would give the S a handle to mirror.
  std::vector<int> out;
  for (int i : indices) {
    if (i < 1 || !in_list(cmds, i + 1) || cmds[i + 1].cmd != 'S') continue;
    if (cubic_only ? cmds[i].cmd == 'C' : is_line_or_cubic(cmds[i].cmd)) out.push_back(i + 1);
  }
  return out;
}

}  // namespace

std::string add_midpoint_anchors(const std::string& d, const std::vector<int>& indices) {
  PathCmds cmds = parse_path_cmds(d);
  if (cmds.empty() || indices.empty()) return {};
  // Taken before the expansion, so an S written out as a C only to keep its shape is not split
  // itself.
  const std::vector<char> letters = letters_of(cmds);
  std::vector<int> splits(cmds.size(), 0);  // how often each command is listed
  for (int i : indices) {
    if (i >= 1 && in_list(cmds, i) && is_line_or_cubic(letters[i])) ++splits[i];
  }
  expand_shorthands(cmds, shorthands_after(cmds, indices, true));

  // One pass builds the new list; listing a command again halves its first
  // half again.
  PathCmds out;
  out.reserve(cmds.size() + indices.size());
  bool split = false;
  std::vector<PathCmd> later;
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    if (splits[i] == 0) {
      out.push_back(cmds[i]);
      continue;
    }
    // Read from cmds, which stays unsplit while out grows, so the index still fits.
    const Point p0 = command_start(cmds, i);
    PathCmd piece = cmds[i];
    later.clear();
    // Second halves collect from the end of the segment backwards, hence the reversed insert. A
    // line from 0 to 8 listed twice leaves 8, then 4 in later and 2 in piece, and comes out as 2,
    // 4, 8.
    for (int n = 0; n < splits[i]; ++n) {
      if (piece.cmd == 'C') {
        const auto [first, second] =
            split_cubic({p0, first_control(piece), second_control(piece), command_end(piece)}, 0.5);
        later.push_back(cubic_to(second.c1, second.c2, second.end));
        piece = cubic_to(first.c1, first.c2, first.end);
      } else {
        later.push_back(piece);
        piece = line_to(lerp(p0, command_end(piece), 0.5));
      }
    }
    out.push_back(piece);
    out.insert(out.end(), later.rbegin(), later.rend());
    split = true;
  }
  return split ? write_path_cmds(out) : std::string();
}

std::string set_segment_type(const std::string& d, const std::vector<int>& indices, int mode) {
  PathCmds cmds = parse_path_cmds(d);
  if (cmds.empty() || indices.empty()) return {};
  const std::vector<char> letters = letters_of(cmds);
  expand_shorthands(cmds, shorthands_after(cmds, indices, false));

  bool converted = false;
  for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
    const int i = *it;
    if (i < 1 || !in_list(cmds, i) || !is_line_or_cubic(letters[i])) continue;
    PathCmd& c = cmds[i];
    // Conversions keep every end point, so start points stay right in whatever order the commands
    // are converted.
    const Point p0 = command_start(cmds, static_cast<std::size_t>(i));
    const Point p = command_end(c);
    const int kind = mode == kSegmentToggle ? (c.cmd == 'C' ? kSegmentLine : kSegmentCurve) : mode;
    if (kind == kSegmentLine) {
      c = line_to(p);
    } else if (kind == kSegmentCurve) {
      // Handles at the thirds keep a line's shape: from 0 to 9 they sit at 3 and 6. A segment that
      // is already a C is straightened by this too.
      c = cubic_to(lerp(p0, p, 1.0 / 3.0), lerp(p, p0, 1.0 / 3.0), p);
    } else {
      continue;
    }
    // A toggle is settled by the first segment converted, the last usable one in the list, and the
    // rest follow it. With an L at 1 and a C at 2, both become lines; a repeated index does not
    // flip back.
    mode = kind;
    converted = true;
  }
  return converted ? write_path_cmds(cmds) : std::string();
}

std::string make_corner_anchor(const std::string& d, int index) {
  PathCmds cmds = parse_path_cmds(d);
  if (!in_list(cmds, index) || cmds[index].cmd == 'Z') return {};
  const Point a = command_end(cmds[index]);
  bool changed = false;
  PathCmd& incoming = cmds[index];
  // A handle already on the anchor does not count as a change, so a corner gives empty text.
  if (incoming.cmd == 'C' && !near_point(second_control(incoming), a, kSamePoint)) {
    set_second_control(incoming, a);
    changed = true;
  }
  const int next = command_after_anchor(cmds, index);
  if (next >= 0 && cmds[next].cmd == 'C' && !near_point(first_control(cmds[next]), a, kSamePoint)) {
    set_first_control(cmds[next], a);
    changed = true;
  }
  return changed ? write_path_cmds(cmds) : std::string();
}

// Pulls symmetric handles out of an anchor: at (10, 10) a drag of (3, 1) puts the incoming handle
// at (7, 9) and the outgoing one at (13, 11). A following S is left alone, as mirroring the new
// incoming handle already gives it the outgoing one.
std::string convert_anchor_drag(const std::string& d, int index, double dx, double dy) {
  PathCmds cmds = parse_path_cmds(d);
  if (!in_list(cmds, index) || cmds[index].cmd == 'Z' || (dx == 0 && dy == 0)) return {};
  const Point a = command_end(cmds[index]);
  bool changed = false;
  PathCmd& incoming = cmds[index];
  if (index != 0 && is_line_or_cubic(incoming.cmd)) {
    if (incoming.cmd == 'L') incoming = cubic_to(command_start(cmds, static_cast<std::size_t>(index)), a, a);
    set_second_control(incoming, {a.x - dx, a.y - dy});
    changed = true;
  }
  const int next = command_after_anchor(cmds, index);
  if (next >= 0 && is_line_or_cubic(cmds[next].cmd)) {
    PathCmd& outgoing = cmds[next];
    if (outgoing.cmd == 'L') {
      const Point e = command_end(outgoing);
      // The second handle sits on the end point, so an S after this command still starts without a
      // handle, as it did after the L.
      outgoing = cubic_to(a, e, e);
    }
    set_first_control(outgoing, {a.x + dx, a.y + dy});
    changed = true;
  }
  return changed ? write_path_cmds(cmds) : std::string();
}

std::string retract_handle(const std::string& d, int index, int handle, bool* became_line) {
  if (became_line != nullptr) *became_line = false;
  PathCmds cmds = parse_path_cmds(d);
  if (index < 1 || !in_list(cmds, index) || (handle != 1 && handle != 2) || cmds[index].cmd != 'C') return {};
  PathCmd& c = cmds[index];
  const Point p0 = command_start(cmds, static_cast<std::size_t>(index));
  const Point p = command_end(c);
  if (handle == 1) {
    set_first_control(c, p0);
  } else {
    set_second_control(c, p);
  }
  // Once both handles rest on their own ends the curve is straight and is stored as an L. Text is
  // returned even if the handle was already retracted.
  if (near_point(first_control(c), p0, kSamePoint) && near_point(second_control(c), p, kSamePoint)) {
    c = line_to(p);
    if (became_line != nullptr) *became_line = true;
  }
  return write_path_cmds(cmds);
}

}  // namespace svgscene
