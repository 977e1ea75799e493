#include "vector-engine/scene/changes.h"

#include <algorithm>
#include <iterator>

namespace svgscene {

namespace {

// Moves the child at `index` of `from_parent` into `to_parent` at `to_index`
// clamped to its child count; nothing when a parent is missing or the index is
// out of range.
void move_child(Node& root, const NodePlace& from, const NodePlace& to) {
  Node* source = root.find(from.parent_id);
  if (source == nullptr || from.index >= source->children.size()) return;
  if (root.find(to.parent_id) == nullptr) return;
  Node moving = std::move(source->children[from.index]);
  source->children.erase(source->children.begin() + static_cast<std::ptrdiff_t>(from.index));
  // Erasing shifts the siblings, so the target is looked up afresh.
  Node* target = root.find(to.parent_id);
  if (target == nullptr) {
    source->children.insert(source->children.begin() + static_cast<std::ptrdiff_t>(from.index), std::move(moving));
    return;
  }
  std::size_t at = std::min(to.index, target->children.size());
  target->children.insert(target->children.begin() + static_cast<std::ptrdiff_t>(at), std::move(moving));
}

}  // namespace

void set_attr_state(Node& node, std::string_view local, const std::optional<Attr>& state, std::int32_t index) {
  auto match = [&](const Attr& a) { return local_name(a.qname) == local; };
  auto existing = std::find_if(node.attrs.begin(), node.attrs.end(), match);
  if (!state) {
    if (existing != node.attrs.end()) node.attrs.erase(existing);
    return;
  }
  if (existing != node.attrs.end()) {
    *existing = *state;
    return;
  }
  std::size_t at = index < 0 ? node.attrs.size() : std::min<std::size_t>(static_cast<std::size_t>(index), node.attrs.size());
  node.attrs.insert(node.attrs.begin() + static_cast<std::ptrdiff_t>(at), *state);
}

void SetAttrChange::apply(Node& root) {
  if (Node* node = root.find(node_id)) set_attr_state(*node, name, new_state, index);
}

void SetAttrChange::unapply(Node& root) {
  if (Node* node = root.find(node_id)) set_attr_state(*node, name, old_state, index);
}

void SetAttrChange::collect(IdSet& ids) const { ids.insert(node_id); }

void SetOrderedAttrsChange::apply(Node& root) {
  if (Node* node = root.find(node_id)) node->attrs = new_attrs;
}

void SetOrderedAttrsChange::unapply(Node& root) {
  if (Node* node = root.find(node_id)) node->attrs = old_attrs;
}

void SetOrderedAttrsChange::collect(IdSet& ids) const { ids.insert(node_id); }

void NodeSlotChange::collect(IdSet& ids) const {
  ids.insert(parent_id);
  ids.insert(node_id);
}

void NodeSlotChange::put_into_tree(Node& root) {
  if (holder.empty()) return;
  Node* parent = root.find(parent_id);
  if (parent == nullptr) return;
  std::size_t at = std::min(index, parent->children.size());
  parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(at), std::move(holder.front()));
  holder.clear();
}

void NodeSlotChange::take_from_tree(Node& root) {
  Node* parent = root.find(parent_id);
  if (parent == nullptr || index >= parent->children.size()) return;
  holder.clear();
  holder.push_back(std::move(parent->children[index]));
  parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(index));
}

void ReorderNodeChange::apply(Node& root) { move_child(root, from, to); }

void ReorderNodeChange::unapply(Node& root) { move_child(root, to, from); }

void ReorderNodeChange::collect(IdSet& ids) const {
  ids.insert(node_id);
  ids.insert(from.parent_id);
  ids.insert(to.parent_id);
}

void ChangeSet::apply(Node& root) {
  for (auto& change : changes) change->apply(root);
}

void ChangeSet::unapply(Node& root) {
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) (*it)->unapply(root);
}

void ChangeSet::collect(IdSet& ids) const {
  for (const auto& change : changes) change->collect(ids);
}

}  // namespace svgscene
