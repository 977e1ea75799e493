#include "Brenlow/models/nuvra/WexoNuvraTaskThreads.h"

#include <utility>

#include "Brenlow/models/nuvra/WexoNuvraClient.h"

namespace brenlow::nuvra {

WexoNuvraTaskThreads& WexoNuvraTaskThreads::shared() {
  // Never destroyed: a thread that outlives the quit still reaches it.
  static WexoNuvraTaskThreads* threads = new WexoNuvraTaskThreads();
  return *threads;
}

void WexoNuvraTaskThreads::start(std::shared_ptr<WexoNuvraTask> task, std::shared_ptr<const void> hold,
                                 std::function<void()> body) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    if (quitting_) return;
    id = ++next_;
    entries_.emplace(id, Entry{std::move(task), std::move(hold)});
  }
  threads_.start([this, id, body = std::move(body)]() mutable {
    try {
      body();
    } catch (...) {
      // A body reports its own failures; nothing may leave the thread.
    }
    // What the body holds goes before the thread counts as ended.
    body = nullptr;
    ended(id);
  });
}

void WexoNuvraTaskThreads::ended(std::uint64_t id) {
  std::shared_ptr<const void> hold;
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it != entries_.end()) hold = std::move(it->second.hold);
  }
  // Released outside the lock (it may be the last hold of a document) and
  // before the thread counts as ended, so a quit that saw it end saw the
  // document go too.
  hold.reset();
  {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
  }
  ended_.notify_all();
}

bool WexoNuvraTaskThreads::quit(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  quitting_ = true;
  for (auto& [id, entry] : entries_)
    if (entry.task) entry.task->cancel();
  if (ended_.wait_for(lock, bound, [&] { return entries_.empty(); })) {
    lock.unlock();
    // Every body has ended; only their threads' last steps are left.
    threads_.quit(bound);
    return true;
  }
  for (auto& [id, entry] : entries_)
    if (entry.hold) kept_.push_back(entry.hold);
  return false;
}

bool WexoNuvraTaskThreads::quitting() const {
  std::lock_guard lock(mutex_);
  return quitting_;
}

std::size_t WexoNuvraTaskThreads::running() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void WexoNuvraTaskThreads::resume() {
  std::lock_guard lock(mutex_);
  quitting_ = false;
  threads_.resume();
}

}  // namespace brenlow::nuvra
