#pragma once

// Peak resident memory for benchmark counters (Linux): reset the process's
// high-water mark before the timed loop, read it after, so each benchmark
// reports its own peak rather than the largest of the run.

#include <sys/resource.h>

#include <charconv>
#include <fstream>
#include <string>

namespace korvi::bench {

// Writing 5 to clear_refs resets VmHWM to the current resident size.
inline void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// VmHWM in MiB; 0 when /proc cannot be read.
inline double peak_rss_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) != 0) continue;
    std::size_t p = 6;
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    long long kib = 0;
    std::from_chars(line.data() + p, line.data() + line.size(), kib);
    return static_cast<double>(kib) / 1024.0;
  }
  return 0;
}

// The largest peak of any child process waited for so far, in MiB.
inline double children_peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace korvi::bench
