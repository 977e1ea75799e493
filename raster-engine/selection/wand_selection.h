#pragma once

// Colour-based selection on a document: Magic Wand at a point, Grow
// (similar pixels connected to the selection) and Similar (anywhere in the
// layer), each one History step. The colour matching is the magic-wand
// kernel; here the layer and planes are chosen, the seed built and the
// result combined into the selection. Main thread.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/mode.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/selection/selection_state.h"

namespace photodoc {

// 3 in an RGB document whose layer has at least 3 colour planes, else 1
// (only the first plane decides: cyan in CMYK, lightness in Lab).
std::int32_t wand_channel_count(Mode mode, std::int32_t plane_count);

// The seed-point front end (the Paint Bucket's too): `planes` holds `count`
// equal-sized planes; the seed and the result are in plane coordinates.
// `out_rect` is zeroed first; a non-empty region sets it to the region's
// bounds and `out_plane` to its coverage cropped to them; an empty region
// leaves `out_plane` alone. False with "magic wand: no planes", "magic
// wand: the planes differ in size", "magic wand: the seed lies outside the
// planes", "magic wand: mask allocation failed" or a kernel sentence.
bool wand_region(const Plane8* const* planes, std::int32_t count, std::int32_t seed_row, std::int32_t seed_col,
                 std::int32_t sample_radius, std::int32_t tolerance, bool contiguous, bool anti_alias,
                 IRect& out_rect, Plane8& out_plane, std::string* error);

// The layer-sized coverage `plane` (consumed) as a document selection
// clipped to the canvas; empty when `region` is empty.
Selection layer_mask_to_selection(Plane8 plane, const IRect& region, const IRect& layer_bounds,
                                  const IRect& canvas);

namespace selection_ops {

// The active layer when it holds pixels; the Background when no layer is
// active. Null with "no active pixel layer" or "the active layer has no
// colour planes".
PixelLayer* wand_source_layer(DivuzDocument& document, std::string* error);

// Step "Magic Wand" at document (row, column). False with "magic wand:
// point outside the active layer", "magic wand: the seed lies outside the
// layer" or the layer's or kernel's sentence.
bool select_wand(DivuzDocument& document, History& history, std::int32_t row, std::int32_t column,
                 std::int32_t tolerance, bool contiguous, CombineMode mode, bool anti_alias, std::string* error,
                 std::int32_t sample_radius = 0);
// Steps "Grow" and "Similar": the selection plus the pixels whose colour
// lies within the tolerance of the selected pixels' colours (10 % trimmed
// at each end). False with "<label>: no selection" or "<label>: the
// selection does not touch the active layer".
bool grow(DivuzDocument& document, History& history, std::int32_t tolerance, bool anti_alias, std::string* error);
bool similar(DivuzDocument& document, History& history, std::int32_t tolerance, bool anti_alias,
             std::string* error);
bool grow_similar(DivuzDocument& document, History& history, std::int32_t tolerance, bool anti_alias,
                  bool contiguous, std::string* error);

}  // namespace selection_ops

}  // namespace photodoc
