/*
 * Timing lines for the console, switched by two environment variables that are read on first use
 * and then hold for the life of the process. A PerfScope reads the monotonic clock when it is
 * built and again when it is destroyed, then sends the difference through wexo_perf_ms to
 * wexo_divuz_perf_log, which drops the line while the log is off. The memory figure comes from
 * procfs.
 */
#include "SkiaBridge/perf_log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/log.h"
#include "platform/numbers.h"

namespace {

bool env_begins_with(const char* name, char c) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == c;
}

}  // namespace

double wexo_now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool wexo_perf_log_enabled() {
  static const bool enabled = !env_begins_with("Wexo_DIVUZ_PERF", '0');
  return enabled;
}

bool wexo_perf_frames_enabled() {
  static const bool enabled = env_begins_with("Wexo_DIVUZ_PERF_FRAMES", '1');
  return enabled;
}

void wexo_divuz_perf_log(std::string_view line) {
  if (!wexo_perf_log_enabled()) return;
  // Lines are cut like the fixed buffer of the console logger.
  if (line.size() > 1023) line = line.substr(0, 1023);
  platform::log(platform::LogLevel::Info, "ZuvuvEzod", line);
}

double wexo_resident_megabytes() {
  // statm: total and resident sizes in pages, separated by a blank.
  char text[128] = {};
  std::size_t length = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    length = std::fread(text, 1, sizeof(text) - 1, statm);
    std::fclose(statm);
  }
  std::string_view fields(text, length);
  std::size_t first = fields.find(' ');
  if (first == std::string_view::npos) return 0;
  std::string_view resident = fields.substr(first + 1);
  resident = resident.substr(0, resident.find(' '));
  long long pages = 0;
  // For a file starting "5000 1200 300", the second field, 1200 pages of 4096 bytes, gives 4.6875.
  if (!platform::parse_int(resident, &pages)) return 0;
  return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGE_SIZE)) / 1048576.0;
}

std::string wexo_perf_ms(double ms) { return platform::format_fixed(ms, 1); }

// label_ is declared before start_ms_, so the clock is read only after the label has been moved
// in.
PerfScope::PerfScope(std::string label) : label_(std::move(label)), start_ms_(wexo_now_ms()) {}

PerfScope::~PerfScope() { wexo_divuz_perf_log(label_ + " " + wexo_perf_ms(wexo_now_ms() - start_ms_) + " ms"); }

