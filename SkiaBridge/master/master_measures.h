#pragma once

// Measures of master elements that the commands need beyond the scene's own:
// visual bounds, how far filters spread, area-text frame boxes, bounds that
// follow "use" references, and the painted outlines of a subtree as plain
// paths. Boxes are in document coordinates. Walks are iterative and bounded.

#include <string>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/geometry/path_data.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

// The paint an element passes to its children; an empty text means not
// given at this level or above.
struct WexoPaintAttrs {
  std::string fill;
  std::string stroke;
  std::string stroke_width;
  std::string stroke_linecap;
  std::string stroke_linejoin;
  std::string fill_rule;
};

// Outlines in document coordinates, each with whether it fills even-odd.
struct WexoOutlines {
  std::vector<svgscene::PathData> paths;
  std::vector<bool> even_odd;
};

// Collecting stops at this many outlines.
inline constexpr std::size_t kMaxCollectedOutlines = 4000;
// "use" references are followed this deep.
inline constexpr int kMaxUseDepth = 24;
// Elements visited by one use-aware bounds measure at most: references that
// fan out at every level would otherwise visit exponentially many.
inline constexpr std::size_t kMaxUseVisits = 200000;

// The element's outline or text ink through its world transform, widened by
// its stroke, united with its descendants'.
svgscene::Rect wexo_visual_bounds(svgscene::Scene& scene, const svgscene::Node& element);

// The element's visual bounds united with those of its element children,
// recursively; definitions, paint servers, clip paths, filters and their
// primitives add nothing.
svgscene::Rect wexo_subtree_bounds(svgscene::Scene& scene, const svgscene::Node& element);

// Adds to the reach of a filter: 3σ of blurs, plus the offsets of drop
// shadows and offsets, visited over the filter and its descendants.
void wexo_filter_reach(const svgscene::Node& filter, double& reach_x, double& reach_y);

// The box a rasterized picture of the element must cover, in document
// coordinates: its visual bounds (an inkless text its frame or laid-out
// line), grown to its filter's region and blur reach, united with its
// element children's.
svgscene::Rect wexo_raster_bounds(svgscene::Scene& scene, const svgscene::Node& element);

// The world box of the area-text frames of the texts in the subtree.
svgscene::Rect wexo_area_frames_bounds(svgscene::Scene& scene, const svgscene::Node& node);

// Grows `box` by the world bounds of the subtree under `parent`, following
// "use" references (to `kMaxUseDepth` levels, `kMaxUseVisits` elements).
void wexo_use_aware_bounds(const svgscene::Node& root, const svgscene::Node& node, const svgscene::Mat3& parent,
                           svgscene::Rect& box, int depth = 0);

// The inherited paint with each property the element sets replaced.
WexoPaintAttrs wexo_effective_paint(const svgscene::Node& element, const WexoPaintAttrs& inherited);

// Appends the filled and stroked outlines of the visible shapes below
// `node`, in document order, while fewer than kMaxCollectedOutlines are held.
void wexo_collect_outlines(const svgscene::Node& node, const svgscene::Mat3& parent, const WexoPaintAttrs& inherited,
                           WexoOutlines& out);

}  // namespace skiabridge
