#pragma once

// Timing a peer program as a whole process, beside the in-process
// benchmarks, with peak resident memory reported as "peak_rss_MB" (MiB).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "testing/peak_memory.h"

namespace korvi::bench {

inline void report_memory(benchmark::State& state, long kb) {
  state.counters["peak_rss_MB"] = static_cast<double>(kb) / 1024.0;
}

// Runs argv once per iteration under manual timing.
inline void time_process(benchmark::State& state, const std::vector<std::string>& argv) {
  long peak = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak(argv, &run_peak)) state.SkipWithError((argv[0] + " failed").c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peak = std::max(peak, run_peak);
  }
  report_memory(state, peak);
}

}  // namespace korvi::bench
