/*
 * Replaces the throwing operator new in its plain, array and aligned forms. Each compares the
 * requested size with a global threshold, then throws std::bad_alloc or forwards to the next
 * definition. A FailingAllocations object sets the threshold and its destructor clears it, so
 * scopes must not overlap: the first to end turns refusals off for both.
 */
#include "raster-formats/tests/failing_allocations.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_smallest_failing{0};  // 0: nothing fails
std::atomic<std::size_t> g_refused{0};

using NewFn = void* (*)(std::size_t);
using AlignedNewFn = void* (*)(std::size_t, std::align_val_t);

// The definitions this file replaces, looked up past the program itself.
template <typename Fn>
Fn next_definition(const char* symbol) {
  static_assert(sizeof(Fn) == sizeof(void*));
  void* found = dlsym(RTLD_NEXT, symbol);
  // Without a definition to forward to, no allocation could be served.
  if (!found) std::abort();
  return reinterpret_cast<Fn>(found);
}

bool refuses(std::size_t size) {
  const std::size_t smallest = g_smallest_failing.load(std::memory_order_relaxed);
  // With a threshold of 1000, a request for 999 bytes passes and one for 1000 is refused and
  // counted.
  if (smallest == 0 || size < smallest) return false;
  g_refused.fetch_add(1, std::memory_order_relaxed);
  return true;
}

}  // namespace

void* operator new(std::size_t size) {
  static const NewFn next = next_definition<NewFn>("_Znwm");
  if (refuses(size)) throw std::bad_alloc();
  return next(size);
}

void* operator new[](std::size_t size) {
  static const NewFn next = next_definition<NewFn>("_Znam");
  if (refuses(size)) throw std::bad_alloc();
  return next(size);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
  static const AlignedNewFn next = next_definition<AlignedNewFn>("_ZnwmSt11align_val_t");
  if (refuses(size)) throw std::bad_alloc();
  return next(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
  static const AlignedNewFn next = next_definition<AlignedNewFn>("_ZnamSt11align_val_t");
  if (refuses(size)) throw std::bad_alloc();
  return next(size, alignment);
}

namespace fixtures {

FailingAllocations::FailingAllocations(std::size_t smallest_failing) {
  // Reset before the threshold is set, so that a refusal on another thread is not wiped from the
  // count.
  g_refused.store(0);
  // A stored 0 would mean that nothing fails, so 0 is raised to 1.
  g_smallest_failing.store(smallest_failing == 0 ? 1 : smallest_failing);
}

FailingAllocations::~FailingAllocations() { g_smallest_failing.store(0); }

std::size_t FailingAllocations::refused() const { return g_refused.load(); }

}  // namespace fixtures
