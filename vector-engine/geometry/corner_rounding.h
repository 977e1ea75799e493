#pragma once

// Rounding path corners with quadratic curves whose control point is the
// corner: selected anchors of the path tool, or every corner of straight-line
// polygons for the Round Corners commands.

#include <string>
#include <vector>

namespace svgscene {

// Cuts each selected corner back by up to `radius` along its two segments
// (never more than half of either) and joins the cut points with a quadratic.
// Anchors are command indices; the first and last anchors of open subpaths and
// straight corners right after a Z are never rounded. Returns the new path in
// normal form, or empty text when nothing was rounded. `new_anchors` (cleared
// on entry) receives, for a non-empty result, the moved indices of the selected
// anchors and the end points of every new curve, ascending.
std::string fillet_corners(const std::string& d, const std::vector<int>& indices, std::vector<int>* new_anchors,
                           double radius);

// Rounds every corner of the closed subpaths of a path made only of M, L and Z
// (H and V read as L) by `radius`, never more than half of a side; numbers of
// rounded subpaths are written with three decimals. Other subpaths, closed
// ones of two points (a final point repeating the first not counted)
// included, are written back unchanged. Empty text when nothing was rounded or
// the path holds curves.
std::string round_polygon_corners(const std::string& d, double radius);

}  // namespace svgscene
