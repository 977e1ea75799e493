/*
 * Keeps the layer tree: finds layers by id, inserts, detaches and moves them, and walks or counts
 * them. Lookups run one depth-first search from the roots, so their cost grows with the tree and
 * no index has to be kept in step with it. A move is a take followed by an insert, with its checks
 * done before the layer leaves its list.
 */
#include "raster-engine/document/layer_stack.h"

#include <algorithm>

namespace photodoc {

namespace {

// Pre-order search: a layer before its children, siblings bottom first.
LayerStack::Location search(LayerList& list, GroupLayer* parent, std::uint64_t id) {
  // The first match wins, so an id used twice reaches only the layer met first. The returned list
  // pointer and index hold until that list is changed.
  for (std::size_t i = 0; i < list.size(); ++i) {
    Layer* layer = list[i].get();
    if (layer->id == id) return {&list, parent, static_cast<std::int32_t>(i)};
    if (layer->is_group()) {
      auto* group = static_cast<GroupLayer*>(layer);
      if (LayerStack::Location found = search(group->children, group, id)) return found;
    }
  }
  return {};
}

// One template serves const and non-const lists. Iterators into the lists stay live during the
// walk, so the visitor must not add or remove layers in them.
template <class L, class F>
void visit_list(L& list, const F& visit) {
  for (auto& owned : list) {
    if (owned->is_group()) visit_list(static_cast<GroupLayer&>(*owned).children, visit);
    visit(*owned);
  }
}

std::int32_t visible_in(const LayerList& list) {
  std::int32_t n = 0;
  for (const auto& layer : list) {
    // A hidden group is skipped together with its whole subtree; a visible group counts as one
    // besides its visible children.
    if (!layer->visible) continue;
    n += 1;
    if (layer->is_group()) n += visible_in(static_cast<const GroupLayer&>(*layer).children);
  }
  return n;
}

}  // namespace

LayerStack::Location LayerStack::locate(std::uint64_t id) {
  // Layers that were never inserted carry id 0, so 0 must not match one of them.
  if (id == 0) return {};
  return search(roots, nullptr, id);
}

Layer* LayerStack::find(std::uint64_t id) {
  Location at = locate(id);
  return at ? (*at.list)[static_cast<std::size_t>(at.index)].get() : nullptr;
}

const Layer* LayerStack::find(std::uint64_t id) const { return const_cast<LayerStack*>(this)->find(id); }

// Null means either a layer at the root or an unknown id; use locate to tell them apart.
GroupLayer* LayerStack::parent_of(std::uint64_t id) { return locate(id).parent; }

std::int32_t LayerStack::index_of(std::uint64_t id) { return locate(id).index; }

// The parent is checked before the id is assigned or the pointer moved, so a refused layer comes
// back unchanged.
std::uint64_t LayerStack::insert(std::unique_ptr<Layer>& layer, std::uint64_t parent_id, std::int32_t index) {
  if (!layer) return 0;
  LayerList* target = &roots;
  if (parent_id != 0) {
    Layer* parent = find(parent_id);
    if (parent == nullptr || !parent->is_group()) return 0;
    target = &static_cast<GroupLayer*>(parent)->children;
  }
  if (layer->id == 0) {
    layer->id = ++last_id;
  } else if (layer->id > last_id) {
    // Raises the counter past ids that arrive with a layer: after a layer with id 12, the next new
    // one gets 13.
    last_id = layer->id;
  }
  const std::size_t at = index < 0 ? target->size() : std::min<std::size_t>(static_cast<std::size_t>(index), target->size());
  // Read now, because the move below leaves the caller's pointer null.
  const std::uint64_t id = layer->id;
  target->insert(target->begin() + static_cast<std::ptrdiff_t>(at), std::move(layer));
  return id;
}

std::uint64_t LayerStack::insert(std::unique_ptr<Layer>&& layer, std::uint64_t parent_id, std::int32_t index) {
  // The named parameter is an lvalue, so this calls the overload above and not itself.
  return insert(layer, parent_id, index);
}

std::unique_ptr<Layer> LayerStack::take(std::uint64_t id) {
  Location at = locate(id);
  if (!at) return nullptr;
  auto it = at.list->begin() + at.index;
  std::unique_ptr<Layer> layer = std::move(*it);
  at.list->erase(it);
  return layer;
}

bool LayerStack::is_descendant(std::uint64_t id, std::uint64_t ancestor_id) {
  if (ancestor_id == 0 || id == 0) return false;
  // Climbs from the layer to the root, with a fresh search at each step. A layer is not its own
  // descendant.
  for (GroupLayer* p = parent_of(id); p != nullptr; p = parent_of(p->id))
    if (p->id == ancestor_id) return true;
  return false;
}

bool LayerStack::move(std::uint64_t id, std::uint64_t parent_id, std::int32_t index) {
  if (id == 0 || id == parent_id) return false;
  if (parent_id != 0) {
    Layer* parent = find(parent_id);
    if (parent == nullptr || !parent->is_group()) return false;
    if (is_descendant(parent_id, id)) return false;
  }
  // Removal comes first, so the index refers to the shortened list: in A, B, C, moving A to index
  // 1 gives B, A, C.
  std::unique_ptr<Layer> layer = take(id);
  if (!layer) return false;
  // Cannot fail after the checks above; should it, the layer is dropped.
  return insert(layer, parent_id, index) != 0;
}

void LayerStack::for_each(const std::function<void(Layer&)>& visit) { visit_list(roots, visit); }

void LayerStack::for_each(const std::function<void(const Layer&)>& visit) const { visit_list(roots, visit); }

std::vector<Layer*> LayerStack::flatten_order() {
  std::vector<Layer*> out;
  for_each([&](Layer& layer) { out.push_back(&layer); });
  return out;
}

std::vector<const Layer*> LayerStack::flatten_order() const {
  std::vector<const Layer*> out;
  for_each([&](const Layer& layer) { out.push_back(&layer); });
  return out;
}

std::int32_t LayerStack::count() const {
  std::int32_t n = 0;
  for_each([&](const Layer&) { ++n; });
  return n;
}

std::int32_t LayerStack::visible_count() const { return visible_in(roots); }

}  // namespace photodoc
