#pragma once

// Linux gives programs no memory-pressure signal. The kernel's pressure
// stall figures stand in: the share of the last ten seconds in which some
// task waited for memory ("some avg10" of /proc/pressure/memory), read now
// and then on the main queue. Kernels without them leave the monitor idle.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/timer.h"

namespace platform {

// Posted (no payload) when the system runs short of memory: holders of
// caches that can be made again free them.
inline constexpr const char* kMemoryPressureNotification = "WexoMemoryPressureNotification";

// "some avg10" (percent, 0-100) of the text of a pressure file; empty when
// the text has no such figure.
std::optional<double> memory_stall_percent(std::string_view text);

class MemoryPressureMonitor {
 public:
  static constexpr double kDefaultThreshold = 10.0;  // percent of stalled time

  explicit MemoryPressureMonitor(std::filesystem::path path = "/proc/pressure/memory",
                                 double threshold = kDefaultThreshold);
  MemoryPressureMonitor(const MemoryPressureMonitor&) = delete;
  MemoryPressureMonitor& operator=(const MemoryPressureMonitor&) = delete;

  // Reads the figures every `interval` and calls `on_pressure` (main queue)
  // when the stall share reaches the threshold: once per rise, again only
  // after it fell below half the threshold. False (and no timer) when the
  // file cannot be read or holds no figure.
  bool start(std::function<void()> on_pressure, std::chrono::milliseconds interval = std::chrono::seconds(2));
  void stop() { timer_.cancel(); }

  // One reading; true when it called `on_pressure`.
  bool check();

 private:
  std::filesystem::path path_;
  double threshold_;
  bool raised_ = false;
  std::function<void()> on_pressure_;
  Timer timer_;
};

}  // namespace platform
