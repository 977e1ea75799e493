#include "raster-engine/document/plane_allocator.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace photodoc {

namespace {

std::atomic<const PlaneAllocatorHook*> g_hook{nullptr};

// Every pair ever installed stays alive: a worker may still hold the previous
// one while a new one is published. Installs are rare, so this never grows much.
std::mutex g_installed_mutex;
std::deque<PlaneAllocatorHook>& installed_hooks() {
  static auto* hooks = new std::deque<PlaneAllocatorHook>();  // never destroyed, like the pointers into it
  return *hooks;
}

}  // namespace

void set_plane_allocator(PlaneAllocateFn allocate, PlaneReleaseFn release) {
  if (allocate == nullptr || release == nullptr) {
    g_hook.store(nullptr, std::memory_order_release);
    return;
  }
  std::lock_guard lock(g_installed_mutex);
  auto& hooks = installed_hooks();
  hooks.push_back(PlaneAllocatorHook{allocate, release});
  g_hook.store(&hooks.back(), std::memory_order_release);
}

const PlaneAllocatorHook* current_plane_allocator() { return g_hook.load(std::memory_order_acquire); }

}  // namespace photodoc
