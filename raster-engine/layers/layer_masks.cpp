/*
 * Adds, deletes and applies a layer's raster mask and flips its enabled and linked flags. Each
 * operation finishes its checks and its own plane allocations before it changes the layer, so a
 * refusal needs no cleanup. Adding, deleting and applying replace the whole optional mask and hand
 * the old one to the open PixelTx as an undo record; applying also records the alpha it scales.
 * The two flag setters instead edit a copy of the layer's properties and pass it to
 * apply_layer_props.
 */
#include "raster-engine/layers/layer_masks.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/history/alpha_plane_swap_change.h"
#include "raster-engine/history/mask_swap_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/layers/layer_merging.h"
#include "raster-engine/layers/layer_routines.h"

namespace photodoc::layer_ops {

namespace {

std::string no_mask_sentence(const Layer& layer) { return "'" + layer.name + "' has no layer mask"; }

// The layer when it exists and has a mask.
Layer* layer_with_mask(DivuzDocument& document, std::uint64_t id, std::string* error) {
  Layer* layer = require_layer(document, id, error);
  if (layer == nullptr) return nullptr;
  if (!layer->mask) {
    set_error(error, no_mask_sentence(*layer));
    return nullptr;
  }
  return layer;
}

// Swaps `replacement` onto the layer and hands the old mask to the step.
void swap_in_mask(PixelTx& tx, Layer& layer, std::optional<LayerMask> replacement) {
  // Moving out of an optional leaves it engaged, so it is the assignment on the next line, not
  // this move, that leaves the layer without a mask when the replacement is empty.
  std::optional<LayerMask> old = std::move(layer.mask);
  layer.mask = std::move(replacement);
  tx.add(std::make_unique<MaskSwapChange>(layer.id, std::move(old)));
}

// Scales `alpha` (the layer's own plane over `bounds`, 8 or 16 bits) by the
// mask, rounding to nearest.
template <class Plane>
void scale_alpha_by_mask(Plane& alpha, const IRect& bounds, const LayerMask& mask) {
  // Each worker writes its own rows and only reads the mask, so the rows need no locking.
  platform::parallel_for(0, alpha.rows, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      auto* row = alpha.row(y);
      for (std::int32_t x = 0; x < alpha.cols; ++x) {
        // The mask is read in document coordinates while the plane starts at 0, so the layer's top
        // left corner is added. Without it, a layer away from the origin would take the wrong part
        // of the mask.
        const std::uint32_t m = mask.value_at(bounds.top + y, bounds.left + x);
        // Adding 127 before the division rounds to nearest: alpha 200 under mask 128 gives 25727 /
        // 255 = 100. Full alpha of 255 turns into exactly the mask value. At 16 bits the largest
        // sum is 65535 * 255 + 127 = 16711552, which fits in 32 bits.
        row[x] = static_cast<std::remove_reference_t<decltype(row[x])>>((row[x] * m + 127) / 255);
      }
    }
  }, 16);
}

}  // namespace

bool add_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t init,
              std::string* error) {
  if (!require_layered_mode(document, error)) return false;
  Layer* layer = require_layer(document, layer_id, error);
  if (layer == nullptr) return false;
  if (is_background_layer(*layer))
    return refuse(error, "the Background cannot have a layer mask; convert it to a layer first");
  if (layer->locked) return refuse(error, "a locked layer cannot take a mask");
  if (init < kRevealAll || init > kHideSelection) init = kRevealAll;
  const bool from_selection = init == kRevealSelection || init == kHideSelection;
  if (from_selection && document.selection_bounds().empty()) return refuse(error, "no selection");
  if (!require_no_open_step(history, error)) return false;

  // The fill is what unselected pixels get, because the loop below writes inside the selection's
  // bounds only: 0 when the selection is revealed, 255 when it is hidden.
  const std::uint8_t fill = (init == kRevealAll || init == kHideSelection) ? 255 : 0;
  LayerMask mask;
  mask.plane = Plane8::allocate(document.height, document.width, fill);
  if (!mask.plane.has_data()) return refuse(error, "could not allocate the mask plane");
  mask.bounds = {0, 0, document.height, document.width};
  mask.default_value = fill;
  if (from_selection) {
    // Clipping to the canvas keeps the row writes inside the plane. The mask starts at 0, 0, so
    // document coordinates index it directly.
    const IRect area = intersect(document.selection_bounds(), mask.bounds);
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
      std::uint8_t* row = mask.plane.row(y);
      for (std::int32_t x = area.left; x < area.right; ++x) {
        const std::uint8_t s = document.selection_value_at(y, x);
        // A partly selected pixel keeps its softness: a selection value of 200 gives 200 when
        // revealing and 55 when hiding.
        row[x] = init == kRevealSelection ? s : static_cast<std::uint8_t>(255 - s);
      }
    }
  }
  if (layer->mask) {
    const LayerMask& old = *layer->mask;
    platform::parallel_for(0, document.height, [&](int begin, int end) {
      for (int y = begin; y < end; ++y) {
        std::uint8_t* row = mask.plane.row(y);
        // The old mask may have other bounds than the canvas, so it is read through value_at and
        // not row by row. Values of 200 and 90 leave 90.
        for (std::int32_t x = 0; x < document.width; ++x) row[x] = std::min(row[x], old.value_at(y, x));
      }
    }, 16);
    // The defaults are intersected like the pixels: 0 and 255 give 0.
    mask.default_value = std::min(mask.default_value, old.default_value);
    mask.enabled = old.enabled;
    mask.linked = old.linked;
  }

  PixelTx tx(history, document, "Add Layer Mask");
  swap_in_mask(tx, *layer, std::move(mask));
  tx.commit();
  return true;
}

bool delete_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* error) {
  Layer* layer = layer_with_mask(document, layer_id, error);
  if (layer == nullptr || !require_no_open_step(history, error)) return false;
  PixelTx tx(history, document, "Delete Layer Mask");
  swap_in_mask(tx, *layer, std::nullopt);
  tx.commit();
  return true;
}

bool apply_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* error) {
  PixelLayer* found = find_pixel_layer(document, layer_id, error);
  if (found == nullptr) return false;
  PixelLayer& layer = *found;
  if (!layer.mask) return refuse(error, no_mask_sentence(layer));
  if (layer.background) return refuse(error, "the Background has no layer mask");
  if (layer.locked) return refuse(error, "a locked layer cannot be changed");
  if (!require_no_open_step(history, error)) return false;

  const bool has_alpha = layer.alpha && layer.alpha->has_data();
  // Made before the step opens, so running out of memory is a plain refusal with nothing to roll
  // back.
  std::optional<Plane8> fresh;
  if (!has_alpha) {
    fresh = Plane8::allocate(layer.bounds.height(), layer.bounds.width(), 255);
    if (!fresh->has_data()) return refuse(error, "could not allocate the transparency plane");
  }

  PixelTx tx(history, document, "Apply Layer Mask");
  if (fresh) {
    // Alpha made from 255 is exact at 8 bits; the History widens its twin.
    scale_alpha_by_mask(*fresh, layer.bounds, *layer.mask);
    std::optional<Plane8> old = std::move(layer.alpha);
    std::optional<Plane16> old_deep = std::move(layer.deep_alpha);
    layer.alpha = std::move(fresh);
    layer.deep_alpha.reset();
    // The step takes over both old planes, as the layer now holds the fresh one and no 16-bit
    // twin.
    tx.add(std::make_unique<AlphaPlaneSwapChange>(layer.id, std::move(old), std::move(old_deep)));
  } else {
    // This has to come before the scaling, which overwrites the alpha in place.
    tx.touch_plane_rect(layer.id, make_edit_target(kAlphaPlaneTarget), layer.bounds);
    if (document.depth == 16 && layer.deep_alpha && layer.deep_alpha->has_data() &&
        layer.deep_planes_consistent()) {
      // With usable twins the 16-bit alpha is scaled and the 8-bit one derived from it. Scaling
      // the two separately would round them separately.
      scale_alpha_by_mask(*layer.deep_alpha, layer.bounds, *layer.mask);
      layer.proxy_from_deep({0, 0, layer.bounds.height(), layer.bounds.width()});
      tx.deep_written = true;
    } else {
      scale_alpha_by_mask(*layer.alpha, layer.bounds, *layer.mask);
    }
  }
  // The mask goes last, because both branches above still read it.
  swap_in_mask(tx, layer, std::nullopt);
  tx.mark_dirty(layer.id, layer.bounds);
  tx.commit();
  return true;
}

bool enable_mask(DivuzDocument& document, History& history, std::uint64_t layer_id, bool enabled,
                 std::string* error) {
  Layer* layer = layer_with_mask(document, layer_id, error);
  if (layer == nullptr || !require_no_open_step(history, error)) return false;
  // Starting from a copy of the current properties leaves the others as they are.
  LayerProps wanted = layer_props_of(*layer);
  wanted.mask_enabled = enabled;
  apply_layer_props(document, history, *layer, wanted, enabled ? "Enable Layer Mask" : "Disable Layer Mask");
  return true;
}

bool set_mask_linked(DivuzDocument& document, History& history, std::uint64_t layer_id, bool linked,
                     std::string* error) {
  Layer* layer = layer_with_mask(document, layer_id, error);
  if (layer == nullptr) return false;
  if (layer->locked) return refuse(error, "a locked layer cannot be changed");
  if (!require_no_open_step(history, error)) return false;
  LayerProps wanted = layer_props_of(*layer);
  wanted.mask_linked = linked;
  apply_layer_props(document, history, *layer, wanted, linked ? "Link Layer Mask" : "Unlink Layer Mask");
  return true;
}

}  // namespace photodoc::layer_ops
