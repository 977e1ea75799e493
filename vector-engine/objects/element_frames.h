#pragma once

// The viewport an element's percentage lengths measure against, so that the
// object commands read shape geometry as the renderer draws it.

#include <cstdint>

#include "vector-engine/geometry/path_data.h"
#include "vector-engine/geometry/svg_lengths.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"

namespace svgscene {

// The nearest svg element above the node (the node itself excluded): its
// viewBox size, else its width and height; 0 by 0 when there is none.
// Walks up through the scene's index, so it stays cheap in large documents.
LengthFrame viewport_frame(Scene& scene, std::uint64_t id);

// The node id of that svg element; 0 when there is none.
std::uint64_t nearest_viewport(Scene& scene, std::uint64_t id);

// shape_path of the node with lengths in that frame.
PathData framed_shape_path(Scene& scene, const Node& node);

}  // namespace svgscene
