/*
 * Averages the rect one row of cells at a time. Bands are counted in rows of cells, not rows of
 * samples, so no cell is split between two bands. Within a row of cells the source lines are first
 * added into one sum per column; each cell then totals its columns and puts its mean into a line,
 * which is copied to every row the cells cover.
 */
#include "raster-engine/kernels/mosaic.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/sample_traits.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

template <typename Sample, typename Accumulator>
[[gnu::always_inline]] inline void add_line(const Sample* line, std::int32_t n, Accumulator* sums) {
  for (std::int32_t x = 0; x < n; ++x) sums[x] = static_cast<Accumulator>(sums[x] + line[x]);
}

// The cell limit of 64 keeps a column sum at or below 64 * 255 = 16320, which fits an unsigned
// short; 16-bit samples reach 64 * 65535 = 4194240 and need the wider type.
KORVI_VECTOR_CLONES void add_row(const std::uint8_t* line, std::int32_t n, unsigned short* sums) {
  add_line(line, n, sums);
}
KORVI_VECTOR_CLONES void add_row(const std::uint16_t* line, std::int32_t n, unsigned int* sums) {
  add_line(line, n, sums);
}

}  // namespace

template <typename View, typename Accumulator>
bool mosaic_impl(const View& source, const View& destination, const IRect& rect, int cell, std::string* error) {
  using Sample = typename SampleTraits<View>::Sample;
  if (!check_views(source, destination, rect, error)) return false;
  if (cell < 2 || cell > 64) return refuse(error, "the Mosaic cell size must be 2…64");
  const std::int32_t w = rect.width(), h = rect.height();
  // Rounds up so that a cut-short last row counts: h = 10 and cell = 4 give 3 rows of cells with
  // 4, 4 and 2 lines.
  const std::int32_t cell_rows = (h + cell - 1) / cell;
  std::atomic<bool> ok{true};
  parallel_bands({0, 0, cell_rows, w}, 0, [&](const IRect& band) {
    std::vector<Accumulator> sums;
    std::vector<Sample> means;
    try {
      sums.resize(static_cast<std::size_t>(w));
      means.resize(static_cast<std::size_t>(w));
    } catch (const std::bad_alloc&) {
      // A band that fails writes nothing, but other bands may write theirs, so the destination can
      // be partly filled when the call fails.
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t k = band.top; k < band.bottom; ++k) {
      const std::int32_t top = k * cell;
      const std::int32_t n = std::min(cell, h - top);
      std::fill(sums.begin(), sums.end(), Accumulator{0});
      for (std::int32_t i = 0; i < n; ++i) add_row(source.row(rect.top + top + i) + rect.left, w, sums.data());
      for (std::int32_t left = 0; left < w; left += cell) {
        const std::int32_t c = std::min(cell, w - left);
        std::uint64_t total = 0;
        for (std::int32_t x = left; x < left + c; ++x) total += sums[static_cast<std::size_t>(x)];
        const std::uint64_t count = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(c);
        // Half the count is added before dividing: a total of 10 over 4 samples gives (10 + 2) / 4
        // = 3.
        std::fill_n(means.begin() + left, c, static_cast<Sample>((total + count / 2) / count));
      }
      for (std::int32_t i = 0; i < n; ++i) std::copy(means.begin(), means.end(), destination.row(top + i));
    }
  });
  if (!ok) return refuse(error, "could not allocate the Mosaic rows");
  return true;
}

template bool mosaic_impl<View8, unsigned short>(const View8&, const View8&, const IRect&, int, std::string*);
template bool mosaic_impl<View16, unsigned int>(const View16&, const View16&, const IRect&, int, std::string*);

}  // namespace photodoc::fast
