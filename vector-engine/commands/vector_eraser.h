#pragma once

// The vector eraser's command: cuts the area one eraser stroke sweeps out of
// every filled shape it meets, as one undo step labelled "Erase". Shapes left
// with nothing are removed; the others become even-odd paths of what is
// left. Main thread only.

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct EraseStrokeResult {
  bool ok = false;                      // something was cut and committed
  std::vector<std::uint64_t> changed;   // node ids of the rewritten shapes
  std::int32_t erased = 0;              // shapes removed
};

// `points` are the pointer positions in document coordinates, in drawing
// order; `width` is the eraser's diameter (not above 0: the default width).
EraseStrokeResult erase_stroke(Scene& scene, const std::vector<Point>& points, double width);

}  // namespace svgscene
