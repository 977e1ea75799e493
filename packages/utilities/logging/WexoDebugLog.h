#pragma once

// The in-memory debug log: short area-tagged lines of user-visible operations
// and their failures ("ERROR"), for the Debug palette. Any thread may log;
// lines reach `lines()` on the main thread. Rapid repeats (the same tag and
// message within a second of the previous call) are dropped, and only the
// newest 500 lines are kept. Nothing is written to disk.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/observer_list.h"

namespace utilities {

class WexoDebugLog {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMaxLines = 500;

  // The process's log, made on first use and kept until the process ends.
  static WexoDebugLog& shared();
  // Logs on the shared log; the tag comes first.
  static void log(std::string_view tag, std::string_view message);

  // `now` stands in for the clock in tests.
  explicit WexoDebugLog(std::function<Clock::time_point()> now = Clock::now);
  ~WexoDebugLog();
  WexoDebugLog(const WexoDebugLog&) = delete;
  WexoDebugLog& operator=(const WexoDebugLog&) = delete;

  // The log operation of this instance; any thread, never fails.
  void add(std::string_view tag, std::string_view message);
  // Main thread only.
  void append(std::string line);
  const std::deque<std::string>& lines() const { return lines_; }
  // Lines appended since the log was made, cleared or rolled ones included:
  // lines()[i] is the line numbered appended_count() - lines().size() + i.
  std::uint64_t appended_count() const { return appended_count_; }
  // The Debug palette's clear button. Main thread only.
  void clear();

  // Called on the main thread after every change of `lines()`.
  std::uint64_t add_observer(std::function<void()> observer);
  void remove_observer(std::uint64_t id);

 private:
  void changed();

  std::function<Clock::time_point()> now_;
  std::mutex repeat_mutex_;
  std::string previous_key_;
  std::optional<Clock::time_point> previous_time_;
  std::optional<Clock::time_point> clock_start_;
  std::mutex clock_mutex_;

  std::deque<std::string> lines_;
  std::uint64_t appended_count_ = 0;
  platform::ObserverList<> observers_;
  // Lets tasks queued from other threads notice that the log is gone.
  std::shared_ptr<WexoDebugLog*> alive_;
};

}  // namespace utilities
