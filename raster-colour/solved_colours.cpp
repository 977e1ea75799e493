#include "raster-colour/solved_colours.h"

#include <algorithm>

namespace photodoc::color {

namespace {

constexpr std::size_t kGroups = std::size_t{1} << 18;
constexpr std::uint32_t kSlabShift = 10;
constexpr std::uint32_t kBlocksPerSlab = 1u << kSlabShift;
constexpr std::size_t kSlabs = (SolvedColours::kMaxBlocks >> kSlabShift) + 1;

// Group of a key: the top six bits of each channel; slot: the low two.
std::size_t group_of(std::uint32_t key) {
  return (key >> 18 & 63) << 12 | (key >> 10 & 63) << 6 | (key >> 2 & 63);
}
int slot_of(std::uint32_t key) { return static_cast<int>((key >> 16 & 3) << 4 | (key >> 8 & 3) << 2 | (key & 3)); }

}  // namespace

struct SolvedColours::Block {
  // Bit s set: packed[s] holds a result (published after the value).
  std::atomic<std::uint64_t> known{0};
  std::uint32_t packed[64] = {};
};

SolvedColours::SolvedColours()
    : index_(std::make_unique<std::uint16_t[]>(kGroups)), slabs_(std::make_unique<std::atomic<Block*>[]>(kSlabs)) {}

SolvedColours::~SolvedColours() {
  for (std::size_t i = 0; i < kSlabs; ++i) delete[] slabs_[i].load(std::memory_order_relaxed);
}

std::size_t SolvedColours::block_count() const {
  return std::min<std::size_t>(next_block_.load(std::memory_order_relaxed) - 1, kMaxBlocks);
}

// A published number's slab was stored before the number (release/acquire on the index).
SolvedColours::Block* SolvedColours::block(std::uint32_t number) const {
  return &slabs_[number >> kSlabShift].load(std::memory_order_relaxed)[number & (kBlocksPerSlab - 1)];
}

bool SolvedColours::find(std::uint32_t key, std::uint32_t* packed) const {
  const std::uint32_t number = std::atomic_ref<std::uint16_t>(index_[group_of(key)]).load(std::memory_order_acquire);
  if (number == 0) return false;
  const Block* found = block(number);
  const int slot = slot_of(key);
  if ((found->known.load(std::memory_order_acquire) >> slot & 1) == 0) return false;
  *packed = std::atomic_ref<std::uint32_t>(const_cast<std::uint32_t&>(found->packed[slot])).load(std::memory_order_relaxed);
  return true;
}

void SolvedColours::prefetch(std::uint32_t key) const {
  const std::uint32_t number = std::atomic_ref<std::uint16_t>(index_[group_of(key)]).load(std::memory_order_acquire);
  if (number == 0) return;
  // The mask and the slot may sit on different lines: load both at once.
  const Block* target = block(number);
  __builtin_prefetch(&target->known);
  __builtin_prefetch(&target->packed[slot_of(key)]);
}

void SolvedColours::store(std::uint32_t key, std::uint32_t packed) {
  std::atomic_ref<std::uint16_t> entry(index_[group_of(key)]);
  std::uint16_t number = entry.load(std::memory_order_acquire);
  if (number == 0) {
    const std::uint32_t claimed = next_block_.fetch_add(1, std::memory_order_relaxed);
    if (claimed > kMaxBlocks) return;
    std::atomic<Block*>& slab = slabs_[claimed >> kSlabShift];
    if (slab.load(std::memory_order_acquire) == nullptr) {
      auto made = std::make_unique<Block[]>(kBlocksPerSlab);
      Block* expected = nullptr;
      if (slab.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) made.release();
    }
    // On a lost race the winner's block serves and the claimed one stays unused.
    std::uint16_t expected = 0;
    number = entry.compare_exchange_strong(expected, static_cast<std::uint16_t>(claimed), std::memory_order_acq_rel)
                 ? static_cast<std::uint16_t>(claimed)
                 : expected;
  }
  Block* target = block(number);
  const int slot = slot_of(key);
  std::atomic_ref<std::uint32_t>(target->packed[slot]).store(packed, std::memory_order_relaxed);
  target->known.fetch_or(std::uint64_t{1} << slot, std::memory_order_release);
}

}  // namespace photodoc::color
