// The band loop over a 6000 x 4000 byte plane, against one thread doing the same.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/worker_pool.h"

namespace {

// Inverts every byte of a 24,000,000-byte plane once per iteration, either split into row bands by
// platform::parallel_for or in one call on the benchmark's own thread. Both sides go through
// invert_rows, so they differ only in how the rows are handed out.
constexpr int kRows = 4000;
constexpr int kCols = 6000;

void invert_rows(std::uint8_t* plane, int r0, int r1) {
  for (int r = r0; r < r1; ++r) {
    std::uint8_t* row = plane + static_cast<std::size_t>(r) * kCols;
    for (int c = 0; c < kCols; ++c) row[c] = static_cast<std::uint8_t>(255 - row[c]);
  }
}

void BM_InvertPlane_BandLoop(benchmark::State& state) {
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(kRows) * kCols, 7);
  for (auto _ : state) {
    // Each band is a half-open row range and writes only its own rows, so disjoint bands need no
    // lock.
    platform::parallel_for(0, kRows, [&](int r0, int r1) { invert_rows(plane.data(), r0, r1); }, 16);
    benchmark::DoNotOptimize(plane.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plane.size()));
}
// Wall time is used because the main thread's CPU time would miss work done on other threads.
BENCHMARK(BM_InvertPlane_BandLoop)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_InvertPlane_OneThread(benchmark::State& state) {
  std::vector<std::uint8_t> plane(static_cast<std::size_t>(kRows) * kCols, 7);
  for (auto _ : state) {
    invert_rows(plane.data(), 0, kRows);
    benchmark::DoNotOptimize(plane.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plane.size()));
}
BENCHMARK(BM_InvertPlane_OneThread)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
