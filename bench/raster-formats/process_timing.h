#pragma once

// Timing a peer program beside the in-process benchmarks, with peak
// resident memory reported as "peak_rss_MB" (MiB). A libvips program is
// timed by the evaluation time it reports itself, which leaves out its
// start-up as Korvi's in-process times do; any other program as a whole
// process. "process_ms" is always the whole process.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>
#include <system_error>
#include <vector>

#include "testing/peak_memory.h"

namespace korvi::bench {

inline void report_memory(benchmark::State& state, long kb) {
  state.counters["peak_rss_MB"] = static_cast<double>(kb) / 1024.0;
}

// The seconds libvips reports for its own evaluations in `progress` (what
// "--vips-progress" writes: "NAME: done in 0.123s" per image made), summed;
// negative when it reports none.
inline double vips_evaluation_seconds(const std::string& progress) {
  double total = -1;
  const std::string key = "done in ";
  for (std::size_t at = progress.find(key); at != std::string::npos; at = progress.find(key, at + key.size())) {
    const char* first = progress.data() + at + key.size();
    double value = 0;
    const auto [end, ec] = std::from_chars(first, progress.data() + progress.size(), value);
    if (ec == std::errc() && end != first) total = std::max(total, 0.0) + value;
  }
  return total;
}

// Runs argv once: answers the seconds to count (libvips' own evaluation
// time where it reports one, else the whole process's), or -1 when the
// program failed; `whole` receives the whole process's seconds and `peak_kb`
// its peak resident memory.
inline double run_timed(std::vector<std::string> argv, double* whole, long* peak_kb) {
  const bool vips = argv[0] == "vips" && argv.size() > 2;
  if (vips) argv.push_back("--vips-progress");
  std::string output;
  const auto start = std::chrono::steady_clock::now();
  const bool ok = korvi::testing::run_program_with_peak(argv, peak_kb, vips ? &output : nullptr);
  *whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!ok) return -1;
  const double evaluated = vips ? vips_evaluation_seconds(output) : -1;
  return evaluated >= 0 ? evaluated : *whole;
}

// Runs argv once per iteration under manual timing.
inline void time_process(benchmark::State& state, const std::vector<std::string>& argv) {
  long peak = 0;
  double process = 0;
  for (auto _ : state) {
    double whole = 0;
    long run_peak = 0;
    const double timed = run_timed(argv, &whole, &run_peak);
    if (timed < 0) state.SkipWithError((argv[0] + " failed").c_str());
    state.SetIterationTime(std::max(timed, 0.0));
    process += whole;
    peak = std::max(peak, run_peak);
  }
  report_memory(state, peak);
  state.counters["process_ms"] = benchmark::Counter(process * 1e3, benchmark::Counter::kAvgIterations);
}

}  // namespace korvi::bench
