#pragma once

// Threads of their own for background jobs that take long or block (network
// requests, a full develop, a save), each joined once it ended, so that the
// program's quit can wait for what still runs instead of leaving it loose.
// A thread ended is joined by the next start or by quit; none is detached.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class ThreadGroup {
 public:
  ThreadGroup() = default;
  // Joins every thread, however long they take.
  ~ThreadGroup();
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  // The process's group, which the program's quit waits for. Never
  // destroyed: a thread that outlives the quit still reaches it.
  static ThreadGroup& process();

  // Runs `body` on a thread of its own; false (body dropped unrun) after
  // quit. Nothing the body throws leaves its thread. What the body holds is
  // released on its thread before it counts as ended.
  bool start(std::function<void()> body);

  // Stops new starts and waits up to `bound` for the running threads,
  // joining each that ended; false when some still run (they stay in the
  // group, joined by the destructor or a later quit).
  bool quit(std::chrono::milliseconds bound);
  // Threads start again (a process that goes on after a quit: the tests).
  void resume();
  bool quitting() const;
  std::size_t running() const;

 private:
  void ended(std::uint64_t id);
  // Joins the threads that ended; called without the lock held.
  void joinEnded();

  mutable std::mutex mutex_;
  std::condition_variable ended_;
  std::map<std::uint64_t, std::thread> running_;
  std::vector<std::thread> finished_;
  std::uint64_t next_ = 0;
  bool quitting_ = false;
};

}  // namespace platform
