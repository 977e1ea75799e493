#pragma once

// The plain compositing of layers into 8-bit planes that merging, Copy
// Merged, the flat composites of saves and the facade's compositor for modes
// other than Grayscale and RGB use: every layer drawn Normal over a
// straight-alpha backdrop, adjustment layers on the document's channels
// through the planes filter the application's hook gives them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// What a layer covers: a pixel layer's bounds, a smart object's placement
// bounds, a group's union of its content (hidden layers too); empty for an
// adjustment layer.
IRect layer_extent(const Layer& layer);

}  // namespace photodoc

namespace photodoc::layer_ops {

// Draws the layers `layer_ids` (bottom first, found anywhere in the tree)
// over the backdrop the caller put into `planes` (one per colour channel)
// and `alpha` (absent: opaque), all exactly `rect`-sized; `rect` is in
// document pixels. Hidden layers and a group's hidden content draw nothing;
// a pixel layer whose plane count differs from the planes' is skipped.
//
// False, nothing written, for an empty rect or planes of the wrong size. An
// id that names no layer ends the call with false, the layers before it
// drawn. An adjustment layer changes what is under it by its mask and
// opacity, keeping the backdrop's alpha where it shows fully, as a copy of
// the layers below changed by its command and drawn with that mask and
// opacity would. Layers this rule would misdraw or drop refuse the whole
// call before anything is drawn, with a sentence naming the layer: a blend
// mode other than Normal (a group passing through counts as Normal),
// clipping, filter effects, a smart object, or an adjustment layer without a
// planes filter for the document's mode, that would show in `rect`.
bool composite_into(const DivuzDocument& document, const std::vector<std::uint64_t>& layer_ids, const IRect& rect,
                    std::vector<Plane8>& planes, std::optional<Plane8>& alpha, std::string* error = nullptr);

// Whether composite_into would draw `layer_ids` inside `rect` over
// `plane_count` planes; false with its sentence where it would refuse or an
// id names no layer. Nothing is drawn.
bool composite_would_draw(const DivuzDocument& document, const std::vector<std::uint64_t>& layer_ids,
                          const IRect& rect, std::size_t plane_count, std::string* error = nullptr);

// The same rule on 16-bit planes, drawing pixel layers from their twins.
// Refuses, with a sentence naming the layer, everything composite_into
// refuses and also adjustment layers, layer effects, Blend If, a fill opacity below 100% and a
// pixel layer without twins; nothing is drawn then.
bool composite_deep_into(const DivuzDocument& document, const std::vector<std::uint64_t>& layer_ids,
                         const IRect& rect, std::vector<Plane16>& planes, std::optional<Plane16>& alpha,
                         std::string* error = nullptr);

}  // namespace photodoc::layer_ops
