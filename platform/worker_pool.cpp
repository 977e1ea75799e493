#include "platform/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

thread_local bool t_inside_band = false;
thread_local int t_serial_scopes = 0;

// One band loop in flight: workers claim band indices until none remain.
struct Job {
  const std::function<void(int, int)>* band = nullptr;
  int begin = 0;
  int band_size = 0;
  int band_count = 0;
  int end = 0;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::mutex mutex;
  std::condition_variable finished;

  // Runs claimed bands until none are left; returns how many this thread ran.
  void work() {
    int ran = 0;
    for (;;) {
      int i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= band_count) break;
      int b0 = begin + i * band_size;
      int b1 = std::min(end, b0 + band_size);
      (*band)(b0, b1);
      ++ran;
    }
    if (ran > 0 && done.fetch_add(ran, std::memory_order_acq_rel) + ran == band_count) {
      std::lock_guard lock(mutex);
      finished.notify_all();
    }
  }
};

class Pool {
 public:
  static Pool& shared() {
    // Never destroyed: workers may still be parked when static destructors run.
    static Pool* pool = new Pool();
    return *pool;
  }

  int thread_count() const { return thread_count_; }

  // Helpers hold the job by shared ownership, so a helper that wakes after the
  // last band finished only finds an exhausted counter, never a dead job.
  void run(const std::shared_ptr<Job>& job) {
    int helpers = std::min(thread_count_ - 1, job->band_count - 1);
    {
      std::lock_guard lock(mutex_);
      for (int i = 0; i < helpers; ++i) queue_.push_back(job);
    }
    if (helpers == 1) wake_.notify_one();
    else if (helpers > 1) wake_.notify_all();

    t_inside_band = true;
    job->work();
    t_inside_band = false;

    std::unique_lock lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done.load(std::memory_order_acquire) == job->band_count; });
  }

 private:
  Pool() {
    unsigned hw = std::thread::hardware_concurrency();
    int n = hw > 1 ? static_cast<int>(hw) - 1 : 0;
    int started = 0;
    for (int i = 0; i < n; ++i) {
      // A thread that cannot start leaves a smaller pool, never a failure:
      // the caller always runs bands itself.
      try {
        std::thread([this] { loop(); }).detach();
        ++started;
      } catch (const std::system_error&) {
        break;
      }
    }
    thread_count_ = started + 1;
  }

  void loop() {
    t_inside_band = true;
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !queue_.empty(); });
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      job->work();
    }
  }

  int thread_count_ = 1;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
};

}  // namespace

bool serial_bands_forced() {
  static const bool forced = [] {
    const char* v = std::getenv("Wexo_DIVUZ_SERIAL");
    return v != nullptr && v[0] == '1';
  }();
  return forced;
}

SerialBandsScope::SerialBandsScope() { ++t_serial_scopes; }
SerialBandsScope::~SerialBandsScope() { --t_serial_scopes; }

int worker_count() {
  if (serial_bands_forced()) return 1;
  return Pool::shared().thread_count();
}

void parallel_for(int begin, int end, const std::function<void(int, int)>& band, int min_band) {
  if (end <= begin) return;
  int count = end - begin;
  min_band = std::max(1, min_band);
  if (serial_bands_forced() || t_inside_band || t_serial_scopes > 0 || count <= min_band) {
    band(begin, end);
    return;
  }
  Pool& pool = Pool::shared();
  // A few bands per thread balance uneven rows without much claiming overhead.
  int target_bands = std::max(1, std::min(count / min_band, pool.thread_count() * 4));
  int band_size = (count + target_bands - 1) / target_bands;
  auto job = std::make_shared<Job>();
  job->band = &band;
  job->begin = begin;
  job->end = end;
  job->band_size = band_size;
  job->band_count = (count + band_size - 1) / band_size;
  if (job->band_count == 1) {
    band(begin, end);
    return;
  }
  pool.run(job);
}

}  // namespace platform
