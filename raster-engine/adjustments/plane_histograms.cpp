/*
 * Counts how often each byte value occurs in a plane, or in the luminance of three planes, using
 * several workers. Both entry points clear the result, reject empty input and supply a function
 * that yields one row of values. The shared routine splits the rows into bands, lets each band
 * count into its own ChunkCounts, and adds these up once the bands are done. No counter is shared
 * between bands, so no locking is needed.
 */
#include "raster-engine/adjustments/plane_histograms.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/worker_pool.h"
#include "raster-colour/colour_arithmetic.h"

namespace photodoc::fast {

namespace {

// Consecutive pixels go to four 32-bit sub-histograms so that repeated
// values do not serialise on one counter; they are folded into the 64-bit
// counts before any of them can overflow.
struct ChunkCounts {
  std::uint32_t sub[4][256] = {};
  std::uint64_t counts[256] = {};
  // Pixels seen since the last fold, masked-out ones included; an upper bound for any single
  // 32-bit counter.
  std::uint64_t since_fold = 0;

  void count_row(const std::uint8_t* values, const std::uint8_t* mask, int cols) {
    int x = 0;
    if (mask == nullptr) {
      for (; x + 4 <= cols; x += 4) {
        ++sub[0][values[x]];
        ++sub[1][values[x + 1]];
        ++sub[2][values[x + 2]];
        ++sub[3][values[x + 3]];
      }
      // Takes the up to three pixels left over; x & 3 continues the same rotation of
      // sub-histograms.
      for (; x < cols; ++x) ++sub[x & 3][values[x]];
    } else {
      for (; x < cols; ++x)
        if (mask[x] >= 128) ++sub[x & 3][values[x]];
    }
    since_fold += static_cast<std::uint64_t>(cols);
    // At most 1073741823 pixels carry over to the next row. Even a row of 2147483647 more then
    // gives 3221225470, which still fits a 32-bit counter.
    if (since_fold > 1073741823u) fold();
  }

  void fold() {
    for (int i = 0; i < 256; ++i) {
      // Widening the first term makes the whole sum 64-bit.
      counts[i] += std::uint64_t{sub[0][i]} + sub[1][i] + sub[2][i] + sub[3][i];
      sub[0][i] = sub[1][i] = sub[2][i] = sub[3][i] = 0;
    }
    since_fold = 0;
  }
};

// `row_values(y, scratch)` gives the 8-bit values of row y, written into
// `scratch` (cols bytes) when they are not stored anywhere.
template <class RowValues>
void histogram_generic(int rows, int cols, const std::uint8_t* mask, std::int64_t mask_stride,
                       const RowValues& row_values, std::uint64_t* hist, int threads) {
  // Bands hold at least about 262144 pixels, so small images are not split needlessly: 1000
  // columns give a minimum of 262 rows. The division needs cols above 0, which both callers
  // ensure.
  const platform::BandPlan plan =
      platform::plan_bands(rows, std::max(1, 262144 / cols), threads > 0 ? threads : platform::worker_count());
  std::vector<ChunkCounts> per_chunk(static_cast<std::size_t>(plan.bands));
  platform::parallel_bands(rows, plan, [&](int first, int last) {
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(cols));
    // Bands start at multiples of band_length, so this quotient is the band's own slot.
    ChunkCounts& counts = per_chunk[static_cast<std::size_t>(first / plan.band_length)];
    for (int y = first; y < last; ++y)
      counts.count_row(row_values(y, scratch.data()), mask ? mask + y * mask_stride : nullptr, cols);
    // Without this last fold, counts still in the sub-histograms would miss the merge below.
    counts.fold();
  });
  for (const ChunkCounts& counts : per_chunk)
    for (int i = 0; i < 256; ++i) hist[i] += counts.counts[i];
}

}  // namespace

void histogram_plane(const std::uint8_t* data, std::int64_t stride, int rows, int cols, const std::uint8_t* mask,
                     std::int64_t mask_stride, std::uint64_t* hist, int threads) {
  // Clearing comes before the argument checks, so rejected input still leaves zeros and not old
  // counts.
  std::fill_n(hist, 256, 0);
  if (data == nullptr || rows < 1 || cols < 1) return;
  histogram_generic(
      rows, cols, mask, mask_stride, [&](int y, std::uint8_t*) { return data + y * stride; }, hist, threads);
}

void histogram_luma(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                    std::int64_t stride, int rows, int cols, const std::uint8_t* mask, std::int64_t mask_stride,
                    std::uint64_t* hist, const GrayWeights* weights, int threads) {
  std::fill_n(hist, 256, 0);
  if (red == nullptr || green == nullptr || blue == nullptr || rows < 1 || cols < 1) return;
  // One missing table is enough to fall back to the fixed luminance formula.
  const bool weighted = weights != nullptr && weights->red && weights->green && weights->blue;
  histogram_generic(
      rows, cols, mask, mask_stride,
      [&](int y, std::uint8_t* scratch) -> const std::uint8_t* {
        const std::uint8_t* r = red + y * stride;
        const std::uint8_t* g = green + y * stride;
        const std::uint8_t* b = blue + y * stride;
        if (weighted) {
          for (int x = 0; x < cols; ++x) {
            // Summed as int, since three bytes can reach 765, then saturated before narrowing.
            const int sum = weights->red[r[x]] + weights->green[g[x]] + weights->blue[b[x]];
            scratch[x] = static_cast<std::uint8_t>(std::min(sum, 255));
          }
        } else {
          for (int x = 0; x < cols; ++x) scratch[x] = color::byte_luminance(r[x], g[x], b[x]);
        }
        return scratch;
      },
      hist, threads);
}

}  // namespace photodoc::fast
