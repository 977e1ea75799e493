#pragma once

// Waits for the flock that another process holds on a bridge file to be
// let go (its holder closed it or ended), and then says so once. The
// application waits so for the folder's host lock of a Korvi that serves
// the folder, and for the lock a stdio process holds on its request while
// it waits for the reply. All watches share one thread, made on first use,
// so a request costs no thread of its own.

#include <chrono>
#include <cstddef>
#include <functional>

namespace brenlow {

class WexoMCPLockWatch {
 public:
  WexoMCPLockWatch() = default;
  ~WexoMCPLockWatch() { stop(); }
  WexoMCPLockWatch(const WexoMCPLockWatch&) = delete;
  WexoMCPLockWatch& operator=(const WexoMCPLockWatch&) = delete;

  // Tries the lock on `fd` (which stays the caller's) every `interval`, the
  // first time one interval from now (the caller has just tried it); once
  // it is had, calls `free` on the watches' thread and ends. A running
  // watch is stopped first.
  void start(int fd, std::chrono::milliseconds interval, std::function<void()> free);
  // Ends the watch without a call; returns once its `free` can no longer
  // run. Not from inside `free`.
  void stop();
  // How many times the watches' thread has woken to try locks.
  static std::size_t wakeups();

 private:
  bool watching_ = false;
};

}  // namespace brenlow
