#include "raster-engine/history/mask_swap_change.h"

#include <utility>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

void swap_layer_masks(std::optional<LayerMask>& a, std::optional<LayerMask>& b) { std::swap(a, b); }

bool set_mask_copy(const Plane8& source, const IRect& bounds, LayerMask& mask) {
  Plane8 copy = source.clone();
  if (source.has_data() && !copy.has_data()) return false;
  mask.plane = std::move(copy);
  mask.bounds = bounds;
  return true;
}

std::unique_ptr<MaskSwapChange> MaskSwapChange::capture(std::uint64_t layer_id, const Layer& layer) {
  if (!layer.mask) return nullptr;
  LayerMask copy;
  if (!set_mask_copy(layer.mask->plane, layer.mask->bounds, copy)) return nullptr;
  copy.enabled = layer.mask->enabled;
  copy.linked = layer.mask->linked;
  copy.default_value = layer.mask->default_value;
  return std::make_unique<MaskSwapChange>(layer_id, std::move(copy));
}

void MaskSwapChange::swap(DivuzDocument& document) {
  if (Layer* layer = document.layers.find(layer_id)) swap_layer_masks(layer->mask, mask);
}

std::uint64_t MaskSwapChange::payload_bytes() const {
  return sizeof(MaskSwapChange) + (mask ? mask->plane.byte_size() : 0);
}

}  // namespace photodoc
