#include "Brenlow/models/mcp/WexoMCPLockWatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Brenlow/models/mcp/mcp_bridge_files.h"

namespace brenlow {

namespace {

using Clock = std::chrono::steady_clock;

// The one thread that tries every watched lock when it is due. A lock has
// no event to wake on: a try each interval costs one call.
class LockWatcher {
 public:
  static LockWatcher& shared() {
    // Never destroyed: its thread may still wait when the program ends.
    static LockWatcher* watcher = new LockWatcher();
    return *watcher;
  }

  void add(const WexoMCPLockWatch* owner, int fd, std::chrono::milliseconds interval, std::function<void()> free) {
    bool sooner;
    {
      std::lock_guard lock(mutex_);
      const Clock::time_point due = Clock::now() + interval;
      entries_.push_back({owner, fd, interval, due, std::move(free)});
      sooner = due < waking_at_;
    }
    // Most requests are answered before their first try is due: the thread
    // is woken only when it would otherwise look too late.
    if (sooner) woken_.notify_all();
  }

  std::size_t wakeups() const { return wakeups_.load(); }

  void remove(const WexoMCPLockWatch* owner) {
    std::unique_lock lock(mutex_);
    std::erase_if(entries_, [owner](const Entry& entry) { return entry.owner == owner; });
    done_.wait(lock, [this, owner] { return calling_ != owner; });
  }

 private:
  struct Entry {
    const WexoMCPLockWatch* owner;
    int fd;
    std::chrono::milliseconds interval;
    Clock::time_point due;
    std::function<void()> free;
  };

  LockWatcher() { std::thread([this] { run(); }).detach(); }

  [[noreturn]] void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      Clock::time_point next = Clock::time_point::max();
      const Clock::time_point now = Clock::now();
      bool called = false;
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.due <= now) {
          if (!bridgeFileLockHeld(entry.fd)) {
            Entry freed = std::move(entry);
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            calling_ = freed.owner;
            lock.unlock();
            freed.free();
            lock.lock();
            calling_ = nullptr;
            done_.notify_all();
            // The list may have changed meanwhile: look at it afresh.
            called = true;
            break;
          }
          entry.due = now + entry.interval;
        }
        next = std::min(next, entry.due);
      }
      if (called) continue;
      waking_at_ = next;
      if (next == Clock::time_point::max()) {
        woken_.wait(lock);
      } else {
        woken_.wait_until(lock, next);
      }
      waking_at_ = Clock::time_point::min();
      ++wakeups_;
    }
  }

  std::mutex mutex_;
  std::condition_variable woken_;
  std::condition_variable done_;
  std::vector<Entry> entries_;
  const WexoMCPLockWatch* calling_ = nullptr;
  // When the thread looks next (max: not before it is woken; min: it is
  // looking now, and sees every entry).
  Clock::time_point waking_at_ = Clock::time_point::min();
  std::atomic<std::size_t> wakeups_{0};
};

}  // namespace

void WexoMCPLockWatch::start(int fd, std::chrono::milliseconds interval, std::function<void()> free) {
  stop();
  watching_ = true;
  LockWatcher::shared().add(this, fd, interval, std::move(free));
}

std::size_t WexoMCPLockWatch::wakeups() { return LockWatcher::shared().wakeups(); }

void WexoMCPLockWatch::stop() {
  if (!watching_) return;
  watching_ = false;
  LockWatcher::shared().remove(this);
}

}  // namespace brenlow
