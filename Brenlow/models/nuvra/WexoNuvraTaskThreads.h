#pragma once

// The threads the AI commands run their network work on. Each holds what it
// works on (a runner, and through it the document) until it ends, so at quit
// they are cancelled and waited for before the process's statics go; one
// that does not end in time keeps its hold for good, so that nothing it
// holds is destroyed after main returns. After the quit no thread reaches
// the main thread again.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/thread_group.h"

namespace brenlow::nuvra {

class WexoNuvraTask;

class WexoNuvraTaskThreads {
 public:
  static WexoNuvraTaskThreads& shared();

  // Runs `body` on a thread of its own, tracked until it ends. `task` (may
  // be empty) is cancelled at quit; `hold` is released when the thread
  // ends. After the quit nothing starts.
  void start(std::shared_ptr<WexoNuvraTask> task, std::shared_ptr<const void> hold, std::function<void()> body);

  // Cancels every tracked task and waits up to `bound` for their threads;
  // false when some still run (their holds are kept from then on).
  bool quit(std::chrono::milliseconds bound);
  bool quitting() const;
  std::size_t running() const;

  // Threads start again (a process that goes on after a quit: the tests).
  void resume();

 private:
  struct Entry {
    std::shared_ptr<WexoNuvraTask> task;
    std::shared_ptr<const void> hold;
  };
  void ended(std::uint64_t id);

  mutable std::mutex mutex_;
  std::condition_variable ended_;
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t next_ = 0;
  bool quitting_ = false;
  platform::ThreadGroup threads_;
  // The holds of threads that outlived a quit; never released.
  std::vector<std::shared_ptr<const void>> kept_;
};

}  // namespace brenlow::nuvra
