#pragma once

// A labelled serial queue: tasks run one after another, in order, on one
// background thread of their own.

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
  // True on the queue's own thread.
  bool is_current() const;

 private:
  void loop();

  std::string label_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace platform
