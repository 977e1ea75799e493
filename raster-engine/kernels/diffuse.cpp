/*
 * Replaces each sample of a rectangle with one of its eight neighbours, in row bands that run in
 * parallel. A band copies three source rows into its own padded scratch, then either searches for
 * the neighbour closest in value or picks one with a generator made from the seed and the source
 * row. That generator is rebuilt for each row, so the split into bands does not change the picks.
 * The bands share an atomic flag that carries an allocation failure back to the caller.
 */
#include "raster-engine/kernels/diffuse.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/row_random.h"
#include "raster-engine/kernels/sample_traits.h"

namespace photodoc::fast {

template <typename View>
bool diffuse_impl(const View& source, const View& destination, const IRect& rect, DiffuseMode mode,
                  std::uint32_t seed, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (static_cast<std::uint32_t>(mode) > 3) {
    set_error(error, "unknown Diffuse mode");
    return false;
  }
  using T = typename SampleTraits<View>::Sample;
  const std::int32_t h = rect.height(), w = rect.width();
  const std::size_t padded = static_cast<std::size_t>(w) + 2;
  std::atomic<bool> ok{true};
  parallel_bands({0, 0, h, w}, 1, [&](const IRect& band) {
    // Rows above, here and below with one clamped column on each side.
    std::vector<T> rows;
    try {
      rows.resize(3 * padded);
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      // y counts from the top of the rect and addresses the destination; sy is the same row in the
      // source.
      const std::int32_t sy = rect.top + y;
      for (int r = 0; r < 3; ++r) {
        const T* src = source.row(std::clamp(sy - 1 + r, 0, source.rows - 1));
        T* dst = rows.data() + r * padded;
        for (std::size_t k = 0; k < padded; ++k) {
          // Clamping repeats the picture's border. With rect.left 0, k = 0 asks for column -1 and
          // k = 1 for column 0, and both read column 0. Scratch column x + 1 therefore holds the
          // sample at output column x.
          dst[k] = src[std::clamp(rect.left - 1 + static_cast<std::int32_t>(k), 0, source.cols - 1)];
        }
      }
      const T* up = rows.data();
      const T* mid = up + padded;
      const T* down = mid + padded;
      T* out = destination.row(y);
      if (mode == DiffuseMode::anisotropic) {
        for (std::int32_t x = 0; x < w; ++x) {
          const int c = mid[x + 1];
          const T neighbours[8] = {up[x], up[x + 1], up[x + 2], mid[x], mid[x + 2], down[x], down[x + 1], down[x + 2]};
          T best = neighbours[0];
          int best_distance = std::abs(best - c);
          // The strict comparison below keeps the earlier neighbour on a tie: around 100, a 98
          // listed before a 102 wins.
          for (int k = 1; k < 8; ++k) {
            const int d = std::abs(neighbours[k] - c);
            if (d < best_distance) {
              best_distance = d;
              best = neighbours[k];
            }
          }
          out[x] = best;
        }
        continue;
      }
      RowRandom random(seed, static_cast<std::uint32_t>(sy));
      // Ten picks of three bits use 30 of the 32 bits, so the eleventh sample needs a new draw.
      std::uint32_t bits = 0;
      for (std::int32_t x = 0; x < w; ++x) {
        // One draw serves ten samples, lowest three bits first.
        if (x % 10 == 0) bits = random.next();
        const unsigned k = bits & 7u;
        bits >>= 3;
        const T* row = k < 3 ? up : (k < 5 ? mid : down);
        // Picks 0 to 2 are the row above, 3 and 4 the left and right sides, 5 to 7 the row below.
        // For x = 10 and k = 6 the column is 10 + 6 - 5 = 11, directly below the sample.
        const std::int32_t column = x + static_cast<std::int32_t>(k < 3 ? k : (k == 3 ? 0 : (k == 4 ? 2 : k - 5)));
        const T n = row[column], c = mid[x + 1];
        out[x] = mode == DiffuseMode::normal ? n : (mode == DiffuseMode::darken ? std::min(n, c) : std::max(n, c));
      }
    }
  });
  if (!ok.load()) {
    set_error(error, "Diffuse: could not allocate the band scratch");
    return false;
  }
  return true;
}

// The template's body is in this source file, so a further view type needs its own instantiation
// here.
template bool diffuse_impl<View8>(const View8&, const View8&, const IRect&, DiffuseMode, std::uint32_t, std::string*);
template bool diffuse_impl<View16>(const View16&, const View16&, const IRect&, DiffuseMode, std::uint32_t,
                                   std::string*);

}  // namespace photodoc::fast
