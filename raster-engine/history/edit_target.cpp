/*
 * Turns a layer id and a target word into a pointer to the plane itself and the rectangle that
 * places it on the canvas. A missing layer, an absent plane or an index past the end gives the
 * empty result, so callers test the plane pointer. The pointers reach into the document's own
 * storage and have to be resolved again after planes are added or removed.
 */
#include "raster-engine/history/edit_target.h"

namespace photodoc {

namespace {

PixelLayer* pixel_layer(DivuzDocument& document, std::uint64_t layer_id) {
  Layer* layer = document.layers.find(layer_id);
  return layer != nullptr && layer->is_pixel() ? static_cast<PixelLayer*>(layer) : nullptr;
}

}  // namespace

EditPlane resolve_edit_target(DivuzDocument& document, std::uint64_t layer_id, EditTarget target) {
  const std::int32_t index = edit_target_index(target);
  // Refused for every kind, even those that ignore the index. It also guards the casts below,
  // where -1 would turn into a huge unsigned number.
  if (index < 0) return {};
  switch (edit_target_kind(target)) {
    case kColourPlaneTarget: {
      PixelLayer* layer = pixel_layer(document, layer_id);
      if (layer == nullptr || static_cast<std::size_t>(index) >= layer->planes.size()) return {};
      return {&layer->planes[static_cast<std::size_t>(index)], layer->bounds};
    }
    case kAlphaPlaneTarget: {
      PixelLayer* layer = pixel_layer(document, layer_id);
      if (layer == nullptr || !layer->alpha) return {};
      return {&*layer->alpha, layer->bounds};
    }
    case kLayerMaskTarget: {
      Layer* layer = document.layers.find(layer_id);
      if (layer == nullptr || !layer->mask) return {};
      return {&layer->mask->plane, layer->mask->bounds};
    }
    case kAlphaChannelTarget:
      if (static_cast<std::size_t>(index) >= document.alpha_channels.size()) return {};
      // Alpha channels span the whole canvas, so the frame is the document's extent and `layer_id`
      // plays no part.
      return {&document.alpha_channels[static_cast<std::size_t>(index)].plane,
              {0, 0, document.height, document.width}};
    case kSelectionMaskTarget:
      if (!document.selection.mask) return {};
      return {&*document.selection.mask, document.selection.bounds};
    default:
      return {};
  }
}

EditPlane16 resolve_edit_target16(DivuzDocument& document, std::uint64_t layer_id, EditTarget target) {
  const std::int32_t index = edit_target_index(target);
  PixelLayer* layer = pixel_layer(document, layer_id);
  if (index < 0 || layer == nullptr || !layer->has_deep_planes()) return {};
  switch (edit_target_kind(target)) {
    case kColourPlaneTarget:
      if (static_cast<std::size_t>(index) >= layer->deep_planes.size()) return {};
      return {&layer->deep_planes[static_cast<std::size_t>(index)], layer->bounds, layer};
    case kAlphaPlaneTarget:
      // The twin is offered only while the 8-bit alpha has data too.
      if (!layer->alpha || !layer->alpha->has_data() || !layer->deep_alpha || !layer->deep_alpha->has_data())
        return {};
      return {&*layer->deep_alpha, layer->bounds, layer};
    // Masks, alpha channels and the selection resolve to no 16-bit plane.
    default:
      return {};
  }
}

}  // namespace photodoc
