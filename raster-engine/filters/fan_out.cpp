/*
 * Cuts a count of items into index ranges of one length, the last perhaps shorter, and hands the
 * range numbers to the worker pool.
 */
#include "raster-engine/filters/fan_out.h"

#include <algorithm>
#include <vector>

#include "platform/worker_pool.h"

namespace photodoc::fast {

void parallel_for(int count, int grain, int threads, const std::function<void(int begin, int end)>& body) {
  if (count <= 0) return;
  const int budget = threads >= 1 ? threads : std::max(1, platform::worker_count());
  const int ranges = std::max(1, std::min(budget, grain > 0 ? count / grain : 0));
  if (ranges == 1) {
    body(0, count);
    return;
  }
  const int length = count / ranges + (count % ranges != 0 ? 1 : 0);
  // Rounding length up can leave fewer ranges than planned: 9 items in 4 ranges give length 3 and
  // 3 ranges, none empty.
  const int formed = count / length + (count % length != 0 ? 1 : 0);
  platform::parallel_for(0, formed, [&](int first, int last) {
    for (int i = first; i < last; ++i) body(i * length, std::min(count, (i + 1) * length));
  });
}

}  // namespace photodoc::fast
