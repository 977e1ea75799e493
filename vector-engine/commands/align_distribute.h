#pragma once

// Align and Distribute over units of the selection (each a list of nodes
// that move together), measured by their visual boxes in world space. Each
// command is one "position" step; a unit that measures nothing is left out
// of Align and makes Distribute refuse.

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/element_references.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

struct AlignGroup {
  std::vector<std::uint64_t> ids;
  double x0 = 1;
  double y0 = 1;
  double x1 = 0;
  double y1 = 0;
};

// Left, horizontal centre, right, top, vertical centre, bottom.
enum AlignType : int { kAlignLeft = 0, kAlignCenter, kAlignRight, kAlignTop, kAlignMiddle, kAlignBottom };
// The box to align to: the selection's, the given rectangle, the smallest or
// (any other value) the largest unit's, measured across the align axis.
enum AlignReference : int { kAlignToSelection = 0, kAlignToRectangle = 1, kAlignToSmallest = 2, kAlignToLargest = 3 };
// Edges and centres as for align, then equal horizontal and vertical gaps.
enum DistributeType : int {
  kDistributeLeft = 0, kDistributeCenter, kDistributeRight, kDistributeTop, kDistributeMiddle, kDistributeBottom,
  kDistributeHorizontalGaps, kDistributeVerticalGaps
};

std::vector<AlignGroup> singleton_groups(const std::vector<std::uint64_t>& ids);

bool align(Scene& scene, std::vector<AlignGroup> units, int type, int reference, double x0, double y0, double x1,
           double y1);
bool distribute(Scene& scene, std::vector<AlignGroup> units, int type);
bool align_ids(Scene& scene, const std::vector<std::uint64_t>& ids, int type, int reference, double x0, double y0,
               double x1, double y1);
bool distribute_ids(Scene& scene, const std::vector<std::uint64_t>& ids, int type);

// Moves the element by a world offset inside the caller's transaction:
// geometry attributes are rewritten where they can be, a translation is put
// in front of the transform of whatever cannot (a group that is only partly
// rewritable still moves whole).
// `ids` resolves clip-path and mask references, for one command's calls.
void translate_in_tx(Scene& scene, const ElementIdMap& ids, Transaction& tx, std::uint64_t id, double dx, double dy);

}  // namespace svgscene
