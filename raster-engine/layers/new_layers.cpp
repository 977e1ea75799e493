/*
 * Builds pixel and adjustment layers and puts them into the document as one History step each, and
 * swaps the parameters of an existing adjustment layer. The creating commands first require a
 * layered mode and no open step, then complete the layer while it is still outside the document,
 * and only then pass it to the shared insertion routines. A failure before that point returns 0
 * and leaves the layer tree as it was. The shorter overloads forward to the longer ones, so the
 * checks exist once.
 */
#include "raster-engine/layers/new_layers.h"

#include <algorithm>

#include <memory>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/layers/layer_routines.h"
#include "raster-engine/layers/layer_tree_queries.h"
#include "raster-engine/selection/selection_commands.h"
#include "raster-engine/selection/selection_state.h"

namespace photodoc::layer_ops {

namespace {

// Pairs an adjustment kind, as stored in the layer, with the name shown for it.
struct AdjustmentName {
  const char* kind;
  const char* name;
};

constexpr AdjustmentName kAdjustmentNames[] = {
    {"levels", "Levels"},
    {"curves", "Curves"},
    {"invert", "Invert"},
    {"hsl-curves", "HSL Curves"},
    {"color-wheels", "Color Wheels"},
    {"color-balance", "Color Balance"},
    {"hue-saturation", "Hue/Saturation"},
    {"brightness-contrast", "Brightness/Contrast"},
    {"selective-color", "Selective Color"},
};

// Equal size is what lets later code index the plane by the layer's bounds without running past
// its end.
bool plane_matches(const Plane8& plane, const IRect& bounds) {
  return plane.has_data() && plane.rows == bounds.height() && plane.cols == bounds.width();
}

}  // namespace

// Compares kinds exactly, including case. The result points to a string literal, so the caller
// must not free it; new_adjustment_layer uses it as a base and gets names such as "Levels 1".
const char* adjustment_default_name(const std::string& kind) {
  for (const AdjustmentName& entry : kAdjustmentNames)
    if (kind == entry.kind) return entry.name;
  return "Adjustment";
}

AdjustmentParams adjustment_params_of(const AdjustmentLayer& layer) { return {layer.adjustment_kind, layer.params}; }

std::uint64_t new_layer(DivuzDocument& document, History& history, const std::string& name, std::uint64_t target,
                        bool transparent, std::string* error) {
  return new_layer(document, history, name, target, transparent, kBlendNormal, 255, error);
}

std::uint64_t new_layer(DivuzDocument& document, History& history, const std::string& name, std::uint64_t target,
                        bool transparent, LayerBlend blend, std::uint8_t opacity, std::string* error) {
  // The first failed check ends the test, so the second does not run after it.
  if (!require_layered_mode(document, error) || !require_no_open_step(history, error)) return 0;
  const std::int32_t channels = document_channels(document);
  auto layer = std::make_unique<PixelLayer>();
  layer->name = name.empty() ? unique_layer_name(document, "Layer") : name;
  layer->blend = blend;
  layer->opacity = opacity;
  // The rectangle is top, left, bottom, right, hence height before width. The last argument makes
  // the layer start transparent (0) or opaque (255).
  if (!layer->allocate_planes({0, 0, document.height, document.width}, channels, true, 0, transparent ? 0 : 255)) {
    set_error(error, "could not allocate the layer planes");
    return 0;
  }
  if (!transparent) fill_planes_white(document, layer->planes);
  // insert_new_layer is given a named pointer to the base type, so ownership moves into one first.
  std::unique_ptr<Layer> owned = std::move(layer);
  return insert_new_layer(document, history, owned, target, "New Layer");
}

std::uint64_t add_pixel_layer(DivuzDocument& document, History& history, const std::string& name,
                              std::vector<Plane8>&& planes, std::optional<Plane8>&& alpha, const IRect& bounds,
                              std::uint64_t target, const std::string& label, std::string* error) {
  // The empty twins never count as fitting, so a 16-bit document promotes the 8-bit planes
  // instead.
  return add_pixel_layer(document, history, name, std::move(planes), std::move(alpha), {}, bounds, target, label,
                         error);
}

// All checks on count and size run before anything is moved, so after such a refusal the caller's
// planes and alpha are still intact. Once the layer has taken them, a failed promotion to 16 bits
// loses them.
std::uint64_t add_pixel_layer(DivuzDocument& document, History& history, const std::string& name,
                              std::vector<Plane8>&& planes, std::optional<Plane8>&& alpha,
                              std::vector<Plane16>&& twins, const IRect& bounds, std::uint64_t target,
                              const std::string& label, std::string* error) {
  if (!require_layered_mode(document, error) || !require_no_open_step(history, error)) return 0;
  if (bounds.empty()) {
    set_error(error, "empty layer bounds");
    return 0;
  }
  // A mode with a fixed plane count demands exactly that many; where the count is not positive,
  // any number from 1 up is accepted.
  const std::int32_t modal = mode_plane_count(document.mode);
  const auto count = static_cast<std::int32_t>(planes.size());
  if (count == 0 || (modal > 0 && count != modal)) {
    set_error(error, std::string("wrong number of colour planes for a ") + mode_name(document.mode) + " document");
    return 0;
  }
  for (const Plane8& plane : planes) {
    if (!plane_matches(plane, bounds)) {
      set_error(error, "colour plane size does not match the bounds");
      return 0;
    }
  }
  if (alpha && !plane_matches(*alpha, bounds)) {
    set_error(error, "alpha plane size does not match the bounds");
    return 0;
  }
  auto layer = std::make_unique<PixelLayer>();
  layer->name = name.empty() ? unique_layer_name(document, "Layer") : name;
  layer->bounds = bounds;
  layer->planes = std::move(planes);
  layer->alpha = std::move(alpha);
  // Twins are used only for a layer without alpha, one per plane and each of the layer's size. The
  // count is compared with layer->planes because `planes` was moved from above.
  const bool twins_fit = !twins.empty() && !layer->alpha && twins.size() == layer->planes.size() &&
                         std::all_of(twins.begin(), twins.end(), [&](const Plane16& t) {
                           return t.has_data() && t.rows == bounds.height() && t.cols == bounds.width();
                         });
  // In a 16-bit document the second branch is reached only when the twins do not fit. At any other
  // depth neither branch runs and the twins are ignored.
  if (document.depth == 16 && twins_fit) {
    layer->deep_planes = std::move(twins);
    layer->refresh_plane_cache();
  } else if (document.depth == 16 && !layer->promote_to_deep()) {
    set_error(error, "could not allocate the 16-bit planes of the new layer");
    return 0;
  }
  std::unique_ptr<Layer> owned = std::move(layer);
  return insert_new_layer(document, history, owned, target, label);
}

std::uint64_t new_adjustment_layer(DivuzDocument& document, History& history, const std::string& kind,
                                   const std::vector<std::uint8_t>& params, const std::string& name,
                                   std::uint64_t target, const std::string& label, std::string* error) {
  if (!require_layered_mode(document, error) || !require_no_open_step(history, error)) return 0;
  auto layer = std::make_unique<AdjustmentLayer>();
  layer->adjustment_kind = kind;
  layer->params = params;
  layer->name = name.empty() ? unique_layer_name(document, adjustment_default_name(kind)) : name;
  // Remembered for the step below, which must drop the selection exactly when it was turned into a
  // mask.
  const bool masked = !document.selection.bounds.empty();
  if (masked) {
    LayerMask mask;
    if (!selection_to_plane(document.selection, document.height, document.width, mask.plane)) {
      set_error(error, "could not allocate the mask plane");
      return 0;
    }
    // Must be the same canvas rectangle whose height and width the mask plane was made with.
    mask.bounds = {0, 0, document.height, document.width};
    mask.enabled = true;
    mask.linked = true;
    mask.default_value = 0;
    layer->mask = std::move(mask);
  }
  std::uint64_t parent = 0;
  std::int32_t index = -1;
  insertion_point(document, target, parent, index);

  // Clearing the selection inside the insertion's own transaction makes one undo bring back the
  // selection and remove the layer together.
  return insert_layer_step(document, history, std::move(layer), parent, index, label, [&](PixelTx& tx) {
    if (masked) selection_ops::store_selection_in_tx(tx, document, Selection{});
  });
}

// The layer, its kind and the open step are checked before the comparison, so even a call that
// would change nothing fails while a step is open.
bool update_adjustment_layer(DivuzDocument& document, History& history, std::uint64_t id, const std::string& kind,
                             const std::vector<std::uint8_t>& params, const std::string& label, std::string* error) {
  Layer* layer = require_layer(document, id, error);
  if (layer == nullptr) return false;
  if (layer->kind() != kAdjustmentLayer) {
    set_error(error, "that layer is not an adjustment layer");
    return false;
  }
  if (!require_no_open_step(history, error)) return false;
  AdjustmentParams before = adjustment_params_of(static_cast<const AdjustmentLayer&>(*layer));
  // An empty kind keeps the old one, but params always replace: an empty vector clears them.
  AdjustmentParams after{kind.empty() ? before.kind : kind, params};
  if (after.kind == before.kind && after.params == before.params) return true;
  PixelTx tx(history, document, label);
  // Both states are moved into the change, which needs them for undo and redo; they must not be
  // read after this.
  tx.apply(std::make_unique<AdjustmentParamsChange>(id, std::move(before), std::move(after)));
  tx.commit();
  return true;
}

}  // namespace photodoc::layer_ops
