/*
 * Turns a layer into the Background and back, each as one undoable transaction. Both functions run
 * their checks and allocate new planes before the transaction opens, so those failures need no
 * rollback. Going to the Background bakes the layer's look into canvas-sized planes and then
 * resets the properties that are already drawn in; going back only adds transparency, a name and
 * the cleared flag.
 */
#include "raster-engine/layers/background_conversions.h"

#include <memory>
#include <optional>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/history/alpha_plane_swap_change.h"
#include "raster-engine/history/background_flag_change.h"
#include "raster-engine/history/layer_props_change.h"
#include "raster-engine/history/mask_swap_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/layers/layer_routines.h"

namespace photodoc::layer_ops {

bool background_from_layer(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* error,
                           const CompositeFn& composite, std::string* notice) {
  PixelLayer* layer = find_pixel_layer(document, layer_id, error);
  if (layer == nullptr) return false;
  if (layer->background) return refuse(error, "'" + layer->name + "' already is the Background");
  if (document.background_layer() != nullptr) return refuse(error, "the document already has a Background");
  if (!layer->visible) return refuse(error, "a hidden layer cannot become the Background");
  if (layer->locked) return refuse(error, "a locked layer cannot become the Background");
  if (!require_no_open_step(history, error)) return false;

  // The whole canvas rather than the layer's own bounds, so a smaller or shifted layer ends up
  // canvas-sized, with white around it.
  const IRect rect{0, 0, document.height, document.width};
  MergeBuffers buffers;
  if (!allocate_merge_planes(rect, static_cast<std::int32_t>(layer->planes.size()), buffers.planes))
    return refuse(error, "could not allocate the Background planes");
  // Has to come before compositing, because the layer is drawn over what these planes hold.
  fill_planes_white(document, buffers.planes);
  if (!composite_buffers(composite, document, {layer_id}, rect, buffers, nullptr, notice, error)) return false;
  // The result over white is opaque, so no alpha in either depth is handed to the install step.
  buffers.alpha.reset();
  buffers.deep.alpha.reset();

  PixelTx tx(history, document, "Background From Layer", error);
  // Parent null and index 0 is the bottom of the roots; only a layer elsewhere needs the move.
  // `layer` is used again afterwards, so the move must keep the same object.
  const LayerStack::Location at = document.layers.locate(layer_id);
  if (at.parent != nullptr || at.index != 0) tx.apply(make_reorder_change(document, layer_id, 0, 0));
  if (!install_merged_planes(tx, *layer, rect, buffers.planes, buffers.alpha, buffers.has_deep ? &buffers.deep : nullptr)) {
    // The reorder may already have been applied, so leaving here has to take it back.
    tx.rollback();
    return refuse(error, "could not capture the undo state");
  }
  // The mask is already drawn into the pixels; keeping it would apply it twice.
  if (layer->mask) tx.apply(std::make_unique<MaskSwapChange>(layer_id, std::nullopt));
  const LayerProps before = layer_props_of(*layer);
  LayerProps after = before;
  after.name = "Background";
  after.visible = true;
  after.clipToBelow = false;
  // Opacity is baked in as well: a layer at 128 was already mixed with white, and keeping 128
  // would fade it a second time.
  after.opacity = 255;
  after.blend = kBlendNormal;
  after.mask_enabled = true;
  if (!layer_props_equal(before, after)) tx.apply(make_props_change(layer_id, before, after));
  tx.apply(std::make_unique<BackgroundFlagChange>(layer_id, false, true));
  activate_in_tx(tx, document, layer_id);
  tx.commit();
  return true;
}

bool layer_from_background(DivuzDocument& document, History& history, std::uint64_t layer_id,
                           const std::string& name, std::string* error) {
  if (!require_layered_mode(document, error)) return false;
  PixelLayer* layer = find_pixel_layer(document, layer_id, error);
  if (layer == nullptr) return false;
  if (!layer->background) return refuse(error, "'" + layer->name + "' is not the Background");
  if (!require_no_open_step(history, error)) return false;

  std::optional<Plane8> alpha = Plane8::allocate(layer->bounds.height(), layer->bounds.width(), 255);
  std::optional<Plane16> deep_alpha;
  // A 16-bit twin is made only for a layer with 16-bit planes, with 65535 as its opaque value
  // where the 8-bit plane has 255. Otherwise it stays empty and the check below passes over it.
  if (!layer->deep_planes.empty()) deep_alpha = Plane16::allocate(layer->bounds.height(), layer->bounds.width(), 65535);
  if (!alpha->has_data() || (deep_alpha && !deep_alpha->has_data()))
    return refuse(error, "could not allocate the transparency plane");

  PixelTx tx(history, document, "Layer From Background", error);
  tx.apply(std::make_unique<BackgroundFlagChange>(layer_id, true, false));
  tx.apply(std::make_unique<AlphaPlaneSwapChange>(layer_id, std::move(alpha), std::move(deep_alpha)));
  const LayerProps before = layer_props_of(*layer);
  LayerProps after = before;
  after.name = name.empty() ? "Layer 0" : name;
  // A layer that already has this name gets no property change in the step.
  if (!layer_props_equal(before, after)) tx.apply(make_props_change(layer_id, before, after));
  activate_in_tx(tx, document, layer_id);
  tx.commit();
  return true;
}

}  // namespace photodoc::layer_ops
