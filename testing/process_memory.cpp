/*
 * Resets and reads the kernel's peak resident size for this process through /proc/self, taking the
 * first number on the VmHWM line.
 */
#include "testing/process_memory.h"

#include <charconv>
#include <fstream>
#include <string>

namespace korvi::testing {

void reset_peak_rss() {
  // "5" resets the peak resident size (Linux 4.0 and later).
  std::ofstream("/proc/self/clear_refs") << "5";
}

long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) != 0) continue;
    const std::size_t start = line.find_first_of("0123456789");
    // Stays -1 when the line holds no number.
    long value = -1;
    if (start != std::string::npos) std::from_chars(line.data() + start, line.data() + line.size(), value);
    return value;
  }
  return -1;
}

}  // namespace korvi::testing
