#pragma once

// Blend Colors: three or more objects put in order (front to back, left to
// right or top to bottom) keep the colours of the first and the last, and
// those between take the colour at their place on the straight line between
// the two. Fills and strokes blend apart, each needing three colours of its
// own; groups are not opened. One undo step.

#include <cstdint>
#include <string_view>
#include <vector>

#include "vector-engine/commands/recolouring.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// 0 document order, 1 by the centre's x, 2 by the centre's y (y down).
enum class BlendAxis : std::int32_t { front_to_back = 0, horizontal = 1, vertical = 2 };

struct BlendEntry {
  std::uint64_t id = 0;
  std::int32_t order = 0;  // place in document order
  double key = 0;          // the sort key
  RGB colour;
};

// The colour entries of one paint ("fill" or "stroke"), sorted by key and
// then by document order; each id once, groups and nested svg elements
// skipped, and for the horizontal and vertical axes elements without a
// shape outline too.
std::vector<BlendEntry> blend_entries(Scene& scene, const std::vector<std::uint64_t>& ids, std::string_view paint,
                                      BlendAxis axis);
// "Blend Front to Back", "Blend Horizontally" or "Blend Vertically".
RecolorResult blend_colors(Scene& scene, const std::vector<std::uint64_t>& ids, BlendAxis axis);
// Whether blend_colors with the axis can blend anything: three ids at least
// and more than two fill colours, or else more than two stroke colours.
bool blend_colors_caps(Scene& scene, const std::vector<std::uint64_t>& ids, BlendAxis axis);

}  // namespace svgscene
