#pragma once

// A labelled serial queue: tasks run one after another, in order, on one
// background thread of their own.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class SerialQueue {
 public:
  explicit SerialQueue(std::string label);
  // Runs every task already queued, then stops the thread.
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }

  void async(std::function<void()> task);
  // Runs `task` on the queue and waits for it; must not be called from the queue itself.
  void sync(const std::function<void()>& task);
  // Like sync, but runs `task` on the calling thread once the queue is idle, holding later
  // tasks until it returns: for short tasks whose callers wait anyway, where handing over to
  // the queue's thread and back would cost more than the task. Not for tasks that need the
  // queue's own thread; exceptions reach the caller.
  void sync_on_caller(const std::function<void()>& task);
  // True on the queue's own thread, and on a caller running sync_on_caller's task.
  bool is_current() const;

 private:
  void loop();

  std::string label_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  // A task is running, on the queue's thread or on a sync_on_caller caller.
  bool running_ = false;
  std::atomic<std::thread::id> caller_{};
  std::thread thread_;
};

}  // namespace platform
