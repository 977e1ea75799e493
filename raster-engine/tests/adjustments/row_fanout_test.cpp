// The row fan-out: how a range is cut into pieces and that every row is
// visited exactly once whatever the thread count.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "raster-engine/adjustments/row_fanout.h"

namespace photodoc::fast {
namespace {

using Pieces = std::vector<std::pair<int, int>>;

// Pieces may run on several threads and finish in any order. The lock guards the shared vector and
// the sort makes the result comparable.
Pieces pieces_of(int rows, int grain, int threads) {
  Pieces pieces;
  std::mutex mutex;
  parallel_rows(rows, grain, threads, [&](int first, int last) {
    std::lock_guard lock(mutex);
    pieces.emplace_back(first, last);
  });
  std::sort(pieces.begin(), pieces.end());
  return pieces;
}

TEST(ParallelRows, cuts_the_range_into_equal_pieces_with_a_short_last_one) {
  struct Case {
    int rows, grain, threads;
    Pieces expected;
  };
  // The piece size is rows / threads rounded up, but at least the grain: 10 rows on 4 threads give
  // 3, 3, 3, 1, and a grain of 5 raises 2 to 5. Zero or negative counts never call back.
  const Case cases[] = {
      {0, 1, 4, {}},
      {-3, 1, 4, {}},
      {10, 1, 4, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
      {10, 20, 4, {{0, 10}}},   // grain above the count: one piece
      {10, 5, 8, {{0, 5}, {5, 10}}},
      {7, 1, 1, {{0, 7}}},
      {100, 1, 3, {{0, 34}, {34, 68}, {68, 100}}},
  };
  for (const Case& c : cases) EXPECT_EQ(pieces_of(c.rows, c.grain, c.threads), c.expected) << c.rows << " rows";
}

TEST(ParallelRows, a_single_piece_runs_on_the_calling_thread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::thread::id ran;
  parallel_rows(5, 100, 16, [&](int, int) { ran = std::this_thread::get_id(); });
  EXPECT_EQ(ran, caller);
}

TEST(ParallelRows, every_row_is_visited_once_for_any_thread_count) {
  for (int threads : {0, 1, 2, 16, 64}) {
    std::vector<int> visits(1000, 0);
    parallel_rows(1000, 7, threads, [&](int first, int last) {
      // Needs no lock because pieces do not overlap; each thread writes its own elements.
      for (int y = first; y < last; ++y) ++visits[static_cast<std::size_t>(y)];
    });
    // Counting the entries equal to 1 catches skipped rows and repeated ones alike.
    EXPECT_EQ(std::count(visits.begin(), visits.end(), 1), 1000) << threads << " threads";
  }
}

}  // namespace
}  // namespace photodoc::fast
