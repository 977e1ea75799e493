#pragma once

// The colour engine's two parallel loops. Both hand their work to the
// process-wide worker pool and return when every part is done; a loop started
// from inside a pool band runs all of its parts on the calling thread.
// Results never depend on how the work was split.

#include <cstdint>
#include <functional>

namespace photodoc::color {

// Bands of about 64 items or more, at most one per worker.
struct BandPlan {
  int bands = 0;
  int band_length = 0;
};
BandPlan lut_band_plan(int n, int workers);

// Runs fn(begin, end) over the bands of `lut_band_plan` covering 0..n;
// nothing when n < 1.
void build_lut_parallel(int n, const std::function<void(int begin, int end)>& fn);

// Runs fn(begin, end) over chunks of `chunk` items covering 0..n, claimed one
// at a time by the participating threads.
void parallel_chunks(std::uint64_t n, std::uint64_t chunk,
                     const std::function<void(std::uint64_t begin, std::uint64_t end)>& fn);

}  // namespace photodoc::color
