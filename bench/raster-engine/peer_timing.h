#pragma once

// What the raster benchmarks share: peak resident memory beside the times,
// and outside programs timed as whole processes (start-up included).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "testing/peak_memory.h"
#include "testing/programs.h"

namespace korvi::bench {

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Peak resident memory in MiB, from KiB.
inline void report_memory(benchmark::State& state, long kb) {
  state.counters["peak_rss_MB"] = static_cast<double>(kb) / 1024.0;
}

// Runs argv once per iteration (manual time) and reports its largest peak.
inline void time_peer(benchmark::State& state, const std::vector<std::string>& argv) {
  long peak = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    long run_peak = 0;
    if (!korvi::testing::run_program_with_peak(argv, &run_peak)) state.SkipWithError((argv[0] + " failed").c_str());
    state.SetIterationTime(seconds_since(start));
    peak = std::max(peak, run_peak);
  }
  report_memory(state, peak);
}

}  // namespace korvi::bench
