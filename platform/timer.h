#pragma once

// One-shot and repeating timers whose callbacks run on the main queue.
// The timer stops when its object is destroyed or cancelled. Tests replace
// real time with a ManualTimerClock.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class Timer {
 public:
  Timer() = default;
  ~Timer() { cancel(); }
  Timer(Timer&&) noexcept = default;
  Timer& operator=(Timer&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  static Timer once(std::chrono::milliseconds delay, std::function<void()> fire);
  static Timer repeating(std::chrono::milliseconds interval, std::function<void()> fire);

  void cancel();
  bool active() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// While one exists (tests only, one at a time, main thread), timers started
// from then on wait for advance() instead of real time, and fire on the
// thread that advances the clock, in deadline order. Timers still waiting
// when it goes continue in real time for what they had left.
class ManualTimerClock {
 public:
  ManualTimerClock();
  ~ManualTimerClock();
  ManualTimerClock(const ManualTimerClock&) = delete;
  ManualTimerClock& operator=(const ManualTimerClock&) = delete;

  // Moves time on by `duration`, firing every timer that falls due on the
  // way, including those that firing timers start.
  void advance(std::chrono::milliseconds duration);
  std::chrono::milliseconds now() const { return now_; }
  // Timers still waiting.
  std::size_t pending() const;

  struct Entry;

 private:
  std::chrono::milliseconds now_{0};
};

}  // namespace platform
