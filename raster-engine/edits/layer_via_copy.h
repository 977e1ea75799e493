#pragma once

// Layer Via Copy, Layer Via Cut and Clear over the selection of one pixel
// layer, each one History step, and the moving of the selection by a pixel
// offset that they share with the moves of selected pixels. On failure the
// document and the History are as before.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

// Lifts the selected pixels of the layer into a new layer directly above it
// ("Layer Via Copy"; with `cut` "Layer Via Cut", which also clears them).
// With an offset (dx columns, dy rows) the new layer and the selection move
// by it. `fill` as for clear_selected_pixels. The new layer's id, 0 on
// failure.
std::uint64_t layer_via_copy(DivuzDocument& document, History& history, std::uint64_t layer_id, std::int32_t dx,
                             std::int32_t dy, bool cut, std::string* error,
                             const std::vector<std::uint8_t>* fill = nullptr);

// Clears the selected pixels of an unlocked layer as one step "Clear".
bool clear_selection(DivuzDocument& document, History& history, std::uint64_t layer_id, std::string* error,
                     const std::vector<std::uint8_t>* fill = nullptr);

// Inside the open step: moves the selection by (dy rows, dx columns), cut
// to the canvas; moved wholly off it, nothing stays selected. A mask is
// cropped to the new bounds. False, selection unchanged and "<label>:
// selection mask allocation failed", when the crop cannot be allocated.
bool offset_selection_in_tx(PixelTx& tx, DivuzDocument& document, std::int32_t dx, std::int32_t dy,
                            const std::string& label, std::string* error);

}  // namespace photodoc
