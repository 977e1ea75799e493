#pragma once

// Heap allocations made on the calling thread while it counts, through
// AddressSanitizer's allocator hooks; other builds count nothing.

#include <cstddef>
#include <utility>

extern "C" {
// AddressSanitizer's allocator interface; absent (null) in other builds.
[[gnu::weak]] int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                             void (*free_hook)(const volatile void*));
}

namespace brenlow::mcp_testing {

inline thread_local bool t_counting = false;
inline thread_local std::size_t t_allocations = 0;

inline void count_allocation(const volatile void*, std::size_t) {
  if (t_counting) ++t_allocations;
}
inline void ignore_free(const volatile void*) {}

// Whether allocations can be counted in this build.
inline bool allocation_counter() {
  static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                __sanitizer_install_malloc_and_free_hooks(count_allocation, ignore_free) != 0;
  return installed;
}

// The allocations `work` makes on this thread.
template <class Work>
std::size_t allocations_of(Work&& work) {
  t_allocations = 0;
  t_counting = true;
  std::forward<Work>(work)();
  t_counting = false;
  return t_allocations;
}

}  // namespace brenlow::mcp_testing
