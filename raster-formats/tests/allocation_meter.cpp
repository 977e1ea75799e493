/*
 * Keeps a running total of live heap bytes and its highest value, fed by AddressSanitizer's hooks
 * on each allocation and free. A new meter resets the peak to the current total and later reports
 * the rise above it. The counters are shared by the process, so a second meter resets the peak of
 * the first.
 */
#include "raster-formats/tests/allocation_meter.h"

#include <atomic>
#include <cstdint>

extern "C" {
// AddressSanitizer's allocator interface; absent (null) in other builds.
[[gnu::weak]] int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                             void (*free_hook)(const volatile void*));
[[gnu::weak]] std::size_t __sanitizer_get_allocated_size(const volatile void* p);
[[gnu::weak]] int __sanitizer_get_ownership(const volatile void* p);
}

namespace fixtures {

namespace {

// Signed, because freeing blocks allocated before the hooks went in can take the total below zero.
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void on_malloc(const volatile void*, std::size_t size) {
  const std::int64_t live = g_live.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
  std::int64_t peak = g_peak.load();
  // A failed exchange reloads `peak`, so the loop ends once another thread has stored a higher
  // value.
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}

void on_free(const volatile void* p) {
  if (p && __sanitizer_get_ownership(p)) g_live.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(p)));
}

bool install_hooks() {
  // The weak symbols are null without the sanitizer, so they are tested before the call; the
  // static makes installation happen once.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
                                __sanitizer_get_ownership &&
                                __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) != 0;
  return installed;
}

}  // namespace

bool AllocationMeter::available() { return install_hooks(); }

AllocationMeter::AllocationMeter() {
  install_hooks();
  g_peak.store(g_live.load());
  start_ = g_live.load();
}

AllocationMeter::~AllocationMeter() = default;

std::size_t AllocationMeter::peak_bytes() const {
  const std::int64_t peak = g_peak.load() - start_;
  return peak > 0 ? static_cast<std::size_t>(peak) : 0;
}

}  // namespace fixtures
