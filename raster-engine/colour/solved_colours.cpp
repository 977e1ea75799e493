#include "raster-engine/colour/solved_colours.h"

namespace photodoc::color {

namespace {

constexpr std::size_t kBlocks = std::size_t{1} << 18;

// Block of a key: the top six bits of each channel; slot: the low two.
std::size_t block_of(std::uint32_t key) {
  return (key >> 18 & 63) << 12 | (key >> 10 & 63) << 6 | (key >> 2 & 63);
}
int slot_of(std::uint32_t key) { return static_cast<int>((key >> 16 & 3) << 4 | (key >> 8 & 3) << 2 | (key & 3)); }

}  // namespace

struct SolvedColours::Block {
  // Bit s set: packed[s] holds a result (published after the value).
  std::atomic<std::uint64_t> known{0};
  std::uint32_t packed[64] = {};
};

SolvedColours::SolvedColours() : blocks_(std::make_unique<std::atomic<Block*>[]>(kBlocks)) {}

SolvedColours::~SolvedColours() {
  for (std::size_t i = 0; i < kBlocks; ++i) delete blocks_[i].load(std::memory_order_relaxed);
}

bool SolvedColours::find(std::uint32_t key, std::uint32_t* packed) const {
  const Block* block = blocks_[block_of(key)].load(std::memory_order_acquire);
  if (block == nullptr) return false;
  const int slot = slot_of(key);
  if ((block->known.load(std::memory_order_acquire) >> slot & 1) == 0) return false;
  *packed = std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(block->packed[slot])).load(std::memory_order_relaxed);
  return true;
}

void SolvedColours::store(std::uint32_t key, std::uint32_t packed) {
  std::atomic<Block*>& entry = blocks_[block_of(key)];
  Block* block = entry.load(std::memory_order_acquire);
  if (block == nullptr) {
    if (block_count_.load(std::memory_order_relaxed) >= kMaxBlocks) return;
    auto made = std::make_unique<Block>();
    if (entry.compare_exchange_strong(block, made.get(), std::memory_order_acq_rel)) {
      block = made.release();
      block_count_.fetch_add(1, std::memory_order_relaxed);
    }
    // On a lost race `block` now holds the winner's block.
  }
  const int slot = slot_of(key);
  std::atomic_ref<std::uint32_t>(block->packed[slot]).store(packed, std::memory_order_relaxed);
  block->known.fetch_or(std::uint64_t{1} << slot, std::memory_order_release);
}

}  // namespace photodoc::color
