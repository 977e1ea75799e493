#pragma once

// A row's RGBA halves read into red, green and blue float arrays, and the
// arrays packed back as opaque RGBA halves. The bits are those of
// half_to_float and float_to_half on every processor.

#include <cstdint>

namespace korvi::raw {

// max(half_to_float(h), 0) of each pixel's first three halves; alpha is not read.
void unpack_rgb_halves(int n, const std::uint16_t* in, float* R, float* G, float* B);

void pack_opaque_halves(int n, const float* R, const float* G, const float* B, std::uint16_t* out);

}  // namespace korvi::raw
