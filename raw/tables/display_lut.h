#pragma once

// The host's display look-up table over the preview: a lattice of N x N x N
// RGB floats (red index fastest, then green, then blue) sampled from the
// host document's display transform, applied trilinearly so that the
// preview looks as the develop will look in that document.

#include <cstddef>
#include <cstdint>

namespace korvi::raw {

inline constexpr int kHeskDisplayLUTMinSize = 2;
inline constexpr int kHeskDisplayLUTMaxSize = 128;

// Straight 8-bit RGBA rows `stride` bytes apart, filtered in place; alpha
// stays. Values are clamped to 0..1 before and after the lookup. Rows run
// in bands on the worker pool.
void HeskApplyDisplayLUT(std::uint8_t* rgba, int width, int height, std::size_t stride, const float* lattice, int n);

}  // namespace korvi::raw
