#pragma once

// The scissors cut: a path or basic shape is split at a point on its
// outline, in one "Cut path" step. The element keeps one piece; a second
// piece becomes a new path right after it.

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct ScissorResult {
  bool ok = false;
  std::vector<std::uint64_t> ids;  // the pieces, selected
  std::uint64_t piece = 0;         // the new second piece, 0 when none
};

// Cuts segment `segment` at parameter `t`, the cut point quantised by
// `zoom`. A closed subpath alone only reopens; a shape is replaced by a path
// that keeps its attributes and "id". Refused (nothing changed) for a
// missing node, a line, empty path data, a cut the geometry refuses or an
// element without a parent.
ScissorResult scissor_begin(Scene& scene, std::uint64_t id, int segment, const IdSource& next_id, double t,
                            double zoom);

}  // namespace svgscene
