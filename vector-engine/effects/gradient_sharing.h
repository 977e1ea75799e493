#pragma once

// Editing a gradient for some of the elements that use it. Definitions are
// shared (identical ones are reused), so an edit in place would also change
// every other element that uses the gradient; those keep the original and
// the edited elements get a copy.

#include <cstdint>
#include <memory>
#include <vector>

#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// The gradient element to write an edit into: `gradient` itself when its
// uses are all among `edited`, else a copy (fresh ids, stops included)
// inserted after it, with the edited uses pointed at it. Inside the
// caller's open transaction; `ids` is made on first need.
std::uint64_t gradient_to_edit(Scene& scene, Transaction& tx, std::uint64_t gradient,
                               const std::vector<ServerUse>& edited, std::unique_ptr<IdAllocator>& ids);

}  // namespace svgscene
