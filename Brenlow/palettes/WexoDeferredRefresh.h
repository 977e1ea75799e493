#pragma once

// A palette's refresh deferred to the next main-queue turn, for models that
// announce a change before they make it. Requests before the turn coalesce
// into one run; an owner that refreshes at once meanwhile cancels the pending
// run; a run pending when its owner (and so this object) is gone does
// nothing. Main thread only.

#include <functional>
#include <memory>

namespace brenlow {

class WexoDeferredRefresh {
 public:
  explicit WexoDeferredRefresh(std::function<void()> work);
  WexoDeferredRefresh(const WexoDeferredRefresh&) = delete;
  WexoDeferredRefresh& operator=(const WexoDeferredRefresh&) = delete;

  // Schedules one run on the next turn unless one is pending.
  void request();
  // The pending run, if any, does nothing; the next request schedules anew.
  void cancel() { pending_ = false; }
  bool pending() const { return pending_; }

 private:
  std::function<void()> work_;
  bool pending_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
