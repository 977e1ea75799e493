#pragma once

// Separation results of 8-bit sRGB colours, kept as the colours are solved so
// that a separation solves each colour once however many rows and planes ask
// for it. Colours group in blocks of 4 x 4 x 4, each taken from a slab on its
// first store; once `kMaxBlocks` blocks exist, further colours are not kept.
// A small index (512 KiB, cache-resident) leads to the block, so a lookup
// touches one block line. Any number of threads may find and store at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace photodoc::color {

class SolvedColours {
 public:
  // Block numbers are 16-bit, 0 meaning none: 17 MiB of blocks at most.
  static constexpr std::size_t kMaxBlocks = 65535;

  SolvedColours();
  ~SolvedColours();
  SolvedColours(const SolvedColours&) = delete;
  SolvedColours& operator=(const SolvedColours&) = delete;

  // `key` is R·65536 + G·256 + B; `packed` C, M, Y, K plane bytes from the low byte up.
  bool find(std::uint32_t key, std::uint32_t* packed) const;
  // Starts loading the line `find(key)` will read, when the key's block exists.
  void prefetch(std::uint32_t key) const;
  // Threads storing the same key store the same value.
  void store(std::uint32_t key, std::uint32_t packed);
  std::size_t block_count() const;

 private:
  struct Block;
  Block* block(std::uint32_t number) const;

  std::unique_ptr<std::uint16_t[]> index_;        // block number per group of colours
  std::unique_ptr<std::atomic<Block*>[]> slabs_;  // made on first use
  std::atomic<std::uint32_t> next_block_{1};
};

}  // namespace photodoc::color
