#pragma once

// The raster performance log: timing lines of frames, uploads, opens and
// history steps, written by the engines and the canvas alike. On unless
// "Wexo_DIVUZ_PERF" begins with "0"; both switches are read once per process.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Monotonic time in milliseconds.
double now_ms();

bool perf_log_enabled();
// "Wexo_DIVUZ_PERF_FRAMES" beginning with "1": every canvas frame is logged,
// not only slow ones.
bool perf_frames_enabled();

// Writes one line of the performance log (nothing while the log is off): to
// the system log and, stamped with the wall-clock time, to "zuvuvezod.log"
// in the private log folder (<Application Support>/logs, made 0700), which
// each process opens once, appending a header with its process id.
void perf_log(std::string_view line);
// Another folder for "zuvuvezod.log", before the first line (tests).
void set_perf_log_folder(const std::filesystem::path& folder);

// Milliseconds with one decimal, locale-free, for log lines.
std::string perf_ms(double ms);

// The process's resident memory in MB (0 when it cannot be read).
double resident_megabytes();

// The line a timed scope writes: "<label> 12.50 ms (rss 143 MB)<suffix>",
// milliseconds with two decimals, resident memory in whole MiB.
std::string perf_scope_line(std::string_view label, double ms, double resident_mb, std::string_view suffix);

// Logs its perf_scope_line when it goes out of scope; nothing, and no clock
// read, while the log is off.
class PerfScope {
 public:
  explicit PerfScope(std::string label);
  ~PerfScope();
  PerfScope(const PerfScope&) = delete;
  PerfScope& operator=(const PerfScope&) = delete;
  // Text appended to the line, such as a size learnt during the scope.
  void set_suffix(std::string suffix) { suffix_ = std::move(suffix); }

 private:
  std::string label_;
  std::string suffix_;
  double start_ms_;
};

// How the two switches read their values: `value` is the variable's text or
// null when it is not set.
bool perf_log_switch(const char* value);
bool perf_frames_switch(const char* value);

}  // namespace platform
