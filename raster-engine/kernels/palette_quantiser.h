#pragma once

// Adaptive palettes from the pixels themselves: median cut, Wu, octree and
// the exact set of colours, with median cut as everyone's fallback. Runs on
// the calling thread.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/palette.h"

namespace photodoc::fast {

enum class QuantiserMethod : int { MedianCut = 0, Wu = 1, Octree = 2, Exact = 3 };

// pixels: `count` interleaved pixels of `channels` (1..4) bytes. Builds at
// most `colours` (clamped to 2..256) colours into out; exact gives the
// distinct colours in ascending packed order when they fit, Wu and octree
// apply to three channels. out is left as it was on failure.
bool quantize_palette(const std::uint8_t* pixels, std::int64_t count, unsigned channels, int colours, int method,
                      Palette& out, std::string* error);

}  // namespace photodoc::fast
