#pragma once

// The process-wide worker pool: the row-band loop that kernels run on, the
// band plan every band helper of the engines cuts its work with, and single
// tasks for pipelines whose stages overlap.

#include <functional>
#include <memory>

namespace platform {

// Number of threads that run bands, the calling thread included.
int worker_count();

// True when "Wexo_DIVUZ_SERIAL" starts with '1': every band loop runs on the
// calling thread, in order.
bool serial_bands_forced();

// How `count` items are cut into contiguous bands: `bands` bands of
// `band_length` items, the last one possibly shorter.
struct BandPlan {
  int bands = 0;
  int band_length = 0;
};

// t = min(max_bands, count / max(1, min_band)) bands, at least 1, of
// ceil(count / t) items each; no bands for a count below 1.
BandPlan plan_bands(int count, int min_band, int max_bands);

// While alive, band loops started on the constructing thread run serially on
// it, in order; kernels whose results must not depend on the number of
// workers are compared that way. Scopes nest; not for use across threads.
class SerialBandsScope {
 public:
  SerialBandsScope();
  ~SerialBandsScope();
  SerialBandsScope(const SerialBandsScope&) = delete;
  SerialBandsScope& operator=(const SerialBandsScope&) = delete;
};

// Splits [begin, end) into contiguous bands of at least `min_band` items and
// runs `band(band_begin, band_end)` for each on the pool, the caller taking a
// share; returns when all bands are done. A loop started from inside a band
// runs serially on that thread (no nested fan-out, no deadlock). Bands must
// not throw.
void parallel_for(int begin, int end, const std::function<void(int band_begin, int band_end)>& band,
                  int min_band = 1);

namespace detail {
struct PoolTaskState;
}

// One task handed to a pool thread, so that a pipeline can overlap two
// stages (a decoder reads the next band while the last one converts). Band
// loops inside the task fan out as from any caller. wait() returns when the
// task has run: when no pool thread has taken it yet, the waiting thread runs
// it itself, so waiting never depends on a free thread. An exception the task
// throws comes out of wait(). With serial bands forced the task runs at once,
// on the thread that hands it over.
class PoolTask {
 public:
  PoolTask() = default;
  explicit PoolTask(std::function<void()> task);
  PoolTask(PoolTask&& other) noexcept = default;
  // Waits for the task held before.
  PoolTask& operator=(PoolTask&& other);
  // Waits, dropping an exception nobody asked for.
  ~PoolTask();

  // True while a task is held that nobody has waited for.
  bool valid() const { return state_ != nullptr; }
  void wait();

 private:
  std::shared_ptr<detail::PoolTaskState> state_;
};

}  // namespace platform
