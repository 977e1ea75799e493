#pragma once

// The Custom filter: a user's 5 x 5 integer kernel with a scale and an
// offset over one channel plane. Before the bands start the kernel becomes a
// plan that picks the cheapest exact arithmetic: two 5-tap passes for a
// rank-one kernel, a table lookup of small sums, or 64-bit sums.

#include <cstdint>
#include <string>
#include <vector>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// weights[i] is kernel row i / 5, column i % 5; row 0 is two rows above the
// centre, column 0 two columns left of it. The kernel is correlated, not
// mirrored.
struct Conv5x5 {
  std::int32_t weights[25] = {};
  std::int32_t scale = 1;
  std::int32_t offset = 0;
};

struct Conv5x5Tap {
  std::int32_t row = 0;
  std::int32_t col = 0;
  std::int32_t weight = 0;
};

// Every path gives value = offset + sum / scale rounded to nearest with
// halves upward, clamped to the sample range (the 16-bit form adds 257
// times the offset).
struct Conv5x5Plan {
  std::vector<Conv5x5Tap> taps;  // the non-zero weights clamped to -999…999, or the one tap {2, 2, 0}
  std::int32_t sign = 1;         // of the scale
  std::int64_t divisor = 1;      // |scale|
  std::int32_t offset = 0;
  std::uint64_t bias = 0;        // G: lifts every dividend to non-negative values
  std::uint64_t rounder = 0;     // F = divisor * G + divisor / 2
  bool separable = false;        // rank one: row factors times column factors over `pivot`
  bool small = false;            // sums fit 16 bits: the table maps a sum to its value
  std::int32_t row_factors[5] = {};
  std::int32_t col_factors[5] = {};
  std::int32_t pivot = 1;
  std::vector<std::uint8_t> table;  // 65536 values by sum + 32768 (table paths only)
};

// Clamped weights, taps, bias and, for 8 bits (`table_paths`), the path and
// its table. Throws std::bad_alloc when memory runs out.
Conv5x5Plan plan_conv5x5(const Conv5x5& kernel, bool table_paths);

// A scale of 0 fails with "the Custom scale cannot be 0".
bool convolve5x5_u8(const View8& source, const View8& destination, const IRect& rect, const Conv5x5& kernel,
                    std::string* error);
bool convolve5x5_u16(const View16& source, const View16& destination, const IRect& rect, const Conv5x5& kernel,
                     std::string* error);

}  // namespace photodoc::fast
