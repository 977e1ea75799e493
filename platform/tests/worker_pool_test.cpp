#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(WorkerPool, bands_cover_the_range_exactly_once) {
  for (int count : {0, 1, 2, 7, 1000, 4001}) {
    std::vector<std::atomic<int>> hits(static_cast<std::size_t>(count) + 2);
    platform::parallel_for(1, count + 1, [&](int b0, int b1) {
      ASSERT_LT(b0, b1);
      for (int i = b0; i < b1; ++i) hits[static_cast<std::size_t>(i)].fetch_add(1);
    });
    EXPECT_EQ(hits[0].load(), 0);
    for (int i = 1; i <= count; ++i) ASSERT_EQ(hits[static_cast<std::size_t>(i)].load(), 1) << count << " " << i;
  }
}

TEST(WorkerPool, a_serial_scope_runs_every_band_on_the_calling_thread_in_order) {
  const std::thread::id caller = std::this_thread::get_id();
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
  std::atomic<int> smallest{1 << 30};
  platform::parallel_for(0, 1000, [&](int b0, int b1) {
    int n = b1 - b0;
    int cur = smallest.load();
    while (n < cur && !smallest.compare_exchange_weak(cur, n)) {}
  }, 100);
  EXPECT_GE(smallest.load(), 100);
  EXPECT_GE(platform::worker_count(), 1);
}

TEST(WorkerPool, band_plan_follows_item_count_minimum_and_cap) {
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

  std::atomic<int> order{0};
  int first = -1;
  platform::PoolTask task([&] { first = order.fetch_add(1); });
  task = platform::PoolTask([&] { order.fetch_add(1); });
  EXPECT_EQ(first, 0);
  task.wait();
  EXPECT_EQ(order.load(), 2);
}

}  // namespace
