#pragma once

// One outcome reported from several roads (a dialog's OK, Cancel and close
// box; a step run directly) reaches its waiter once: the first fire calls
// the callback, every later fire does nothing. Main thread only.

#include <functional>
#include <utility>

namespace brenlow {

class WexoActionsOnce {
 public:
  explicit WexoActionsOnce(std::function<void(bool)> cb) : cb_(std::move(cb)) {}
  WexoActionsOnce(const WexoActionsOnce&) = delete;
  WexoActionsOnce& operator=(const WexoActionsOnce&) = delete;

  bool fired() const { return fired_; }
  void fire(bool outcome) {
    if (fired_) return;
    fired_ = true;
    // Moved out first: the callback may drop the last owner of this guard.
    std::function<void(bool)> cb = std::move(cb_);
    if (cb) cb(outcome);
  }

 private:
  bool fired_ = false;
  std::function<void(bool)> cb_;
};

}  // namespace brenlow
