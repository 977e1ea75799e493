#pragma once

// Generators that fill memory with procedural values instead of filtering
// pixels: octave noise mapped onto a byte range, and a square, tileable
// blue-noise threshold matrix built by void and cluster.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/kernels/noise_basis.h"

namespace photodoc::fast {

// One byte per pixel of rect into destination (rect-relative), the noise
// evaluated at absolute pixel centres and mapped linearly from -1..1 onto
// lo..hi (lo above hi inverts it).
bool noise_plane_u8(const View8& destination, const IRect& rect, const NoiseOptions& options, std::uint8_t lo,
                    std::uint8_t hi, std::string* error);

// size² distinct ranks 0..size² - 1, row by row, for a power-of-two size of
// 8..128; the same size and seed give the same matrix.
bool blue_noise_ranks(unsigned size, unsigned seed, std::vector<std::uint16_t>& ranks, std::string* error);
// The ranks scaled to bytes 0..255; out is left unchanged on failure.
bool blue_noise_u8(int size, unsigned seed, std::vector<std::uint8_t>& out, std::string* error);

}  // namespace photodoc::fast
