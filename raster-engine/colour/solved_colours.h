#pragma once

// Separation results of 8-bit sRGB colours, kept as the colours are solved so
// that a separation solves each colour once however many rows and planes ask
// for it. Colours group in blocks of 4 x 4 x 4, each allocated on its first
// store; once `kMaxBlocks` blocks exist, further colours are not kept.
// Any number of threads may find and store at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace photodoc::color {

class SolvedColours {
 public:
  // 65,536 blocks of 264 bytes: 17 MiB at most.
  static constexpr std::size_t kMaxBlocks = std::size_t{1} << 16;

  SolvedColours();
  ~SolvedColours();
  SolvedColours(const SolvedColours&) = delete;
  SolvedColours& operator=(const SolvedColours&) = delete;

  // `key` is R·65536 + G·256 + B; `packed` C, M, Y, K plane bytes from the low byte up.
  bool find(std::uint32_t key, std::uint32_t* packed) const;
  // Threads storing the same key store the same value.
  void store(std::uint32_t key, std::uint32_t packed);
  std::size_t block_count() const { return block_count_.load(std::memory_order_relaxed); }

 private:
  struct Block;
  std::unique_ptr<std::atomic<Block*>[]> blocks_;
  std::atomic<std::size_t> block_count_{0};
};

}  // namespace photodoc::color
