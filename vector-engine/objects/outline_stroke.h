#pragma once

// Outline Stroke: the stroke of each selected straight-segment element
// becomes a filled path; a plain fill survives as a second path beneath it,
// the two grouped. One undo step.

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct OutlineStrokeResult {
  bool ok = false;  // at least one element outlined and committed
  std::int32_t outlined = 0;
  std::int32_t skipped = 0;        // selected ids not outlined
  std::vector<std::uint64_t> ids;  // the new paths or groups in document order, selected
};

// Elements that can_outline_stroke refuses (no plain stroke, dashed, zero
// width, curves) are skipped and left as they are. `next_id` is required.
OutlineStrokeResult outline_stroke(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id);

}  // namespace svgscene
