/*
 * Flattens a tree into a pre-order array in which each entry knows its parent's position, with
 * hash maps from node id and "id" attribute into it. The lookups read these tables, and world
 * transforms climb the parent positions instead of searching the tree.
 */
#include "vector-engine/geometry/node_index.h"

namespace svgscene {

NodeIndex::NodeIndex(const Node& root) : root_(&root) { add(root, kNone); }

void NodeIndex::add(const Node& node, std::size_t parent) {
  // Parents are recorded as positions because the array may reallocate while the children are
  // added, which would invalidate pointers to entries.
  const std::size_t index = entries_.size();
  entries_.push_back(Entry{&node, parent});
  // emplace keeps an existing key, so with duplicate ids the first node in pre-order wins.
  by_node_id_.emplace(node.id, index);
  if (node.type == NodeType::element) {
    if (const Attr* id = node.find_attr("id")) elements_.emplace(id->value, &node);
  }
  for (const Node& child : node.children) add(child, index);
}

const NodeIndex::Entry* NodeIndex::entry(std::uint64_t id) const {
  auto it = by_node_id_.find(id);
  return it == by_node_id_.end() ? nullptr : &entries_[it->second];
}

const Node* NodeIndex::find(std::uint64_t id) const {
  const Entry* e = entry(id);
  return e ? e->node : nullptr;
}

const Node* NodeIndex::parent(std::uint64_t id) const {
  const Entry* e = entry(id);
  return e && e->parent != kNone ? entries_[e->parent].node : nullptr;
}

const Node* NodeIndex::element_by_id(std::string_view id) const {
  auto it = elements_.find(std::string(id));
  return it == elements_.end() ? nullptr : it->second;
}

Mat3 NodeIndex::world_transform(std::uint64_t id) const {
  const Entry* e = entry(id);
  if (e == nullptr) return Mat3{};
  std::vector<const Node*> chain;
  // The root ends the climb without being pushed, so its own transform is not part of the product.
  while (e->parent != kNone) {
    chain.push_back(e->node);
    e = &entries_[e->parent];
  }
  // Parents first, in the same order as a walk down from the root.
  Mat3 m;
  for (auto n = chain.rbegin(); n != chain.rend(); ++n) m = m * (*n)->transform();
  return m;
}

}  // namespace svgscene
