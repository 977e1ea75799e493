#pragma once

// Row arrays of red, green and blue floats packed as opaque RGBA halves,
// each value rounded as float_to_half rounds it (the bits are the same on
// every processor).

#include <cstdint>

namespace korvi::raw {

void pack_opaque_halves(int n, const float* R, const float* G, const float* B, std::uint16_t* out);

}  // namespace korvi::raw
