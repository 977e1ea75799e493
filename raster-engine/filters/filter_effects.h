#pragma once

// Filter effects: a pixel layer's filters kept as a list and rendered afresh
// over copies of its planes each time the layer is drawn. The result may
// cover more than the layer (a blur spreads past a transparent edge); the
// document is only read.
//
// Runs on the caller's thread; kernels spread over the worker pool. The
// host renderer is installed once at start-up on the main thread and read
// without a lock afterwards.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/filter_effect.h"

namespace photodoc::filters {

// Renders an effect whose id begins with "host:" in place over the working
// planes of `rect` (document coordinates); must keep their number and size.
using HostEffectRenderer =
    std::function<bool(const FilterEffect& effect, const DivuzDocument& doc, std::uint64_t layer_id,
                       const IRect& rect, std::vector<Plane8>& planes, std::optional<Plane8>& alpha,
                       std::string* error)>;

// Replaces the process-wide host renderer (the old one is destroyed first);
// an empty function removes it.
void set_host_effect_renderer(HostEffectRenderer renderer);

// `effects` in the order they run (null entries skipped). `mask`, when of
// the layer's size, scales coverage (rounded corners). On true `planes`
// holds one plane per colour plane of the layer and `alpha` the coverage
// when the layer has alpha or a mask was applied, all covering `*out_rect`
// (document coordinates). On false `planes` is empty and `error` says why.
// Disabled entries, empty ids, ids the catalogue lacks and an Offset by 0, 0
// are skipped. A host effect that could not render (no renderer, or its
// renderer failed) leaves the planes as they were; its id and the reason go
// to `host_failure` when given, so a caller that must not show a wrong
// picture (export, flatten) can refuse.
bool render_filter_effects(const DivuzDocument& doc, const PixelLayer& layer,
                           const std::vector<const FilterEffect*>& effects, const Plane8* mask,
                           std::vector<Plane8>& planes, std::optional<Plane8>& alpha, IRect* out_rect,
                           std::string* host_failure, std::string* error);
bool render_filter_effects(const DivuzDocument& doc, const PixelLayer& layer,
                           const std::vector<const FilterEffect*>& effects, const Plane8* mask,
                           std::vector<Plane8>& planes, std::optional<Plane8>& alpha, IRect* out_rect,
                           std::string* error);

// The 16-bit road of a 16-bit document, whose twins the effects then run
// on; results are the high bytes. render_filter_effects takes it by itself
// when every enabled effect has a 16-bit kernel and none is a host effect.
bool render_filter_effects_deep(const DivuzDocument& doc, const PixelLayer& layer,
                                const std::vector<const FilterEffect*>& effects, const Plane8* mask,
                                std::vector<Plane8>& planes, std::optional<Plane8>& alpha, IRect* out_rect,
                                std::string* error);

// Which road render_filter_effects takes: true for the 16-bit twins.
bool filter_effects_use_deep_road(const DivuzDocument& doc, const PixelLayer& layer,
                                  const std::vector<const FilterEffect*>& effects);

}  // namespace photodoc::filters
