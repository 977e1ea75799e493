#pragma once

// Offset Path: a filled path at a distance around each selected shape,
// placed directly above it, as one undo step. Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct OffsetPathResult {
  bool ok = false;          // at least one path was created and committed
  std::uint32_t created = 0;
  std::vector<std::uint64_t> ids;  // the new paths, in creation order
  std::int32_t skipped = 0;        // shapes that produced nothing
};

// Grows (distance > 0) or shrinks (< 0) every shape of the selection by
// |distance| in its parent's units with the join "miter", "round", "bevel"
// (anything else as miter); open shapes become a band of width 2·|distance|.
// The new paths take the shapes' own paint and carry no transform.
OffsetPathResult offset_path(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view join,
                             const IdSource& id_source, double distance);

}  // namespace svgscene
