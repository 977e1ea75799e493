#pragma once

// The fan-out of the float-plane kernels: `count` items cut into contiguous
// ranges by a fixed plan, the ranges run on the process worker pool
// (platform/worker_pool.h), the calling thread taking its share. Every
// pass of these kernels computes each item from its inputs alone, so the
// result never depends on the plan; the plan only bounds the work per range.

#include <functional>

namespace photodoc::fast {

// Plan: no range for count <= 0; else min(budget, count / grain) ranges (0
// for grain 0), at least 1, of ceil(count / ranges) items, formed in order
// until one reaches count. budget = threads when >= 1, else the pool's
// thread count. One range runs on the calling thread; returns when every
// range has run. `body(begin, end)` must not throw and may run
// concurrently with itself.
void parallel_for(int count, int grain, int threads, const std::function<void(int begin, int end)>& body);

}  // namespace photodoc::fast
