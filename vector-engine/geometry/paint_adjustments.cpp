/*
 * Carries paint along with geometry that has been rewritten: stroke widths are multiplied, a
 * matrix is composed onto user-space pattern tiles, and user-space gradients and patterns are
 * shifted with the elements they fill. Nodes are read from the const tree and edits go out through
 * the caller's transaction. The shift first groups moved elements by paint server, then either
 * rewrites the server's transform in place or, when an element that stayed also uses it, copies
 * the server and points the moved elements at the copy. The two process-wide switches are only
 * stored and returned here; none of the adjustments consults them.
 */
#include "vector-engine/geometry/paint_adjustments.h"

#include <atomic>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "vector-engine/geometry/element_references.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/geometry/node_index.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/node_tree.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/geometry/path_text.h"

namespace svgscene {

namespace {

std::atomic<bool> g_scale_strokes{true};
std::atomic<bool> g_transform_patterns{false};

bool is_element(const Node& node) { return node.type == NodeType::element; }

// One NaN or infinity among the six terms would spread through the matrix product into the
// transform text.
bool all_finite(const Mat3& m) {
  for (double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

void set(Transaction& tx, std::uint64_t id, std::string_view name, const std::string& value) {
  tx.set_attr(id, name, std::string_view(value));
}

// Anything but an exact userSpaceOnUse counts as box-relative units, the SVG default, in which the
// paint follows the filled element without help. Elements that are neither gradient nor pattern
// give false too, so a fill naming one drops out here.
bool in_user_space(const Node& server) {
  switch (server.kind) {
    case ElementKind::linear_gradient:
    case ElementKind::radial_gradient:
      return server.attr("gradientUnits") == "userSpaceOnUse";
    case ElementKind::pattern:
      return server.attr("patternUnits") == "userSpaceOnUse";
    default:
      return false;
  }
}

// The transform text of `server` with a translation by the world offset
// applied after it, the offset taken into the user space of `user`.
std::string translated_server_transform(const Node& root, const Node& server, std::uint64_t user, double dx,
                                        double dy, bool* moves) {
  // User-space servers are laid out in the coordinate system of the element they fill, so the
  // offset has to be expressed there: when the user's world transform scales by 2, a world shift
  // of 10 becomes 5.
  const Point off = local_offset(world_transform(root, user), dx, dy);
  *moves = off.x != 0 || off.y != 0;
  const char* name = server.kind == ElementKind::pattern ? "patternTransform" : "gradientTransform";
  // The translation stands on the left so that the server's own transform does not scale or rotate
  // the offset.
  return format_matrix(Mat3::translate(off.x, off.y) * parse_transform(server.attr(name)));
}

}  // namespace

// Relaxed ordering is enough, because each switch is a lone flag and no other data is published
// through it.
bool scale_strokes() { return g_scale_strokes.load(std::memory_order_relaxed); }
void set_scale_strokes(bool on) { g_scale_strokes.store(on, std::memory_order_relaxed); }
bool transform_patterns() { return g_transform_patterns.load(std::memory_order_relaxed); }
void set_transform_patterns(bool on) { g_transform_patterns.store(on, std::memory_order_relaxed); }

void scale_stroke_widths(const Node& root, Transaction& tx, const std::vector<std::uint64_t>& ids, double factor) {
  // A factor within a millionth of 1 would only rewrite attributes to nearly the same text.
  if (!std::isfinite(factor) || std::fabs(factor - 1) < 1e-6) return;
  const NodeIndex index(root);
  for (std::uint64_t id : ids) {
    const Node* node = index.find(id);
    if (node == nullptr || !is_element(*node)) continue;
    if (node->attr("vector-effect") == "non-scaling-stroke") continue;
    const std::string stroke = node->attr("stroke");
    const bool has_stroke = !stroke.empty() && stroke != "none";
    // An element with a stroke but no stroke-width gets the default width written out scaled, so
    // factor 2 gives 2. An element with its own stroke-width is scaled even when its stroke is
    // none.
    if (node->find_attr("stroke-width") == nullptr && !has_stroke) continue;
    const double width = node->num_attr("stroke-width", 1);
    if (std::isfinite(width)) set(tx, id, "stroke-width", format_number(factor * width));
  }
}

void transform_pattern_fills(const Node& root, Transaction& tx, const std::vector<std::uint64_t>& ids,
                             const Mat3& m) {
  if (m.is_identity() || !all_finite(m)) return;
  const NodeIndex index(root);
  // Selections share few patterns: look each fill id up once.
  std::unordered_map<std::string, const Node*> patterns;
  // Two listed elements may share one pattern; composing `m` for each of them would move its tiles
  // twice.
  std::unordered_set<std::uint64_t> changed;
  for (std::uint64_t id : ids) {
    const Node* node = index.find(id);
    if (node == nullptr || !is_element(*node)) continue;
    const std::string ref = paint_url_id(node->attr("fill"));
    if (ref.empty()) continue;
    // The null stays in the map when no pattern has this id, so a failed search is not repeated
    // either.
    auto [it, fresh] = patterns.try_emplace(ref, nullptr);
    if (fresh) it->second = find_pattern_by_id(root, ref);
    const Node* pattern = it->second;
    if (pattern == nullptr || pattern->attr("patternUnits") != "userSpaceOnUse") continue;
    if (!changed.insert(pattern->id).second) continue;
    set(tx, pattern->id, "patternTransform", format_matrix(m * parse_transform(pattern->attr("patternTransform"))));
  }
}

namespace {

// Gives every element of the subtree that has an "id" a fresh one.
void renew_ids(Node& node, IdAllocator& ids) {
  if (is_element(node)) {
    // Only ids that are present and not empty are replaced, so the copy gains none that its source
    // lacked.
    if (Attr* id = node.find_attr("id"); id != nullptr && !id->value.empty()) {
      id->value = ids.next();
      id->dirty = true;
    }
  }
  for (Node& child : node.children) renew_ids(child, ids);
}

}  // namespace

// `new_id` is written only once the server and its parent have been found; on a return of 0 it
// keeps its old value.
std::uint64_t copy_paint_server(const Node& root, Transaction& tx, std::uint64_t server_id, IdAllocator& ids,
                                std::string* new_id) {
  std::uint64_t parent_id = 0;
  std::size_t index = 0;
  const Node* server = root.find(server_id);
  if (server == nullptr || !find_parent_index(root, server_id, &parent_id, &index)) return 0;
  Node copy = *server;
  clear_ids(copy);
  *new_id = ids.next();
  for (Node& child : copy.children) renew_ids(child, ids);
  // The copied server takes the new id whether or not the source had the attribute, because the
  // moved elements will refer to it by that id.
  if (Attr* id = copy.find_attr("id"); id != nullptr) {
    id->value = *new_id;
    id->dirty = true;
  } else {
    copy.attrs.push_back(make_attr("id", *new_id));
  }
  return tx.insert(parent_id, index + 1, std::move(copy));
}

void translate_paint_servers(const Node& root, Transaction& tx, const RewriteResult& moved, double dx, double dy) {
  if (moved.rewritten.empty() || (dx == 0 && dy == 0)) return;
  const std::unordered_set<std::uint64_t> moved_set(moved.rewritten.begin(), moved.rewritten.end());

  // Servers in first-use order, each with its moved users.
  std::vector<std::uint64_t> servers;
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> users_of;
  {
    // The block ends the index before any edit, since it hands out pointers into a tree that an
    // inserted copy changes.
    const NodeIndex index(root);
    for (std::uint64_t id : moved.rewritten) {
      const Node* node = index.find(id);
      if (node == nullptr || !is_element(*node)) continue;
      const std::string ref = paint_url_id(node->attr("fill"));
      if (ref.empty()) continue;
      const Node* server = index.element_by_id(ref);
      if (server == nullptr || !in_user_space(*server)) continue;
      auto [it, fresh] = users_of.try_emplace(server->id);
      if (fresh) servers.push_back(server->id);
      it->second.push_back(id);
    }
  }
  if (servers.empty()) return;

  // Copies change the tree, so from here nodes are looked up afresh.
  IdAllocator ids(root);
  for (std::uint64_t server_id : servers) {
    const Node* server = root.find(server_id);
    if (server == nullptr) continue;
    const std::vector<std::uint64_t>& moved_users = users_of[server_id];
    bool moves = false;
    const std::string value = translated_server_transform(root, *server, moved_users.front(), dx, dy, &moves);
    // Nothing to shift in user space means no edit and, above all, no needless copy.
    if (!moves) continue;
    const char* name = server->kind == ElementKind::pattern ? "patternTransform" : "gradientTransform";

    std::vector<std::uint64_t> all_users;
    collect_fill_users(root, server->attr("id"), all_users);
    bool shared = false;
    // One user outside the moved set makes the server shared. With A and B moved and A, B and C
    // using it, C keeps the original while A and B get the copy.
    for (std::uint64_t user : all_users) shared = shared || moved_set.count(user) == 0;
    if (!shared) {
      set(tx, server_id, name, value);
      continue;
    }

    // Shared with elements that stay: the moved ones get a moved copy.
    std::string new_id;
    // The insertion may leave `server` dangling, so the transform text and attribute name were
    // taken from it beforehand.
    const std::uint64_t copy_id = copy_paint_server(root, tx, server_id, ids, &new_id);
    if (copy_id == 0) {
      set(tx, server_id, name, value);
      continue;
    }
    set(tx, copy_id, name, value);
    for (std::uint64_t user : moved_users) set(tx, user, "fill", "url(#" + new_id + ")");
  }
}

}  // namespace svgscene
