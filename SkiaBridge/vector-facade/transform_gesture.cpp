// The commit of the canvas's transform gestures (resize, rotate, the
// transform tools).

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/master/text_rules.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/clone_following.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/paint_adjustments.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_editor.h"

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

// A scale of `targets`, shared by the commit and the live preview so that a
// drag shows what its release leaves: geometry is rewritten where it can be,
// what the rewrite does not reach takes the matrix, and stroke widths and
// pattern tiles scale only as the settings say.
void write_scale(svgscene::Scene& scene, svgscene::Transaction& tx, const std::vector<std::uint64_t>& targets,
                 const VectorTransform::Gesture& g) {
  std::vector<std::uint64_t> scaled;
  const svgscene::ElementIdMap element_ids(scene.root);
  for (const std::uint64_t id : targets) {
    const svgscene::RewriteResult r =
        svgscene::scale_nodes(scene, element_ids, tx, {id}, g.sx, g.sy, g.anchor.x, g.anchor.y);
    scaled.insert(scaled.end(), r.rewritten.begin(), r.rewritten.end());
    // Members of a group the rewrite could not reach take the matrix, each
    // once: not again below a member that takes it.
    for (const std::uint64_t rest : wexo_top_level(scene, r.needs_transform)) {
      prefix_in_parent_space(scene, tx, rest, g);
    }
  }
  if (!scaled.empty() && svgscene::scale_strokes()) {
    svgscene::scale_stroke_widths(scene.root, tx, scaled, std::sqrt(std::abs(g.sx * g.sy)));
  }
  if (!scaled.empty() && svgscene::transform_patterns()) {
    svgscene::transform_pattern_fills(scene.root, tx, scaled, g.world);
  }
}

// The frame a lone area text takes under `world`, normalised (never
// mirrored): only for a "text" carrying "data-wexo-area" whose own and
// inherited transforms are none, and for a world matrix without turn or
// slant.
bool area_reflow_frame(const svgscene::Scene& scene, const std::vector<std::uint64_t>& ids, const Mat3& world,
                       double* x, double* y, double* w, double* h) {
  if (ids.size() != 1 || std::abs(world.b) > 1e-12 || std::abs(world.c) > 1e-12) return false;
  const svgscene::Node* node = scene.find(ids.front());
  if (!node || node->type != svgscene::NodeType::element || node->kind != svgscene::ElementKind::text) return false;
  const std::string area = node->attr("data-wexo-area");
  if (area.empty() || !node->attr("transform").empty() || !svgscene::world_transform(scene.root, node->id).is_identity()) {
    return false;
  }
  // "w,h", read as the selection's record reads it; a missing or unreadable
  // side counts as 1.
  double fw = 0, fh = 0;
  svgscene::parse_leading_number(area, &fw);
  if (const std::size_t comma = area.find(','); comma != std::string::npos)
    svgscene::parse_leading_number(std::string_view(area).substr(comma + 1), &fh);
  fw = std::max(1.0, fw);
  fh = std::max(1.0, fh);
  const double x0 = node->num_attr("x", 0), y0 = node->num_attr("y", 0);
  const svgscene::Point a = world.apply({x0, y0}), b = world.apply({x0 + fw, y0 + fh});
  *x = std::min(a.x, b.x);
  *y = std::min(a.y, b.y);
  *w = std::abs(b.x - a.x);
  *h = std::abs(b.y - a.y);
  return std::isfinite(*x) && std::isfinite(*y) && std::isfinite(*w) && std::isfinite(*h);
}

// The gesture on `targets`: a clone changed with its original changes once.
void write_gesture(svgscene::Scene& scene, svgscene::Transaction& tx, const std::vector<std::uint64_t>& targets,
                   const VectorTransform::Gesture& g) {
  svgscene::change_clones_once(scene, tx, targets, [&g](std::size_t) { return g.world; }, [&] {
    if (g.scale) {
      write_scale(scene, tx, targets, g);
    } else {
      for (const std::uint64_t id : targets) prefix_in_parent_space(scene, tx, id, g);
    }
  });
}

}  // namespace

bool wexo_area_reflow_applies(const svgscene::Scene& scene, std::uint64_t id) {
  double x = 0, y = 0, w = 0, h = 0;
  return area_reflow_frame(scene, {id}, Mat3{}, &x, &y, &w, &h);
}

std::vector<std::string> VectorTransform::gestureCommit(const std::vector<std::string>& nids, const Gesture& g) {
  if (!master()) return {};
  closePreview();
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return {};
  for (double v : {g.world.a, g.world.b, g.world.c, g.world.d, g.world.e, g.world.f}) {
    if (!std::isfinite(v)) return {};
  }
  double fx = 0, fy = 0, fw = 0, fh = 0;
  if (g.scale && !g.copy && area_reflow_frame(*master(), ids, g.world, &fx, &fy, &fw, &fh)) {
    svgscene::TextEditor editor(*master(), ids.front());
    if (editor.is_area) {
      editor.area_measure = wexo_area_measure();
      editor.set_area_box(fx, fy, fw, fh);
      editor.flush();
      session_.masterSeedUnmarkedNids();
      return session_.existingNids(ids);
    }
  }
  svgscene::Transaction tx = master()->begin(g.label.empty() ? std::string("Transform") : g.label);
  std::vector<std::uint64_t> targets;
  std::vector<std::uint64_t> result;
  if (!commitTargets(tx, ids, g.copy, &targets, &result)) return {};
  write_gesture(*master(), tx, targets, g);
  tx.set_selection(result);
  if (tx.changes.changes.empty()) return {};
  master()->commit(tx);
  session_.masterSeedUnmarkedNids();
  return session_.existingNids(result);
}

bool VectorTransform::gesturePreview(const std::vector<std::string>& nids, const Gesture& g) {
  if (!master()) return false;
  closePreview();
  const std::vector<std::uint64_t> ids = wexo_node_ids_for_nids(*master(), nids);
  if (ids.empty()) return false;
  double fx = 0, fy = 0, fw = 0, fh = 0;
  if (g.scale && area_reflow_frame(*master(), ids, g.world, &fx, &fy, &fw, &fh)) {
    svgscene::TextEditor editor(*master(), ids.front());
    if (editor.is_area) {
      editor.area_measure = wexo_area_measure();
      svgscene::Transaction tx = master()->begin("area-reflow-preview", true);
      if (editor.preview_area_resize(tx, fx, fy, fw, fh)) {
        previewTx_.emplace(std::move(tx));
        return true;
      }
      tx.rollback();
    }
  }
  std::vector<std::uint64_t> targets = ids;
  wexo_add_area_partners(*master(), targets);
  targets = wexo_top_level(*master(), targets);
  svgscene::Transaction tx = master()->begin("resize-preview", true);
  write_gesture(*master(), tx, targets, g);
  previewTx_.emplace(std::move(tx));
  return true;
}

}  // namespace skiabridge
