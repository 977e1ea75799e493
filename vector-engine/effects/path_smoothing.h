#pragma once

// Making paths smooth at two scales: refitting whole paths with cubic curves
// (the Smooth command), and making selected anchors smooth so that their two
// handles lie on one line (the path editor's Smooth).

#include <string>
#include <vector>

#include "vector-engine/geometry/path_commands.h"

namespace svgscene {

// Per-command tables of a command list, one entry per command.
struct CommandEnds {
  std::vector<double> start_x;  // end of the command before; (0, 0) for the first
  std::vector<double> start_y;
  std::vector<double> end_x;    // last two numbers; a Z ends on its subpath's M point
  std::vector<double> end_y;
  std::vector<int> subpath;     // last M at or before the command; −1 before any M
};

// One anchor to smooth: the command that ends at it and the one that leaves it.
struct SmoothHandle {
  int index = 0;
  int next = 0;
  double px = 0;  // the anchor
  double py = 0;
  double dir_x = 0;  // unit direction of both handles
  double dir_y = 0;
  double len_in = 0;
  double len_out = 0;
};

// Every subpath replaced by cubics fitted through it (corners of 30 degrees or
// more kept), with coordinates of at most three decimals; lone moves,
// zero-length subpaths and failed fits are left out. Empty when nothing was
// produced.
std::string smooth_paths(const std::string& d);

// x "," y, each rounded to three decimals and written shortest: 2.00049 gives 2.
std::string format_point3(double x, double y);

// Turns the two segments at each selected anchor into cubics whose handles lie
// on the line parallel to the neighbours' chord, each a third of its
// segment's chord long. The start anchor of a closed subpath gets its closing
// line written out first. Anchors at open ends, beside arcs or with a
// neighbour too close are skipped. `new_selection` (cleared first) receives
// the anchors to select afterwards. Empty when the text does not change.
std::string smooth_anchors(const std::string& d, const std::vector<int>& selection, std::vector<int>* new_selection);

void command_ends(const PathCmds& cmds, CommandEnds& ends);

// Command `index` as an explicit C: L with handles at the chord's thirds, Q
// and T raised to the cubic, S with its implied first handle. Other commands,
// and a Q or T whose control cannot be found, stay as they are.
void command_to_cubic(PathCmds& cmds, int index, const CommandEnds& ends);

// The control point of the Q or T at `index` (a T mirrors its predecessor's
// control through the chain of T commands); false for other commands.
bool quad_control(const PathCmds& cmds, int index, const CommandEnds& ends, double& kx, double& ky);

}  // namespace svgscene
