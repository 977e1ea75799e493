/*
 * Holds one mask in the record and one on the layer and swaps the two optionals, so undo and redo
 * are the same call, even when one side is empty. Copies are finished before anything is assigned,
 * and a failed one gives an empty or null result, not a half-filled mask.
 */
#include "raster-engine/history/mask_swap_change.h"

#include <utility>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

void swap_layer_masks(std::optional<LayerMask>& a, std::optional<LayerMask>& b) { std::swap(a, b); }

bool set_mask_copy(const Plane8& source, const IRect& bounds, LayerMask& mask) {
  Plane8 copy = source.clone();
  // An empty clone is a failure only if the source had data.
  if (source.has_data() && !copy.has_data()) return false;
  mask.plane = std::move(copy);
  mask.bounds = bounds;
  return true;
}

std::optional<LayerMask> snapshot_layer_mask(const LayerMask& mask) {
  std::optional<LayerMask> copy(std::in_place);
  if (!set_mask_copy(mask.plane, mask.bounds, *copy)) return std::nullopt;
  copy->enabled = mask.enabled;
  copy->linked = mask.linked;
  copy->default_value = mask.default_value;
  return copy;
}

std::unique_ptr<MaskSwapChange> MaskSwapChange::capture(std::uint64_t layer_id, const Layer& layer) {
  if (!layer.mask) return nullptr;
  std::optional<LayerMask> copy = snapshot_layer_mask(*layer.mask);
  if (!copy) return nullptr;
  return std::make_unique<MaskSwapChange>(layer_id, std::move(copy));
}

std::unique_ptr<MaskSwapChange> MaskSwapChange::holding(std::uint64_t layer_id, LayerMask* mask) {
  std::optional<LayerMask> held;
  if (mask != nullptr) held.emplace(std::move(*mask));
  return std::make_unique<MaskSwapChange>(layer_id, std::move(held));
}

void MaskSwapChange::swap(DivuzDocument& document) {
  if (Layer* layer = document.layers.find(layer_id)) swap_layer_masks(layer->mask, mask);
}

std::uint64_t MaskSwapChange::payload_bytes() const {
  // The figure follows the mask held at the moment, so it can change with each swap.
  return sizeof(MaskSwapChange) + (mask ? mask->plane.byte_size() : 0);
}

}  // namespace photodoc
