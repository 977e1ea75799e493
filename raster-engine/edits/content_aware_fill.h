#pragma once

// Content-Aware Fill: hole pixels made up from their surroundings as a
// smooth inverse-square-distance base plus the detail of the best-matching
// shifted copy of the surroundings. Deterministic: the same planes and hole
// always give the same pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

// `planes` (all bounds-sized) lie at `bounds` in document coordinates;
// `alpha` (may be null) marks pixels that are never sources (alpha 0).
// `hole_mask` covers `hole_rect`, nonzero to fill. `out` receives one
// hole_rect-sized plane per input plane, zero outside the hole.
bool synthesize_fill(const std::vector<const Plane8*>& planes, const Plane8* alpha, const IRect& bounds,
                     const IRect& hole_rect, const Plane8& hole_mask, std::vector<Plane8>& out, std::string* err);

// Fills the selection of the targeted channel at `opacity` (0-255) as one
// step `label`; `grow` first grows a targeted layer mask to the canvas.
bool fill_content_aware(DivuzDocument& document, History& history, std::uint64_t layer_id, EditTarget target,
                        std::int32_t opacity, const std::string& label, std::string* err, bool grow);

}  // namespace photodoc
