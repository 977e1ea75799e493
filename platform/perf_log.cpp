#include "platform/perf_log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/log.h"
#include "platform/numbers.h"

namespace platform {

double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool perf_log_switch(const char* value) { return value == nullptr || std::strcmp(value, "0") != 0; }

bool perf_frames_switch(const char* value) {
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

bool perf_log_enabled() {
  static const bool enabled = perf_log_switch(std::getenv("Wexo_DIVUZ_PERF"));
  return enabled;
}

bool perf_frames_enabled() {
  static const bool enabled = perf_frames_switch(std::getenv("Wexo_DIVUZ_PERF_FRAMES"));
  return enabled;
}

void perf_log(std::string_view line) {
  if (!perf_log_enabled()) return;
  // Lines are cut like the fixed buffer of the console logger.
  if (line.size() > 1023) line = line.substr(0, 1023);
  // Asked for by name, the log is written whatever the process's level.
  static const bool requested = std::getenv("Wexo_DIVUZ_PERF") != nullptr;
  if (requested) {
    write_log(LogLevel::Info, "ZuvuvEzod", line);
  } else {
    log(LogLevel::Info, "ZuvuvEzod", line);
  }
}

std::string perf_ms(double ms) { return format_fixed(ms, 1); }

double resident_megabytes() {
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
  if (!parse_int(resident, &pages)) return 0;
  return static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGE_SIZE)) / 1048576.0;
}

PerfScope::PerfScope(std::string label) : label_(std::move(label)), start_ms_(now_ms()) {}

PerfScope::~PerfScope() { perf_log(label_ + " " + perf_ms(now_ms() - start_ms_) + " ms"); }

}  // namespace platform
