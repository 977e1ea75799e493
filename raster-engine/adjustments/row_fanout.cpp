#include "raster-engine/adjustments/row_fanout.h"

#include <algorithm>

#include "platform/worker_pool.h"

namespace photodoc::fast {

void parallel_rows(int rows, int min_rows, int threads, const std::function<void(int, int)>& fn) {
  if (rows < 1) return;
  if (threads <= 0) threads = platform::worker_count();
  const int tasks = std::max(1, std::min(threads, rows / std::max(1, min_rows)));
  if (tasks == 1) {
    fn(0, rows);
    return;
  }
  const int piece = (rows + tasks - 1) / tasks;
  const int pieces = (rows + piece - 1) / piece;
  platform::parallel_for(0, pieces, [&](int p0, int p1) {
    for (int p = p0; p < p1; ++p) fn(p * piece, std::min(rows, (p + 1) * piece));
  });
}

}  // namespace photodoc::fast
