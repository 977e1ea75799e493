/*
 * Trades the stored alpha planes with those on the layer, so the same swap serves both directions
 * and a second one restores the first state. A missing or non-pixel layer is left alone.
 */
#include "raster-engine/history/alpha_plane_swap_change.h"

#include <utility>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

void AlphaPlaneSwapChange::swap(DivuzDocument& document) {
  Layer* layer = document.layers.find(layer_id);
  if (layer == nullptr || !layer->is_pixel()) return;
  auto& pixels = static_cast<PixelLayer&>(*layer);
  std::swap(pixels.alpha, alpha);
  std::swap(pixels.deep_alpha, deep_alpha);
  // Runs after both swaps so that it sees the planes now on the layer.
  pixels.refresh_plane_cache();
}

std::uint64_t AlphaPlaneSwapChange::payload_bytes() const {
  return sizeof(AlphaPlaneSwapChange) + (alpha ? alpha->byte_size() : 0) +
         (deep_alpha ? deep_alpha->sample_count() * 2 : 0);
}

}  // namespace photodoc
