// The commit of the canvas's transform gestures (resize, rotate, the
// transform tools).

#include <cmath>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/paint_adjustments.h"

namespace skiabridge {

using svgscene::Mat3;

namespace {

// The world matrix of the node's parent: everything above the node's own
// transform.
Mat3 gesture_parent_world(const svgscene::Node& root, std::uint64_t id) {
  const std::vector<const svgscene::Node*> path = svgscene::node_path(root, id);
  Mat3 m;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) m = m * path[i]->transform();
  return m;
}

// `world` put in front of the element's own transform, taken into its
// parent's coordinates first.
void prefix_in_parent_space(svgscene::Scene& scene, svgscene::Transaction& tx, std::uint64_t id,
                            const VectorTransform::Gesture& g) {
  const svgscene::Node* node = scene.find(id);
  if (node == nullptr) return;
  const Mat3 p = gesture_parent_world(scene.root, id);
  const std::optional<Mat3> inv = svgscene::renderer::inverse_of(p);
  const Mat3 local = inv ? *inv * g.world * p : g.world;
  if (local.is_identity()) return;
  std::string matrix = svgscene::format_matrix(local);
  if (g.rotate && p.is_identity()) {
    matrix = "rotate(" + svgscene::format_number(g.angle) + " " + svgscene::format_number(g.anchor.x) + " " +
             svgscene::format_number(g.anchor.y) + ")";
  }
  const std::string old = node->attr("transform");
  tx.set_attr(id, "transform", old.empty() ? matrix : matrix + " " + old);
}

}  // namespace

std::vector<std::string> VectorTransform::gestureCommit(const std::vector<std::string>& nids, const Gesture& g) {
  if (!master()) return {};
  closePreview();
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return {};
  for (double v : {g.world.a, g.world.b, g.world.c, g.world.d, g.world.e, g.world.f}) {
    if (!std::isfinite(v)) return {};
  }
  svgscene::Transaction tx = master()->begin(g.label.empty() ? std::string("Transform") : g.label);
  std::vector<std::uint64_t> targets;
  std::vector<std::uint64_t> result;
  if (!commitTargets(tx, ids, g.copy, &targets, &result)) return {};
  if (g.scale) {
    std::vector<std::uint64_t> scaled;
    const svgscene::ElementIdMap element_ids(master()->root);
    for (const std::uint64_t id : targets) {
      const svgscene::RewriteResult r =
          svgscene::scale_nodes(*master(), element_ids, tx, {id}, g.sx, g.sy, g.anchor.x, g.anchor.y);
      scaled.insert(scaled.end(), r.rewritten.begin(), r.rewritten.end());
      // Members of a group the rewrite could not reach take the matrix.
      for (const std::uint64_t rest : r.needs_transform) prefix_in_parent_space(*master(), tx, rest, g);
    }
    if (!scaled.empty() && svgscene::scale_strokes()) {
      svgscene::scale_stroke_widths(master()->root, tx, scaled, std::sqrt(std::abs(g.sx * g.sy)));
    }
    if (!scaled.empty() && svgscene::transform_patterns()) {
      svgscene::transform_pattern_fills(master()->root, tx, scaled, g.world);
    }
  } else {
    for (const std::uint64_t id : targets) prefix_in_parent_space(*master(), tx, id, g);
  }
  tx.set_selection(result);
  if (tx.changes.changes.empty()) return {};
  master()->commit(tx);
  session_.masterSeedUnmarkedNids();
  return session_.existingNids(result);
}

bool VectorTransform::gesturePreview(const std::vector<std::string>& nids, const Mat3& world) {
  if (!master()) return false;
  closePreview();
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return false;
  std::vector<std::uint64_t> targets = ids;
  wexo_add_area_partners(*master(), targets);
  Gesture g;
  g.world = world;
  svgscene::Transaction tx = master()->begin("resize-preview", true);
  for (const std::uint64_t id : wexo_top_level(*master(), targets)) prefix_in_parent_space(*master(), tx, id, g);
  previewTx_.emplace(std::move(tx));
  return true;
}

}  // namespace skiabridge
