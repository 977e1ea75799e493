#pragma once

// The command list of path editing: path-data text split into one record per
// command, resolved to absolute coordinates, and printed back in the engine's
// normal or relative form. Editing code addresses anchors and segments by
// index into this list.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"

namespace svgscene {

struct PathCmd {
  char cmd = 0;               // command letter
  std::vector<double> args;   // its numbers in SVG order
  bool operator==(const PathCmd&) const = default;
};

using PathCmds = std::vector<PathCmd>;

// Path editing takes two points for the same anchor when both coordinates
// differ by at most this much.
constexpr double kSamePoint = 1e-6;

// True when i names a command of the list.
inline bool in_list(const PathCmds& cmds, int i) { return i >= 0 && static_cast<std::size_t>(i) < cmds.size(); }

// The anchor a command ends at: its last two numbers, (0, 0) with fewer.
Point command_end(const PathCmd& cmd);

// Where command i starts: the end of command i − 1; after a Z the point of
// the M that began that subpath; (0, 0) for the first command or without any M.
Point command_start(const PathCmds& cmds, std::size_t i);

// Commands as written (either case, H/V kept), each with exactly the numbers
// its letter takes. Reading stops at the first command whose numbers cannot be
// read; what came before is the result.
PathCmds tokenize_path_cmds(std::string_view text);

// Absolute commands M L T C Q S A Z (H and V become L; S and T keep their
// implied control points; arcs stay arcs). Empty when nothing could be read.
PathCmds parse_path_cmds(std::string_view text);

// Normal form, e.g. "M10,20L15,20A5,5 30 1 0 10,0z"; coordinates rounded to
// 5 decimals. Empty for an empty list.
std::string write_path_cmds(const PathCmds& cmds);

// parse_path_cmds then write_path_cmds; empty when the text holds no command.
std::string normalize_path_data(std::string_view text);

// The same path with relative commands only ("m0,0l10,0z"); empty when the
// text holds no command.
std::string relative_path_data(std::string_view text);

// A coordinate rounded to 5 decimals, shortest text; non-finite values and
// results that round to zero give "0".
std::string format_coord5(double v);

// format_coord5(x) "," format_coord5(y).
std::string format_point5(double x, double y);

}  // namespace svgscene
