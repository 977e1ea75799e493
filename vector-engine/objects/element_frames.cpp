/*
 * Both lookups climb from parent to parent, starting above the node asked about, until they meet
 * an svg element. framed_shape_path passes the frame found that way on to shape_path.
 */
#include "vector-engine/objects/element_frames.h"

#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/aspect_ratio.h"

namespace svgscene {

LengthFrame viewport_frame(Scene& scene, std::uint64_t id) {
  LengthFrame frame;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  for (std::uint64_t at = id; scene.find_parent_index(at, &parent, &index); at = parent) {
    const Node* found = scene.find(parent);
    if (found == nullptr) break;
    const Node& above = *found;
    // `continue` still climbs, since the loop step copies parent into at.
    if (above.type != NodeType::element || above.kind != ElementKind::svg) continue;
    renderer::ViewBox box;
    if (renderer::read_view_box(above, &box)) {
      frame.width = box.width;
      frame.height = box.height;
    } else {
      // The frame handed in is still 0 wide here, so percentages on this svg are not measured
      // against an outer one.
      frame.width = length_attr(above, "width", LengthAxis::x, frame, 0);
      frame.height = length_attr(above, "height", LengthAxis::y, frame, 0);
    }
    // The nearest svg settles the answer, even when its size comes out as 0 by 0.
    break;
  }
  return frame;
}

std::uint64_t nearest_viewport(Scene& scene, std::uint64_t id) {
  std::uint64_t parent = 0;
  std::size_t index = 0;
  for (std::uint64_t at = id; scene.find_parent_index(at, &parent, &index); at = parent) {
    const Node* above = scene.find(parent);
    if (above == nullptr) break;
    if (above->type == NodeType::element && above->kind == ElementKind::svg) return parent;
  }
  return 0;
}

PathData framed_shape_path(Scene& scene, const Node& node) {
  return shape_path(node, viewport_frame(scene, node.id));
}

}  // namespace svgscene
