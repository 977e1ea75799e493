#pragma once

// Sample blocks and whole planes that spilled records let go of, kept for
// the next record read back from a spill file. A jump across spilled steps
// reads one step while it writes another back: the blocks and planes of the
// step written serve the step read after it, so the reads land in pages
// that are faulted in already and the writes free nothing. Thread-safe: the
// reads and writes of a jump run on threads of their own.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "raster-engine/document/plane16.h"
#include "raster-engine/document/plane8.h"

namespace photodoc {

class SpillBlockPool {
 public:
  // Blocks given back while the pool keeps fewer than `bytes` stay for
  // take(); the rest are freed. 0 frees every kept block and keeps none.
  void set_capacity(std::uint64_t bytes);
  // A block of exactly `bytes` bytes, not initialised: a kept one of that
  // size, else a new one; null when none can be had. It comes back to the
  // pool when its last owner lets go of it, also after the pool is gone.
  std::shared_ptr<std::uint8_t> take(std::uint64_t bytes);
  // Keeps `plane` for a take of its size while the pool has room for it,
  // frees it otherwise.
  void give(Plane8&& plane);
  void give(Plane16&& plane);
  // A kept plane of that size (and channel count), its samples whatever
  // they were; empty when none is kept.
  Plane8 take_plane8(std::int32_t rows, std::int32_t cols, std::int32_t channels);
  Plane16 take_plane16(std::int32_t rows, std::int32_t cols);
  std::uint64_t kept_bytes() const;

 private:
  // Frees a block the pool made. Large ones are mappings of their own, so
  // that those freed on the jump's threads do not stay in those threads'
  // heaps.
  struct FreeBlock {
    std::uint64_t bytes = 0;
    void operator()(std::uint8_t* block) const;
  };
  using Block = std::unique_ptr<std::uint8_t, FreeBlock>;
  struct Shelf {
    std::mutex mutex;
    std::multimap<std::uint64_t, Block> blocks;  // by size
    std::vector<Plane8> planes8;
    std::vector<Plane16> planes16;
    std::uint64_t kept = 0;
    std::uint64_t capacity = 0;
  };
  struct GiveBack {
    std::weak_ptr<Shelf> shelf;
    std::uint64_t bytes = 0;
    void operator()(std::uint8_t* block) const;
  };
  std::shared_ptr<Shelf> shelf_ = std::make_shared<Shelf>();
};

}  // namespace photodoc
