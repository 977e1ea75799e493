#pragma once

// Commands that bring a new layer into a document, each one History step
// that also makes the layer active: New Layer, a pixel layer from planes
// the caller filled, an adjustment layer; and the change of an adjustment
// layer's parameters.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/adjustment_params_change.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::layer_ops {

// A canvas-sized pixel layer named `name` (empty: "Layer n"), transparent or
// opaque white, at the insertion point of `target` (0: the active layer).
// Step "New Layer". Returns the id, 0 on failure.
std::uint64_t new_layer(DivuzDocument& document, History& history, const std::string& name, std::uint64_t target,
                        bool transparent, std::string* error);
// The same with the layer's blend mode and opacity set before it is
// inserted, so that they are part of the step and observers see them.
std::uint64_t new_layer(DivuzDocument& document, History& history, const std::string& name, std::uint64_t target,
                        bool transparent, LayerBlend blend, std::uint8_t opacity, std::string* error);

// A pixel layer over `bounds` taking `planes` and `alpha` (moved in; absent
// alpha: opaque). Step `label`.
std::uint64_t add_pixel_layer(DivuzDocument& document, History& history, const std::string& name,
                              std::vector<Plane8>&& planes, std::optional<Plane8>&& alpha, const IRect& bounds,
                              std::uint64_t target, const std::string& label, std::string* error);
// The same with the colour planes' 16-bit twins computed by the caller, so a
// 16-bit document keeps the precision the 8-bit planes lost. Twins that do
// not fit the planes (or a layer with alpha) fall back to promoting them.
std::uint64_t add_pixel_layer(DivuzDocument& document, History& history, const std::string& name,
                              std::vector<Plane8>&& planes, std::optional<Plane8>&& alpha,
                              std::vector<Plane16>&& twins, const IRect& bounds, std::uint64_t target,
                              const std::string& label, std::string* error);

// An adjustment layer of `kind` with a copy of `params`, named `name` or the
// kind's default name. A selection becomes its mask and is dropped in the
// same step. Step `label`.
std::uint64_t new_adjustment_layer(DivuzDocument& document, History& history, const std::string& kind,
                                   const std::vector<std::uint8_t>& params, const std::string& name,
                                   std::uint64_t target, const std::string& label, std::string* error);

// New parameters (and kind, unless `kind` is empty) for an adjustment
// layer; true without a step when nothing changes.
bool update_adjustment_layer(DivuzDocument& document, History& history, std::uint64_t id, const std::string& kind,
                             const std::vector<std::uint8_t>& params, const std::string& label, std::string* error);

AdjustmentParams adjustment_params_of(const AdjustmentLayer& layer);

// The name a new adjustment layer of `kind` starts from ("Levels", ...;
// "Adjustment" for a kind outside the catalogue).
const char* adjustment_default_name(const std::string& kind);

}  // namespace photodoc::layer_ops
