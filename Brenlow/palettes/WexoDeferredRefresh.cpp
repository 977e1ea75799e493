/*
 * Posts closures that share pending_: after request, cancel, request two are queued, the first
 * clears the flag and runs work_, the second returns.
 */
#include "Brenlow/palettes/WexoDeferredRefresh.h"

#include <utility>

#include "platform/main_queue.h"

namespace brenlow {

WexoDeferredRefresh::WexoDeferredRefresh(std::function<void()> work) : work_(std::move(work)) {}

void WexoDeferredRefresh::request() {
  if (pending_) return;
  pending_ = true;
  std::weak_ptr<bool> alive = alive_;
  platform::main_queue_post([this, alive] {
    if (!alive.lock() || !pending_) return;
    pending_ = false;
    work_();
  });
}

}  // namespace brenlow
