#pragma once

// The segment form of a command list: one absolute segment per command, so
// that segment i is command i, with S and T resolved to the C and Q they draw.
// Operations that evaluate geometry (nearest point, cutting, smoothing) work on
// it; the arc's centre form and the text of one segment serve them.

#include <string>
#include <vector>

#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/geometry/path_data.h"

namespace svgscene {

// Close segments carry no point: walkers keep their subpath's start.
using PathSegments = std::vector<PathSegment>;

// An arc in centre form. The point at angle θ is
// (cx + cos φ·rx·cos θ − sin φ·ry·sin θ, cy + sin φ·rx·cos θ + cos φ·ry·sin θ).
struct ArcCenter {
  double cx = 0;
  double cy = 0;
  double rx = 0;        // radii enlarged when too small to reach the end
  double ry = 0;
  double phi = 0;       // x-axis rotation, radians
  double rotation = 0;  // x-axis rotation, degrees as written
  double theta1 = 0;    // start angle, radians
  double dtheta = 0;    // signed sweep, radians
  int sweep = 0;
  bool valid = false;   // false for a zero radius or coinciding ends
};

// Replaces `out` and returns true, or leaves it alone and returns false when a
// drawing command comes before the first M or a letter is not one of
// M L C Q A S T Z (or has too few numbers).
bool to_path_segments(const PathCmds& cmds, PathSegments& out);

// `arc` is an arc segment starting at (x0, y0).
ArcCenter arc_center(const PathSegment& arc, double x0, double y0);

Point arc_point(const ArcCenter& arc, double theta);

// The command drawing the segment; closes come back as Z.
PathCmd segment_command(const PathSegment& segment);

// Replaces every listed S or T by the C or Q it draws, as the list stands on
// entry, so that the command keeps its shape when its predecessor changes.
// Other indices are ignored; nothing changes when the list has no segment form.
void expand_shorthands(PathCmds& cmds, const std::vector<int>& indices);

// "M" x "," y, "L", "C", "Q", "A" rx "," ry " " rotation " " large "," sweep
// " " x "," y, or "Z", with scaled_number_text; no separators around it.
std::string segment_text(double scale, const PathSegment& segment);

// v quantised to whole multiples of 1/scale by truncation toward zero, written
// with format_number. A scale that is not a positive finite number, or a
// product that overflows, leaves v unquantised.
std::string scaled_number_text(double scale, double v);

}  // namespace svgscene
