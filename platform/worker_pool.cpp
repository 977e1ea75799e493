#include "platform/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

thread_local bool t_inside_band = false;
thread_local int t_serial_scopes = 0;

// What a pool thread takes from the queue.
struct Work {
  virtual ~Work() = default;
  virtual void work() = 0;
};

// One band loop in flight: workers claim band indices until none remain.
struct Job final : Work {
  const std::function<void(int, int)>* band = nullptr;
  int begin = 0;
  int band_size = 0;
  int band_count = 0;
  int end = 0;
  std::atomic<int> next{0};
  std::atomic<int> done{0};
  std::mutex mutex;
  std::condition_variable finished;

  // Runs claimed bands until none are left.
  void work() override {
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

  // Hands `work` to up to `helpers` pool threads. They hold it by shared
  // ownership, so one that wakes after the work finished only finds nothing
  // left to claim, never a dead object.
  void post(const std::shared_ptr<Work>& work, int helpers) {
    helpers = std::min(helpers, thread_count_ - 1);
    if (helpers < 1) return;
    {
      std::lock_guard lock(mutex_);
      for (int i = 0; i < helpers; ++i) queue_.push_back(work);
    }
    // Waking every parked thread for a few bands costs the poster a wake-up
    // each: only as many are woken as there are entries.
    if (helpers >= thread_count_ - 1) {
      wake_.notify_all();
    } else {
      for (int i = 0; i < helpers; ++i) wake_.notify_one();
    }
  }

  void run(const std::shared_ptr<Job>& job) {
    post(job, job->band_count - 1);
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
      std::shared_ptr<Work> work;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !queue_.empty(); });
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work->work();
    }
  }

  int thread_count_ = 1;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Work>> queue_;
};

}  // namespace

namespace detail {

// A task is run by whoever claims it first: a pool thread or the waiter.
struct PoolTaskState final : Work {
  std::function<void()> task;
  std::atomic<bool> claimed{false};
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::exception_ptr failure;

  void work() override {
    if (claimed.exchange(true, std::memory_order_acq_rel)) return;
    // A task is not a band: its own loops may fan out.
    const bool inside = t_inside_band;
    t_inside_band = false;
    std::exception_ptr caught;
    try {
      task();
    } catch (...) {
      caught = std::current_exception();
    }
    t_inside_band = inside;
    std::lock_guard lock(mutex);
    failure = caught;
    done = true;
    finished.notify_all();
  }
};

}  // namespace detail

PoolTask::PoolTask(std::function<void()> task) : state_(std::make_shared<detail::PoolTaskState>()) {
  state_->task = std::move(task);
  if (serial_bands_forced()) {
    state_->work();
    return;
  }
  Pool::shared().post(state_, 1);
}

PoolTask& PoolTask::operator=(PoolTask&& other) {
  if (this != &other) {
    if (state_) wait();
    state_ = std::move(other.state_);
  }
  return *this;
}

PoolTask::~PoolTask() {
  if (!state_) return;
  try {
    wait();
  } catch (...) {
  }
}

void PoolTask::wait() {
  if (!state_) return;
  const std::shared_ptr<detail::PoolTaskState> state = std::move(state_);
  state->work();
  std::unique_lock lock(state->mutex);
  state->finished.wait(lock, [&] { return state->done; });
  if (state->failure) std::rethrow_exception(state->failure);
}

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

namespace {

std::atomic<int> g_band_budget{0};

bool runs_inline() { return serial_bands_forced() || t_inside_band || t_serial_scopes > 0; }

// Hands the bands of `plan` over [begin, end) to the pool; more than one band.
void run_on_pool(int begin, int end, const BandPlan& plan, const std::function<void(int, int)>& band) {
  auto job = std::make_shared<Job>();
  job->band = &band;
  job->begin = begin;
  job->end = end;
  job->band_size = plan.band_length;
  job->band_count = plan.bands;
  Pool::shared().run(job);
}

}  // namespace

int band_budget() {
  const int budget = g_band_budget.load(std::memory_order_relaxed);
  return budget > 0 ? budget : worker_count();
}

void set_band_budget(int n) { g_band_budget.store(std::max(n, 0), std::memory_order_relaxed); }

BandPlan plan_bands(int count, int min_band, int max_bands) {
  if (count < 1) return {};
  const int bands = std::max(1, std::min(max_bands, count / std::max(1, min_band)));
  const int length = (count + bands - 1) / bands;
  return {(count + length - 1) / length, length};
}

BandPlan bands_of_length(int count, int length) {
  if (count < 1) return {};
  if (length < 1 || length > count) return {1, count};
  return {count / length + (count % length != 0 ? 1 : 0), length};
}

void parallel_for(int begin, int end, const std::function<void(int, int)>& band, int min_band) {
  if (end <= begin) return;
  int count = end - begin;
  min_band = std::max(1, min_band);
  if (runs_inline() || count <= min_band) {
    band(begin, end);
    return;
  }
  // A few bands per thread balance uneven rows without much claiming overhead.
  const BandPlan plan = plan_bands(count, min_band, Pool::shared().thread_count() * 4);
  if (plan.bands == 1) {
    band(begin, end);
    return;
  }
  run_on_pool(begin, end, plan, band);
}

void parallel_bands(int count, const BandPlan& plan, const std::function<void(int, int)>& band) {
  if (count < 1 || plan.bands < 1 || plan.band_length < 1) return;
  if (plan.bands == 1 || runs_inline()) {
    for (int i = 0; i < plan.bands; ++i) {
      const int first = i * plan.band_length;
      band(first, std::min(count, first + plan.band_length));
    }
    return;
  }
  run_on_pool(0, count, plan, band);
}

void parallel_bands(int count, int min_band, int max_bands, const std::function<void(int, int)>& band) {
  parallel_bands(count, plan_bands(count, min_band, max_bands > 0 ? max_bands : band_budget()), band);
}

}  // namespace platform
