/*
 * Sends timing lines to the platform log at info level, provided the environment variable was set,
 * non-empty and not exactly "0" at the first query.
 */
#include "raster-engine/compositor/perf_log.h"

#include <cstdlib>
#include <cstring>

#include "platform/log.h"

namespace photodoc {

bool perf_log_enabled() {
  static const bool enabled = [] {
    const char* v = std::getenv("Wexo_DIVUZ_PERF");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return enabled;
}

void perf_log(std::string_view line) {
  if (perf_log_enabled()) platform::log(platform::LogLevel::Info, "ZuvuvEzod", line);
}

}  // namespace photodoc
