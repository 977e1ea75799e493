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

// `count` items in bands of `length` items, the last possibly shorter;
// length 0 or less gives one band. No bands for a count below 1.
BandPlan bands_of_length(int count, int length);

// How many bands the band helpers plan for when their caller names no
// number: the budget set_band_budget stored when above 0, else
// worker_count(). Tests set it to compare results cut into different
// numbers of bands.
int band_budget();
// Stores max(n, 0), for the whole process; 0 means worker_count(). Changes
// how work is cut, not how many threads the pool has.
void set_band_budget(int n);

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

// The band helper of the engines: runs band(first, last) once for every band
// of `plan` over [0, count), band i being [i * band_length, min(count, (i + 1)
// * band_length)). One band runs on the calling thread; more are claimed one
// at a time by the caller and up to plan.bands - 1 pool threads, so bands of
// uneven cost still spread. Where parallel_for would run inline (serial bands
// forced, inside a band, a serial scope) the bands run one after another on
// the calling thread, in order. Returns when all are done; bands must not
// throw and may run concurrently with each other.
void parallel_bands(int count, const BandPlan& plan, const std::function<void(int first, int last)>& band);

// The same over plan_bands(count, min_band, max_bands), max_bands 0 or less
// meaning band_budget().
void parallel_bands(int count, int min_band, int max_bands, const std::function<void(int first, int last)>& band);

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
