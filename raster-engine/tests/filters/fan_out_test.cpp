/*
 * Checks how parallel_for cuts 0..count into ranges: the callback records the ranges it is handed,
 * which are then compared with a worked-out plan.
 */
#include "raster-engine/filters/fan_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace photodoc::fast {
namespace {

// The callback may run on several threads at once, so the list needs the lock, and sorting removes
// the order in which the ranges happened to finish.
std::vector<std::pair<int, int>> ranges_of(int count, int grain, int threads) {
  std::mutex lock;
  std::vector<std::pair<int, int>> ranges;
  parallel_for(count, grain, threads, [&](int begin, int end) {
    std::lock_guard<std::mutex> hold(lock);
    ranges.emplace_back(begin, end);
  });
  std::sort(ranges.begin(), ranges.end());
  return ranges;
}

TEST(FanOut, ranges_follow_the_plan_and_cover_every_item_once) {
  using Ranges = std::vector<std::pair<int, int>>;
  // The number of ranges is count / grain held to 1..threads, and the step is the rounded-up
  // share: 10 items on 4 threads give steps of 3 and a last range of one.
  struct Case {
    int count, grain, threads;
    Ranges expected;
  } cases[] = {
      {0, 8, 4, {}},
      {-3, 8, 4, {}},
      {100, 8, 1, {{0, 100}}},
      {100, 0, 4, {{0, 100}}},             // grain 0: one range
      {10, 8, 4, {{0, 10}}},               // 10 / 8 = 1 range
      {100, 8, 4, {{0, 25}, {25, 50}, {50, 75}, {75, 100}}},
      {10, 1, 4, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
      {9, 1, 4, {{0, 3}, {3, 6}, {6, 9}}},  // the third range reaches the count
      {5, 1, 16, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ranges_of(c.count, c.grain, c.threads), c.expected) << c.count << " " << c.grain << " " << c.threads;
  // threads <= 0 takes the pool's size; the items are still covered once.
  const Ranges pool = ranges_of(1000, 1, 0);
  // The pool's size varies by machine, so the test checks that each range begins where the last
  // one ended.
  int next = 0;
  for (const auto& [begin, end] : pool) {
    EXPECT_EQ(begin, next);
    next = end;
  }
  EXPECT_EQ(next, 1000);
}

}  // namespace
}  // namespace photodoc::fast
