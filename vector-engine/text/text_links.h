#pragma once

// Links between elements by their "id" attribute, as threaded and area text
// use them ("data-wexo-thread-next", "data-wexo-area-shape", wrap targets),
// and the walks over a text's subtree that the editor shares. Every walk is
// iterative, so no tree is too deep for it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

class Scene;

// The reference with one leading '#' removed.
std::string_view id_ref_without_hash(std::string_view ref);

// The reference without spaces, tabs, line feeds and carriage returns at its
// ends and without one leading '#'.
std::string normalize_id_ref(std::string_view ref);

// The references of a list separated by spaces, tabs, line feeds and commas,
// each normalised, empty ones dropped, in list order.
std::vector<std::string> split_id_refs(std::string_view list);

// The first element in document order whose "id" is the reference after one
// leading '#' is removed (not trimmed); 0 when that is empty or nothing matches.
std::uint64_t resolve_id_ref(const Scene& scene, std::string_view ref);

// The element whose "data-wexo-thread-next" names the box: the first in
// document order other than the box itself; 0 when none.
std::uint64_t thread_prev_of(const Scene& scene, std::uint64_t box_id);

// Unites into `rect` the bounds of the shapes of an element subtree, the
// element's own shape under `m` and each descendant's under m times the
// transforms down to it. defs, title, metadata and desc are skipped whole.
void accumulate_world_bounds(const Node& node, const Mat3& m, Rect& rect);

// Calls fn(text node) for every text node below `node`, in document order.
template <class Fn>
void for_each_text_node(const Node& node, const Fn& fn);

// The character data of every text node below the element, references
// decoded, in document order and without separators.
void gather_story(const Node& element, std::string& story);

// ---- implementation ----

namespace detail {
// Pre-order over the descendants of `node` (not the node itself); visit
// returns true to stop. Returns the node it stopped at, or null.
template <class Visit>
const Node* walk_descendants(const Node& node, const Visit& visit) {
  struct Level {
    const Node* parent;
    std::size_t next;
  };
  std::vector<Level> stack{{&node, 0}};
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next >= level.parent->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node& child = level.parent->children[level.next++];
    if (visit(child)) return &child;
    if (!child.children.empty()) stack.push_back({&child, 0});
  }
  return nullptr;
}
}  // namespace detail

template <class Fn>
void for_each_text_node(const Node& node, const Fn& fn) {
  detail::walk_descendants(node, [&fn](const Node& n) {
    if (n.type == NodeType::text) fn(n);
    return false;
  });
}

}  // namespace svgscene
