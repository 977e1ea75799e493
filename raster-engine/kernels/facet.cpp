/*
 * Smooths flat areas by giving each sample the mean of the least varied 3 x 3 window that contains
 * it. A first pass over the source fills two planes, the rounded mean and the spread of the window
 * centred on each sample. A second pass compares nine neighbouring entries of the spread plane and
 * copies the matching mean. The first pass has to finish completely before the second starts,
 * since a band reads statistics from rows that another band may have filled.
 */
#include "raster-engine/kernels/facet.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/sample_traits.h"

namespace photodoc::fast {

template <typename View>
bool facet_impl(const View& source, const View& destination, const IRect& rect, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  using T = typename SampleTraits<View>::Sample;
  // 81 times a window's variance: 32 bits hold it for bytes, not for 16-bit samples.
  using Wide = std::conditional_t<sizeof(T) == 1, std::int32_t, std::int64_t>;

  // Window statistics over the rect grown by one sample, cut to the plane.
  const IRect region{std::max(rect.top - 1, 0), std::max(rect.left - 1, 0), std::min(rect.bottom + 1, source.rows),
                     std::min(rect.right + 1, source.cols)};
  // Statistics are indexed from the region's corner. A rect with rows 10 to 20 inside a larger
  // plane gives a region with rows 9 to 21 and gh = 12.
  const std::int32_t gh = region.height(), gw = region.width();
  std::vector<T> mean;
  std::vector<Wide> spread;
  try {
    mean.resize(static_cast<std::size_t>(gh) * gw);
    spread.resize(static_cast<std::size_t>(gh) * gw);
  } catch (const std::bad_alloc&) {
    set_error(error, "Facet: could not allocate the statistics planes");
    return false;
  }

  std::atomic<bool> ok{true};
  parallel_bands({0, 0, gh, gw}, 1, [&](const IRect& band) {
    std::vector<Wide> sums, squares;
    try {
      sums.resize(static_cast<std::size_t>(gw) + 2);
      squares.resize(static_cast<std::size_t>(gw) + 2);
    } catch (const std::bad_alloc&) {
      // The band body returns nothing, so a failed allocation is passed out through this flag and
      // reported after the pass.
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t gy = band.top; gy < band.bottom; ++gy) {
      const std::int32_t y = region.top + gy;
      const T* above = source.row(std::max(y - 1, 0));
      const T* here = source.row(y);
      const T* below = source.row(std::min(y + 1, source.rows - 1));
      for (std::int32_t k = 0; k < gw + 2; ++k) {
        // Columns beyond the plane repeat its edge sample. Entry k = gx + 1 is the column of
        // sample gx, so entries gx to gx + 2 form its window.
        const std::int32_t x = std::clamp(region.left - 1 + k, 0, source.cols - 1);
        const Wide a = above[x], b = here[x], c = below[x];
        sums[static_cast<std::size_t>(k)] = a + b + c;
        squares[static_cast<std::size_t>(k)] = a * a + b * b + c * c;
      }
      T* mean_row = mean.data() + static_cast<std::size_t>(gy) * gw;
      Wide* spread_row = spread.data() + static_cast<std::size_t>(gy) * gw;
      for (std::int32_t gx = 0; gx < gw; ++gx) {
        const Wide s = sums[gx] + sums[gx + 1] + sums[gx + 2];
        const Wide q = squares[gx] + squares[gx + 1] + squares[gx + 2];
        // Adding 4 rounds to nearest: a sum of 13 gives 1 and a sum of 14 gives 2.
        mean_row[gx] = static_cast<T>((s + 4) / 9);
        // Stays in exact integers, so ties are real ties. A flat window gives 0; eight zeros and
        // one 9 give 9 * 81 - 81 = 648.
        spread_row[gx] = 9 * q - s * s;
      }
    }
  });
  // Stops here before the destination is written, as some statistics rows may be unfilled.
  if (!ok.load()) {
    set_error(error, "Facet: could not allocate the band scratch");
    return false;
  }

  const std::int32_t h = rect.height(), w = rect.width();
  parallel_bands({0, 0, h, w}, 1, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::int32_t gy = rect.top + y - region.top;
      // The clamps take effect only where the plane itself ends. They then list a window twice,
      // which changes nothing because a tie does not replace the best.
      const std::size_t rows[3] = {static_cast<std::size_t>(std::max(gy - 1, 0)) * gw, static_cast<std::size_t>(gy) * gw,
                                   static_cast<std::size_t>(std::min(gy + 1, gh - 1)) * gw};
      // Destination rows count from the rect's top, unlike source rows, which count from the
      // plane's.
      T* out = destination.row(y);
      for (std::int32_t x = 0; x < w; ++x) {
        const std::int32_t gx = rect.left + x - region.left;
        const std::size_t left = static_cast<std::size_t>(std::max(gx - 1, 0));
        const std::size_t mid = static_cast<std::size_t>(gx);
        const std::size_t right = static_cast<std::size_t>(std::min(gx + 1, gw - 1));
        // Centre, up, left, right, down, then the corners; a later window wins
        // only with a strictly smaller spread.
        const std::size_t candidates[9] = {rows[1] + mid,  rows[0] + mid,  rows[1] + left,
                                           rows[1] + right, rows[2] + mid, rows[0] + left,
                                           rows[0] + right, rows[2] + left, rows[2] + right};
        std::size_t best = candidates[0];
        for (int k = 1; k < 9; ++k) {
          if (spread[candidates[k]] < spread[best]) best = candidates[k];
        }
        out[x] = mean[best];
      }
    }
  });
  return true;
}

// The template body lives in this source file, so each view type used elsewhere needs an
// instantiation here.
template bool facet_impl<View8>(const View8&, const View8&, const IRect&, std::string*);
template bool facet_impl<View16>(const View16&, const View16&, const IRect&, std::string*);

}  // namespace photodoc::fast
