#pragma once

#include <string>
#include <vector>

namespace skiabridge {

// A gesture the canvas committed, as Transform Again repeats it: a move (or
// moved copies) by an offset, or a turn of the selection about a pivot, in
// the terms of the Transform dialog. World units.
struct WexoGestureRecord {
  // "move", "duplicate_move", "scale", "rotate", "shear" or "reflect".
  std::string kind;
  bool copy = false;
  double dx = 0, dy = 0;
  // Percent.
  double sx = 100, sy = 100;
  // Degrees, counter-clockwise on screen for a rotation; a shear's slant;
  // for a "free" reflection the mirror line lies at -angle.
  double angle = 0;
  // "horizontal" for shears, "free" for reflections; empty otherwise.
  std::string axis;
  // The pivot, and where it lies in the selection's box as fractions.
  double px = 0, py = 0;
  double pfx = 0.5, pfy = 0.5;
  // The nids of what the gesture left selected.
  std::vector<std::string> nids;
};

}  // namespace skiabridge
