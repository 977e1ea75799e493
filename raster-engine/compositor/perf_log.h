#pragma once

// The raster timing log: lines written only while "Wexo_DIVUZ_PERF" is set
// (read once per process), for measuring frames and uploads.

#include <chrono>
#include <string_view>

namespace photodoc {

bool perf_log_enabled();
void perf_log(std::string_view line);

// Monotonic milliseconds.
inline double now_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace photodoc
