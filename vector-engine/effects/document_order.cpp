/*
 * Numbers the nodes of a tree in one pre-order walk and sorts id lists by those numbers; each sort
 * walks the whole tree again.
 */
#include "vector-engine/effects/document_order.h"

#include <algorithm>
#include <limits>

namespace svgscene {

std::unordered_map<std::uint64_t, std::size_t> document_order(const Node& root) {
  std::unordered_map<std::uint64_t, std::size_t> order;
  std::vector<const Node*> pending{&root};
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    order.emplace(node->id, order.size());
    // Pushed in reverse so that the first child is popped next: a root with children A and C, A
    // holding B, gives A 1, B 2, C 3.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) pending.push_back(&*it);
  }
  return order;
}

std::vector<std::uint64_t> sort_by_child_order(const Scene& scene, const std::vector<std::uint64_t>& ids) {
  const std::unordered_map<std::uint64_t, std::size_t> order = document_order(scene.root);
  auto position = [&](std::uint64_t id) {
    auto it = order.find(id);
    return it == order.end() ? std::numeric_limits<std::size_t>::max() : it->second;
  };
  std::vector<std::uint64_t> sorted = ids;
  // Stable, so ids missing from the tree keep their given order at the end.
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint64_t a, std::uint64_t b) { return position(a) < position(b); });
  return sorted;
}

}  // namespace svgscene
