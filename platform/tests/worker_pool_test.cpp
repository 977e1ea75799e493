/*
 * Exercises the pool's band loops and its single tasks. The loops cut an integer range into
 * half-open bands and call a body with the first and the end index of each; the tests add up or
 * record those bands to show that every item is visited once, also when loops are nested or
 * started from several threads. The task tests cover waiting, exceptions and assignment. The band
 * budget is state shared by the whole process, so a test that changes it sets it back to 0 before
 * it ends.
 */
#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(WorkerPool, bands_cover_the_range_exactly_once) {
  for (int count : {0, 1, 2, 7, 1000, 4001}) {
    // The range is 1 to count, so the two extra slots leave room for index 0 and for one past the
    // end. Slot 0 has to stay at zero, which shows a band that begins too early.
    std::vector<std::atomic<int>> hits(static_cast<std::size_t>(count) + 2);
    platform::parallel_for(1, count + 1, [&](int b0, int b1) {
      // An empty band is never handed out; for a count of 0 the body must not run at all.
      ASSERT_LT(b0, b1);
      for (int i = b0; i < b1; ++i) hits[static_cast<std::size_t>(i)].fetch_add(1);
    });
    EXPECT_EQ(hits[0].load(), 0);
    for (int i = 1; i <= count; ++i) ASSERT_EQ(hits[static_cast<std::size_t>(i)].load(), 1) << count << " " << i;
  }
}

TEST(WorkerPool, a_serial_scope_runs_every_band_on_the_calling_thread_in_order) {
  const std::thread::id caller = std::this_thread::get_id();
  // A plain vector and a plain bool are enough here because the scope keeps each call on this
  // thread; a band on another thread would race on them.
  std::vector<int> order;
  bool elsewhere = false;
  {
    platform::SerialBandsScope serial;
    platform::parallel_for(0, 4000, [&](int b0, int b1) {
      if (std::this_thread::get_id() != caller) elsewhere = true;
      order.push_back(b0);
      order.push_back(b1);
    }, 16);
  }
  EXPECT_FALSE(elsewhere);
  // Two entries mean one call: under a serial scope parallel_for hands over the whole range as a
  // single band, even though a minimum of 16 would allow many.
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], 4000);
}

TEST(WorkerPool, nested_loops_run_without_deadlock) {
  std::atomic<long> sum{0};
  platform::parallel_for(0, 64, [&](int b0, int b1) {
    for (int i = b0; i < b1; ++i)
      platform::parallel_for(0, 100, [&](int c0, int c1) { sum.fetch_add(c1 - c0); });
  });
  EXPECT_EQ(sum.load(), 6400);
}

TEST(WorkerPool, min_band_is_respected) {
  // Starts far above the largest possible band of 1000, so the first band to finish replaces it.
  std::atomic<int> smallest{1 << 30};
  platform::parallel_for(0, 1000, [&](int b0, int b1) {
    int n = b1 - b0;
    int cur = smallest.load();
    // Lowers the shared minimum without a lock. A failed exchange reloads cur with the value
    // another band stored, and the loop ends once n is no longer the smaller one.
    while (n < cur && !smallest.compare_exchange_weak(cur, n)) {}
  }, 100);
  EXPECT_GE(smallest.load(), 100);
  EXPECT_GE(platform::worker_count(), 1);
}

TEST(WorkerPool, band_plan_follows_item_count_minimum_and_cap) {
  // The number of bands is count / min_band rounded down, at least 1 for a positive count and at
  // most max_bands; the length is count / bands rounded up. For 4225 items with a minimum of 64
  // that is 66, capped to 8 bands, and 4225 / 8 = 528.1 gives a length of 529. For 33 items the
  // division gives 0, so one band takes all 33.
  struct Case {
    int count, min_band, max_bands, bands, length;
  } cases[] = {
      {0, 64, 8, 0, 0},      {100, 64, 8, 1, 100},   {127, 64, 8, 1, 127},    {128, 64, 8, 2, 64},
      {4225, 64, 8, 8, 529}, {4225, 64, 1, 1, 4225}, {4096, 64, 16, 16, 256}, {33, 64, 16, 1, 33},
      {10, 1, 4, 4, 3},      {10, 0, 4, 4, 3},       {-3, 1, 4, 0, 0},        {100, 1, 3, 3, 34},
  };
  for (const Case& c : cases) {
    const platform::BandPlan plan = platform::plan_bands(c.count, c.min_band, c.max_bands);
    EXPECT_EQ(plan.bands, c.bands) << c.count << " " << c.min_band << " " << c.max_bands;
    EXPECT_EQ(plan.band_length, c.length) << c.count << " " << c.min_band << " " << c.max_bands;
  }
  // 4,225 items in 8 bands: the last band is 522 items.
  EXPECT_EQ(4225 - 7 * 529, 522);
}

TEST(WorkerPool, many_concurrent_callers_finish) {
  std::vector<std::thread> callers;
  std::atomic<long> total{0};
  for (int t = 0; t < 8; ++t)
    callers.emplace_back([&] {
      for (int k = 0; k < 50; ++k)
        platform::parallel_for(0, 256, [&](int b0, int b1) { total.fetch_add(b1 - b0); });
    });
  for (auto& c : callers) c.join();
  // Eight callers with 50 loops of 256 items each make 102,400, so a lost or doubled band shows in
  // the sum.
  EXPECT_EQ(total.load(), 8L * 50 * 256);
}

}  // namespace

namespace {

TEST(PoolTask, runs_once_and_wait_returns_after_it) {
  std::atomic<int> runs{0};
  platform::PoolTask task([&] { runs.fetch_add(1); });
  EXPECT_TRUE(task.valid());
  task.wait();
  EXPECT_FALSE(task.valid());
  EXPECT_EQ(runs.load(), 1);
  // A second wait on a spent task returns at once and does not run the body again.
  task.wait();
  EXPECT_EQ(runs.load(), 1);
}

TEST(PoolTask, its_band_loops_fan_out_and_cover_their_range) {
  std::atomic<long> sum{0};
  platform::PoolTask task([&] { platform::parallel_for(0, 10000, [&](int b0, int b1) { sum.fetch_add(b1 - b0); }); });
  task.wait();
  EXPECT_EQ(sum.load(), 10000);
}

TEST(PoolTask, waiting_never_needs_a_free_thread) {
  // Every pool thread is busy inside a band while the tasks are handed over
  // and waited for: the waiters run them themselves.
  std::atomic<int> runs{0};
  platform::parallel_for(0, 4 * platform::worker_count(), [&](int b0, int b1) {
    for (int i = b0; i < b1; ++i) {
      platform::PoolTask task([&] { runs.fetch_add(1); });
      task.wait();
    }
  });
  EXPECT_EQ(runs.load(), 4 * platform::worker_count());
}

TEST(PoolTask, an_exception_comes_out_of_wait_and_a_new_task_waits_for_the_old) {
  platform::PoolTask failing([] { throw std::runtime_error("convert failed"); });
  EXPECT_THROW(failing.wait(), std::runtime_error);

  // The new task starts as it is made, so the two may run in either order;
  // what the assignment promises is that the old one has finished.
  std::atomic<int> order{0};
  // Stays at -1 only if the old task has not run. A plain int is enough because it is read after
  // the assignment has waited for that task.
  int first = -1;
  platform::PoolTask task([&] { first = order.fetch_add(1); });
  task = platform::PoolTask([&] { order.fetch_add(1); });
  EXPECT_NE(first, -1) << "the old task ran before the assignment returned";
  task.wait();
  EXPECT_EQ(order.load(), 2);
}

}  // namespace

namespace {

using Bands = std::vector<std::pair<int, int>>;

// The bands a loop handed out, sorted, and whether any ran off the caller.
struct BandLog {
  // Bands may end on several threads at once, so the mutex guards both the list and the flag.
  std::mutex mutex;
  Bands bands;
  bool off_caller = false;
  // Taken when the log is made, so the log has to be created on the thread that starts the loop.
  std::thread::id caller = std::this_thread::get_id();
  // The returned function keeps a pointer to this log, which must stay in place until the loop has
  // returned.
  std::function<void(int, int)> record() {
    return [this](int first, int last) {
      std::lock_guard lock(mutex);
      bands.emplace_back(first, last);
      if (std::this_thread::get_id() != caller) off_caller = true;
    };
  }
  // Sorts the list itself and takes no lock: call it once the loop is over, and read bands
  // directly where the order of arrival matters.
  Bands sorted() {
    std::sort(bands.begin(), bands.end());
    return bands;
  }
};

// Restores the automatic band budget when a test ends.
struct BandBudget {
  explicit BandBudget(int n) { platform::set_band_budget(n); }
  ~BandBudget() { platform::set_band_budget(0); }
};

TEST(ParallelBands, cuts_the_range_by_the_band_plan_with_a_short_last_band) {
  struct Case {
    int count, min_band, max_bands;
    Bands expected;
  } cases[] = {
      {0, 1, 4, {}},
      {-3, 1, 4, {}},
      {10, 1, 4, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
      {9, 1, 4, {{0, 3}, {3, 6}, {6, 9}}},  // the third band reaches the count
      {10, 20, 4, {{0, 10}}},                // a minimum above the count: one band
      {10, 8, 4, {{0, 10}}},                 // 10 / 8 = 1 band
      {10, 5, 8, {{0, 5}, {5, 10}}},
      {7, 1, 1, {{0, 7}}},
      {100, 1, 3, {{0, 34}, {34, 68}, {68, 100}}},
      {100, 8, 4, {{0, 25}, {25, 50}, {50, 75}, {75, 100}}},
      {100, 0, 4, {{0, 25}, {25, 50}, {50, 75}, {75, 100}}},  // a minimum of 0 counts as 1
      {5, 1, 16, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
  };
  for (const Case& c : cases) {
    BandLog log;
    platform::parallel_bands(c.count, c.min_band, c.max_bands, log.record());
    EXPECT_EQ(log.sorted(), c.expected) << c.count << " " << c.min_band << " " << c.max_bands;
  }
}

TEST(ParallelBands, bands_of_a_fixed_length_cover_the_range_once) {
  struct Case {
    // The band count is count / length rounded up: 100 items by 64 make one band of 64 and one of
    // 36. A length of 0, or one above the count, gives a single band.
    int count, length;
    std::size_t bands;
  } cases[] = {{262144, 256, 1024}, {100, 64, 2}, {100, 0, 1}, {100, 500, 1}, {64, 1, 64}, {0, 64, 0}};
  for (const Case& c : cases) {
    BandLog log;
    platform::parallel_bands(c.count, platform::bands_of_length(c.count, c.length), log.record());
    const Bands bands = log.sorted();
    EXPECT_EQ(bands.size(), c.bands) << c.count << " by " << c.length;
    // Walks the sorted bands: each must begin where the one before ended, so a gap or an overlap
    // fails at once, and only the last may be shorter than the length.
    int next = 0;
    for (const auto& [first, last] : bands) {
      ASSERT_EQ(first, next) << c.count << " by " << c.length;
      ASSERT_LT(first, last);
      if (c.length > 0 && last != c.count) EXPECT_EQ(last - first, c.length);
      next = last;
    }
    EXPECT_EQ(next, std::max(c.count, 0));
  }
}

TEST(ParallelBands, no_budget_means_the_band_budget_and_every_item_runs_once) {
  for (int max_bands : {0, -1, 1, 2, 16, 64}) {
    std::vector<std::atomic<int>> visits(1000);
    platform::parallel_bands(1000, 7, max_bands, [&](int first, int last) {
      for (int i = first; i < last; ++i) visits[static_cast<std::size_t>(i)].fetch_add(1);
    });
    for (std::size_t i = 0; i < visits.size(); ++i) ASSERT_EQ(visits[i].load(), 1) << max_bands << " " << i;
  }
  BandLog automatic;
  platform::parallel_bands(4225, 64, 0, automatic.record());
  // With a budget of 0 the loop must cut the range as the plan does for worker_count() bands.
  const platform::BandPlan plan = platform::plan_bands(4225, 64, platform::worker_count());
  EXPECT_EQ(automatic.sorted().size(), static_cast<std::size_t>(plan.bands));
  {
    BandBudget three(3);
    EXPECT_EQ(platform::band_budget(), 3);
    BandLog budgeted;
    platform::parallel_bands(4225, 64, 0, budgeted.record());
    // 4225 / 3 = 1408.3, rounded up to 1409, so the last band is left with 1407 items.
    EXPECT_EQ(budgeted.sorted(), (Bands{{0, 1409}, {1409, 2818}, {2818, 4225}}));
  }
  // A negative budget counts as automatic, just like 0.
  platform::set_band_budget(-5);
  EXPECT_EQ(platform::band_budget(), platform::worker_count());
  platform::set_band_budget(0);
}

TEST(ParallelBands, a_single_band_or_a_nested_loop_runs_on_the_calling_thread_in_order) {
  BandLog single;
  platform::parallel_bands(5, 100, 16, single.record());
  EXPECT_EQ(single.sorted(), (Bands{{0, 5}}));
  EXPECT_FALSE(single.off_caller);

  // Inside a pool band no helper thread is taken: every band of a nested
  // loop runs on the thread that asked, one after another.
  std::atomic<bool> all_on_caller{true}, in_order{true};
  std::atomic<long> sum{0};
  platform::parallel_for(0, 4, [&](int b0, int b1) {
    for (int i = b0; i < b1; ++i) {
      const std::thread::id caller = std::this_thread::get_id();
      // Where the next band has to begin. It belongs to one outer item and is unguarded, which
      // holds as long as the nested bands stay on this thread.
      int next = 0;
      auto band = [&](int first, int last) {
        if (std::this_thread::get_id() != caller) all_on_caller = false;
        if (first != next) in_order = false;
        next = last;
        sum += last - first;
      };
      platform::parallel_bands(4225, 64, 16, band);
      // The second loop starts again at 0, so the expected start goes back too.
      next = 0;
      platform::parallel_bands(1000, platform::bands_of_length(1000, 10), band);
    }
  });
  EXPECT_TRUE(all_on_caller);
  EXPECT_TRUE(in_order);
  EXPECT_EQ(sum.load(), 4 * (4225 + 1000));

  // A serial scope keeps every band, in order, on the caller.
  BandLog serial;
  {
    platform::SerialBandsScope scope;
    platform::parallel_bands(1000, 1, 8, serial.record());
  }
  EXPECT_FALSE(serial.off_caller);
  // Unlike parallel_for, parallel_bands still cuts the range under a serial scope: eight bands of
  // 125 items, run one after another.
  EXPECT_EQ(serial.bands.size(), 8u);
  // Reads the list as recorded, since sorted() would hide a wrong order.
  EXPECT_TRUE(std::is_sorted(serial.bands.begin(), serial.bands.end()));
}

}  // namespace
