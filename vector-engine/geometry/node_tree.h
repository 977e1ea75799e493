#pragma once

// Walks over a node tree by node id that the geometry and text commands use
// beside Node::find.

#include <cstdint>
#include <vector>

#include "vector-engine/scene/node.h"

namespace svgscene {

// The node whose direct child has `id` (depth-first from `root`), or null.
const Node* find_parent(const Node& root, std::uint64_t id);

// True, with the parent's node id and the child's index under it, when a node
// with `id` lies strictly below `root`.
bool find_parent_index(const Node& root, std::uint64_t id, std::uint64_t* parent_id, std::size_t* index);

// Appends the ids of all descendants of `node` in pre-order.
void child_ids(const Node& node, std::vector<std::uint64_t>& out);

// Sets every node id of the subtree to 0, so that inserting it assigns fresh ones.
void clear_ids(Node& node);

}  // namespace svgscene
