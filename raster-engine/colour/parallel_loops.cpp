#include "raster-engine/colour/parallel_loops.h"

#include <algorithm>
#include <atomic>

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
  const std::uint64_t chunks = n / chunk + (n % chunk != 0 ? 1 : 0);
  if (chunks == 1) {
    fn(0, n);
    return;
  }
  // One band per worker, each claiming chunks as it goes: chunks of uneven
  // cost (colours cluster in key space) still spread over all workers.
  std::atomic<std::uint64_t> next{0};
  const int bands = static_cast<int>(std::min<std::uint64_t>(chunks, platform::worker_count()));
  platform::parallel_for(0, bands, [&](int, int) {
    for (std::uint64_t c = next.fetch_add(1); c < chunks; c = next.fetch_add(1))
      fn(c * chunk, std::min(c * chunk + chunk, n));
  });
}

}  // namespace photodoc::color
