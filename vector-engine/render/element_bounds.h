#pragma once

// World-space boxes of elements, in the root's coordinates. The visual box
// is what Align and Distribute line up: the shape's exact outline or the
// text's ink box, widened by the stroke, united with the descendants' boxes;
// a use element (a clone) measures as the content it shows.
// Definitions, paint servers, clip paths, filters and what is never drawn in
// place (symbols, masks, markers, metadata) measure nothing; hidden elements
// measure like visible ones.

#include <cstdint>
#include <optional>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// `world` maps the node's own coordinates to the root's (its own transform
// included); `root` is the tree's root, which text measuring needs.
Rect visual_bounds(const Node& root, const Node& node, const Mat3& world);
// The same with the world transform looked up in the scene.
Rect visual_bounds(Scene& scene, const Node& node);
// Empty when the id names no node.
Rect visual_bounds_of(Scene& scene, std::uint64_t id);

// Visual boxes of many nodes of one scene with one id map for the clones
// among them, made at the first clone met: a command over many clones walks
// the document for their originals once, not once per clone. Made again
// after the tree changes (its ids live in the nodes' attributes).
class VisualMeasure {
 public:
  explicit VisualMeasure(Scene& scene) : scene_(scene) {}
  Rect operator()(const Node& node);

 private:
  Scene& scene_;
  std::optional<HitIdMap> ids_;
};

// The node's own shape outline in world space: no stroke, text or
// descendants; empty when it has no shape or is missing.
Rect shape_world_bounds(Scene& scene, std::uint64_t id);

}  // namespace svgscene
