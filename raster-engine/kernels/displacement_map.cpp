/*
 * Keeps one process-wide map pointer behind a mutex, which both the setter and the getter take.
 */
#include "raster-engine/kernels/displacement_map.h"

#include <mutex>

namespace photodoc::filters {

namespace {

struct MapStore {
  std::mutex mutex;
  std::shared_ptr<DisplacementMap> map;
};

MapStore& map_store() {
  // A function-local static is built on first use, and the language makes that thread-safe.
  static MapStore store;
  return store;
}

}  // namespace

bool DisplacementMap::usable() const {
  if (width < 1 || height < 1) return false;
  const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  return horizontal.size() == n && vertical.size() == n;
}

void set_displacement_map(std::shared_ptr<DisplacementMap> map) {
  // Declared outside the inner block so that freeing a large map does not keep readers waiting.
  std::shared_ptr<DisplacementMap> previous;
  {
    std::lock_guard<std::mutex> lock(map_store().mutex);
    previous = std::move(map_store().map);
    map_store().map = std::move(map);
  }
  // The old map is released outside the lock.
}

std::shared_ptr<DisplacementMap> displacement_map() {
  std::lock_guard<std::mutex> lock(map_store().mutex);
  return map_store().map;
}

}  // namespace photodoc::filters
