#pragma once

// Transforms of nodes within a tree.

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// The chain of nodes from a child of `root` down to the node with `id`, that
// node included; empty when no node below the root has the id.
std::vector<const Node*> node_path(const Node& root, std::uint64_t id);

// T1 · T2 · … · Tn over node_path(root, id): the node's own coordinates to the
// root's; identity when the id is not below the root.
Mat3 world_transform(const Node& root, std::uint64_t id);
// The same through the scene's index, one lookup per ancestor: for commands
// that visit many nodes of a large document.
Mat3 world_transform(Scene& scene, std::uint64_t id);

}  // namespace svgscene
