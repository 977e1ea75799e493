#pragma once

// Peak resident memory and CPU time, for benchmarks that report them beside
// their times.

#include <string>
#include <vector>

namespace korvi::testing {

// Starts a new peak from the memory resident now, freed heap returned to the
// system first (Linux: /proc/self/clear_refs).
void reset_peak_rss();
// This process's peak resident memory since the last reset (or since
// start), in KiB; 0 when it cannot be read.
long peak_rss_kb();
// This process's resident memory now, in KiB; 0 when it cannot be read.
long resident_kb();
// This process's CPU time so far, user and system, on every thread, in ms.
double process_cpu_ms();
// The largest peak of any child process waited for so far, in KiB.
long children_peak_rss_kb();

// run_program under /usr/bin/time, which reports the program's own peak
// resident memory in KiB into `peak_rss_kb` (0 when time is missing). A
// program spawned straight from a large process would be charged that
// process's memory too. `output`, when given, receives what the program wrote
// to standard output.
bool run_program_with_peak(const std::vector<std::string>& argv, long* peak_rss_kb, std::string* output = nullptr);

}  // namespace korvi::testing
