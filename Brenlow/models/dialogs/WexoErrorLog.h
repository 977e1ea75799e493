#pragma once

// The entries of the application-wide Errors window: time-stamped messages,
// a message repeated within one second shown once, the newest 2,000 kept
// with a line saying how many older ones were dropped. Main thread only; the
// window reaches it from other threads through the main queue.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/observer_list.h"

namespace brenlow {

class WexoErrorLog {
 public:
  // Seconds since 1970.
  using Clock = std::function<double()>;
  // The stamp of a moment, "yyyy-MM-dd HH:mm:ss" in local time by default.
  using StampFormat = std::function<std::string(double)>;

  static constexpr double kDedupeWindow = 1.0;
  static constexpr std::size_t kMaxEntries = 2000;

  WexoErrorLog();
  WexoErrorLog(Clock clock, StampFormat stamp);

  // False when the message repeats the last one within the window (the time
  // of the last showing stays, so a message repeated faster than once a
  // second still shows about once a second).
  bool append(const std::string& message);
  // Empties the list; the next message shows even when it repeats the last.
  void clear();

  // What the window shows and Copy puts on the clipboard.
  std::string text() const;
  std::size_t entry_count() const { return entries_.size(); }
  std::uint64_t dropped_count() const { return dropped_; }

  // The line that stands first once entries were dropped.
  static std::string dropped_notice(std::uint64_t dropped);
  static std::string entry_text(const std::string& stamp, const std::string& message);
  static std::string local_stamp(double seconds_since_1970);

  enum class Change { appended, trimmed, cleared };
  // Told after every change; on `appended` the new entry's text is the last.
  std::uint64_t add_observer(std::function<void(const Change&)> observer) { return observers_.add(std::move(observer)); }
  void remove_observer(std::uint64_t id) { observers_.remove(id); }
  const std::string& last_entry() const { return entries_.back(); }

 private:
  Clock clock_;
  StampFormat stamp_;
  std::deque<std::string> entries_;
  std::uint64_t dropped_ = 0;
  std::optional<std::string> last_text_;
  double last_time_ = 0;
  platform::ObserverList<Change> observers_;
};

}  // namespace brenlow
