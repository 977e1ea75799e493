#pragma once

// Expand: each selected shape (the shapes inside selected groups and links
// too) becomes plain paths that draw the same thing: its fill area as a
// path with its paint and, when asked, its stroke as a separate filled
// outline. One undo step; shapes that give nothing stay as they are.

#include <cstdint>
#include <vector>

#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct ExpandResult {
  bool ok = false;
  std::int32_t count = 0;          // new top-level nodes
  std::vector<std::uint64_t> ids;  // one per expanded shape, in document order; selected
};

// Strokes are outlined only when `outline_stroke` is set and the stroke is a
// plain, solid paint of positive width; a dashed or paint-server stroke
// stays on the fill copy. `next_id` is required.
ExpandResult expand_selection(Scene& scene, const std::vector<std::uint64_t>& selection, const IdSource& next_id,
                              bool outline_stroke);

// Appends the node's id when it is a path, rect, circle, ellipse, line,
// polyline or polygon, else the leaves of a "g" or "a" in child order.
void collect_expandable(const Node& node, std::vector<std::uint64_t>& out);

}  // namespace svgscene
