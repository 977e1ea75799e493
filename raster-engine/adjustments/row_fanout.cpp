/*
 * Cuts a row range into equal pieces, runs a lone piece directly and shares several out over the
 * worker pool.
 */
#include "raster-engine/adjustments/row_fanout.h"

#include <algorithm>

#include "platform/worker_pool.h"

namespace photodoc::fast {

void parallel_rows(int rows, int min_rows, int threads, const std::function<void(int, int)>& fn) {
  if (threads <= 0) threads = platform::worker_count();
  const platform::BandPlan plan = platform::plan_bands(rows, min_rows, threads);
  if (plan.bands < 1) return;
  if (plan.bands == 1) {
    fn(0, rows);
    return;
  }
  platform::parallel_for(0, plan.bands, [&](int p0, int p1) {
    // The last piece may be shorter: 10 rows in pieces of 4 run as 0..4, 4..8 and 8..10.
    for (int p = p0; p < p1; ++p) fn(p * plan.band_length, std::min(rows, (p + 1) * plan.band_length));
  });
}

}  // namespace photodoc::fast
