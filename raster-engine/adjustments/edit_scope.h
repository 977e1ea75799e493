#pragma once

// What a direct adjustment edits: the pixel layer, its planes, and the part
// of it the selection lets through. Every road of the adjustments starts
// here; the sentences are the ones their callers show.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

// The plane a single-channel tonal adjustment uses for a negative channel:
// 0 for Bitmap, Grayscale and Lab (lightness); -1 (every plane) otherwise.
std::int32_t tonal_plane_for_mode(Mode mode);

}  // namespace photodoc

namespace photodoc::pixel_ops {

// `rect` is in document coordinates. `whole`: the rectangle may be rewritten
// without looking at the selection mask. `empty`: nothing to edit.
struct EditScope {
  IRect rect;
  bool whole = true;
  bool empty = false;
};

// The pixel layer with `layer_id`; null with "layer not found", "the layer is
// not a pixel layer" or "the layer has no colour planes".
PixelLayer* resolve_pixel_layer(DivuzDocument& document, std::uint64_t layer_id, std::string* err = nullptr);
const PixelLayer* resolve_pixel_layer(const DivuzDocument& document, std::uint64_t layer_id,
                                      std::string* err = nullptr);

// channel < 0: every colour plane in order; else {channel}, failing with
// "channel index out of range" at or beyond the plane count.
bool channel_list(const PixelLayer& layer, std::int32_t channel, std::vector<std::int32_t>* out,
                  std::string* err = nullptr);

// The edit scope of `layer` under the document's selection.
EditScope selection_scope(const DivuzDocument& document, const PixelLayer& layer);

// The selection an edit of `scope` blends its result by (for the undo to
// save only the tiles it selects something of), or null when it rewrites
// the rectangle whole.
const Selection* blend_coverage(const DivuzDocument& document, const EditScope& scope);

// False with "a History step is already open" while a step is open.
bool history_is_free(const History& history, std::string* err);

// True when the selection has a coverage mask with data.
bool selection_has_mask(const Selection& selection);

// The selection mask row under document row `y`, starting at document
// column `x`; the caller keeps (x, y) inside the selection's bounds.
const std::uint8_t* selection_mask_at(const Selection& selection, std::int32_t y, std::int32_t x);

}  // namespace photodoc::pixel_ops
