#pragma once

// Path data as the canvas and its tools edit it: one token per command as
// written (svgscene::tokenize_path_cmds), read without normalising, so that
// an edit rewrites only the numbers it changes.

#include <vector>

#include "vector-engine/geometry/path_commands.h"

namespace skiabridge {

// One path command as written: the letter keeps its case (relative commands
// stay relative), the numbers are its arguments.
using RawSeg = svgscene::PathCmd;

// The index of the move-to that starts the subpath token `index` closes,
// when the token after it is a close and it ends (within 1e-6) where that
// move-to is; -1 otherwise, also when the token is the move-to itself.
int subpath_start_before_close(const std::vector<RawSeg>& tokens, int index);

// Writes (x, y), or adds (dx, dy), to the end point of the command; H takes
// only x, V only y. A command with too few numbers, Z or an unknown letter is
// left as it is. Both answer the letter in upper case.
char set_path_command_end(RawSeg& token, double x, double y);
char offset_path_command_end(RawSeg& token, double dx, double dy);

}  // namespace skiabridge
