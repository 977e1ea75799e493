#pragma once

// The raster performance log shared by the canvas and the raster model: one
// timing line per slow frame, open and history step, on the console.

#include <string>
#include <string_view>

// Monotonic time in milliseconds.
double wexo_now_ms();

// On unless "Wexo_DIVUZ_PERF" begins with "0"; read once per process.
bool wexo_perf_log_enabled();
// "Wexo_DIVUZ_PERF_FRAMES" beginning with "1": every frame is logged, not only slow ones.
bool wexo_perf_frames_enabled();

// Writes one line of the performance log (nothing while the log is off).
void wexo_divuz_perf_log(std::string_view line);

// The process's resident memory in MB (0 when it cannot be read).
double wexo_resident_megabytes();

// Milliseconds with one decimal, locale-free, for log lines.
std::string wexo_perf_ms(double ms);

// Logs "<label> <ms> ms" when it goes out of scope.
class PerfScope {
 public:
  explicit PerfScope(std::string label);
  ~PerfScope();
  PerfScope(const PerfScope&) = delete;
  PerfScope& operator=(const PerfScope&) = delete;

 private:
  std::string label_;
  double start_ms_;
};

