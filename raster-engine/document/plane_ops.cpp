#include "raster-engine/document/plane_ops.h"

#include <algorithm>

#include <sys/mman.h>

#include "platform/worker_pool.h"

namespace photodoc::plane_ops {

namespace {

// Below this a pass is cheaper than waking the pool.
constexpr std::size_t kParallelBytes = std::size_t{4} << 20;
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
constexpr std::size_t kHugePageBytes = std::size_t{8} << 20;
constexpr std::uintptr_t kPageMask = 4095;

}  // namespace

void for_row_bands(std::int32_t rows, std::size_t bytes_per_row, const std::function<void(int, int)>& band) {
  if (rows <= 0) return;
  if (bytes_per_row == 0 || static_cast<std::size_t>(rows) * bytes_per_row < kParallelBytes) {
    band(0, rows);
    return;
  }
  const int min_band = static_cast<int>(std::max<std::size_t>(1, kBandBytes / bytes_per_row));
  platform::parallel_for(0, rows, band, min_band);
}

void* map_block(std::size_t bytes) {
  if (bytes == 0) return nullptr;
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void unmap_block(void* block, std::size_t bytes) {
  if (block != nullptr && bytes != 0) munmap(block, bytes);
}

void advise_huge_pages(void* block, std::size_t bytes) {
  if (block == nullptr || bytes < kHugePageBytes) return;
  const auto first = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (first + kPageMask) & ~kPageMask;
  const std::uintptr_t end = (first + bytes) & ~kPageMask;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint; failure is harmless
}

}  // namespace photodoc::plane_ops
