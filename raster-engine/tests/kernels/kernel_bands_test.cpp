/*
 * Checks how an area is cut into horizontal bands and how those bands are run and copied.
 * split_bands plans them from the area, the halo and the worker count; parallel_bands hands them
 * to a callback, possibly on several threads. The worker count is shared state, so tests that set
 * it put it back to 0.
 */
#include "raster-engine/kernels/kernel_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "raster-engine/tests/kernel_test_planes.h"

namespace photodoc::fast {
namespace {

// Restores the automatic worker count when a test ends.
struct WorkerCount {
  explicit WorkerCount(int n) { set_worker_count(n); }
  ~WorkerCount() { set_worker_count(0); }
};

std::vector<int> heights(const std::vector<IRect>& bands) {
  std::vector<int> h;
  for (const IRect& b : bands) h.push_back(b.height());
  return h;
}

TEST(KernelBands, band_plan_follows_size_rows_halo_and_workers) {
  // The guard needs a name: an unnamed temporary would be destroyed at the end of this line and
  // reset the count before the cases run.
  WorkerCount eight(8);
  struct Case {
    const char* name;
    IRect area;
    int halo;
    std::vector<int> expected;
  } cases[] = {
      {"one row", {0, 0, 1, 100000}, 0, {1}},
      {"196607 pixels stay one band", {0, 0, 196607, 1}, 0, {196607}},
      {"300 x 1000 gives min(3, 9, 8)", {0, 0, 300, 1000}, 0, {100, 100, 100}},
      {"10 rows of 100000 columns", {0, 0, 10, 100000}, 0, {10}},
      {"halo 16 keeps bands 128 rows tall", {0, 0, 300, 10000}, 16, {150, 150}},
      {"1001 rows in 3 bands", {0, 0, 1001, 300}, 0, {334, 334, 333}},
      {"empty area", {5, 5, 5, 9}, 0, {}},
  };
  for (const Case& c : cases) {
    // Leftover rows go one each to the first bands: 1001 = 3 · 333 + 2 gives 334, 334, 333.
    const std::vector<IRect> bands = split_bands(c.area, c.halo);
    EXPECT_EQ(heights(bands), c.expected) << c.name;
    std::int32_t top = c.area.top;
    // Each band has to start where the one before ended; with the expected heights this leaves no
    // gap and no overlap.
    for (const IRect& b : bands) {
      EXPECT_EQ(b.top, top) << c.name;
      EXPECT_EQ(b.left, c.area.left) << c.name;
      EXPECT_EQ(b.right, c.area.right) << c.name;
      top = b.bottom;
    }
  }
}

TEST(KernelBands, negative_worker_count_means_automatic) {
  set_worker_count(-5);
  EXPECT_GE(worker_count(), 1);
  set_worker_count(3);
  EXPECT_EQ(worker_count(), 3);
  set_worker_count(0);
}

TEST(KernelBands, every_row_runs_exactly_once_with_nested_loops_inline) {
  WorkerCount eight(8);
  const IRect area{0, 0, 2000, 1000};
  // The counters are atomic because bands may run on different threads at once. A row left out
  // shows as 0, one run twice as 2.
  std::vector<std::atomic<int>> seen(2000);
  std::atomic<int> nested_off_thread{0};
  parallel_bands(area, 0, [&](const IRect& band) {
    const auto self = std::this_thread::get_id();
    // 800000 pixels are enough for several bands on size alone, so staying on the calling thread
    // is due to the nesting.
    parallel_bands({0, 0, 800, 1000}, 0, [&](const IRect&) {
      if (std::this_thread::get_id() != self) ++nested_off_thread;
    });
    for (std::int32_t y = band.top; y < band.bottom; ++y) ++seen[static_cast<std::size_t>(y)];
  });
  for (std::size_t y = 0; y < seen.size(); ++y) ASSERT_EQ(seen[y].load(), 1) << y;
  EXPECT_EQ(nested_off_thread.load(), 0);
}

TEST(KernelBands, two_threads_running_band_loops_at_once_both_finish_every_band) {
  WorkerCount eight(8);
  std::atomic<long> rows_done{0};
  auto job = [&] {
    for (int k = 0; k < 20; ++k) {
      parallel_bands({0, 0, 1000, 1000}, 0, [&](const IRect& band) { rows_done += band.height(); });
    }
  };
  // Two threads each run 20 loops over 1000 rows, 40000 rows in all. The join has to come before
  // the sum is read, or the other thread might still be adding.
  std::thread other(job);
  job();
  other.join();
  EXPECT_EQ(rows_done.load(), 2L * 20 * 1000);
}

TEST(KernelBands, copy_rows_copies_only_the_asked_area) {
  testing::Plane8T src(300, 700), dst(300, 700, 9);
  src.fill([](int y, int x) { return testing::busy_sample(y, x); });
  copy_rows(src.view(), dst.view(), 299, 600);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 700; ++x) {
      ASSERT_EQ(dst.at(y, x), y < 299 && x < 600 ? src.at(y, x) : 9) << y << "," << x;
    }
  }
  // 40000 does not fit in a byte, so the 16-bit copy must move whole samples.
  testing::Plane16T s16(2, 3, 40000), d16(2, 3);
  copy_rows(s16.view(), d16.view(), 2, 3);
  EXPECT_EQ(d16.pixels(), s16.pixels());
}

}  // namespace
}  // namespace photodoc::fast
