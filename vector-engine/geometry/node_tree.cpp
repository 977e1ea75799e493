/*
 * Recursive depth-first walks that find a node's parent or handle the ids of a whole subtree.
 */
#include "vector-engine/geometry/node_tree.h"

namespace svgscene {

const Node* find_parent(const Node& root, std::uint64_t id) {
  for (const Node& child : root.children) {
    // Only children are compared, so asking for the id of the starting root finds no parent unless
    // a descendant repeats it.
    if (child.id == id) return &root;
    if (const Node* found = find_parent(child, id)) return found;
  }
  return nullptr;
}

bool find_parent_index(const Node& root, std::uint64_t id, std::uint64_t* parent_id, std::size_t* index) {
  for (std::size_t i = 0; i < root.children.size(); ++i) {
    const Node& child = root.children[i];
    if (child.id == id) {
      // Either output pointer may be null, and both targets stay untouched when the id is not
      // found.
      if (parent_id) *parent_id = root.id;
      if (index) *index = i;
      return true;
    }
    if (find_parent_index(child, id, parent_id, index)) return true;
  }
  return false;
}

void child_ids(const Node& node, std::vector<std::uint64_t>& out) {
  for (const Node& child : node.children) {
    // Pushing before descending gives pre-order; the starting node's own id is not included.
    out.push_back(child.id);
    child_ids(child, out);
  }
}

void clear_ids(Node& node) {
  node.id = 0;
  for (Node& child : node.children) clear_ids(child);
}

}  // namespace svgscene
