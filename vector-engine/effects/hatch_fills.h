#pragma once

// Apply Hatch and Remove Hatch: hatch groups (hatch_fill_groups.h) put
// into a document directly above their source shapes, or taken out, each
// call one undo step. The source shapes are never changed.

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/effects/hatch_fill_groups.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// One element to hatch, prepared by the caller.
struct HatchTarget {
  std::uint64_t node = 0;
  bool existing = false;  // the node is a hatch group being rebuilt in place
  std::string outline;    // path data in the parent's coordinates
  HatchBox box;           // the outline's bounding box
  HatchAttrs attrs;       // what the new group records; an existing group's id kept
};

struct HatchApplyResult {
  bool ok = false;
  std::vector<std::uint64_t> ids;  // the inserted groups in target order, selected
  std::vector<std::size_t> targets;  // the index in `targets` each of `ids` was made for
  std::int64_t cells = 0;
  std::int32_t skipped = 0;
  std::string label;
  std::string refusal;  // the first refused target's sentence (a grid over the cap, a refused motif)
};

struct HatchRemoveResult {
  bool ok = false;
  std::int32_t removed = 0;
  std::vector<std::uint64_t> ids;  // the sources selected afterwards
  std::string label;
};

// Empty `label`: "Apply Hatch". No group made: rolled back, no undo step.
HatchApplyResult apply_hatch(Scene& scene, const std::vector<HatchTarget>& targets, const HatchBox& tile,
                             const HatchSpec& spec, const IdSource& next_id, const std::string& label = {});

// Empty `label`: "Remove Hatch". Selects, for each removed group, the
// element just below it among its siblings (the shape it was hatching).
HatchRemoveResult remove_hatch(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& label = {});

}  // namespace svgscene
