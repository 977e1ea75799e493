#pragma once

// One-shot and repeating timers whose callbacks run on the main queue.
// The timer stops when its object is destroyed or cancelled.

#include <chrono>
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

}  // namespace platform
