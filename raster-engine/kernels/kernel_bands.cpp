#include "raster-engine/kernels/kernel_bands.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/worker_pool.h"

namespace photodoc::fast {

namespace {
std::atomic<int> g_configured_workers{0};
}

int worker_count() {
  const int configured = g_configured_workers.load(std::memory_order_relaxed);
  if (configured > 0) return configured;
  return std::max(1, platform::worker_count());
}

void set_worker_count(int n) { g_configured_workers.store(std::max(n, 0), std::memory_order_relaxed); }

std::vector<IRect> split_bands(const IRect& area, int halo) {
  std::vector<IRect> bands;
  const std::int64_t rows = static_cast<std::int64_t>(area.bottom) - area.top;
  const std::int64_t cols = static_cast<std::int64_t>(area.right) - area.left;
  if (rows <= 0 || cols <= 0) return bands;
  const std::int64_t by_size = std::min<std::int64_t>(rows * cols / 98304, 1048576);
  const std::int64_t by_rows = rows / std::max<std::int64_t>(32, 8 * static_cast<std::int64_t>(std::max(halo, 0)));
  std::int64_t count = std::min({by_size, by_rows, static_cast<std::int64_t>(worker_count())});
  if (count < 2) count = 1;
  bands.reserve(static_cast<std::size_t>(count));
  const std::int64_t base = rows / count, extra = rows % count;
  std::int64_t top = area.top;
  for (std::int64_t i = 0; i < count; ++i) {
    const std::int64_t height = base + (i < extra ? 1 : 0);
    bands.push_back({static_cast<std::int32_t>(top), area.left, static_cast<std::int32_t>(top + height), area.right});
    top += height;
  }
  return bands;
}

void parallel_bands(const IRect& area, int halo, const std::function<void(const IRect&)>& body) {
  const std::vector<IRect> bands = split_bands(area, halo);
  if (bands.size() == 1) {
    body(bands.front());
    return;
  }
  platform::parallel_for(0, static_cast<int>(bands.size()), [&](int first, int last) {
    for (int i = first; i < last; ++i) body(bands[static_cast<std::size_t>(i)]);
  });
}

namespace {

template <typename View>
void copy_rows_of(const View& source, const View& destination, int rows, int cols) {
  if (rows <= 0 || cols <= 0) return;
  parallel_bands({0, 0, rows, cols}, 0, [&](const IRect& band) {
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      std::memcpy(destination.row(r), source.row(r), static_cast<std::size_t>(cols) * sizeof(*source.data));
    }
  });
}

}  // namespace

void copy_rows(const View8& source, const View8& destination, int rows, int cols) {
  copy_rows_of(source, destination, rows, cols);
}
void copy_rows(const View16& source, const View16& destination, int rows, int cols) {
  copy_rows_of(source, destination, rows, cols);
}

}  // namespace photodoc::fast
