/*
 * Finds the chain of nodes leading to an id and multiplies their transforms, parents first, either
 * by searching the tree or by climbing through the scene's parent lookup.
 */
#include "vector-engine/geometry/node_transforms.h"

#include "vector-engine/geometry/path_text.h"

namespace svgscene {

namespace {

bool collect_path(const Node& node, std::uint64_t id, std::vector<const Node*>& chain) {
  for (const Node& child : node.children) {
    chain.push_back(&child);
    // On success the chain is left as it stands, holding the path down to the match; only failed
    // branches are popped.
    if (child.id == id || collect_path(child, id, chain)) return true;
    chain.pop_back();
  }
  return false;
}

}  // namespace

Mat3 Node::transform() const {
  if (type != NodeType::element) return {};
  const Attr* a = find_attr("transform");
  if (a == nullptr || a->value.empty()) return {};
  return parse_transform(a->value);
}

std::vector<const Node*> node_path(const Node& root, std::uint64_t id) {
  std::vector<const Node*> chain;
  collect_path(root, id, chain);
  return chain;
}

Mat3 world_transform(const Node& root, std::uint64_t id) {
  Mat3 m;
  for (const Node* node : node_path(root, id)) m = m * node->transform();
  return m;
}

Mat3 world_transform(Scene& scene, std::uint64_t id) {
  std::vector<std::uint64_t> chain;
  std::uint64_t parent = 0;
  std::size_t index = 0;
  // Climbs from the node upward. The first id without a parent ends the loop and is not pushed, so
  // an id that is not found leaves the chain empty and the result is the identity.
  for (std::uint64_t at = id; scene.find_parent_index(at, &parent, &index); at = parent) chain.push_back(at);
  Mat3 m;
  // The chain was gathered child first, so it is read backwards to put the outermost transform on
  // the left.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (const Node* node = scene.find(*it)) m = m * node->transform();
  }
  return m;
}

}  // namespace svgscene
