#pragma once

// Sample blocks that spilled records let go of, kept for the next record
// read back from a spill file. A jump across spilled steps reads one step
// while it writes another back: the blocks of the step written serve the
// step read after it, so the reads land in pages that are faulted in
// already and the writes free nothing. Thread-safe: the reads and writes
// of a jump run on threads of their own.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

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
  std::uint64_t kept_bytes() const;

 private:
  struct Shelf {
    std::mutex mutex;
    std::multimap<std::uint64_t, std::unique_ptr<std::uint8_t[]>> blocks;  // by size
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
