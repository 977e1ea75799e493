#include "platform/thread_group.h"

#include <utility>

namespace platform {

ThreadGroup& ThreadGroup::process() {
  static ThreadGroup* group = new ThreadGroup();
  return *group;
}

ThreadGroup::~ThreadGroup() {
  std::unique_lock lock(mutex_);
  quitting_ = true;
  ended_.wait(lock, [&] { return running_.empty(); });
  std::vector<std::thread> finished = std::move(finished_);
  lock.unlock();
  for (std::thread& thread : finished) thread.join();
}

bool ThreadGroup::start(std::function<void()> body) {
  joinEnded();
  std::lock_guard lock(mutex_);
  if (quitting_) return false;
  const std::uint64_t id = ++next_;
  // Made under the lock: the thread's end, which takes it too, finds its
  // entry however quickly the body returns.
  running_.emplace(id, std::thread([this, id, body = std::move(body)]() mutable {
                     try {
                       body();
                     } catch (...) {
                       // A body reports its own failures; nothing may leave the thread.
                     }
                     body = nullptr;
                     ended(id);
                   }));
  return true;
}

void ThreadGroup::ended(std::uint64_t id) {
  {
    std::lock_guard lock(mutex_);
    auto it = running_.find(id);
    if (it != running_.end()) {
      finished_.push_back(std::move(it->second));
      running_.erase(it);
    }
  }
  ended_.notify_all();
}

void ThreadGroup::joinEnded() {
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(mutex_);
    finished.swap(finished_);
  }
  const std::thread::id self = std::this_thread::get_id();
  for (std::thread& thread : finished) {
    if (thread.get_id() == self) {
      // A body starting another as its last act: its own thread is joined later.
      std::lock_guard lock(mutex_);
      finished_.push_back(std::move(thread));
      continue;
    }
    thread.join();
  }
}

bool ThreadGroup::quit(std::chrono::milliseconds bound) {
  bool all = false;
  {
    std::unique_lock lock(mutex_);
    quitting_ = true;
    all = ended_.wait_for(lock, bound, [&] { return running_.empty(); });
  }
  joinEnded();
  return all;
}

void ThreadGroup::resume() {
  std::lock_guard lock(mutex_);
  quitting_ = false;
}

bool ThreadGroup::quitting() const {
  std::lock_guard lock(mutex_);
  return quitting_;
}

std::size_t ThreadGroup::running() const {
  std::lock_guard lock(mutex_);
  return running_.size();
}

}  // namespace platform
