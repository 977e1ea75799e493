/*
 * Moves a document between 8 and 16 bits and keeps the deep planes of its pixel layers in step
 * with their 8-bit planes, visiting the layers through one shared walk. The depth field is written
 * only after the layers are done, so a failed promotion leaves it as it was.
 */
#include "raster-engine/document/bit_depth.h"

#include <vector>

namespace photodoc {

namespace {

template <class F>
void for_each_pixel_layer(DivuzDocument& document, const F& visit) {
  document.layers.for_each([&](Layer& layer) {
    if (layer.is_pixel()) visit(static_cast<PixelLayer&>(layer));
  });
}

}  // namespace

bool convert_depth(DivuzDocument& document, std::int32_t depth) {
  if (depth != 8 && depth != 16) return false;
  if (depth == document.depth) return true;
  if (depth == 8) {
    for_each_pixel_layer(document, [](PixelLayer& layer) { layer.drop_deep_planes(); });
    document.depth = 8;
    return true;
  }
  std::vector<PixelLayer*> promoted;
  bool failed = false;
  for_each_pixel_layer(document, [&](PixelLayer& layer) {
    // The visitor cannot end the walk, so after a failure it passes over the remaining layers.
    // Layers that already have twins stay out of `promoted`, so a rollback never drops them.
    if (failed || layer.has_deep_planes()) return;
    if (!layer.promote_to_deep()) {
      failed = true;
      return;
    }
    promoted.push_back(&layer);
  });
  if (failed) {
    for (PixelLayer* layer : promoted) layer->drop_deep_planes();
    return false;
  }
  document.depth = 16;
  return true;
}

std::int32_t ensure_deep_consistent(DivuzDocument& document) {
  std::int32_t changed = 0;
  const bool deep = document.depth == 16;
  for_each_pixel_layer(document, [&](PixelLayer& layer) {
    if (deep) {
      // Sound twins may still lack their cache; refilling it does not count as a change.
      if (layer.deep_planes_consistent() && layer.plane_cache_valid()) {
        if (layer.plane_cache.empty()) layer.refresh_plane_cache();
        return;
      }
      layer.drop_deep_planes();
      layer.promote_to_deep();
      ++changed;
    } else if (!layer.deep_planes.empty() || layer.deep_alpha) {
      layer.drop_deep_planes();
      ++changed;
    }
  });
  return changed;
}

std::int32_t rederive_deep_from_proxy(DivuzDocument& document) {
  if (document.depth != 16) return 0;
  std::int32_t rebuilt = 0;
  for_each_pixel_layer(document, [&](PixelLayer& layer) {
    if (layer.planes.empty()) return;
    layer.drop_deep_planes();
    if (layer.promote_to_deep()) ++rebuilt;
  });
  return rebuilt;
}

}  // namespace photodoc
