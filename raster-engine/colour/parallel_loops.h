#pragma once

// The colour engine's two parallel loops: band plans over the process-wide
// worker pool (platform/worker_pool.h). Both return when every part is done;
// a loop started from inside a pool band runs all of its parts on the calling
// thread. Results never depend on how the work was split.

#include <cstdint>
#include <functional>

namespace photodoc::color {

// Runs fn(begin, end) over bands of about 64 items or more, at most one per
// worker, covering 0..n (platform::plan_bands(n, 64, workers)); nothing when
// n < 1.
void build_lut_parallel(int n, const std::function<void(int begin, int end)>& fn);

// Runs fn(begin, end) once for every chunk of `chunk` items covering 0..n
// (the last one possibly shorter), the chunks claimed by the participating
// threads as they go.
void parallel_chunks(std::uint64_t n, std::uint64_t chunk,
                     const std::function<void(std::uint64_t begin, std::uint64_t end)>& fn);

}  // namespace photodoc::color
