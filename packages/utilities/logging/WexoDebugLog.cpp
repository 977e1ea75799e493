/*
 * Turns calls from any thread into timed lines on the main thread. add drops rapid repeats, stamps
 * the line and either calls append directly or posts it; append stores it, trims the front and
 * notifies. Two mutexes guard the repeat and clock state, while lines_ has no lock and relies on
 * main-thread use.
 */
#include "packages/utilities/logging/WexoDebugLog.h"

#include "platform/main_queue.h"
#include "platform/numbers.h"

namespace utilities {

WexoDebugLog& WexoDebugLog::shared() {
  static WexoDebugLog* log = new WexoDebugLog();
  return *log;
}

void WexoDebugLog::log(std::string_view tag, std::string_view message) { shared().add(tag, message); }

WexoDebugLog::WexoDebugLog(std::function<Clock::time_point()> now)
    : now_(std::move(now)), alive_(std::make_shared<WexoDebugLog*>(this)) {}

WexoDebugLog::~WexoDebugLog() { *alive_ = nullptr; }

void WexoDebugLog::add(std::string_view tag, std::string_view message) {
  std::string key;
  key.reserve(tag.size() + 1 + message.size());
  key += tag;
  // Without a separator, tag "ab" with "c" and tag "a" with "bc" would look alike.
  key += '\x01';
  key += message;
  Clock::time_point now = now_();
  bool repeat;
  {
    std::lock_guard lock(repeat_mutex_);
    repeat = previous_time_ && key == previous_key_ && now - *previous_time_ < std::chrono::seconds(1);
    // Updated for dropped calls too, so the window slides: the same message at 0, 0.6 and 1.2 s is
    // shown once.
    previous_key_ = std::move(key);
    previous_time_ = now;
  }
  if (repeat) return;

  Clock::time_point start;
  {
    std::lock_guard lock(clock_mutex_);
    // The first call that gets here sets time zero, so its own elapsed time is 0.
    if (!clock_start_) clock_start_ = now;
    start = *clock_start_;
  }
  double elapsed = std::chrono::duration<double>(now - start).count();
  std::string line = platform::format_fixed(elapsed, 2);
  line += "  ";
  line += tag;
  if (!message.empty()) {
    line += ' ';
    line += message;
  }
  if (platform::is_main_thread()) {
    append(std::move(line));
    return;
  }
  std::weak_ptr<WexoDebugLog*> weak = alive_;
  platform::main_queue_post([weak, line = std::move(line)]() mutable {
    std::shared_ptr<WexoDebugLog*> alive = weak.lock();
    if (alive && *alive) (*alive)->append(std::move(line));
  });
}

void WexoDebugLog::append(std::string line) {
  lines_.push_back(std::move(line));
  ++appended_count_;
  // With 501 lines the oldest one goes; appended_count_ is not reduced.
  if (lines_.size() > kMaxLines) lines_.erase(lines_.begin(), lines_.end() - kMaxLines);
  changed();
}

void WexoDebugLog::clear() {
  lines_.clear();
  changed();
}

std::uint64_t WexoDebugLog::add_observer(std::function<void()> observer) { return observers_.add(std::move(observer)); }
void WexoDebugLog::remove_observer(std::uint64_t id) { observers_.remove(id); }
void WexoDebugLog::changed() { observers_.notify(); }

}  // namespace utilities
