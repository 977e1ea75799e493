/*
 * Shelves freed sample blocks and planes under one mutex and hands them out again on an exact size
 * or shape match. Blocks from take() return through their GiveBack deleter, while planes are
 * handed in with give(). `kept` is the byte total of what lies on the shelf, not of what is in
 * use. Capacity starts at 0, so nothing is kept until set_capacity raises it.
 */
#include "raster-engine/history/spill_block_pool.h"

#include <algorithm>
#include <new>
#include <utility>

#include "raster-engine/document/plane_ops.h"

namespace photodoc {

namespace {

std::uint64_t plane_bytes(const Plane8& plane) { return plane.byte_size(); }
// Two bytes a sample: 1000 samples count as 2000 bytes.
std::uint64_t plane_bytes(const Plane16& plane) { return std::uint64_t{2} * plane.sample_count(); }

// Moves the last plane of `planes` into `freed` (to be freed outside the lock).
template <class PlaneT>
std::uint64_t drop_last(std::vector<PlaneT>& planes, std::vector<PlaneT>& freed) {
  // Read before the move, while the plane still owns its samples.
  const std::uint64_t bytes = plane_bytes(planes.back());
  freed.push_back(std::move(planes.back()));
  planes.pop_back();
  return bytes;
}

// take() and FreeBlock must both decide by this test on the same size, or a block would be
// released by the wrong allocator's call.
bool mapped(std::uint64_t bytes) { return bytes >= plane_ops::kMappedBlockBytes; }

}  // namespace

void SpillBlockPool::FreeBlock::operator()(std::uint8_t* block) const {
  if (mapped(bytes)) plane_ops::unmap_block(block, static_cast<std::size_t>(bytes));
  else delete[] block;
}

void SpillBlockPool::GiveBack::operator()(std::uint8_t* block) const {
  // Owning the block first means each early return frees it. Being declared before the lock, it is
  // destroyed after the unlock, so the freeing doesn't hold up other threads.
  Block owned(block, FreeBlock{bytes});
  const std::shared_ptr<Shelf> kept_by = shelf.lock();
  if (!kept_by) return;
  std::lock_guard lock(kept_by->mutex);
  // An exact fit is kept: with capacity 100 and 60 kept, a block of 40 stays and one of 41 is
  // freed.
  if (kept_by->kept + bytes > kept_by->capacity) return;
  kept_by->kept += bytes;
  kept_by->blocks.emplace(bytes, std::move(owned));
}

void SpillBlockPool::set_capacity(std::uint64_t bytes) {
  std::multimap<std::uint64_t, Block> freed;
  std::vector<Plane8> freed8;
  std::vector<Plane16> freed16;
  {
    std::lock_guard lock(shelf_->mutex);
    Shelf& shelf = *shelf_;
    shelf.capacity = bytes;
    while (shelf.kept > bytes && !shelf.planes8.empty()) shelf.kept -= drop_last(shelf.planes8, freed8);
    while (shelf.kept > bytes && !shelf.planes16.empty()) shelf.kept -= drop_last(shelf.planes16, freed16);
    while (shelf.kept > bytes && !shelf.blocks.empty()) {
      // The map is ordered by size, so the last entry is the largest block.
      auto last = std::prev(shelf.blocks.end());
      shelf.kept -= last->first;
      freed.insert(shelf.blocks.extract(last));
    }
  }
}

void SpillBlockPool::give(Plane8&& plane) {
  // Taken over at once, so a plane that doesn't fit is freed here, after the lock is released.
  Plane8 owned = std::move(plane);
  if (!owned.has_data()) return;
  const std::uint64_t bytes = plane_bytes(owned);
  std::lock_guard lock(shelf_->mutex);
  if (shelf_->kept + bytes > shelf_->capacity) return;
  shelf_->kept += bytes;
  shelf_->planes8.push_back(std::move(owned));
}

void SpillBlockPool::give(Plane16&& plane) {
  Plane16 owned = std::move(plane);
  if (!owned.has_data()) return;
  const std::uint64_t bytes = plane_bytes(owned);
  std::lock_guard lock(shelf_->mutex);
  if (shelf_->kept + bytes > shelf_->capacity) return;
  shelf_->kept += bytes;
  shelf_->planes16.push_back(std::move(owned));
}

Plane8 SpillBlockPool::take_plane8(std::int32_t rows, std::int32_t cols, std::int32_t channels) {
  std::lock_guard lock(shelf_->mutex);
  auto& planes = shelf_->planes8;
  const auto found = std::find_if(planes.begin(), planes.end(), [&](const Plane8& p) {
    return p.rows == rows && p.cols == cols && p.channels == channels;
  });
  if (found == planes.end()) return {};
  Plane8 plane = std::move(*found);
  planes.erase(found);
  shelf_->kept -= plane_bytes(plane);
  return plane;
}

Plane16 SpillBlockPool::take_plane16(std::int32_t rows, std::int32_t cols) {
  std::lock_guard lock(shelf_->mutex);
  auto& planes = shelf_->planes16;
  const auto found =
      std::find_if(planes.begin(), planes.end(), [&](const Plane16& p) { return p.rows == rows && p.cols == cols; });
  if (found == planes.end()) return {};
  Plane16 plane = std::move(*found);
  planes.erase(found);
  shelf_->kept -= plane_bytes(plane);
  return plane;
}

std::shared_ptr<std::uint8_t> SpillBlockPool::take(std::uint64_t bytes) {
  if (bytes == 0) return {};
  // The deleter carries the size, and moving a shelved block in below brings its own deleter
  // along.
  Block block(nullptr, FreeBlock{bytes});
  {
    std::lock_guard lock(shelf_->mutex);
    if (const auto found = shelf_->blocks.find(bytes); found != shelf_->blocks.end()) {
      block = std::move(found->second);
      shelf_->blocks.erase(found);
      shelf_->kept -= bytes;
    }
  }
  // A new block is allocated after the lock is released, so other threads aren't kept waiting.
  if (!block) {
    block.reset(mapped(bytes) ? static_cast<std::uint8_t*>(plane_ops::map_block(static_cast<std::size_t>(bytes)))
                              : new (std::nothrow) std::uint8_t[bytes]);
  }
  if (!block) return {};
  // GiveBack holds the shelf weakly, so a block that outlives the pool is simply freed.
  return std::shared_ptr<std::uint8_t>(block.release(), GiveBack{shelf_, bytes});
}

std::uint64_t SpillBlockPool::kept_bytes() const {
  std::lock_guard lock(shelf_->mutex);
  return shelf_->kept;
}

}  // namespace photodoc
