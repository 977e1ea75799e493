#pragma once

// The building blocks of Xiaolin Wu's colour quantiser (Graphics Gems II) on
// a 32-level grid per channel: the histogram of moments, its cumulative
// form, box statistics, the cut search and the palette it yields.

#include <cstdint>
#include <vector>

#include "raster-engine/kernels/palette.h"

namespace photodoc::fast {

inline constexpr int kWuSide = 33;  // index 0 of every axis stays empty
inline constexpr int kWuCells = kWuSide * kWuSide * kWuSide;

// Cell of a pixel: ((c0 >> 3) + 1, (c1 >> 3) + 1, (c2 >> 3) + 1), at r*1089 + g*33 + b.
inline int wu_cell(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) {
  return ((c0 >> 3) + 1) * kWuSide * kWuSide + ((c1 >> 3) + 1) * kWuSide + (c2 >> 3) + 1;
}

// Per-cell pixel count, channel sums and the sum of c0² + c1² + c2².
struct WuHistogram {
  std::vector<std::int64_t> weight, sum0, sum1, sum2, squares;

  // Zeroed tables; throws std::bad_alloc when memory runs out.
  WuHistogram();
  void add(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2) {
    const auto i = static_cast<std::size_t>(wu_cell(c0, c1, c2));
    ++weight[i];
    sum0[i] += c0;
    sum1[i] += c1;
    sum2[i] += c2;
    squares[i] += c0 * c0 + c1 * c1 + c2 * c2;
  }
  // Adds the cells [first, last) of another histogram.
  void merge(const WuHistogram& other, int first, int last);
};

// Every entry holds the totals of the cells whose three indices are at most
// its own.
struct WuMoments {
  std::vector<std::int64_t> weight, sum0, sum1, sum2;
  std::vector<double> squares;

  explicit WuMoments(const WuHistogram& histogram);
};

// Cells r0 < r <= r1, g0 < g <= g1, b0 < b <= b1.
struct WuBox {
  int r0 = 0, r1 = 32, g0 = 0, g1 = 32, b0 = 0, b1 = 32;
};

// volume(squares) - (volume(sum0)² + volume(sum1)² + volume(sum2)²) / weight;
// 0 for an empty box.
double wu_variance(const WuMoments& m, const WuBox& box);

// The best cut of `box` along axis 0, 1 or 2 among positions first..last-1:
// the lower half (index <= position) scores (s0² + s1² + s2²) / n plus the
// same of the upper half; positions with an empty half are skipped. Returns
// the best score (0 when none) and sets *cut to the first position of
// strictly greatest score, -1 when none. whole_* are the box's own totals.
double wu_maximize(const WuMoments& m, const WuBox& box, int axis, int first, int last, int* cut,
                   std::int64_t whole0, std::int64_t whole1, std::int64_t whole2, std::int64_t whole_weight);

// Cuts boxes until `colours` exist or no box has variance left, then gives
// every box with pixels its rounded mean colour, in box order. Returns the
// number of colours written into out (channels 3); out is otherwise zeroed.
int wu_palette(const WuMoments& m, int colours, Palette& out);

}  // namespace photodoc::fast
