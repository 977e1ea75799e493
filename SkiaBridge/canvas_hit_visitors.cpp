/*
 * Recursive pre-order walks carry the accumulated world matrix, and where needed an inherited
 * hidden or definitions flag, from parent to child. The nearest-point searches turn candidates
 * into device pixels and keep the closest, while the text searches compare world boxes supplied by
 * the caller's callback. The two snap searches tighten the caller's distance as they go, so calls
 * can be chained and a later one wins only when it is at least as near. Nodes deeper than the
 * depth limit are silently left out of the result.
 */
#include "SkiaBridge/canvas_hit_visitors.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "SkiaBridge/canvas_scene_services.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/path_cutting.h"
#include "vector-engine/geometry/shape_path_text.h"
#include "vector-engine/render/display_rules.h"
#include "vector-engine/render/scene_renderer.h"
#include "vector-engine/scene/node_state.h"

namespace skiabridge {

namespace {

using svgscene::ElementKind;
using svgscene::Mat3;
using svgscene::Node;
using svgscene::NodeType;
using svgscene::Point;

// Deep documents end the walk instead of the stack.
constexpr int kMaxDepth = 512;

// Only the world point goes through the camera; `screen` is already in device pixels. With a
// camera that scales by 2, world (10, 0) becomes (20, 0), which is 5 from screen (23, 4).
double screen_distance(const Mat3& camera, Point world, Point screen) {
  const Point s = camera.apply(world);
  return std::hypot(s.x - screen.x, s.y - screen.y);
}

// `rfind` from position 0 can match only at the start, so an id that merely contains the prefix
// further on does not count. Only the element's own attributes are read, so its children are
// judged separately.
bool is_editor_own(const Node& element) {
  return !element.attr("data-wexo-guide").empty() || element.attr("id").rfind("wexo_", 0) == 0;
}

// Offers every snap point of `element` (own coordinates, `world` to the
// world); not farther than the best wins, so a later point takes a tie.
bool offer_snap_points(const Node& element, const Mat3& world, const Mat3& camera, Point screen, double* best,
                       Point* out) {
  bool took = false;
  for (const Point& p : wexo_snap_points(element)) {
    const Point w = world.apply(p);
    const double d = screen_distance(camera, w, screen);
    if (d <= *best) {
      *best = d;
      *out = w;
      took = true;
    }
  }
  return took;
}

}  // namespace

Mat3 wexo_inverse_or_identity(const Mat3& m) {
  const double det = m.a * m.d - m.b * m.c;
  // The negated comparison also sends a NaN determinant to the identity, which a plain `<` would
  // let through.
  if (!(std::fabs(det) >= 1e-12)) return Mat3{};
  const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
  // The translation is undone through the already inverted linear part. For scale 2 with a move of
  // 10 in x, a becomes 0.5 and e becomes -5, so 30 maps back to 10.
  return {a, b, c, d, -(a * m.e + c * m.f), -(b * m.e + d * m.f)};
}

ScissorPick wexo_scissor_pick(const Node& root, const ScissorPickQuery& q) {
  ScissorPick pick;
  double best = q.best;
  auto visit = [&](auto& self, const Node& node, const Mat3& parent, bool inDefs, int depth) -> void {
    if (depth > kMaxDepth) return;
    const bool element = node.type == NodeType::element;
    const Mat3 world = element ? parent * node.transform() : parent;
    const bool flag = inDefs || (element && wexo_is_defs_container(node));
    // With the lock on, a null set permits no cut, and an id in the set covers that node alone,
    // not its descendants.
    if (element && !flag && (!q.lock || (q.locked && q.locked->count(node.id)))) {
      // For shapes other than paths, the returned segment index and parameter refer to this
      // generated data, so whoever uses them must generate it with the same `outline` choice.
      const std::string d = svgscene::local_name(node.tag) == "path" ? node.attr("d")
                            : q.outline                           ? svgscene::outline_path_data(node)
                                                                  : svgscene::shape_to_path_data(node);
      if (!d.empty()) {
        // The search runs in the element's own coordinates, where its path data lives. The hit is
        // then measured in device pixels, so elements under different transforms compete in one
        // unit.
        const Point local = wexo_inverse_or_identity(world).apply(q.world);
        const svgscene::PathHit hit = svgscene::nearest_path_point(d, local.x, local.y);
        if (hit.found) {
          const Point at = world.apply({hit.x, hit.y});
          const double dist = screen_distance(q.camera, at, q.screen);
          if (dist <= best) {
            best = dist;
            pick = {true, node.id, hit.index, hit.t, at};
          }
        }
      }
    }
    for (const Node& child : node.children) self(self, child, world, flag, depth + 1);
  };
  visit(visit, root, Mat3{}, false, 0);
  return pick;
}

bool wexo_measure_snap(const Node& root, const Mat3& camera, Point screen, double* best, Point* out) {
  bool snapped = false;
  auto visit = [&](auto& self, const Node& node, const Mat3& parent, bool inDefs, int depth) -> void {
    if (depth > kMaxDepth) return;
    const bool element = node.type == NodeType::element;
    const Mat3 world = element ? parent * node.transform() : parent;
    const bool flag = inDefs || (element && wexo_is_defs_container(node));
    // `|=` still makes the call after an earlier success, where `||` would skip it and miss nearer
    // points.
    if (element && !flag && !is_editor_own(node)) snapped |= offer_snap_points(node, world, camera, screen, best, out);
    for (const Node& child : node.children) self(self, child, world, flag, depth + 1);
  };
  visit(visit, root, Mat3{}, false, 0);
  return snapped;
}

bool wexo_pivot_snap(const Node& root, const std::vector<std::uint64_t>& selected, const Mat3& camera, Point screen,
                     double* best, Point* out) {
  bool snapped = false;
  auto visit = [&](auto& self, const Node& node, const Mat3& world, int depth) -> void {
    if (depth > kMaxDepth || node.type != NodeType::element) return;
    if (!wexo_is_defs_container(node)) snapped |= offer_snap_points(node, world, camera, screen, best, out);
    for (const Node& child : node.children) self(self, child, world * child.transform(), depth + 1);
  };
  for (std::uint64_t id : selected) {
    const Node* node = root.find(id);
    // The starting matrix must already include the node's own transform, since the walk multiplies
    // in only those of the children. Ids no longer in the tree are skipped.
    if (node) visit(visit, *node, svgscene::world_transform(root, id), 0);
  }
  return snapped;
}

void wexo_append_texts_in_world_rect(const Node& root, const svgscene::Rect& rect, const TextWorldBox& box,
                                     std::vector<std::uint64_t>& ids) {
  auto visit = [&](auto& self, const Node& node, const Mat3& parent, bool hidden, int depth) -> void {
    if (depth > kMaxDepth) return;
    const Mat3 world = parent * node.transform();
    const bool flag = hidden || svgscene::renderer::hidden_from_hits(node);
    if (!flag && svgscene::local_name(node.tag) == "text") {
      svgscene::Rect b;
      if (box(node, world, &b) && !b.empty() && b.x1 >= rect.x0 && b.x0 <= rect.x1 && b.y1 >= rect.y0 &&
          b.y0 <= rect.y1 && std::find(ids.begin(), ids.end(), node.id) == ids.end()) {
        ids.push_back(node.id);
      }
    }
    for (const Node& child : node.children) {
      if (child.type == NodeType::element) self(self, child, world, flag, depth + 1);
    }
  };
  // Starting at the children leaves out the root's own transform and hidden state.
  for (const Node& child : root.children) {
    if (child.type == NodeType::element) visit(visit, child, Mat3{}, false, 0);
  }
}

std::vector<TextHit> wexo_texts_at(const Node& root, Point world, const TextWorldBox& box,
                                   const std::vector<std::uint64_t>& painted) {
  std::vector<TextHit> found;
  const Node* svg = svgscene::find_svg_root(root);
  if (svg == nullptr || svgscene::renderer::hidden_from_hits(*svg)) return found;
  const std::unordered_set<std::uint64_t> others(painted.begin(), painted.end());
  std::size_t passed = 0;
  // Reported ids follow the hit index: a layer's own id never, an object's
  // for everything inside it.
  auto visit = [&](auto& self, const Node& parent, const Mat3& parentWorld, std::uint64_t target, bool layerLevel,
                   int depth) -> void {
    if (depth > kMaxDepth) return;
    for (const Node& c : parent.children) {
      if (c.type != NodeType::element || svgscene::is_non_rendering(c)) continue;
      // The index offers nothing from these either, so no painted element is inside.
      if (svgscene::renderer::hidden_from_hits(c) || svgscene::is_locked_at(c, layerLevel)) continue;
      // `passed` runs in painting order across the whole walk. With A and B painted and the order
      // A, text, B, the text gets `covers` 1.
      if (others.count(c.id) != 0) ++passed;
      const Mat3 w = parentWorld * c.transform();
      std::uint64_t reported = target;
      // The first element that is not a layer or an svg fixes the target for its whole subtree. In
      // layer L, group G, text T, L leaves it 0, G sets it and T reports G; a text directly in L
      // reports itself.
      if (reported == 0 && !(c.kind == ElementKind::g && layerLevel) && c.kind != ElementKind::svg) reported = c.id;
      if (svgscene::local_name(c.tag) == "text") {
        svgscene::Rect b;
        if (box(c, w, &b) && !b.empty() && world.x >= b.x0 && world.x <= b.x1 && world.y >= b.y0 &&
            world.y <= b.y1) {
          found.push_back({c.id, reported != 0 ? reported : c.id, passed});
        }
        // A text's own descendants are not walked, so painted ids among them add nothing to
        // `passed`.
        continue;
      }
      self(self, c, w, reported, c.kind == ElementKind::svg, depth + 1);
    }
  };
  visit(visit, *svg, svgscene::world_transform(root, svg->id), 0, true, 0);
  return found;
}

std::uint64_t wexo_text_on_path_for(const Node& root, std::string_view host) {
  // Without this, an empty id would match a text path that has no reference.
  if (host.empty()) return 0;
  std::uint64_t found = 0;
  auto visit = [&](auto& self, const Node& node, int depth) -> void {
    if (found != 0 || depth > kMaxDepth) return;
    if (node.type == NodeType::element && svgscene::local_name(node.tag) == "text") {
      for (const Node& child : node.children) {
        const std::string_view name = svgscene::local_name(child.tag);
        if (child.type != NodeType::element || (name != "textPath" && name != "textpath")) continue;
        std::string href = child.href();
        if (!href.empty() && href.front() == '#') href.erase(0, 1);
        if (href == host) found = node.id;
        // The first text path child decides, even when it points elsewhere.
        break;
      }
      if (found != 0) return;
    }
    for (const Node& child : node.children) self(self, child, depth + 1);
  };
  for (const Node& child : root.children) visit(visit, child, 0);
  return found;
}

}  // namespace skiabridge
