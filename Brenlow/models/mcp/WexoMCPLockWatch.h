#pragma once

// Waits, on a thread of its own, for the flock that another process holds
// on a bridge file to be let go (its holder closed it or ended), and then
// says so once. The application waits so for the folder's host lock of a
// Korvi that serves the folder, and for the lock a stdio process holds on
// its request while it waits for the reply.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace brenlow {

class WexoMCPLockWatch {
 public:
  WexoMCPLockWatch() = default;
  ~WexoMCPLockWatch() { stop(); }
  WexoMCPLockWatch(const WexoMCPLockWatch&) = delete;
  WexoMCPLockWatch& operator=(const WexoMCPLockWatch&) = delete;

  // Tries the lock on `fd` (which stays the caller's) every `interval`;
  // once it is had, calls `free` on the watch's thread and ends. A running
  // watch is stopped first.
  void start(int fd, std::chrono::milliseconds interval, std::function<void()> free);
  // Ends the watch without a call; returns once its thread has ended. Not
  // from inside `free`.
  void stop();

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace brenlow
