/*
 * Keeps timers as shared State objects in a queue ordered by deadline. Starting one puts its state
 * either in the Scheduler, whose thread posts due timers to the main queue, or, while a
 * ManualTimerClock is installed, in the ManualQueue, where advance() fires them directly.
 * Cancelling only sets a flag in the state; the queue entry stays until its deadline and is
 * dropped then.
 */
#include "platform/timer.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/main_queue.h"

namespace platform {

// Shared by the Timer object and the queue holding it. The flag is atomic because the scheduler's
// thread reads it while another thread may cancel.
struct Timer::State {
  std::function<void()> fire;
  std::chrono::milliseconds interval{0};
  bool repeats = false;
  std::atomic<bool> cancelled{false};
};

namespace {

using Clock = std::chrono::steady_clock;

// One thread keeps the deadlines and hands due timers to the main queue, so
// timers work under any main-queue driver.
class Scheduler {
 public:
  static Scheduler& shared() {
    // Never destroyed, because the detached thread goes on using the mutex and the queue until the
    // process ends.
    static Scheduler* s = new Scheduler();
    return *s;
  }

  void schedule(Clock::time_point when, std::shared_ptr<Timer::State> state) {
    {
      std::lock_guard lock(mutex_);
      due_.emplace(when, std::move(state));
    }
    wake_.notify_one();
  }

 private:
  Scheduler() { std::thread([this] { loop(); }).detach(); }

  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (due_.empty()) {
        wake_.wait(lock);
        continue;
      }
      auto first = due_.begin();
      if (Clock::now() < first->first) {
        // A newly scheduled timer may be due earlier, so each wake-up goes back to the top and
        // looks at the first entry again.
        wake_.wait_until(lock, first->first);
        continue;
      }
      Clock::time_point when = first->first;
      std::shared_ptr<Timer::State> state = std::move(first->second);
      due_.erase(first);
      if (state->cancelled.load()) continue;
      if (state->repeats) {
        // Keep the cadence; skip ticks that are already past.
        Clock::time_point next = when + state->interval;
        // With an interval of 100 ms, a tick due at 1000 and handled at 1250 would be next due at
        // 1100, already past, so it moves to 1350 instead of firing in a burst.
        if (next < Clock::now()) next = Clock::now() + state->interval;
        due_.emplace(next, state);
      }
      main_queue_post([state] {
        // The timer may have been cancelled between the post and this call.
        if (state->cancelled.load()) return;
        // A one-shot timer is spent once it fires.
        if (!state->repeats) state->cancelled.store(true);
        if (state->fire) state->fire();
      });
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::multimap<Clock::time_point, std::shared_ptr<Timer::State>> due_;
};

// The installed test clock's waiting timers, by deadline; only touched on
// the test's main thread.
struct ManualQueue {
  ManualTimerClock* clock = nullptr;
  std::multimap<std::chrono::milliseconds, std::shared_ptr<Timer::State>> due;
};

ManualQueue& manual_queue() {
  static ManualQueue* q = new ManualQueue();
  return *q;
}

void make(std::chrono::milliseconds delay, std::function<void()> fire, bool repeats, std::shared_ptr<Timer::State>* out) {
  auto state = std::make_shared<Timer::State>();
  state->fire = std::move(fire);
  // A repeating timer gets at least 1 ms: at 0 it would fall due again at the same instant and
  // advance() would never end. A negative one-shot delay becomes 0.
  state->interval = std::max(delay, std::chrono::milliseconds(repeats ? 1 : 0));
  state->repeats = repeats;
  *out = state;
  ManualQueue& manual = manual_queue();
  if (manual.clock) {
    manual.due.emplace(manual.clock->now() + state->interval, state);
    return;
  }
  Scheduler::shared().schedule(Clock::now() + state->interval, state);
}

}  // namespace

Timer Timer::once(std::chrono::milliseconds delay, std::function<void()> fire) {
  Timer t;
  make(delay, std::move(fire), false, &t.state_);
  return t;
}

Timer Timer::repeating(std::chrono::milliseconds interval, std::function<void()> fire) {
  Timer t;
  make(interval, std::move(fire), true, &t.state_);
  return t;
}

void Timer::cancel() {
  if (state_) state_->cancelled.store(true);
  state_.reset();
}

bool Timer::active() const { return state_ && !state_->cancelled.load(); }

ManualTimerClock::ManualTimerClock() { manual_queue().clock = this; }

ManualTimerClock::~ManualTimerClock() {
  ManualQueue& manual = manual_queue();
  if (manual.clock == this) manual.clock = nullptr;
  // Timers still waiting go on in real time for what they had left, so no
  // owner is left holding a timer that can never fire.
  for (auto& [when, state] : manual.due) {
    if (!state->cancelled.load()) Scheduler::shared().schedule(Clock::now() + (when - now_), std::move(state));
  }
  manual.due.clear();
}

void ManualTimerClock::advance(std::chrono::milliseconds duration) {
  ManualQueue& manual = manual_queue();
  const std::chrono::milliseconds target = now_ + duration;
  for (;;) {
    auto first = manual.due.begin();
    if (first == manual.due.end() || first->first > target) break;
    // Time stands at the timer's own deadline while it fires, so a timer started by the callback
    // counts from there. With a 10 ms repeat, advance(25) fires at 10 and 20 and then ends at 25.
    now_ = first->first;
    std::shared_ptr<Timer::State> state = std::move(first->second);
    manual.due.erase(first);
    if (state->cancelled.load()) continue;
    if (state->repeats) {
      // Queued again before the callback runs; if the callback cancels the timer, the flag drops
      // this entry later.
      manual.due.emplace(now_ + state->interval, state);
    } else {
      state->cancelled.store(true);
    }
    if (state->fire) state->fire();
  }
  now_ = target;
}

std::size_t ManualTimerClock::pending() const {
  std::size_t n = 0;
  for (const auto& [when, state] : manual_queue().due) {
    // Cancelled timers remain queued until their deadline, so they are passed over here.
    if (!state->cancelled.load()) ++n;
  }
  return n;
}

}  // namespace platform
