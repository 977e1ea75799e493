#pragma once

// Painting order of selected nodes among their siblings: to front, to back,
// and one or more steps up or down. Nodes never change parents. Leading
// "title" and "defs" children and non-element nodes are fixed: Send to Back
// stays after them and steps pass over them without counting.

#include <cstdint>
#include <vector>

#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"

namespace svgscene {

// Not an element, or a "title" or "defs" element.
bool is_fixed_child(const Node& node);

// The list is worked from its end: the node named first ends topmost.
bool bring_to_front(Scene& scene, const std::vector<std::uint64_t>& ids);
// The node named first ends lowest, after the leading fixed children.
bool send_to_back(Scene& scene, const std::vector<std::uint64_t>& ids);
bool bring_forward(Scene& scene, const std::vector<std::uint64_t>& ids);
bool send_backward(Scene& scene, const std::vector<std::uint64_t>& ids);
// One step, labelled "Move Up" or "Move Down".
bool move_step(Scene& scene, const std::vector<std::uint64_t>& ids, bool up);
// Up to `steps` steps as one "Reorder" step, stopping when nothing moves.
bool reorder_steps(Scene& scene, const std::vector<std::uint64_t>& ids, bool up, int steps);
// One step inside the caller's transaction: each node past the next sibling
// that is neither fixed nor selected, so a run of selected siblings moves as
// a block. True when some node moved.
bool reorder_step(Scene& scene, Transaction& tx, const std::vector<std::uint64_t>& ids, bool up);

}  // namespace svgscene
