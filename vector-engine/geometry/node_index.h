#pragma once

// Lookups over one tree, built once for a batch of rewrites so that finding
// each element, its parent, its world transform and the elements named by
// url(#...) references stays constant-time instead of a walk per element.
// Valid while the tree's structure is unchanged: attribute edits are fine,
// inserting or removing nodes is not.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vector-engine/geometry/mat3.h"
#include "vector-engine/scene/node.h"

namespace svgscene {

class NodeIndex {
 public:
  explicit NodeIndex(const Node& root);

  const Node& root() const { return *root_; }

  // As Node::find on the root: the first node in pre-order with the id.
  const Node* find(std::uint64_t id) const;
  // The node whose child has the id; null for the root and unknown ids.
  const Node* parent(std::uint64_t id) const;
  // As find_element_by_id on the root: the first element in pre-order whose
  // "id" attribute is the text.
  const Node* element_by_id(std::string_view id) const;
  // As world_transform(root, id): the node's own transforms up to a child of
  // the root, multiplied parents first; identity for unknown ids.
  Mat3 world_transform(std::uint64_t id) const;

 private:
  struct Entry {
    const Node* node;
    std::size_t parent;  // index into entries_; kNone for the root
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void add(const Node& node, std::size_t parent);
  const Entry* entry(std::uint64_t id) const;

  const Node* root_;
  std::vector<Entry> entries_;  // pre-order
  std::unordered_map<std::uint64_t, std::size_t> by_node_id_;
  std::unordered_map<std::string, const Node*> elements_;
};

}  // namespace svgscene
