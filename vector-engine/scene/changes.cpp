#include "vector-engine/scene/changes.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace svgscene {

namespace {

// Moves the child at `from` into `to`'s parent at its index clamped to the
// child count; nothing when a parent is missing or the index is out of range.
void move_child(NodeLookup& nodes, const NodePlace& from, const NodePlace& to) {
  if (nodes.find(to.parent_id) == nullptr) return;
  if (from.parent_id == to.parent_id && nodes.reorder_child(from.parent_id, from.index, to.index)) return;
  Node moving;
  if (!nodes.take_child(from.parent_id, from.index, &moving)) return;
  // The target may have left with the moved node: then it goes back.
  if (!nodes.insert_child(to.parent_id, to.index, std::move(moving))) {
    nodes.insert_child(from.parent_id, from.index, std::move(moving));
  }
}

}  // namespace

void set_attr_state(Node& node, std::string_view local, bool occupied, const std::optional<Attr>& state,
                    std::int32_t index) {
  auto match = [&](const Attr& a) { return local_name(a.qname) == local; };
  std::size_t at = index < 0 ? node.attrs.size() : std::min<std::size_t>(static_cast<std::size_t>(index), node.attrs.size());
  bool in_slot = occupied && at < node.attrs.size() && match(node.attrs[at]);
  if (occupied && !in_slot) {
    auto existing = std::find_if(node.attrs.begin(), node.attrs.end(), match);
    in_slot = existing != node.attrs.end();
    if (in_slot) at = static_cast<std::size_t>(existing - node.attrs.begin());
  }
  const auto slot = node.attrs.begin() + static_cast<std::ptrdiff_t>(at);
  if (!state) {
    if (in_slot) node.attrs.erase(slot);
  } else if (in_slot) {
    *slot = *state;
  } else {
    node.attrs.insert(slot, *state);
  }
}

void SetAttrChange::apply(NodeLookup& nodes) {
  if (Node* node = nodes.find(node_id)) set_attr_state(*node, name, old_state.has_value(), new_state, index);
}

void SetAttrChange::unapply(NodeLookup& nodes) {
  if (Node* node = nodes.find(node_id)) set_attr_state(*node, name, new_state.has_value(), old_state, index);
}

void SetAttrChange::collect(IdSet& ids) const { ids.insert(node_id); }

void SetOrderedAttrsChange::apply(NodeLookup& nodes) {
  if (Node* node = nodes.find(node_id)) node->attrs = new_attrs;
}

void SetOrderedAttrsChange::unapply(NodeLookup& nodes) {
  if (Node* node = nodes.find(node_id)) node->attrs = old_attrs;
}

void SetOrderedAttrsChange::collect(IdSet& ids) const { ids.insert(node_id); }

void NodeSlotChange::collect(IdSet& ids) const {
  ids.insert(parent_id);
  ids.insert(node_id);
}

void NodeSlotChange::put_into_tree(NodeLookup& nodes) {
  if (holder.empty()) return;
  if (nodes.insert_child(parent_id, index, std::move(holder.front()))) holder.clear();
}

void NodeSlotChange::take_from_tree(NodeLookup& nodes) {
  Node taken;
  if (!nodes.take_child(parent_id, index, &taken)) return;
  holder.clear();
  holder.push_back(std::move(taken));
}

void ReorderNodeChange::apply(NodeLookup& nodes) { move_child(nodes, from, to); }

void ReorderNodeChange::unapply(NodeLookup& nodes) { move_child(nodes, to, from); }

void ReorderNodeChange::collect(IdSet& ids) const {
  ids.insert(node_id);
  ids.insert(from.parent_id);
  ids.insert(to.parent_id);
}

void ChangeSet::apply(NodeLookup& nodes) {
  for (auto& change : changes) change->apply(nodes);
}

void ChangeSet::unapply(NodeLookup& nodes) {
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) (*it)->unapply(nodes);
}

void ChangeSet::collect(IdSet& ids) const {
  for (const auto& change : changes) change->collect(ids);
}

}  // namespace svgscene
