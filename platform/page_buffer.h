#pragma once

// Scratch memory of its own pages, given back to the system when it goes.
// A large block a pool thread takes from the heap and frees stays resident
// in that thread's arena once glibc has raised its mapping threshold, so a
// band loop that decodes into a heap vector leaves a block per thread behind
// it; this one never touches the heap.

#include <cstddef>
#include <cstdint>

namespace platform {

class PageBuffer {
 public:
  PageBuffer() = default;
  ~PageBuffer() { release(); }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  // At least `bytes` writable bytes (at least one page), or null when memory
  // runs out; what the buffer held before is not kept when it grows.
  std::uint8_t* reserve(std::size_t bytes);
  // At least `bytes` writable bytes with what the buffer held kept: the
  // mapping is extended (and moved when it must) rather than copied. Null,
  // the buffer as it was, when memory runs out.
  std::uint8_t* grow(std::size_t bytes);
  // Unmaps the pages; the buffer is empty afterwards.
  void release();

  std::uint8_t* data() const { return data_; }
  std::size_t capacity() const { return capacity_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t capacity_ = 0;
};

}  // namespace platform
