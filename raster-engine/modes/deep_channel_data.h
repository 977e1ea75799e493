#pragma once

// Whole channels at 16 bits for Split Channels and Merge Channels: one
// channel read out at canvas size, and supplied planes written into the
// Background. Canvas-size data is height × width values, rows back to back;
// an 8-bit value v stands for v × 257. Neither opens a History step.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// Channel 0 … n − 1: colour plane of `layer` from its 16-bit twins, placed
// at the layer's offset (zeros where it does not cover the canvas); n + k:
// alpha channel k of the document, its bytes × 257. Empty when the canvas
// has no size, the channel does not exist or holds no data, or a colour
// channel is asked of a layer without twins.
std::vector<std::uint16_t> channel_values16(const DivuzDocument& doc, const PixelLayer& layer, int channel);

// Writes one canvas-size plane per colour plane of the Background into its
// 16-bit twins (converting the document to 16 bits first when it is 8-bit),
// remakes its 8-bit planes from them, then validates the document. Stops at
// the first failed check with its sentence; what was done before stays.
bool set_background_deep_planes(DivuzDocument& doc, const std::vector<std::vector<std::uint16_t>>& planes,
                                std::string* error);

}  // namespace photodoc
