#pragma once

// Flatten Transparency: every solid fill and stroke of the selected elements
// and their content becomes the colour it shows over a background, and the
// opacities that made it translucent become 1. Content whose look no solid
// colour can give is refused: a translucent image, use or foreign object, a
// translucent gradient or pattern paint, a translucent ancestor of a
// selected element, and a translucent group in which a paint that is itself
// translucent lies over another (the group's composite of the two cannot be
// rebuilt paint by paint). One undo step.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "vector-engine/scene/colour_text.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

struct PaintChange {
  std::uint64_t node = 0;
  std::string name;  // "opacity", "fill", "fill-opacity", "stroke" or "stroke-opacity"
  std::string value;
  bool in_style = false;  // the element states the property in its style attribute
};

struct FlattenResult {
  bool ok = false;
  std::int32_t flattened = 0;  // selected elements whose plans were taken
  std::int32_t paints = 0;     // fills and strokes blended
  std::string label = "Flatten Transparency";
};

using ParentMap = std::unordered_map<std::uint64_t, std::uint64_t>;

// Every node id below `node` mapped to its parent's id.
void parent_map(const Node& node, ParentMap& out);

// The element's opacity within 0..1; 1 when it states none or no number.
double own_opacity(const Node& node);

// True when the element can be flattened and at least one paint would
// change; only then are its changes appended and its paint count set.
bool flatten_item(Scene& scene, const ParentMap& parents, std::uint64_t id, const RGB& background,
                  std::vector<PaintChange>* changes, std::int32_t* paints);

bool can_flatten_transparency(Scene& scene, const std::vector<std::uint64_t>& ids);

// A background that is no colour (an empty text included) is white.
FlattenResult flatten_transparency(Scene& scene, const std::vector<std::uint64_t>& ids, const std::string& background);

}  // namespace svgscene
