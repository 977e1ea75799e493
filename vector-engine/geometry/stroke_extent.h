#pragma once

#include "vector-engine/scene/node.h"

namespace svgscene {

// How far the node's own stroke reaches beyond its geometry: 0 when "stroke" is
// absent, empty or "none"; otherwise factor × alignment × "stroke-width" (1
// when absent), the alignment from "data-wexo-stroke-align" being 0 for
// "inside", 1 for "outside" and 0.5 otherwise.
double stroke_extent(const Node& node, double factor);

// The alignment part of that: "data-wexo-stroke-align" trimmed and lower-cased,
// 0 for "inside", 1 for "outside", 0.5 for anything else.
double stroke_align_factor(const Node& node);

}  // namespace svgscene
