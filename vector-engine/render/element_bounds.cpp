#include "vector-engine/render/element_bounds.h"

#include <optional>

#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/geometry/stroke_extent.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/scene/node_state.h"

namespace svgscene {

namespace {

// Definitions, paint servers, filters, and what is never drawn in place.
bool measures_nothing(const Node& node) { return node.type != NodeType::element || is_non_rendering(node); }

// The id map a clone's original is found by is made on the first use
// element met, once for as long as the map lives.
struct VisualWalk {
  const Node& root;
  std::optional<HitIdMap>& ids;

  // The element's own box in world units, its stroke included.
  Rect own_box(const Node& node, const Mat3& world) {
    if (node.kind == ElementKind::use) {
      // A clone measures as the content it shows, that content's strokes and text included.
      if (!ids) ids = hit_id_map(root);
      return renderer::mapRect(use_visual_bounds(node, *ids, root), world);
    }
    Rect box;
    PathData path = shape_path(node);
    if (!path.segments.empty()) {
      path.transform(world);
      box = path_bounds(path);
    } else if (text_ink_bounds(root, node, &box)) {
      box = renderer::mapRect(box, world);
    }
    if (!box.empty()) {
      const double h = stroke_extent(node, length_scale(world));
      if (h != 0) box = {box.x0 - h, box.y0 - h, box.x1 + h, box.y1 + h};
    }
    return box;
  }

  Rect subtree(const Node& node, const Mat3& world) {
    if (measures_nothing(node)) return {};
    Rect box = own_box(node, world);
    for (const Node& child : node.children) {
      if (!measures_nothing(child)) box.unite(subtree(child, world * child.transform()));
    }
    return box;
  }
};

}  // namespace

Rect visual_bounds(const Node& root, const Node& node, const Mat3& world) {
  std::optional<HitIdMap> ids;
  VisualWalk walk{root, ids};
  return walk.subtree(node, world);
}

Rect visual_bounds(Scene& scene, const Node& node) { return VisualMeasure(scene)(node); }

Rect VisualMeasure::operator()(const Node& node) {
  VisualWalk walk{scene_.root, ids_};
  return walk.subtree(node, world_transform(scene_, node.id));
}

Rect visual_bounds_of(Scene& scene, std::uint64_t id) {
  const Node* node = scene.find(id);
  return node != nullptr ? visual_bounds(scene, *node) : Rect{};
}

Rect shape_world_bounds(Scene& scene, std::uint64_t id) {
  const Node* node = scene.find(id);
  if (node == nullptr) return {};
  PathData path = shape_path(*node);
  if (path.segments.empty()) return {};
  path.transform(world_transform(scene, id));
  return path_bounds(path);
}

}  // namespace svgscene
