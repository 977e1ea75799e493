#include "quick-action/pixels/parallel_rows.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace quickaction {

namespace {

// Below this many pixels starting threads costs more than it saves.
constexpr std::int64_t kPixelsPerThread = 1 << 20;
// The machine is shared with the file manager and the user's other work.
constexpr unsigned kMaxThreads = 8;

}  // namespace

void parallel_rows(int rows, std::int64_t pixels, const std::function<void(int, int)>& work) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto by_size = static_cast<unsigned>(std::max<std::int64_t>(1, pixels / kPixelsPerThread));
  const int threads = static_cast<int>(std::min({cores, kMaxThreads, by_size, static_cast<unsigned>(std::max(rows, 1))}));
  if (threads <= 1) {
    work(0, rows);
    return;
  }
  std::vector<std::thread> pool;
  const int band = (rows + threads - 1) / threads;
  for (int t = 1; t < threads; ++t) {
    const int first = t * band, end = std::min(rows, first + band);
    if (first < end) pool.emplace_back(work, first, end);
  }
  work(0, std::min(rows, band));
  for (std::thread& thread : pool) thread.join();
}

}  // namespace quickaction
