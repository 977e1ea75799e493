#pragma once

// Hue/Saturation: rotates hue, scales saturation and lightens or darkens in
// HSL, for every colour (the master settings) or for six hue ranges; in
// colorize mode every pixel takes one hue and saturation and keeps its
// lightness. RGB documents (in floats on the twins of 16-bit documents) and
// Indexed documents (the colour table); one History step "Hue/Saturation".

#include <cstddef>
#include <cstdint>
#include <string>

#include "raster-engine/adjustments/hue_saturation_fn.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/raster_history.h"

namespace photodoc::pixel_ops {

// The master settings, colorize and the range_* settings of the six hue
// ranges (the dialog's bands).
using HueSaturationParams = fast::HueSatSpec;

// Identity settings add no step. Fails with "Hue/Saturation is available for
// RGB and Indexed documents" or the sentences of the function roads.
bool hue_saturation(DivuzDocument& document, History& history, std::uint64_t layer_id,
                    const HueSaturationParams& params, std::string* err = nullptr);

// Colorize off and every value 0.
bool hue_saturation_is_identity(const HueSaturationParams& params);
// False with colorize; otherwise true when any range value is not 0.
bool hue_saturation_has_band_edits(const HueSaturationParams& params);

// The 8-bit operation on n pixels of three rows in place.
void hue_saturation_row_fn(const HueSaturationParams& params, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                           std::size_t n);

}  // namespace photodoc::pixel_ops
