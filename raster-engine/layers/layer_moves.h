#pragma once

// Moving a layer, or its unlinked mask, by whole pixels: only bounds move,
// never pixel data. Main thread only.

#include <cstdint>
#include <string>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc {

namespace layer_ops {

// One step "Move" of a pixel layer or smart object; dx moves columns, dy
// rows. A linked mask moves along. A zero move records nothing.
bool move_layer_by(DivuzDocument& document, History& history, std::uint64_t layer_id, int dx, int dy,
                   std::string* error);
// The pixel-layer move inside the caller's open step; neither opens nor
// commits it.
bool move_layer(DivuzDocument& document, PixelTx& tx, std::uint64_t layer_id, int dx, int dy, std::string* error);
// One step "Move" of an unlinked layer mask alone.
bool move_mask_by(DivuzDocument& document, History& history, std::uint64_t layer_id, int dx, int dy,
                  std::string* error);

}  // namespace layer_ops

// The Shift-drag rule: the drag vector becomes horizontal, vertical or a
// 45° diagonal, whichever lies within 22.5° of it.
void constrain_45(double* dx, double* dy, bool constrain);

}  // namespace photodoc
