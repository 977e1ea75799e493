#pragma once

// Subdivide: every segment of the selected paths and shapes split at its
// parameter midpoint, so the drawing stays the same with twice the anchors.
// Shapes other than paths become "path" elements in their place; one undo
// step "Subdivide".

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct SubdivideResult {
  bool ok = false;  // at least one element subdivided and committed
  std::int32_t changed = 0;
  // The selection afterwards in document order: subdivided paths, the new
  // paths of replaced shapes, every other selected id unchanged; empty when
  // not ok.
  std::vector<std::uint64_t> ids;
};

// Whether Subdivide would change any of `selection`: a path with a segment
// to split, or a basic shape other than a line.
bool can_subdivide(const Scene& scene, const std::vector<std::uint64_t>& selection);

// A replaced shape without an "id" gets one from `next_id` (when given).
SubdivideResult subdivide_paths(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id);

}  // namespace svgscene
