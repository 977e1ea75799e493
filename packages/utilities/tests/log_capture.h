/*
 * Replaces the platform's log sink for the lifetime of an object so that tests can check which
 * lines were logged. The sink is a static function with no object to write to, so the lines live
 * in function-level statics shared by all instances, and one capture at a time is what this
 * supports. A mutex lets other threads log during a test.
 */
#pragma once

// Collects the levelled logger's lines while it lives, in place of the journal.

#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"

namespace korvi::testing {

class LogCapture {
 public:
  // Starts with an empty list, since lines from an earlier capture would otherwise still be there.
  LogCapture() : saved_level_(platform::min_log_level()) {
    lines_locked().clear();
    platform::set_log_sink(&LogCapture::sink);
  }
  ~LogCapture() {
    platform::set_log_sink(nullptr);
    platform::set_min_log_level(saved_level_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Returns a copy, so callers can search it without holding the lock while logging goes on.
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex());
    return lines_locked();
  }
  bool contains(const std::string& line) const {
    for (const std::string& l : lines())
      if (l == line) return true;
    return false;
  }
  bool any_starts_with(const std::string& prefix) const {
    for (const std::string& l : lines())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& lines_locked() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void sink(platform::LogLevel, std::string_view line) {
    std::lock_guard lock(mutex());
    lines_locked().emplace_back(line);
  }

  platform::LogLevel saved_level_;
};

}  // namespace korvi::testing
