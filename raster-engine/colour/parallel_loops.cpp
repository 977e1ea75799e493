#include "raster-engine/colour/parallel_loops.h"

#include <algorithm>
#include <atomic>

#include "platform/worker_pool.h"

namespace photodoc::color {

BandPlan lut_band_plan(int n, int workers) {
  if (n < 1) return {};
  int threads = std::min(std::max(n, 127) / 64, std::max(workers, 1));
  if (threads <= 1) return {1, n};
  int length = (n + threads - 1) / threads;
  return {(n + length - 1) / length, length};
}

void build_lut_parallel(int n, const std::function<void(int, int)>& fn) {
  BandPlan plan = lut_band_plan(n, platform::worker_count());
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
  std::uint64_t chunks = n / chunk + (n % chunk != 0 ? 1 : 0);
  int threads = static_cast<int>(std::min<std::uint64_t>(chunks, static_cast<std::uint64_t>(platform::worker_count())));
  std::atomic<std::uint64_t> next{0};
  auto claim = [&] {
    for (std::uint64_t i = next.fetch_add(1); i < chunks; i = next.fetch_add(1))
      fn(i * chunk, std::min(i * chunk + chunk, n));
  };
  if (threads <= 1) {
    claim();
    return;
  }
  platform::parallel_for(0, threads, [&](int p0, int p1) {
    for (int p = p0; p < p1; ++p) claim();
  });
}

}  // namespace photodoc::color
