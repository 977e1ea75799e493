#include "raster-engine/history/spill_block_pool.h"

#include <new>

namespace photodoc {

void SpillBlockPool::GiveBack::operator()(std::uint8_t* block) const {
  std::unique_ptr<std::uint8_t[]> owned(block);
  const std::shared_ptr<Shelf> kept_by = shelf.lock();
  if (!kept_by) return;
  std::lock_guard lock(kept_by->mutex);
  if (kept_by->kept + bytes > kept_by->capacity) return;
  kept_by->kept += bytes;
  kept_by->blocks.emplace(bytes, std::move(owned));
}

void SpillBlockPool::set_capacity(std::uint64_t bytes) {
  std::multimap<std::uint64_t, std::unique_ptr<std::uint8_t[]>> freed;
  {
    std::lock_guard lock(shelf_->mutex);
    shelf_->capacity = bytes;
    while (shelf_->kept > bytes && !shelf_->blocks.empty()) {
      auto last = std::prev(shelf_->blocks.end());
      shelf_->kept -= last->first;
      freed.insert(shelf_->blocks.extract(last));
    }
  }
}

std::shared_ptr<std::uint8_t> SpillBlockPool::take(std::uint64_t bytes) {
  if (bytes == 0) return {};
  std::unique_ptr<std::uint8_t[]> block;
  {
    std::lock_guard lock(shelf_->mutex);
    if (const auto found = shelf_->blocks.find(bytes); found != shelf_->blocks.end()) {
      block = std::move(found->second);
      shelf_->blocks.erase(found);
      shelf_->kept -= bytes;
    }
  }
  if (!block) block.reset(new (std::nothrow) std::uint8_t[bytes]);
  if (!block) return {};
  return std::shared_ptr<std::uint8_t>(block.release(), GiveBack{shelf_, bytes});
}

std::uint64_t SpillBlockPool::kept_bytes() const {
  std::lock_guard lock(shelf_->mutex);
  return shelf_->kept;
}

}  // namespace photodoc
