#pragma once

// The row fan-out of the tone work: a range of rows cut into contiguous
// pieces that run on the process-wide worker pool.

#include <functional>

namespace photodoc::fast {

// Runs fn(first, last) over [0, rows) in t = min(threads, rows / max(1,
// min_rows)) pieces (at least 1) of ceil(rows / t) rows; threads 0 or less
// means every worker. One piece runs on the calling thread; more run on the
// pool, the caller taking a share, and all are done on return. Nothing for
// rows below 1. Inside a pool band, or with "Wexo_DIVUZ_SERIAL" set, the
// pieces run one after another on the calling thread. `fn` must be safe to
// run concurrently on disjoint ranges.
void parallel_rows(int rows, int min_rows, int threads, const std::function<void(int first, int last)>& fn);

}  // namespace photodoc::fast
