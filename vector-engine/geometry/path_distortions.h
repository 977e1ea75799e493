#pragma once

// The geometry of the distort commands: each function rewrites one outline
// about its own bounding box (exact curve extent, in the outline's own user
// space) and returns empty path data when the outline has nothing to distort
// or the parameters cannot map it. Parameters arrive checked by the commands.

#include <cstdint>

#include "vector-engine/geometry/path_data.h"

namespace svgscene {

// `amount` in percent, clamped to -200..200: every segment's middle moves
// (1 + amount/100) times as far from the box's centre, anchors stay.
PathData punk_bloat_path(const PathData& path, double amount);

// Rotation about the box's centre by `degrees` (clamped to ±3600) at the
// centre, fading to none at half the box's diagonal.
PathData twirl_path(const PathData& path, double degrees);

// The box mapped projectively onto the quadrilateral whose corners (top-left,
// top-right, bottom-right, bottom-left) are offset by the given fractions of
// the box's width (dx) and height (dy). Empty for a flat box or a quadrilateral
// that folds.
struct FreeDistortOffsets {
  double dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0, dx3 = 0, dy3 = 0;
};
PathData free_distort_path(const PathData& path, const FreeDistortOffsets& offsets);

// `ridges` points (1..100) spread evenly along every segment, pushed `size`
// alternately left and right of the path, joined by lines or, with `smooth`,
// by a Catmull-Rom curve.
PathData zigzag_path(const PathData& path, double size, std::int32_t ridges, bool smooth);

// Anchors and handle offsets moved by up to |h| across and |v| down by a
// 32-bit xorshift seeded with `seed` (0 stands for 2654435769), so a seed
// gives the same result on every run.
struct TweakOptions {
  double h = 0;
  double v = 0;
  bool anchors = false;
  bool in_ctrl = false;
  bool out_ctrl = false;
  std::uint32_t seed = 0;
};
PathData tweak_path(const PathData& path, const TweakOptions& options);

}  // namespace svgscene
