#include "Brenlow/models/mcp/WexoMCPLockWatch.h"

#include "Brenlow/models/mcp/mcp_bridge_files.h"

namespace brenlow {

void WexoMCPLockWatch::start(int fd, std::chrono::milliseconds interval, std::function<void()> free) {
  stop();
  stopping_ = false;
  // A lock has no event to wake on: a try each interval costs one call.
  thread_ = std::thread([this, fd, interval, free = std::move(free)] {
    std::unique_lock lock(mutex_);
    while (bridgeFileLockHeld(fd)) {
      if (woken_.wait_for(lock, interval, [this] { return stopping_; })) return;
    }
    lock.unlock();
    free();
  });
}

void WexoMCPLockWatch::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  woken_.notify_all();
  thread_.join();
}

}  // namespace brenlow
