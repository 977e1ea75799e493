/*
 * Settles what an adjustment may touch before it writes anything: the layer, its planes, the
 * rectangle and whether the mask has a say. The resolver, the channel list and the history check
 * report failure through the error string, while a selection that misses the layer is no error and
 * comes back as an empty scope. The scope then feeds blend_coverage, which returns the selection
 * only when there is a mask to blend by.
 */
#include "raster-engine/adjustments/edit_scope.h"

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc {

std::int32_t tonal_plane_for_mode(Mode mode) {
  switch (mode) {
    case Mode::Bitmap:
    case Mode::Grayscale:
    case Mode::Lab:
      return 0;
    default:
      return -1;
  }
}

}  // namespace photodoc

namespace photodoc::pixel_ops {

PixelLayer* resolve_pixel_layer(DivuzDocument& document, std::uint64_t layer_id, std::string* err) {
  // The cast to const picks the other overload; without it this function would call itself.
  // Casting the result back is sound because the document came in as non-const.
  return const_cast<PixelLayer*>(resolve_pixel_layer(static_cast<const DivuzDocument&>(document), layer_id, err));
}

const PixelLayer* resolve_pixel_layer(const DivuzDocument& document, std::uint64_t layer_id, std::string* err) {
  const Layer* layer = document.layers.find(layer_id);
  if (layer == nullptr) {
    set_error(err, "layer not found");
    return nullptr;
  }
  if (!layer->is_pixel()) {
    set_error(err, "the layer is not a pixel layer");
    return nullptr;
  }
  const auto* pixels = static_cast<const PixelLayer*>(layer);
  if (pixels->planes.empty()) {
    set_error(err, "the layer has no colour planes");
    return nullptr;
  }
  return pixels;
}

bool channel_list(const PixelLayer& layer, std::int32_t channel, std::vector<std::int32_t>* out, std::string* err) {
  const auto count = static_cast<std::int32_t>(layer.planes.size());
  if (channel >= count) {
    set_error(err, "channel index out of range");
    return false;
  }
  out->clear();
  if (channel >= 0) {
    out->push_back(channel);
    return true;
  }
  for (std::int32_t i = 0; i < count; ++i) out->push_back(i);
  return true;
}

EditScope selection_scope(const DivuzDocument& document, const PixelLayer& layer) {
  EditScope scope{layer.bounds, true, false};
  const Selection& selection = document.selection;
  // Empty selection bounds mean that nothing is selected, which leaves the whole layer open to
  // editing.
  if (selection.bounds.empty()) return scope;
  scope.rect = intersect(layer.bounds, selection.bounds);
  if (scope.rect.empty()) {
    scope.empty = true;
    return scope;
  }
  // Coverage can vary from pixel to pixel, so a mask clears `whole` even when the selection spans
  // the full layer.
  if (selection_has_mask(selection)) {
    scope.whole = false;
    return scope;
  }
  const IRect& b = layer.bounds;
  const IRect& s = selection.bounds;
  // Without a mask only the rectangle limits the edit. A layer over columns 0 to 100 with a
  // selection over 20 to 60 gets the rectangle 20 to 60 and `whole` false.
  if (!b.empty() && (b.top < s.top || b.left < s.left || b.bottom > s.bottom || b.right > s.right)) {
    scope.whole = false;
  } else {
    scope.rect = layer.bounds;
  }
  return scope;
}

const Selection* blend_coverage(const DivuzDocument& document, const EditScope& scope) {
  // Both tests are needed, since a plain rectangular selection also clears `whole` but has no mask
  // to blend by.
  return !scope.whole && selection_has_mask(document.selection) ? &document.selection : nullptr;
}

bool history_is_free(const History& history, std::string* err) {
  if (history.open == nullptr) return true;
  set_error(err, "a History step is already open");
  return false;
}

bool selection_has_mask(const Selection& selection) {
  return selection.mask.has_value() && selection.mask->has_data();
}

const std::uint8_t* selection_mask_at(const Selection& selection, std::int32_t y, std::int32_t x) {
  // Mask rows count from the selection's own corner: with bounds.top at 10, document row 12 reads
  // mask row 2. The optional mask is dereferenced untested, so selection_has_mask must hold first.
  return selection.mask->row(y - selection.bounds.top) + (x - selection.bounds.left);
}

}  // namespace photodoc::pixel_ops
