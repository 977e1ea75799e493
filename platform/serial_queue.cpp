/*
 * Runs queued tasks on one owned thread and lets a caller borrow the queue's turn to run a task
 * itself. Both sides take turns through running_, guarded by mutex_. wake_ tells the thread of new
 * work, a finished borrower or a stop; idle_ tells borrowers that nothing is queued or running.
 */
#include "platform/serial_queue.h"

#include <future>

namespace platform {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
  // Started in the body, when the other members are ready for loop() to use.
  thread_ = std::thread([this] { loop(); });
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SerialQueue::async(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void SerialQueue::sync(const std::function<void()>& task) {
  std::promise<void> finished;
  async([&] {
    task();
    finished.set_value();
  });
  finished.get_future().wait();
}

void SerialQueue::sync_on_caller(const std::function<void()>& task) {
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return tasks_.empty() && !running_; });
    running_ = true;
    caller_ = std::this_thread::get_id();
  }
  // A destructor gives the turn back, so an exception from the task cannot leave the queue
  // blocked.
  struct Release {
    SerialQueue& queue;
    ~Release() {
      {
        std::lock_guard lock(queue.mutex_);
        queue.running_ = false;
        queue.caller_ = std::thread::id();
      }
      queue.wake_.notify_one();
      queue.idle_.notify_all();
    }
  } release{*this};
  task();
}

bool SerialQueue::is_current() const {
  const std::thread::id self = std::this_thread::get_id();
  return self == thread_.get_id() || self == caller_.load();
}

void SerialQueue::loop() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return !running_ && (stopping_ || !tasks_.empty()); });
      // An empty deque here means stopping_ is set.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      running_ = true;
    }
    if (task) task();
    bool idle = false;
    {
      std::lock_guard lock(mutex_);
      running_ = false;
      idle = tasks_.empty();
    }
    if (idle) idle_.notify_all();
  }
}

}  // namespace platform
