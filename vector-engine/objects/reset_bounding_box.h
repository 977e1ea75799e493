#pragma once

// Reset Bounding Box: a rotated or skewed shape's own transform baked into
// its geometry, so that its bounding box is axis-aligned again while it
// draws the same. Paths change in place; other shapes become paths in
// their place. One undo step "Reset Bounding Box".

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct ResetBBoxResult {
  bool ok = false;  // at least one element reset and committed
  std::int32_t reset = 0;
  std::int32_t skipped = 0;
  // The selection afterwards in document order: reset paths, the new paths
  // of replaced shapes, and the elements looked at but not reset; empty
  // when not ok.
  std::vector<std::uint64_t> ids;
};

// A path or basic shape whose "transform" rotates or skews and which
// neither has nor holds a clip path or mask naming an element of the scene.
bool reset_bbox_applies(const Scene& scene, const Node& node);
// True as soon as one id names such an element.
bool can_reset_bbox(const Scene& scene, const std::vector<std::uint64_t>& selection);
// A replaced shape without an "id" gets one from `next_id` (when given).
ResetBBoxResult reset_bounding_box(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id);

}  // namespace svgscene
