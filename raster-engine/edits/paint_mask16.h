#pragma once

// The fill tools' coverage narrowed to the selection, and painting through
// the 16-bit twins of a pixel layer so that a fill or ramp in a 16-bit
// document keeps its full precision.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/pixel_tx.h"

namespace photodoc {

// What to paint, borrowed for the call; exactly one is set. A solid colour
// (one value per colour plane, an 8-bit byte v given as v × 257), or one
// list per colour plane holding rect-sized values row after row from the
// painted rect's top-left corner.
struct PaintSource16 {
  const std::uint16_t* color = nullptr;
  const std::vector<std::vector<std::uint16_t>>* planes = nullptr;
};

// Weights the rect-sized `mask` by the selection's coverage; leaves it
// alone without a selection. False with "coverage allocation failed".
bool mask_by_selection(const DivuzDocument& doc, const IRect& rect, Plane8& mask, std::string* error);

// True when a paint into `layer` goes through its 16-bit twins: a 16-bit
// document that is neither Bitmap nor Indexed, complete consistent twins,
// and an alpha twin wherever the layer has alpha.
bool paints_deep(const DivuzDocument& doc, const PixelLayer& layer);

// The 16-bit counterpart of paint_mask_impl, inside the caller's open step:
// writes the twins over rect ∩ bounds, rebuilds the 8-bit planes from them
// and sets the step's deep_written. Returns the area written, empty when no
// pixel was (opacity × coverage below 128 everywhere) or the inputs do not fit.
IRect paint_mask_impl16(const DivuzDocument& doc, PixelTx& tx, PixelLayer& layer, const IRect& rect,
                        const Plane8* coverage, const PaintSource16& source, int opacity, int mode);

}  // namespace photodoc
