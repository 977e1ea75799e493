#pragma once

// Convert to Path: each selected shape becomes a "path" drawing the same
// outline at the same place among its siblings, keeping its other
// attributes; one undo step.

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct ConvertToPathResult {
  bool ok = false;                 // at least one element converted and committed
  std::vector<std::uint64_t> ids;  // the new paths in document order, selected
  std::int32_t converted = 0;
  std::int32_t skipped = 0;  // selected ids not converted (lines, groups, text, missing ids)
  std::string message;       // left empty: nothing is reported in words
};

// An element without an "id" gets one from `next_id`. The new paths lose
// "data-wexo-nid": the facade hands them new element ids.
ConvertToPathResult convert_to_path(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id);

}  // namespace svgscene
