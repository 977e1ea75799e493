#pragma once

// Round Corners: rounds the corners of the selected shapes by a radius as one
// undo step. Rects get a corner radius, paths new path data, lines and
// polylines and polygons become paths; circles and ellipses are passed over.
// Main thread only.

#include <cstdint>
#include <vector>

#include "vector-engine/commands/path_edit_drivers.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// `changed` counts rewritten shapes, `skipped` those left as they were; every
// target stays selected.
PathEditResult round_corners(Scene& scene, const std::vector<std::uint64_t>& ids, double radius);

}  // namespace svgscene
