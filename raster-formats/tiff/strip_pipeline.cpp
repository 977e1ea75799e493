#include "raster-formats/tiff/strip_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/worker_pool.h"

namespace phototiff {

namespace {

struct Pipeline {
  std::mutex mutex;
  std::condition_variable changed;
  std::int32_t strips = 0;
  std::int32_t slots = 1;
  std::int32_t next = 0;    // the first strip nobody has claimed
  std::int32_t handed = 0;  // strips handed over so far
  std::vector<std::int32_t> made;  // per slot, the strip it holds made, or -1
  bool stop = false;

  // Under the lock: the next strip whose slot is free, or -1.
  std::int32_t claim() {
    if (stop || next >= strips || next >= handed + slots) return -1;
    return next++;
  }
  // Without the lock: makes `strip` and says so; a failed strip is never
  // marked made, so the caller stops at it.
  void make_one(std::int32_t strip, const MakeStrip& make, Bytes& scratch) {
    bool good = false;
    try {
      good = make(strip, strip % slots, scratch);
    } catch (...) {
      good = false;
    }
    {
      std::lock_guard lock(mutex);
      if (good)
        made[static_cast<std::size_t>(strip % slots)] = strip;
      else
        stop = true;
    }
    changed.notify_all();
  }
};

}  // namespace

bool run_strip_pipeline(std::int32_t strips, std::int32_t slots, std::int32_t threads, const MakeStrip& make,
                        const HandStrip& hand) {
  if (strips <= 0) return true;
  Pipeline p;
  p.strips = strips;
  p.slots = std::clamp(slots, 1, strips);
  p.made.assign(static_cast<std::size_t>(p.slots), -1);
  const std::thread::id caller = std::this_thread::get_id();
  // A helper waits for a free slot only off the calling thread: a task run
  // at once on it (serial bands) must return for the strips to be handed.
  const auto helper = [&] {
    Bytes scratch;
    const bool may_wait = std::this_thread::get_id() != caller;
    for (;;) {
      std::int32_t strip = -1;
      {
        std::unique_lock lock(p.mutex);
        for (;;) {
          if (p.stop || p.next >= p.strips) return;
          strip = p.claim();
          if (strip >= 0 || !may_wait) break;
          p.changed.wait(lock);
        }
      }
      if (strip < 0) return;
      p.make_one(strip, make, scratch);
    }
  };
  const int helpers = std::min({platform::worker_count(), p.slots, std::max(1, threads)}) - 1;
  std::vector<platform::PoolTask> tasks;
  tasks.reserve(static_cast<std::size_t>(std::max(0, helpers)));
  for (int i = 0; i < helpers; ++i) tasks.emplace_back(helper);

  // The caller hands strips over in order and makes one itself whenever the
  // strip it waits for is not ready and a slot is free.
  Bytes scratch;
  bool good = true;
  for (std::int32_t k = 0; k < strips && good; ++k) {
    const std::size_t slot = static_cast<std::size_t>(k % p.slots);
    {
      std::unique_lock lock(p.mutex);
      while (p.made[slot] != k && !p.stop) {
        const std::int32_t strip = p.claim();
        if (strip < 0) {
          p.changed.wait(lock);
          continue;
        }
        lock.unlock();
        p.make_one(strip, make, scratch);
        lock.lock();
      }
      if (p.made[slot] != k) good = false;
    }
    if (good) good = hand(k, static_cast<std::int32_t>(slot));
    {
      std::lock_guard lock(p.mutex);
      p.handed = k + 1;
      if (!good) p.stop = true;
    }
    p.changed.notify_all();
  }
  {
    std::lock_guard lock(p.mutex);
    p.stop = true;
  }
  p.changed.notify_all();
  for (platform::PoolTask& task : tasks) task.wait();
  return good;
}

}  // namespace phototiff
