#pragma once

// Finding what an element points to (paint servers by fill or stroke, clip
// paths and masks) and the fixed walks over a document tree that the geometry
// commands need. None of these change the tree.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vector-engine/geometry/node_index.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

// Appends every path, rect, circle, ellipse, line, polyline, polygon and text
// element of the subtree in pre-order; containers such as patterns and clip
// paths are searched too.
void collect_shape_elements(const Node& root, std::vector<const Node*>& out);

// Appends the direct element children whose tag's local name is `local_tag`.
void children_named(const Node& node, std::string_view local_tag, std::vector<const Node*>& out);

// First element in pre-order whose "id" attribute (matched by local name)
// equals `id` byte for byte; null when none.
const Node* find_element_by_id(const Node& root, std::string_view id);

// As find_element_by_id, among the elements `accept` takes.
const Node* find_element_by_id(const Node& root, std::string_view id,
                               const std::function<bool(const Node&)>& accept);

// Elements by their "id" attribute, the first in pre-order winning, as
// find_element_by_id finds them. Built on the first lookup, so that commands
// over large documents that resolve no reference pay nothing. Valid while no
// element of the tree is added, removed or given another id.
class ElementIdMap {
 public:
  explicit ElementIdMap(const Node& root) : root_(&root) {}
  const Node* find(std::string_view id) const;

 private:
  const Node* root_;
  mutable bool built_ = false;
  mutable std::unordered_map<std::string, const Node*> elements_;
};

// As find_element_by_id, but only pattern elements match.
const Node* find_pattern_by_id(const Node& root, std::string_view id);

// The element a paint value such as "url(#m1)" or " url('#m1') " names, or
// null. Tolerant reader used for mesh gradients.
const Node* resolve_paint_ref(const Node& root, std::string_view value);

// The id in a paint value "url(#p1)" (untrimmed, must start with "url("),
// without trailing spaces and quotes; empty when the value names none. Used
// for gradients and patterns.
std::string paint_url_id(std::string_view value);

// True when the node or an element below it has a clip-path or mask naming an
// element that exists under `root`.
bool uses_clip_or_mask(const Node& root, const Node& node);
bool node_uses_clip_or_mask(const Node& root, std::uint64_t id);
// The same with references resolved through an index of the root.
bool uses_clip_or_mask(const NodeIndex& index, const Node& node);
bool uses_clip_or_mask(const ElementIdMap& ids, const Node& node);

// Appends, in pre-order, the node id of every element whose fill names `id`.
void collect_fill_users(const Node& root, std::string_view id, std::vector<std::uint64_t>& out);

// Everything that would change with the paint server `id`: the elements whose
// fill or stroke names it (each use once), and the elements whose href
// points at "#id".
struct ServerUse {
  std::uint64_t node = 0;
  std::string property;  // "fill", "stroke" or "href"
};
void collect_server_users(const Node& root, std::string_view id, std::vector<ServerUse>& out);

}  // namespace svgscene
