/*
 * Removes layers through a PixelTx, first moving the active layer elsewhere when it would go too.
 * The PixelTx forms check and change the document inside a step already open; the History forms
 * require that no step is open, make a PixelTx and commit it only when the removal succeeded.
 * Lists of ids are reduced to roots, so a layer inside another listed one is not removed twice.
 * The replacement is activated before the removal, because it is found from the old layer's place
 * in the tree.
 */
#include "raster-engine/layers/layer_deletion.h"

#include <algorithm>
#include <unordered_set>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/layers/layer_routines.h"

namespace photodoc::layer_ops {

namespace {

// True when `id` is `container` or lies inside it.
bool holds(DivuzDocument& document, std::uint64_t container, std::uint64_t id) {
  return id == container || document.layers.is_descendant(id, container);
}

// The layer that takes over when the active layer goes with `removed`,
// walking from `anchor`: siblings below, then above, then the parent, then
// the lowest surviving root.
std::uint64_t replacement_for(DivuzDocument& document, std::uint64_t anchor,
                              const std::unordered_set<std::uint64_t>& removed) {
  // The anchor must still be in the tree, since its list and index are read here. With siblings 1,
  // 2, 3 from the bottom, removing 2 picks 1, and removing 1 and 2 from anchor 1 picks 3.
  const LayerStack::Location at = document.layers.locate(anchor);
  const LayerList& list = *at.list;
  for (std::int32_t i = at.index - 1; i >= 0; --i)
    if (!removed.count(list[static_cast<std::size_t>(i)]->id)) return list[static_cast<std::size_t>(i)]->id;
  for (std::size_t i = static_cast<std::size_t>(at.index) + 1; i < list.size(); ++i)
    if (!removed.count(list[i]->id)) return list[i]->id;
  // The parent is not itself being removed: the callers pass a single id or roots without a listed
  // ancestor.
  if (at.parent != nullptr) return at.parent->id;
  for (const auto& root : document.layers.roots)
    if (!removed.count(root->id)) return root->id;
  return 0;
}

// The roots of `ids`, once every id names a layer; false with "layer not
// found" or "no layers to delete".
bool roots_to_delete(DivuzDocument& document, const std::vector<std::uint64_t>& ids, std::vector<std::uint64_t>& roots,
                     std::string* error) {
  // Each id is tested before the reduction, so one unknown id fails the whole request before
  // anything is changed.
  for (std::uint64_t id : ids)
    if (require_layer(document, id, error) == nullptr) return false;
  roots = delete_layer_roots(document, ids);
  if (!roots.empty()) return true;
  set_error(error, "no layers to delete");
  return false;
}

void hidden_in(const LayerList& list, std::vector<std::uint64_t>& out) {
  for (const auto& layer : list) {
    if (!layer->visible) {
      out.push_back(layer->id);
    } else if (layer->is_group()) {
      hidden_in(static_cast<const GroupLayer&>(*layer).children, out);
    }
  }
}

}  // namespace

bool delete_layer(DivuzDocument& document, PixelTx& tx, std::uint64_t id, std::string* error) {
  if (require_layer(document, id, error) == nullptr) return false;
  if (document.layers.roots.size() == 1 && document.layers.roots.front()->id == id) {
    set_error(error, "the last layer of the document cannot be deleted");
    return false;
  }
  // This also holds when the active layer sits somewhere inside the group being removed.
  if (holds(document, id, document.active_layer)) activate_in_tx(tx, document, replacement_for(document, id, {id}));
  tx.apply(make_remove_change(document, id));
  return true;
}

bool delete_layers(DivuzDocument& document, PixelTx& tx, const std::vector<std::uint64_t>& ids, std::string* error) {
  if (ids.empty()) {
    set_error(error, "no layers to delete");
    return false;
  }
  std::vector<std::uint64_t> roots;
  if (!roots_to_delete(document, ids, roots, error)) return false;
  const std::unordered_set<std::uint64_t> removed(roots.begin(), roots.end());
  // Only top-level layers count here: emptying a group is allowed, emptying the root list is not.
  const bool every_root = std::all_of(document.layers.roots.begin(), document.layers.roots.end(),
                                      [&](const auto& root) { return removed.count(root->id) != 0; });
  if (every_root) {
    set_error(error, "deleting every layer would empty the document");
    return false;
  }
  for (std::uint64_t root : roots) {
    if (holds(document, root, document.active_layer)) {
      activate_in_tx(tx, document, replacement_for(document, root, removed));
      // The roots do not overlap, so at most one holds the active layer. The full `removed` set
      // was passed so that the choice does not fall on a layer about to go.
      break;
    }
  }
  // Each change is built after the previous one was applied, so it starts from the tree as it then
  // stands.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) tx.apply(make_remove_change(document, *it));
  return true;
}

std::vector<std::uint64_t> delete_layer_roots(DivuzDocument& document, const std::vector<std::uint64_t>& ids) {
  return listed_roots(document, ids);
}

std::vector<std::uint64_t> hidden_layer_roots(const DivuzDocument& document) {
  std::vector<std::uint64_t> out;
  hidden_in(document.layers.roots, out);
  return out;
}

bool can_delete_hidden(const DivuzDocument& document) {
  const bool any_visible_root = std::any_of(document.layers.roots.begin(), document.layers.roots.end(),
                                            [](const auto& root) { return root->visible; });
  // With every root hidden, delete_layers would refuse because nothing would be left, so having
  // hidden layers is not enough.
  return any_visible_root && !hidden_layer_roots(document).empty();
}

bool delete_layer(DivuzDocument& document, History& history, std::uint64_t id, std::string* error) {
  if (require_layer(document, id, error) == nullptr || !require_no_open_step(history, error)) return false;
  PixelTx tx(history, document, "Delete Layer");
  if (!delete_layer(document, tx, id, error)) return false;
  tx.commit();
  return true;
}

bool run_delete_layers(DivuzDocument& document, History& history, const std::vector<std::uint64_t>& ids,
                       const std::string& label, bool hand_over_single, std::string* error) {
  if (ids.empty()) {
    set_error(error, "no layers to delete");
    return false;
  }
  // One id needs no reduction, and delete_layer itself checks for a missing layer or an open step.
  if (hand_over_single && ids.size() == 1) return delete_layer(document, history, ids.front(), error);
  std::vector<std::uint64_t> roots;
  if (!require_no_open_step(history, error) || !roots_to_delete(document, ids, roots, error)) return false;
  // A group listed with its own child is two ids but one root, so it still becomes a "Delete
  // Layer" step.
  if (hand_over_single && roots.size() == 1) return delete_layer(document, history, roots.front(), error);
  PixelTx tx(history, document, label);
  if (!delete_layers(document, tx, roots, error)) return false;
  tx.commit();
  return true;
}

bool delete_layers(DivuzDocument& document, History& history, const std::vector<std::uint64_t>& ids,
                   std::string* error) {
  return run_delete_layers(document, history, ids, "Delete Layers", true, error);
}

bool delete_hidden_layers(DivuzDocument& document, History& history, std::string* error) {
  const std::vector<std::uint64_t> hidden = hidden_layer_roots(document);
  if (hidden.empty()) {
    set_error(error, "there are no hidden layers to delete");
    return false;
  }
  // Nothing is handed over, so even one hidden layer is recorded under this label. delete_layers
  // still refuses when every root is hidden.
  return run_delete_layers(document, history, hidden, "Delete Hidden Layers", false, error);
}

}  // namespace photodoc::layer_ops
