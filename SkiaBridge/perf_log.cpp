#include "SkiaBridge/perf_log.h"

#include <chrono>
#include <cstdlib>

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

std::string wexo_perf_ms(double ms) { return platform::format_fixed(ms, 1); }

PerfScope::PerfScope(std::string label) : label_(std::move(label)), start_ms_(wexo_now_ms()) {}

PerfScope::~PerfScope() { wexo_divuz_perf_log(label_ + " " + wexo_perf_ms(wexo_now_ms() - start_ms_) + " ms"); }

