/*
 * Holds the checks, placement rules and undo steps that the layer commands build on. A command
 * checks first, then either calls a function that runs a whole step (insert_new_layer,
 * insert_layer_step, apply_layer_props) or opens a PixelTx and applies records from the helpers
 * here. insert_new_layer finds the place with insertion_point and passes it to insert_layer_step,
 * which inserts, runs the caller's extra work, activates and commits. Tree changes go through
 * records given to tx.apply, so undo can reverse them.
 */
#include "raster-engine/layers/layer_routines.h"

#include <unordered_set>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/history/active_layer_change.h"
#include "raster-engine/history/layer_structure_changes.h"

namespace photodoc::layer_ops {

bool require_layered_mode(const DivuzDocument& document, std::string* error) {
  if (document.mode != Mode::Bitmap && document.mode != Mode::Indexed) return true;
  set_error(error, std::string(mode_name(document.mode)) +
                       " documents hold a single Background layer; convert the mode first");
  return false;
}

Layer* require_layer(DivuzDocument& document, std::uint64_t id, std::string* error) {
  Layer* layer = document.layers.find(id);
  if (layer == nullptr) set_error(error, "layer not found");
  return layer;
}

// Commands call this before making their PixelTx; the helpers that open a step here do not test it
// themselves.
bool require_no_open_step(const History& history, std::string* error) {
  if (!history.open) return true;
  set_error(error, "a History step is already open");
  return false;
}

bool is_background_layer(const Layer& layer) {
  return layer.is_pixel() && static_cast<const PixelLayer&>(layer).background;
}

std::int32_t document_channels(const DivuzDocument& document) {
  // A mode with a fixed plane count answers at once; a count of zero or less means the layers must
  // be asked.
  const std::int32_t modal = mode_plane_count(document.mode);
  if (modal > 0) return modal;
  std::int32_t found = 0;
  document.layers.for_each([&](const Layer& layer) {
    // The walk goes on after a match, so the test on `found` keeps the first count. A pixel layer
    // without planes leaves it at 0 and the next one is tried.
    if (found == 0 && layer.is_pixel()) found = static_cast<std::int32_t>(static_cast<const PixelLayer&>(layer).planes.size());
  });
  return found > 0 ? found : 1;
}

void fill_planes_white(const DivuzDocument& document, std::vector<Plane8>& planes) {
  for (std::size_t i = 0; i < planes.size(); ++i)
    planes[i].fill(background_fill_value(document.mode, static_cast<std::int32_t>(i), document.color_table));
}

void insertion_point(DivuzDocument& document, std::uint64_t target, std::uint64_t& parent, std::int32_t& index) {
  const std::uint64_t id = target != 0 ? target : document.active_layer;
  // These defaults mean on top of the roots and stand when the id is not in the tree, as with an
  // empty document.
  parent = 0;
  index = -1;
  const LayerStack::Location at = document.layers.locate(id);
  if (!at) return;
  const Layer& layer = *(*at.list)[static_cast<std::size_t>(at.index)];
  if (layer.is_group()) {
    // The index stays -1, on top of the group's content. For a plain layer at index 2 inside group
    // 7 the result is parent 7, index 3.
    parent = layer.id;
    return;
  }
  parent = at.parent != nullptr ? at.parent->id : 0;
  index = at.index + 1;
}

std::uint64_t insert_new_layer(DivuzDocument& document, History& history, std::unique_ptr<Layer>& layer,
                               std::uint64_t target, const std::string& label) {
  std::uint64_t parent = 0;
  std::int32_t index = -1;
  insertion_point(document, target, parent, index);
  // The layer is moved out of the caller's pointer, which is null afterwards even when the tree
  // refuses the layer.
  return insert_layer_step(document, history, std::move(layer), parent, index, label);
}

std::uint64_t insert_layer_step(DivuzDocument& document, History& history, std::unique_ptr<Layer> layer,
                                std::uint64_t parent, std::int32_t index, const std::string& label,
                                const std::function<void(PixelTx&)>& also) {
  PixelTx tx(history, document, label);
  const std::uint64_t id = insert_in_tx(tx, std::move(layer), parent, index);
  // Leaves before `also`, the activation and the commit, so a refused layer changes nothing else.
  if (id == 0) return 0;
  // Runs while the new layer is in the tree but not yet activated by this step, so removals made
  // here join the same undo.
  if (also) also(tx);
  activate_in_tx(tx, document, id);
  tx.commit();
  return id;
}

std::uint64_t insert_in_tx(PixelTx& tx, std::unique_ptr<Layer> layer, std::uint64_t parent, std::int32_t index) {
  auto insert = std::make_unique<LayerInsertChange>(std::move(layer), parent, index);
  // Taken before the move, which empties `insert`. The read after tx.apply relies on the step
  // keeping the record alive.
  LayerInsertChange* record = insert.get();
  tx.apply(std::move(insert));
  // A successful insertion hands the layer to the tree and empties the record's pointer; a layer
  // still in the record was refused.
  return record->layer ? 0 : record->layer_id;
}

void activate_in_tx(PixelTx& tx, DivuzDocument& document, std::uint64_t id) {
  if (id == document.active_layer) return;
  // The record takes the active layer of this moment as its old value, so call this before
  // anything else in the step changes it.
  tx.apply(std::make_unique<ActiveLayerChange>(document.active_layer, id));
}

void apply_layer_props(DivuzDocument& document, History& history, Layer& layer, const LayerProps& wanted,
                       const std::string& label) {
  const LayerProps current = layer_props_of(layer);
  // Compares with layer_props_equal alone; set_layer_props tests order and filters itself and does
  // not come through here.
  if (layer_props_equal(current, wanted)) return;
  PixelTx tx(history, document, label);
  tx.apply(make_props_change(layer.id, current, wanted));
  tx.commit();
}

std::unique_ptr<RasterChange> make_props_change(std::uint64_t id, const LayerProps& before, const LayerProps& after) {
  return std::make_unique<LayerPropsChange>(id, before, after);
}

// Returned as a plain RasterChange, so callers need not know the concrete record types.
std::unique_ptr<RasterChange> make_remove_change(DivuzDocument& document, std::uint64_t id) {
  return std::make_unique<LayerRemoveChange>(document, id);
}

std::unique_ptr<RasterChange> make_reorder_change(DivuzDocument& document, std::uint64_t id, std::uint64_t parent,
                                                  std::int32_t index) {
  return std::make_unique<LayerReorderChange>(document, id, parent, index);
}

// Result order comes from the tree, not from `ids`, and the set removes duplicates. If group 3
// holds layer 5, the list {5, 3, 5} gives just {3}, so a command acting on the roots does not
// handle layer 5 twice.
std::vector<std::uint64_t> listed_roots(DivuzDocument& document, const std::vector<std::uint64_t>& ids) {
  std::unordered_set<std::uint64_t> listed;
  for (std::uint64_t id : ids)
    if (document.layers.find(id) != nullptr) listed.insert(id);
  std::vector<std::uint64_t> roots;
  if (listed.empty()) return roots;
  document.layers.for_each([&](Layer& layer) {
    if (!listed.count(layer.id)) return;
    for (GroupLayer* p = document.layers.parent_of(layer.id); p != nullptr; p = document.layers.parent_of(p->id))
      if (listed.count(p->id)) return;
    roots.push_back(layer.id);
  });
  return roots;
}

}  // namespace photodoc::layer_ops
