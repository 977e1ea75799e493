/*
 * Manages one anonymous mapping, sized in whole pages, as scratch memory. Reserving more than fits
 * unmaps the old block first, so a failure leaves the buffer empty, whereas a failed grow keeps
 * it. Either may move the block, so callers must use the returned pointer.
 */
#include "platform/page_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <limits>

namespace platform {

std::uint8_t* PageBuffer::reserve(std::size_t bytes) {
  if (data_ != nullptr && bytes <= capacity_) return data_;
  release();
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (bytes > std::numeric_limits<std::size_t>::max() - page) return nullptr;
  // With 4096-byte pages 5000 becomes 8192; 0 becomes one page, as mmap refuses an empty length.
  // The check above keeps the rounding from wrapping.
  const std::size_t length = bytes == 0 ? page : (bytes + page - 1) / page * page;
  void* block = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return nullptr;
  data_ = static_cast<std::uint8_t*>(block);
  capacity_ = length;
  return data_;
}

std::uint8_t* PageBuffer::grow(std::size_t bytes) {
  if (data_ == nullptr) return reserve(bytes);
  if (bytes <= capacity_) return data_;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (bytes > std::numeric_limits<std::size_t>::max() - page) return nullptr;
  const std::size_t length = (bytes + page - 1) / page * page;
  void* block = ::mremap(data_, capacity_, length, MREMAP_MAYMOVE);
  if (block == MAP_FAILED) return nullptr;
  data_ = static_cast<std::uint8_t*>(block);
  capacity_ = length;
  return data_;
}

void PageBuffer::release() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
  data_ = nullptr;
  capacity_ = 0;
}

}  // namespace platform
