#pragma once

// Document order of nodes: the depth-first pre-order position of every node
// below a scene's root. Commands that work on several selected nodes put them
// in this order first, so that their result does not depend on the order of
// the caller's list.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// Node id to position: the root 0, then its first child, that child's
// descendants, and so on.
std::unordered_map<std::uint64_t, std::size_t> document_order(const Node& root);

// The ids ascending by document order; ids not in the tree after all others.
std::vector<std::uint64_t> sort_by_child_order(const Scene& scene, const std::vector<std::uint64_t>& ids);

}  // namespace svgscene
