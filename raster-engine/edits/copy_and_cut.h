#pragma once

// Copy, Copy Merged and Cut of selected pixels into a Clipboard record, the
// clearing of selected pixels, and how selection-based edits find their
// layer. The routines fill the record they are given, and only on success.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/edits/clipboard.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc {

// Draws `layer_ids` (bottom first) over the backdrop in the planes and
// alpha, all rect-sized; the facade's compositor plugs in here.
using CompositeFn = std::function<bool(const DivuzDocument&, const std::vector<std::uint64_t>&, const IRect&,
                                       std::vector<Plane8>&, std::optional<Plane8>&)>;

// The pixel layer with colour planes that `layer_id` names, else null with
// "layer <id> does not exist", "'<name>' is not a pixel layer" or
// "'<name>' has no colour planes"; for editing also "'<name>' is locked"
// when `check_lock` is set.
PixelLayer* pixel_layer_for_read(DivuzDocument& document, std::uint64_t layer_id, std::string* error);
PixelLayer* pixel_layer_for_edit(DivuzDocument& document, std::uint64_t layer_id, std::string* error,
                                 bool check_lock);

// Copy: the layer's pixels under the selection, their opacity the selection
// coverage times the layer's alpha. Copy Merged (`merged`; the id is
// ignored): the visible root layers composited over the canvas part of the
// selection, by `composite` or else the plain layer compositing. In 16-bit
// documents a layer copy also carries the 16-bit samples.
bool copy_selection(DivuzDocument& document, std::uint64_t layer_id, Clipboard& out, bool merged,
                    std::string* error, const CompositeFn& composite = {});

// Clears the selected pixels of the layer: lowers the alpha of a layer that
// has one, else blends each plane toward `fill` (one byte a plane, bytes
// after the fourth taking the fourth; null: the mode's white). Records the
// touched tiles in `step` when given. Returns the area cleared.
IRect clear_selected_pixels(DivuzDocument& document, PixelTx* step, PixelLayer& layer,
                            const std::vector<std::uint8_t>* fill);

// The byte clear_selected_pixels blends plane `plane` toward.
std::uint8_t clear_fill_byte(const DivuzDocument& document, const std::vector<std::uint8_t>* fill, std::size_t plane);

// Copy then clear, as one step "Cut" on an unlocked layer.
bool cut_selection(DivuzDocument& document, History& history, std::uint64_t layer_id, Clipboard& out,
                   std::string* error, const std::vector<std::uint8_t>* fill = nullptr);

// A new plane holding `rect` (source coordinates) of the source, zero where
// the rect leaves it; false when it cannot be allocated.
bool crop_plane(const Plane8& source, const IRect& rect, Plane8& out);

}  // namespace photodoc
