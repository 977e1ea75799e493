#include "SkiaBridge/canvas_picking.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "SkiaBridge/canvas-tools/text_hits.h"
#include "SkiaBridge/canvas-tools/tool_view.h"
#include "SkiaBridge/canvas_hit_visitors.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_cutting.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/geometry/shape_paths.h"
#include "vector-engine/render/element_bounds.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// How near a measured point comes to an anchor before it snaps, and how
// near a scissor press or hover to a path (view points).
constexpr double kAnchorSnapPoints = 8;
constexpr double kScissorPickPoints = 10;
constexpr double kScissorReach = 10;

// Guides are picked by their own test, never as objects.
bool is_guide(const svgscene::Node* node) { return node && !node->attr("data-wexo-guide").empty(); }

// The index holds no texts: the texts under the point, weighed against what
// it found there.
std::vector<TextHit> texts_at(const svgscene::Scene& scene, WexoPoint world, const std::vector<std::uint64_t>& painted) {
  const svgscene::Node& root = scene.root;
  return wexo_texts_at(
      root, {world.x, world.y},
      [&root](const svgscene::Node& node, const svgscene::Mat3& at, svgscene::Rect* box) {
        *box = svgscene::visual_bounds(root, node, at);
        return !box->empty();
      },
      painted);
}


// The scissors' pick over the outlines whose boxes the hit index finds
// within reach of the pointer: the same measure as the whole-scene walk.
ScissorPick scissor_pick_near(svgscene::Scene& scene, svgscene::HitIndex& index, const ScissorPickQuery& q) {
  const svgscene::Mat3 toWorld = wexo_inverse_or_identity(q.camera);
  svgscene::Rect reach;
  for (const svgscene::Point corner :
       {svgscene::Point{-1, -1}, svgscene::Point{1, -1}, svgscene::Point{1, 1}, svgscene::Point{-1, 1}}) {
    reach.add(toWorld.apply({q.screen.x + corner.x * q.best, q.screen.y + corner.y * q.best}));
  }
  ScissorPick pick;
  double best = q.best;
  for (std::uint64_t id : index.query_rect(reach, 0, svgscene::HitOptions{})) {
    if (q.lock && (!q.locked || !q.locked->count(id))) continue;
    const svgscene::Node* node = scene.find(id);
    if (!node || node->type != svgscene::NodeType::element) continue;
    const std::string d = svgscene::local_name(node->tag) == "path" ? node->attr("d")
                          : q.outline                            ? svgscene::outline_path_data(*node)
                                                                 : svgscene::shape_to_path_data(*node);
    if (d.empty()) continue;
    const svgscene::Mat3 world = svgscene::world_transform(scene, id);
    const svgscene::Point local = wexo_inverse_or_identity(world).apply(q.world);
    const svgscene::PathHit hit = svgscene::nearest_path_point(d, local.x, local.y);
    if (!hit.found) continue;
    const svgscene::Point at = world.apply({hit.x, hit.y});
    const svgscene::Point s = q.camera.apply(at);
    const double dist = std::hypot(s.x - q.screen.x, s.y - q.screen.y);
    // A later outline in document order wins a tie.
    if (dist <= best) {
      best = dist;
      pick = {true, node->id, hit.index, hit.t, at};
    }
  }
  return pick;
}

}  // namespace

svgscene::HitOptions CanvasPicking::hitOptions(bool target) const {
  svgscene::HitOptions options;
  options.report_target = target;
  options.scale = view_.worldToDevice().a / std::max(view_.backingScale(), 1e-9);
  options.tolerance = 3;
  return options;
}

std::uint64_t CanvasPicking::hitAt(WexoPoint world, bool top, bool interior) const {
  if (!view_.sceneShown() || !hit_) return 0;
  svgscene::HitOptions options = hitOptions(top);
  options.stroke = true;
  options.area = interior;
  const svgscene::Hit hit = hit_->hit_test({world.x, world.y}, options);
  const bool shape = hit.id != 0 && !is_guide(scene_->find(hit.node));
  const std::vector<TextHit> texts = texts_at(*scene_, world, shape ? std::vector<std::uint64_t>{hit.node}
                                                                   : std::vector<std::uint64_t>{});
  // A text painted above what the index found, or over bare canvas.
  if (!texts.empty() && (!shape || texts.back().covers > 0)) return top ? texts.back().target : texts.back().text;
  if (shape) return hit.id;
  // The frame of area text whose text is gone takes a press anywhere on it,
  // when the index holds it (shown and unlocked).
  const std::uint64_t frame = te_orphan_area_frame_hit_at_world(*scene_, {world.x, world.y});
  if (frame == 0) return 0;
  const std::vector<std::uint64_t> held =
      hit_->query_rect({world.x - 3, world.y - 3, world.x + 3, world.y + 3}, 0, svgscene::HitOptions{});
  return std::find(held.begin(), held.end(), frame) != held.end() ? frame : 0;
}

std::vector<std::uint64_t> CanvasPicking::hitsAt(WexoPoint world) const {
  std::vector<std::uint64_t> ids;
  if (!view_.sceneShown() || !hit_) return ids;
  const svgscene::HitOptions options = hitOptions(true);
  std::vector<svgscene::Hit> hits;
  for (const svgscene::Hit& hit : hit_->hits_at({world.x, world.y}, options)) {
    if (hit.part != svgscene::kHitNone && !is_guide(scene_->find(hit.node))) hits.push_back(hit);
  }
  // Bottom first, each text after the elements it covers; then topmost first.
  std::vector<svgscene::Hit> bottomUp(hits.rbegin(), hits.rend());
  std::vector<std::uint64_t> painted;
  for (const svgscene::Hit& hit : bottomUp) painted.push_back(hit.node);
  std::vector<std::uint64_t> order;
  std::size_t next = 0;
  for (const TextHit& text : texts_at(*scene_, world, painted)) {
    for (; next < text.covers && next < bottomUp.size(); ++next) order.push_back(bottomUp[next].id);
    order.push_back(text.target);
  }
  for (; next < bottomUp.size(); ++next) order.push_back(bottomUp[next].id);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (std::find(ids.begin(), ids.end(), *it) == ids.end()) ids.push_back(*it);
  }
  return ids;
}

std::vector<std::uint64_t> CanvasPicking::objectsInRect(const svgscene::Rect& rect) const {
  std::vector<std::uint64_t> ids;
  if (!view_.sceneShown() || !hit_) return ids;
  const svgscene::HitOptions options = hitOptions(true);
  for (std::uint64_t id : hit_->query_rect(rect, 0, options)) {
    if (!is_guide(scene_->find(id))) ids.push_back(id);
  }
  // Texts the index measures without their glyphs.
  appendTextsInRect(rect, ids);
  return ids;
}

std::vector<std::uint64_t> CanvasPicking::objectPath(std::uint64_t id) const {
  std::vector<std::uint64_t> path;
  if (!scene_) return path;
  // Up to the outermost object below a layer: a layer is a group right
  // under the root element.
  for (int depth = 0; id != 0 && depth < 256; ++depth) {
    std::uint64_t parent = 0;
    std::size_t index = 0;
    if (!scene_->find_parent_index(id, &parent, &index)) break;
    const svgscene::Node* above = scene_->find(parent);
    if (!above || above->kind == svgscene::ElementKind::svg) break;
    std::uint64_t grand = 0;
    if (!scene_->find_parent_index(parent, &grand, &index)) break;
    const svgscene::Node* top = scene_->find(grand);
    path.push_back(id);
    if (!top || top->kind == svgscene::ElementKind::svg) break;
    id = parent;
  }
  if (path.empty()) path.push_back(id);
  return path;
}

bool CanvasPicking::nodeExists(std::uint64_t id) const { return scene_ && scene_->find(id) != nullptr; }

bool CanvasPicking::measureSnap(WexoPoint world, WexoPoint* snapped) const {
  if (!view_.sceneShown()) return false;
  const svgscene::Mat3 camera = view_.worldToDevice();
  double best = kAnchorSnapPoints * view_.backingScale();
  svgscene::Point out;
  if (!wexo_measure_snap(scene_->root, camera, camera.apply({world.x, world.y}), &best, &out)) return false;
  *snapped = {out.x, out.y};
  return true;
}

ScissorTarget CanvasPicking::scissorPickAt(WexoPoint world, bool outline) const {
  if (!view_.sceneShown()) return {};
  ScissorPickQuery query;
  query.camera = view_.worldToDevice();
  query.world = {world.x, world.y};
  query.screen = query.camera.apply(query.world);
  query.best = kScissorPickPoints * view_.backingScale();
  query.outline = outline;
  const ScissorPick pick = wexo_scissor_pick(scene_->root, query);
  if (!pick.found) return {};
  return {true, pick.node, pick.index, pick.t, {pick.cut.x, pick.cut.y}};
}

ScissorTarget CanvasPicking::scissorTarget(WexoPoint world, const std::vector<std::uint64_t>& only) const {
  if (!view_.sceneShown() || master_.get() == nullptr) return {};
  const std::unordered_set<std::uint64_t> locked(only.begin(), only.end());
  ScissorPickQuery query;
  query.camera = view_.worldToDevice();
  query.world = {world.x, world.y};
  query.screen = query.camera.apply(query.world);
  query.best = kScissorReach * view_.backingScale();
  query.lock = !only.empty();
  query.locked = &locked;
  // The hover runs on every pointer move: only outlines whose box comes
  // within reach of the pointer are measured, in document order. The hit
  // index holds what is shown and not locked (never what lies in defs), so
  // hidden and locked outlines are not cut.
  const ScissorPick pick = hit_ ? scissor_pick_near(*scene_, *hit_, query) : wexo_scissor_pick(scene_->root, query);
  if (!pick.found) return {};
  return {true, pick.node, pick.index, pick.t, {pick.cut.x, pick.cut.y}};
}

std::uint64_t CanvasPicking::textOnPathFor(const std::string& host) const {
  return view_.sceneShown() ? wexo_text_on_path_for(scene_->root, host) : 0;
}

void CanvasPicking::appendTextsInRect(const svgscene::Rect& rect, std::vector<std::uint64_t>& ids) const {
  if (!view_.sceneShown()) return;
  const svgscene::Node& root = scene_->root;
  wexo_append_texts_in_world_rect(
      root, rect,
      [&root](const svgscene::Node& text, const svgscene::Mat3& world, svgscene::Rect* box) {
        *box = svgscene::visual_bounds(root, text, world);
        return !box->empty();
      },
      ids);
}

}  // namespace skiabridge
