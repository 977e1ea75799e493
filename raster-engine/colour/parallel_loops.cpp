#include "raster-engine/colour/parallel_loops.h"

#include <algorithm>
#include <climits>

#include "platform/worker_pool.h"

namespace photodoc::color {

void build_lut_parallel(int n, const std::function<void(int, int)>& fn) {
  const platform::BandPlan plan = platform::plan_bands(n, 64, platform::worker_count());
  if (plan.bands < 1) return;
  if (plan.bands == 1) {
    fn(0, n);
    return;
  }
  platform::parallel_for(0, plan.bands, [&](int b0, int b1) {
    for (int band = b0; band < b1; ++band)
      fn(band * plan.band_length, std::min((band + 1) * plan.band_length, n));
  });
}

void parallel_chunks(std::uint64_t n, std::uint64_t chunk,
                     const std::function<void(std::uint64_t, std::uint64_t)>& fn) {
  if (n == 0) return;
  if (chunk == 0) chunk = n;
  // Chunks are counted in an int: a chunk grows rather than the count overflow.
  chunk = std::max(chunk, (n + INT_MAX - 1) / INT_MAX);
  const std::uint64_t chunks = n / chunk + (n % chunk != 0 ? 1 : 0);
  platform::parallel_for(0, static_cast<int>(chunks), [&](int c0, int c1) {
    for (std::uint64_t c = static_cast<std::uint64_t>(c0); c < static_cast<std::uint64_t>(c1); ++c)
      fn(c * chunk, std::min(c * chunk + chunk, n));
  });
}

}  // namespace photodoc::color
