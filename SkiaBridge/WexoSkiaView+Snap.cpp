// What a move drag of the selection snaps to: the page's edges and centre,
// the other objects of the current layer and the guides (smart guides), and
// the anchors of every other drawn element (point snapping).

#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_set>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas_scene_services.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/selection_rules.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

using svgscene::Mat3;
using svgscene::Node;
using svgscene::NodeType;

// Offers both edges and the middle on each axis: a box from x 10 to 30 adds 10, 20 and 30 to xs.
void add_box(MoveSnapCandidates& c, const svgscene::Rect& box) {
  c.xs.insert(c.xs.end(), {box.x0, (box.x0 + box.x1) / 2, box.x1});
  c.ys.insert(c.ys.end(), {box.y0, (box.y0 + box.y1) / 2, box.y1});
}

}  // namespace

// Gathers two independent sets in world coordinates. Smart guides fill xs and ys with lines to
// align to, while point snapping pairs anchors, the fixed targets, with moved, the points that
// travel with the drag. An option that is off leaves its set empty.
MoveSnapCandidates WexoSkiaView::moveSnapCandidates(WexoPoint downWorld) const {
  MoveSnapCandidates c;
  if (!sceneShown()) return c;
  const std::unordered_set<std::uint64_t> selected(selection_.begin(), selection_.end());
  if (viewOptions_.smart_guides) {
    // A page without a positive size offers no lines, as its edges and centre would coincide.
    if (ww_ > 0 && wh_ > 0) add_box(c, {wx_, wy_, wx_ + ww_, wy_ + wh_});
    if (masterModel_) {
      // Select All's objects of the current layer, by node id: no nid
      // round trip on every drag.
      std::unordered_set<std::uint64_t> layer;
      // With a layer id of 0 the children of the svg root are used in place of a layer's. Selected
      // objects are left out so that the drag doesn't snap to itself.
      const std::uint64_t layerId = wexo_target_layer(*scene_, {}, masterModel_->currentLayer());
      if (const Node* holder = layerId ? scene_->find(layerId) : scene_->svg_root()) {
        for (const Node& child : holder->children) {
          if (wexo_is_selectable(child) && !selected.count(child.id)) layer.insert(child.id);
        }
      }
      // One walk with the matrices on the way down, each object's box in
      // the order the layer lists them in the tree.
      std::function<void(const Node&, const Mat3&)> walk = [&](const Node& node, const Mat3& parent) {
        if (node.type != NodeType::element) return;
        const Mat3 m = parent * node.transform();
        if (layer.count(node.id)) {
          svgscene::Rect box;
          wexo_subtree_world_bounds(node, m, box);
          if (!box.empty()) add_box(c, box);
          // The box already covers the whole subtree, so the walk stops here and parts of a group
          // add no lines of their own.
          return;
        }
        for (const Node& child : node.children) walk(child, m);
      };
      if (!layer.empty()) {
        for (const Node& child : scene_->root.children) walk(child, Mat3{});
      }
    }
    const Node* guides = viewOptions_.guides_hidden ? nullptr : guides_layer_of(scene_->root);
    if (guides && !guides_layer_hidden(*guides)) {
      // Guide endpoints are read from their attributes and mapped by the guides layer's world
      // matrix.
      const Mat3 m = svgscene::world_transform(*scene_, guides->id);
      for (const Node& guide : guides->children) {
        if (guide.type != NodeType::element || guide.attr("data-wexo-guide").empty()) continue;
        const svgscene::Point a = m.apply({guide.num_attr("x1", 0), guide.num_attr("y1", 0)});
        const svgscene::Point b = m.apply({guide.num_attr("x2", 0), guide.num_attr("y2", 0)});
        // Direction is judged after the transform. A guide from (50, 0) to (50, 800) is taller
        // than wide, so it adds 50 to xs; a tie goes to ys.
        if (std::fabs(b.y - a.y) > std::fabs(b.x - a.x)) {
          c.xs.push_back(a.x);
        } else {
          c.ys.push_back(a.y);
        }
      }
    }
  }
  if (viewOptions_.snap_to_point) {
    std::vector<WexoPoint> moved;
    // Visits the whole tree and sorts points by whether their node moves. The inSelection flag
    // passes down, so descendants of a selected group count as moving even though their own ids
    // are not selected.
    std::function<void(const Node&, const Mat3&, bool)> walk = [&](const Node& node, const Mat3& parent,
                                                                   bool inSelection) {
      if (node.type != NodeType::element || wexo_is_defs_container(node)) return;
      const Mat3 m = parent * node.transform();
      const bool mine = inSelection || selected.count(node.id) > 0;
      // Past the cap only the selection's own points are still wanted.
      const bool wanted = mine ? moved.size() < MoveSnapCandidates::kMaxMoved
                               : c.anchors.size() < MoveSnapCandidates::kMaxCandidates;
      const std::string id = wanted ? node.attr("id") : std::string();
      // Guides and nodes whose id starts with "wexo_" give no points themselves, but their
      // children are still visited below.
      if (wanted && node.attr("data-wexo-guide").empty() && std::string_view(id).substr(0, 5) != "wexo_") {
        for (const svgscene::Point& p : wexo_snap_points(node)) {
          const svgscene::Point w = m.apply(p);
          if (mine) {
            // The cap is tested again for each point, because one node can supply several and pass
            // it midway.
            if (moved.size() < MoveSnapCandidates::kMaxMoved) moved.push_back({w.x, w.y});
          } else if (c.anchors.size() < MoveSnapCandidates::kMaxCandidates) {
            c.anchors.push_back({w.x, w.y});
          }
        }
      }
      for (const Node& child : node.children) walk(child, m, mine);
    };
    for (const Node& child : scene_->root.children) walk(child, Mat3{}, false);
    // Without anchors there is nothing to snap to, so moved is left empty too.
    if (!c.anchors.empty()) {
      // The order decides what survives the cap: the pointer position first, then the nine points
      // of the selection's box, and then the nodes' own points in whatever room is left.
      c.moved.push_back(downWorld);
      const svgscene::Rect box = selectionWorldBBox();
      if (!box.empty()) {
        for (double x : {box.x0, (box.x0 + box.x1) / 2, box.x1}) {
          for (double y : {box.y0, (box.y0 + box.y1) / 2, box.y1}) c.moved.push_back({x, y});
        }
      }
      for (const WexoPoint& p : moved) {
        if (c.moved.size() >= MoveSnapCandidates::kMaxMoved) break;
        c.moved.push_back(p);
      }
    }
  }
  return c;
}

}  // namespace skiabridge
