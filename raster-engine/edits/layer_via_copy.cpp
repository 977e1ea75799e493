/*
 * Lifts selected pixels into a layer of their own, clears them, and shifts the selection. The work
 * runs in two phases: checks, copying and plane conversion come first and leave through plain
 * returns, then a PixelTx opens and its later failures roll back. The copy is taken before the
 * source is cleared, and the selection moves last because copying and clearing both work from its
 * old place. The selection shift never rolls back itself; it reports false and leaves that to its
 * caller.
 */
#include "raster-engine/edits/layer_via_copy.h"

#include <algorithm>
#include <memory>

#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/edits/clipboard.h"
#include "raster-engine/edits/copy_and_cut.h"
#include "raster-engine/edits/paste.h"
#include "raster-engine/history/selection_change.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"

namespace photodoc {

namespace {

// dx goes to the columns and dy to the rows, so the size stays the same: {10, 20, 30, 50} (top,
// left, bottom, right) with dx 5 and dy -3 gives {7, 25, 27, 55}.
IRect moved(const IRect& r, std::int32_t dx, std::int32_t dy) {
  return {r.top + dy, r.left + dx, r.bottom + dy, r.right + dx};
}

}  // namespace

bool offset_selection_in_tx(PixelTx& tx, DivuzDocument& document, std::int32_t dx, std::int32_t dy,
                            const std::string& label, std::string* error) {
  Selection& selection = document.selection;
  const IRect old = selection.bounds;
  const IRect shifted = moved(old, dx, dy);
  const IRect kept = intersect(shifted, {0, 0, document.height, document.width});
  std::optional<Plane8> mask;
  if (!kept.empty() && selection.mask && selection.mask->has_data()) {
    Plane8 cropped;
    // The mask starts at the top left of the selection bounds, so the crop is measured from the
    // shifted rectangle. On a canvas 100 wide, columns 80…100 moved by 10 become 90…110; 90…100 is
    // kept, which is mask columns 0…10.
    const IRect local{kept.top - shifted.top, kept.left - shifted.left, kept.bottom - shifted.top,
                      kept.right - shifted.left};
    if (!crop_plane(*selection.mask, local, cropped)) {
      set_error(error, label + ": selection mask allocation failed");
      return false;
    }
    mask = std::move(cropped);
  }
  // Captured before the bounds and mask are overwritten, so the step can hold the earlier
  // selection. The crop that may fail is already done by now.
  auto change = SelectionChange::capture(document);
  tx.mark_dirty(0, kept);
  // An empty intersection may still carry odd coordinates, so it is replaced by the default
  // rectangle; the mask is empty in that case too, since no crop was made.
  selection.bounds = kept.empty() ? IRect{} : kept;
  selection.mask = std::move(mask);
  tx.add(std::move(change));
  return true;
}

// `cut` is also the last argument of the layer lookup, because only a cut writes to the source
// layer.
std::uint64_t layer_via_copy(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t dx,
                             std::int32_t dy, bool cut, std::string* error, const std::vector<std::uint8_t>* fill) {
  const std::string label = cut ? "Layer Via Cut" : "Layer Via Copy";
  if (!layer_ops::require_layered_mode(document, error)) return 0;
  PixelLayer* source = pixel_layer_for_edit(document, layer_id, error, cut);
  if (source == nullptr) return 0;
  if (document.selection.bounds.empty()) {
    set_error(error, label + ": no selection");
    return 0;
  }
  if (intersect(document.selection.bounds, source->bounds).empty()) {
    set_error(error, label + ": the selection does not touch '" + source->name + "'");
    return 0;
  }
  if (!layer_ops::require_no_open_step(history, error)) return 0;
  Clipboard copy;
  if (!copy_selection(document, layer_id, copy, false, error)) return 0;
  auto layer = std::make_unique<PixelLayer>();
  if (!convert_clipboard_planes(copy, document.mode, layer->planes, error)) return 0;
  // A copy without alpha is a full rectangle, so the new layer gets an opaque alpha of the same
  // size.
  layer->alpha = copy.alpha ? copy.alpha->clone() : Plane8::allocate(copy.rect.height(), copy.rect.width(), 255);
  if (!layer->alpha->has_data()) {
    set_error(error, label + ": could not allocate the alpha plane");
    return 0;
  }
  layer->bounds = moved(copy.rect, dx, dy);
  if (document.depth == 16 && convert_clipboard_deep_planes(copy, document.mode, layer->deep_planes)) {
    // Without a 16-bit alpha the commit widens the 8-bit planes instead.
    if (copy.deep_alpha) layer->deep_alpha = copy.deep_alpha->clone();
    // Deep colour planes stay only together with a usable deep alpha; a missing alpha and a failed
    // clone are treated alike.
    if (!layer->deep_alpha || !layer->deep_alpha->has_data()) layer->drop_deep_planes();
  }
  layer->name = layer_ops::unique_layer_name(document, "Layer");
  GroupLayer* parent = document.layers.parent_of(layer_id);
  const std::uint64_t parent_id = parent != nullptr ? parent->id : 0;
  // One past the source's index in the same parent puts the new layer directly above it; parent id
  // 0 stands for a source without a group.
  const std::int32_t index = document.layers.index_of(layer_id) + 1;

  PixelTx tx(history, document, label);
  // An empty rectangle from the clearing means that nothing was written, which ends the cut. The
  // lifted pixels already live in `layer`, so clearing cannot harm them.
  if (cut && clear_selected_pixels(document, &tx, *source, fill).empty()) {
    tx.rollback();
    set_error(error, label + ": nothing to cut");
    return 0;
  }
  // Ownership of the layer passes on here; from now on it is reached by id only.
  const std::uint64_t id = layer_ops::insert_in_tx(tx, std::move(layer), parent_id, index);
  if (id == 0) {
    tx.rollback();
    set_error(error, label + ": the layer could not be inserted");
    return 0;
  }
  // Skipped when the insertion has already made the new layer the active one.
  if (id != document.active_layer) layer_ops::activate_in_tx(tx, document, id);
  if ((dx != 0 || dy != 0) && !offset_selection_in_tx(tx, document, dx, dy, label, error)) {
    tx.rollback();
    return 0;
  }
  tx.commit();
  return id;
}

bool clear_selection(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* error,
                     const std::vector<std::uint8_t>* fill) {
  PixelLayer* layer = pixel_layer_for_edit(document, layer_id, error, true);
  if (layer == nullptr) return false;
  if (document.selection.bounds.empty()) return refuse(error, "Clear: no selection");
  if (intersect(document.selection.bounds, layer->bounds).empty())
    return refuse(error, "Clear: the selection does not touch '" + layer->name + "'");
  if (!layer_ops::require_no_open_step(history, error)) return false;
  PixelTx tx(history, document, "Clear");
  // Overlap with the layer was checked above, so an empty result here is reported as a failed
  // allocation.
  if (clear_selected_pixels(document, &tx, *layer, fill).empty()) {
    tx.rollback();
    return refuse(error, "Clear: allocation failed");
  }
  tx.commit();
  return true;
}

}  // namespace photodoc
