#pragma once

// 256-bin histograms of an 8-bit plane and of the luminance of three colour
// planes, optionally only where a selection mask is 128 or more. Rows are
// `stride` bytes apart; the mask has its own stride and is indexed by the
// same row and column. Work is split in row chunks on the worker pool
// (threads 0 or less: every worker); the counts never depend on the split.

#include <cstdint>

namespace photodoc::fast {

// Per-channel byte tables whose sum (saturated at 255) is the luminance.
struct GrayWeights {
  const std::uint8_t* red = nullptr;
  const std::uint8_t* green = nullptr;
  const std::uint8_t* blue = nullptr;
};

// `hist` (256 counts) is cleared first; a null plane or an empty area leaves
// it all zero.
void histogram_plane(const std::uint8_t* data, std::int64_t stride, int rows, int cols, const std::uint8_t* mask,
                     std::int64_t mask_stride, std::uint64_t* hist, int threads);
// Without complete weights the luminance is (30 R + 59 G + 11 B + 50) / 100.
void histogram_luma(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                    std::int64_t stride, int rows, int cols, const std::uint8_t* mask, std::int64_t mask_stride,
                    std::uint64_t* hist, const GrayWeights* weights, int threads);

}  // namespace photodoc::fast
