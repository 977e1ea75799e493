// Selection geometry queries and Set Page to Selection.

#include "SkiaBridge/vector-facade/geometry.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "SkiaBridge/master/master_measures.h"
#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/selection_rules.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "platform/numbers.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/paint_adjustments.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/geometry/text_bounds.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

using svgscene::Node;
using svgscene::Rect;

namespace {

// Rounds by way of hundredths: 12.3456 becomes 1234.56, then 1235, then 12.35.
double two_decimals(double value) { return std::round(value * 100) / 100; }

// The library throws when a text is not valid UTF-8, which an element id used as a key could
// cause. That becomes an empty answer here.
std::optional<std::string> dumped(const nlohmann::json& json) {
  try {
    return json.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// Ids that no longer resolve are passed over. If nothing contributes, the box stays empty, and
// callers test for that before using its edges.
Rect visual_union(svgscene::Scene& scene, const std::vector<std::uint64_t>& ids) {
  Rect box;
  for (const std::uint64_t id : ids) {
    if (const Node* node = scene.find(id)) box.unite(wexo_visual_bounds(scene, *node));
  }
  return box;
}

}  // namespace

Rect wexo_geometric_bounds(svgscene::Scene& scene, const Node& element) {
  // The outline is tried first, and the ink of the text is measured only when it yields no box. An
  // element with neither answers an empty box.
  Rect local = svgscene::path_bounds(svgscene::shape_path(element));
  if (local.empty() && !svgscene::text_ink_bounds(scene.root, element, &local)) return {};
  if (local.empty()) return {};
  // The local box is transformed, not the outline, so the result can be wider than the shape: a
  // circle 10 across turned by 45 degrees gives a box of about 14.14.
  const svgscene::Mat3 world = svgscene::world_transform(scene, element.id);
  Rect out;
  for (const svgscene::Point corner : {svgscene::Point{local.x0, local.y0}, svgscene::Point{local.x1, local.y0},
                                       svgscene::Point{local.x0, local.y1}, svgscene::Point{local.x1, local.y1}}) {
    out.add(world.apply(corner));
  }
  return out;
}

svgscene::Scene* VectorGeometry::master() const { return session_.masterScene(); }

std::optional<std::string> VectorGeometry::selectionPageBox(const std::vector<std::string>& nids) const {
  if (master() == nullptr) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return std::nullopt;
    const Rect u = visual_union(*master(), ids);
    if (u.empty()) return std::nullopt;
    return dumped({{"x", u.x0}, {"y", u.y0}, {"w", u.x1 - u.x0}, {"h", u.y1 - u.y0}});
  });
}

std::optional<std::string> VectorGeometry::selectionInkHalo(const std::vector<std::string>& nids) const {
  if (master() == nullptr) return std::nullopt;
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
    if (ids.empty()) return std::nullopt;
    // Two unions over the same elements, one with and one without what is painted beyond the
    // shape. The halo is measured between the unions, so an inner element's stroke does not show.
    Rect v;
    Rect g;
    for (const std::uint64_t id : ids) {
      const Node* node = master()->find(id);
      if (node == nullptr) continue;
      v.unite(wexo_visual_bounds(*master(), *node));
      g.unite(wexo_geometric_bounds(*master(), *node));
    }
    if (v.empty() || g.empty()) return std::nullopt;
    // With geometry from 10 to 50 and paint from 8 to 53 across, "l" is 2 and "r" is 3. A side
    // where the paint ends inside the geometry gives 0, not a negative margin.
    return dumped({{"l", std::max(g.x0 - v.x0, 0.0)},
                   {"t", std::max(g.y0 - v.y0, 0.0)},
                   {"r", std::max(v.x1 - g.x1, 0.0)},
                   {"b", std::max(v.y1 - g.y1, 0.0)}});
  });
}

std::optional<std::string> VectorGeometry::layerBoxesJSON() const {
  if (master() == nullptr) return std::nullopt;
  // Failures inside give an empty object as text; only a missing master answers none.
  return wexo_guarded<std::optional<std::string>>(std::string("{}"), [&]() -> std::optional<std::string> {
    nlohmann::json boxes = nlohmann::json::object();
    // An explicit stack replaces recursion, so deeply nested groups do not use up the call stack.
    std::vector<const Node*> stack{&master()->root};
    while (!stack.empty()) {
      const Node* n = stack.back();
      stack.pop_back();
      if (n->type == svgscene::NodeType::element) {
        const std::string id = n->attr("id");
        // Leaves before the children are pushed, so everything inside the guides layer is left out
        // as well.
        if (id == "wexo_guides_layer") continue;
        if (!id.empty()) {
          const Rect b = wexo_subtree_bounds(*master(), *n);
          // Boxes without width or height are left out, so an id missing from the answer means
          // nothing measurable.
          if (b.x1 > b.x0 && b.y1 > b.y0) {
            boxes[id] = {two_decimals(b.x0), two_decimals(b.y0), two_decimals(b.x1 - b.x0),
                         two_decimals(b.y1 - b.y0)};
          }
        }
      }
      // Pushed last to first, so the first child is taken next and the walk follows document
      // order. If two elements share an id, the later one's box therefore stands.
      for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(&*it);
    }
    return dumped(boxes).value_or("{}");
  });
}

std::optional<std::string> VectorGeometry::pageToSelection(const std::vector<std::string>& nids) {
  if (master() == nullptr) return std::nullopt;
  // Done before anything is measured, so the boxes and the transaction work on the scene as it
  // stands once the preview has ended.
  session_.transforms().closePreview();
  return wexo_guarded<std::optional<std::string>>(std::nullopt, [&]() -> std::optional<std::string> {
    svgscene::Scene& scene = *master();
    const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(scene, nids);
    if (ids.empty()) return std::nullopt;
    const Rect u = visual_union(scene, ids);
    const Node* root = scene.svg_root();
    if (u.empty() || root == nullptr) return std::nullopt;
    // The id is kept instead of the pointer because the moves below write to the scene; the page
    // is looked up again afterwards.
    const std::uint64_t root_id = root->id;
    svgscene::Transaction tx = scene.begin("Set Page to Selection");
    if (u.x0 != 0 || u.y0 != 0) {
      // Ids are gathered before the first move, so the tree is not edited while its layers and
      // children are being walked. Hidden layers and the guides stay where they are.
      std::vector<std::uint64_t> movable;
      for (const svgscene::LayerInfo& layer : svgscene::list_layers(scene)) {
        const Node* node = scene.find(layer.id);
        if (node == nullptr || node->attr("id") == "wexo_guides_layer" || !layer.visible) continue;
        for (const Node& child : node->children) {
          if (wexo_is_selectable(child)) movable.push_back(child.id);
        }
      }
      svgscene::RewriteResult moved;
      // The offset is the negated corner: a selection at 30, 20 moves by -30, -20 and lands at 0,
      // 0. `moved` is filled here and read by the next call, so the order matters.
      wexo_move_elements(scene, tx, movable, -u.x0, -u.y0, moved);
      svgscene::translate_paint_servers(scene.root, tx, moved, -u.x0, -u.y0);
    }
    // Rounded to whole units but never below 1: 29.7 becomes 30, and 0.3 becomes 1 instead of a
    // page without width.
    const double w = std::max(std::round(u.x1 - u.x0), 1.0);
    const double h = std::max(std::round(u.y1 - u.y0), 1.0);
    const Node* page = scene.find(root_id);
    // Whole numbers, written as such ("%g" would write 30 as "3e+01").
    const std::string wt = platform::format_shortest(w, platform::ShortestForm::Fixed);
    const std::string ht = platform::format_shortest(h, platform::ShortestForm::Fixed);
    // Compared as numbers, so a page that already has this size is not rewritten merely because
    // its text differs.
    if (page->num_attr("width", 0) != w || page->num_attr("height", 0) != h) {
      tx.set_attr(root_id, "width", wt);
      tx.set_attr(root_id, "height", ht);
      tx.set_attr(root_id, "viewBox", "0 0 " + wt + " " + ht);
    }
    tx.set_selection(ids);
    // A selection at the origin of a page that already fits records no change. Rolling back avoids
    // an empty undo step, and the caller gets none.
    if (tx.changes.changes.empty()) {
      tx.rollback();
      return std::nullopt;
    }
    scene.commit(tx);
    session_.masterSeedUnmarkedNids();
    return wt + "," + ht;
  });
}

}  // namespace skiabridge
