#include "raster-engine/document/plane_ops.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>

#include "platform/worker_pool.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVI_PLANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVI_PLANE_ASAN 1
#endif
#endif
#ifdef KORVI_PLANE_ASAN
#include <sanitizer/asan_interface.h>
#define KORVI_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KORVI_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define KORVI_POISON(p, n) ((void)(p), (void)(n))
#define KORVI_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace photodoc::plane_ops {

namespace {

// Below this a pass is cheaper than waking the pool.
constexpr std::size_t kParallelBytes = std::size_t{4} << 20;
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
constexpr std::size_t kHugePageBytes = std::size_t{8} << 20;
constexpr std::uintptr_t kPageMask = 4095;
constexpr std::size_t kPageBytes = 4096;

// The pages of a mapped block and the inaccessible page on either side of
// them, which turn a run past its ends into a fault rather than a write into
// a neighbour.
std::size_t mapped_span(std::size_t bytes) { return ((bytes + kPageMask) & ~std::size_t{kPageMask}) + 2 * kPageBytes; }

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
  if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
  const std::size_t span = mapped_span(bytes);
  void* base = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  auto* block = static_cast<std::uint8_t*>(base) + kPageBytes;
  if (mprotect(block, span - 2 * kPageBytes, PROT_READ | PROT_WRITE) != 0) {
    munmap(base, span);
    return nullptr;
  }
  // The sanitizer also sees the bytes between the block's end and its last page.
  KORVI_POISON(block + bytes, span - 2 * kPageBytes - bytes);
  return block;
}

void unmap_block(void* block, std::size_t bytes) {
  if (block == nullptr || bytes == 0) return;
  const std::size_t span = mapped_span(bytes);
  // A later mapping at these addresses must not inherit the poison.
  KORVI_UNPOISON(static_cast<std::uint8_t*>(block) + bytes, span - 2 * kPageBytes - bytes);
  munmap(static_cast<std::uint8_t*>(block) - kPageBytes, span);
}

void advise_huge_pages(void* block, std::size_t bytes) {
  if (block == nullptr || bytes < kHugePageBytes) return;
  const auto first = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t begin = (first + kPageMask) & ~kPageMask;
  const std::uintptr_t end = (first + bytes) & ~kPageMask;
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint; failure is harmless
}

}  // namespace photodoc::plane_ops
