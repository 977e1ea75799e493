#pragma once

// Subpath structure edits of the path editor: toggling a subpath open or
// closed, moving a closed subpath's start point, and joining two end anchors.
// Anchors are command indices of the parsed command list (index 0 is the first
// M; a Z is never an anchor). Results are in normal form; an empty text means
// that nothing changes. Where a subpath is rebuilt, S and T become the C and Q
// they draw (arcs too become cubics where a join reverses them); subpaths that
// are not rebuilt keep their commands as written.

#include <string>
#include <vector>

#include "vector-engine/geometry/path_commands.h"

namespace svgscene {

// Facts about the closed subpath around a command.
struct ClosedSubpath {
  int move = 0;      // index of its M
  int close = 0;     // index of its Z
  int end = 0;       // close + 1
  int segments = 0;  // commands between the M and the Z
  // Distinct anchors around the subpath: ring offset k = 0 is the M point,
  // k ≥ 1 the end of command move + k.
  int ring = 0;
  // The last command before the Z ends on the M point (and there is more than
  // one segment): that command then ends on ring offset 0.
  bool closes_on_start = false;
};

// One subpath as the join sees it.
struct SubpathSpan {
  int start = 0;  // its M
  int end = 0;    // its last command that is not a Z (start for a lone M)
  bool closed = false;
};

// The join form of one anchor.
struct PathAnchor {
  static constexpr int kMove = 2;
  static constexpr int kLine = 4;
  static constexpr int kCubic = 6;
  static constexpr int kQuad = 8;

  int kind = kMove;
  double x = 0;
  double y = 0;
  double c1x = 0;  // first control (cubic and quadratic)
  double c1y = 0;
  double c2x = 0;  // second control (cubic)
  double c2y = 0;
};

// False for an index outside the list, a Z, or a command not inside a closed
// subpath with at least one segment.
bool closed_subpath_info(const PathCmds& cmds, int index, ClosedSubpath& info);

// Closes the open subpath holding anchor `index` with a line back to its start,
// or opens the closed one: at its M by dropping the Z, at another anchor by
// starting and ending the subpath there. `out` (may be null; −1 first) receives
// the anchor to select: the inserted Z (or, for the last subpath, the inserted
// closing line), or the M of the opened subpath.
std::string open_close_subpath(const std::string& d, int index, int* out = nullptr);

// The anchor that Reorient path would make the start of the selection's
// closed subpath: the selected anchor nearest after the M along the ring; −1
// when the selection is empty, spans subpaths, holds no closed subpath or only
// anchors on its start.
int reorient_target(const std::string& d, const std::vector<int>& selection);

// Makes anchor `index` the start point of its closed subpath, keeping the
// direction. `out` (may be null; −1 first) receives the subpath's new M.
std::string reorient_subpath(const std::string& d, int index, int* out = nullptr);

// Joins two end anchors of open subpaths: the two ends of one subpath close
// it; ends of two subpaths become one subpath, placed last, that runs from the
// far end of a's subpath through a and b to the far end of b's, with a line
// between a and b unless they lie within 0.5 in both coordinates. `out` (may
// be null) is set to −1: the join names no anchor to select.
std::string join_anchors(const std::string& d, int a, int b, int* out = nullptr);

// Anchors of commands first..last: C, Q, M and L as they are; S and T as the
// C and Q they draw; an arc as the cubics that approximate it (several
// anchors); a Z as a line to its subpath's start.
std::vector<PathAnchor> subpath_anchors(const PathCmds& cmds, int first, int last);

// The span's anchors starting at `from`: as they are when `from` is the
// span's start, else reversed (a move at the last point, then each segment
// backwards with its controls swapped).
std::vector<PathAnchor> oriented_anchors(const PathCmds& cmds, const SubpathSpan& span, int from);

// The first anchor becomes an M when `with_move` is set; later ones Q, C or L
// by their kind; a Z follows when `close` is set.
void append_anchors(PathCmds& out, const std::vector<PathAnchor>& anchors, bool with_move, bool close);

}  // namespace svgscene
