/*
 * Attaches, switches and removes vector masks by copying a layer's LayerProps, editing the mask
 * fields and recording the difference. Set, delete and enable make a step of their own and refuse
 * while another is open; bind and the two drops write into a PixelTx the caller has already
 * opened. The remaining functions only read, walking the layer tree for masks. Removals and
 * lookups share has_vector_mask, which treats an empty path id as no mask.
 */
#include "raster-engine/layers/vector_masks.h"

#include <algorithm>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/group_layer.h"
#include "raster-engine/history/layer_props_change.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/paths/path_records.h"

namespace photodoc::layer_ops {

namespace {

bool has_vector_mask(const Layer& layer) { return layer.vectorMaskPathId.has_value() && !layer.vectorMaskPathId->empty(); }

// The layer for a step command, or null with the sentence.
Layer* step_layer(DivuzDocument& document, History& history, std::uint64_t layer_id, bool needs_mask,
                  std::string* error) {
  Layer* layer = require_layer(document, layer_id, error);
  if (layer == nullptr) return nullptr;
  if (needs_mask && !has_vector_mask(*layer)) {
    set_error(error, "'" + layer->name + "' has no vector mask");
    return nullptr;
  }
  // Tested last, so a wrong layer or a missing mask is reported even while a step is open.
  if (!require_no_open_step(history, error)) return nullptr;
  return layer;
}

// Works on a copy. The enabled flag goes back to true, so a mask that was disabled when deleted
// leaves no trace in the properties.
LayerProps without_vector_mask(LayerProps props) {
  props.has_vector_mask = false;
  props.vectorMaskPathId.clear();
  props.vectorMaskEnabled = true;
  return props;
}

// Recurses through nested groups. A group can carry a mask of its own, so it is tested like any
// other layer before its children.
void walk_masked(Layer& layer, std::vector<Layer*>& out) {
  if (has_vector_mask(layer)) out.push_back(&layer);
  if (layer.is_group()) {
    for (const auto& child : static_cast<GroupLayer&>(layer).children) walk_masked(*child, out);
  }
}

}  // namespace

// Checks the layer, the id, the path and the open step in that order. The new mask is enabled
// whatever the old state was, so setting the same path on a disabled mask switches it on again.
bool set_vector_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, const std::string& path_id,
                     const char* label, std::string* error) {
  Layer* layer = require_layer(document, layer_id, error);
  if (layer == nullptr) return false;
  if (path_id.empty()) {
    set_error(error, "no path was given for the vector mask");
    return false;
  }
  // A mask naming no path would draw nothing and be lost on the next save.
  if (find_path_record(parse_paths_scene(document.paths_svg), path_id) == nullptr) {
    set_error(error, "no path has the id '" + path_id + "'");
    return false;
  }
  if (!require_no_open_step(history, error)) return false;
  LayerProps wanted = layer_props_of(*layer);
  wanted.has_vector_mask = true;
  wanted.vectorMaskPathId = path_id;
  wanted.vectorMaskEnabled = true;
  apply_layer_props(document, history, *layer, wanted, label != nullptr ? label : "Add Vector Mask");
  return true;
}

bool delete_vector_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* error) {
  Layer* layer = step_layer(document, history, layer_id, true, error);
  if (layer == nullptr) return false;
  apply_layer_props(document, history, *layer, without_vector_mask(layer_props_of(*layer)), "Delete Vector Mask");
  return true;
}

// Keeps the path id and changes only the flag; asking for the state the mask already has still
// returns true.
bool enable_vector_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, bool enabled,
                        std::string* error) {
  Layer* layer = step_layer(document, history, layer_id, true, error);
  if (layer == nullptr) return false;
  LayerProps wanted = layer_props_of(*layer);
  wanted.vectorMaskEnabled = enabled;
  apply_layer_props(document, history, *layer, wanted, enabled ? "Enable Vector Mask" : "Disable Vector Mask");
  return true;
}

// There is no open-step check, because the caller's step is the open one. A layer that already has
// this path enabled gets no change record, and the call still succeeds.
bool bind_vector_mask(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id, const std::string& path_id,
                      std::string* error) {
  Layer* layer = require_layer(document, layer_id, error);
  if (layer == nullptr) return false;
  if (path_id.empty()) {
    set_error(error, "no path was given for the vector mask");
    return false;
  }
  const LayerProps before = layer_props_of(*layer);
  LayerProps after = before;
  after.has_vector_mask = true;
  after.vectorMaskPathId = path_id;
  after.vectorMaskEnabled = true;
  if (!layer_props_equal(before, after)) tx.apply(make_props_change(layer_id, before, after));
  return true;
}

bool drop_vector_mask(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id, std::string* error) {
  Layer* layer = require_layer(document, layer_id, error);
  if (layer == nullptr) return false;
  if (!has_vector_mask(*layer)) {
    set_error(error, "'" + layer->name + "' has no vector mask");
    return false;
  }
  const LayerProps before = layer_props_of(*layer);
  const LayerProps after = without_vector_mask(before);
  if (!layer_props_equal(before, after)) tx.apply(make_props_change(layer_id, before, after));
  return true;
}

// Collects ids first and edits afterwards, so no layer changes while the tree is being walked. A
// path listed twice does not count a layer twice, and an empty string in the list matches nothing.
std::size_t drop_vector_masks_of_paths(DivuzDocument& document, PixelTx& tx, const std::vector<std::string>& path_ids) {
  std::vector<std::uint64_t> ids;
  document.layers.for_each([&](const Layer& layer) {
    if (has_vector_mask(layer) &&
        std::find(path_ids.begin(), path_ids.end(), *layer.vectorMaskPathId) != path_ids.end()) {
      ids.push_back(layer.id);
    }
  });
  std::size_t dropped = 0;
  for (std::uint64_t id : ids) dropped += drop_vector_mask(document, tx, id) ? 1 : 0;
  return dropped;
}

// The pointers hold only while the layers stay in the tree. Overlapping roots, such as a group and
// its own child, list the child twice.
std::vector<Layer*> vector_masked_layers_under(DivuzDocument& document, const std::vector<std::uint64_t>& roots) {
  std::vector<Layer*> out;
  for (std::uint64_t id : roots) {
    if (Layer* layer = document.layers.find(id)) walk_masked(*layer, out);
  }
  return out;
}

// Two layers that share a path give its id twice. The dereference relies on the walk collecting
// only layers that have a path id.
std::vector<std::string> vector_mask_paths_under(DivuzDocument& document, const std::vector<std::uint64_t>& roots) {
  std::vector<std::string> out;
  for (const Layer* layer : vector_masked_layers_under(document, roots)) out.push_back(*layer->vectorMaskPathId);
  return out;
}

// Disabled masks count too, since only the id is compared.
std::vector<std::uint64_t> layers_masked_by_path(DivuzDocument& document, const std::string& path_id) {
  std::vector<std::uint64_t> ids;
  if (path_id.empty()) return ids;
  document.layers.for_each([&](const Layer& layer) {
    if (has_vector_mask(layer) && *layer.vectorMaskPathId == path_id) ids.push_back(layer.id);
  });
  return ids;
}

}  // namespace photodoc::layer_ops
