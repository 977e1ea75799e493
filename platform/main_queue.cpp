/*
 * Collects tasks from any thread and runs them, in posting order, on the thread that drains the
 * queue. The first thread to mark itself or to drain becomes the main thread for good. An outside
 * event loop can install a waker to learn of new tasks, while run_main_queue_until waits on the
 * queue itself.
 */
#include "platform/main_queue.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct MainQueue {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<Task> tasks;
  std::function<void()> waker;
};

MainQueue& queue() {
  static MainQueue* q = new MainQueue();
  return *q;
}

std::atomic<bool> g_main_known{false};
std::thread::id g_main_id;
std::mutex g_main_mutex;

}  // namespace

void mark_main_thread() {
  std::lock_guard lock(g_main_mutex);
  if (!g_main_known.load()) {
    g_main_id = std::this_thread::get_id();
    g_main_known.store(true);
  }
}

bool is_main_thread() {
  if (!g_main_known.load()) return false;
  std::lock_guard lock(g_main_mutex);
  return g_main_id == std::this_thread::get_id();
}

void main_queue_post(Task task) {
  MainQueue& q = queue();
  std::function<void()> waker;
  {
    std::lock_guard lock(q.mutex);
    q.tasks.push_back(std::move(task));
    // Copied under the lock but called after it is released, so a waker may itself use the queue
    // without deadlock.
    waker = q.waker;
  }
  q.posted.notify_all();
  if (waker) waker();
}

void set_main_queue_waker(std::function<void()> waker) {
  MainQueue& q = queue();
  std::lock_guard lock(q.mutex);
  q.waker = std::move(waker);
}

int drain_main_queue() {
  mark_main_thread();
  MainQueue& q = queue();
  std::deque<Task> batch;
  {
    std::lock_guard lock(q.mutex);
    // Tasks run without the lock and may post more; those wait for the next drain, so one call
    // always works through a finite batch.
    batch.swap(q.tasks);
  }
  int ran = 0;
  for (Task& task : batch) {
    if (task) task();
    ++ran;
  }
  return ran;
}

bool run_main_queue_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  MainQueue& q = queue();
  for (;;) {
    drain_main_queue();
    if (done && done()) return true;
    std::unique_lock lock(q.mutex);
    if (std::chrono::steady_clock::now() >= deadline) return done ? done() : false;
    // Wake on a post, and poll now and then for conditions set by other threads.
    q.posted.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(5)),
                        [&] { return !q.tasks.empty(); });
  }
}

void run_main_queue_for(std::chrono::milliseconds duration) {
  run_main_queue_until(nullptr, duration);
}

}  // namespace platform
