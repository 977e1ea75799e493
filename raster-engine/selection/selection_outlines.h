#pragma once

// The selection mask as outlines: pixel-exact contours for the marching ants,
// and a simplified work path. A pixel is inside when its byte is 128 or more.
// Corners name pixel corners: pixel (x, y) spans corners (x, y) to
// (x + 1, y + 1), y growing downwards. Inside regions are circled clockwise on
// screen, holes counter-clockwise; regions touching only at a corner share one
// contour. Contours are closed implicitly and keep only true corners.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/plane8.h"
#include "raster-engine/document/selection.h"
#include "vector-engine/geometry/path_data.h"

namespace photodoc {

struct OutlineCorner {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const OutlineCorner&) const = default;
};

using OutlineContour = std::vector<OutlineCorner>;

// The contours of `plane`, whose sample (0, 0) sits at document (left, top),
// in document coordinates. Linear in pixels plus edges.
std::vector<OutlineContour> trace_mask_outline(const Plane8& plane, std::int32_t left, std::int32_t top);

// Move, lines and close per contour (the bounds rectangle for a selection
// without a plane); empty for an empty selection. Logs its time.
svgscene::PathData selection_outline_path(const Selection& selection);

// The marching ants redraw every tick: the outline of the shown selection,
// traced again only after it changed. Main thread.
class SelectionOutlineCache {
 public:
  // The outline of `selection`; traced when its bounds or mask block differ
  // from the last call's or after invalidate().
  const svgscene::PathData& outline(const Selection& selection);
  // Call when the selection changed in place.
  void invalidate() { valid_ = false; }

 private:
  svgscene::PathData path_;
  IRect bounds_;
  const std::uint8_t* mask_data_ = nullptr;
  bool valid_ = false;
};

// Path data text "M x yL x y…Z" of the simplified contours, integers only.
// A tolerance of 0 or less keeps every corner.
std::string selection_to_work_path(const Selection& selection, double tolerance);

// Ramer–Douglas–Peucker over contour[first..last]: sets keep[i] for each
// corner strictly between them that must stay. `keep` has the contour's size.
void simplify_polyline(const OutlineContour& contour, std::size_t first, std::size_t last,
                       std::vector<std::uint8_t>& keep, double tolerance);

}  // namespace photodoc
