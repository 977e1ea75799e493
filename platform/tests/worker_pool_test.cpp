#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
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
