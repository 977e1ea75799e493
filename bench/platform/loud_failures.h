#pragma once

// A benchmark program's main that ends non-zero when any run reported an
// error (a missing peer, a failed step), so that `make bench` and a person
// reading its end see the failure instead of a row that looks skipped.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <vector>

namespace korvi::bench {

class LoudFailureReporter : public benchmark::ConsoleReporter {
 public:
  // Coloured on a terminal only, counters named inline, as the library's
  // own main prints them.
  LoudFailureReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) ++failures_;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
};

inline int run_benchmarks_failing_loudly(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  LoudFailureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.failures() == 0) return 0;
  std::fprintf(stderr, "%d benchmark(s) FAILED (see ERROR OCCURRED above)\n", reporter.failures());
  return 1;
}

}  // namespace korvi::bench
