#pragma once

// A block of floats from the C allocator, owned until released: the pixel
// buffer that ends up in a KorviRawImage, which callers free with free().

#include <cstddef>
#include <cstdlib>
#include <utility>

namespace korvi::raw {

class FloatBuffer {
 public:
  FloatBuffer() = default;
  ~FloatBuffer() { std::free(data_); }
  FloatBuffer(FloatBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), count_(std::exchange(other.count_, 0)) {}
  FloatBuffer& operator=(FloatBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(count_, other.count_);
    return *this;
  }
  FloatBuffer(const FloatBuffer&) = delete;
  FloatBuffer& operator=(const FloatBuffer&) = delete;

  // `count` zero floats; false when memory runs out.
  bool allocate_zeroed(std::size_t count) {
    std::free(data_);
    data_ = count ? static_cast<float*>(std::calloc(count, sizeof(float))) : nullptr;
    count_ = data_ ? count : 0;
    return data_ != nullptr || count == 0;
  }
  // Keeps the first `count` floats; the block is given back to the allocator
  // when it can be made smaller.
  void shrink(std::size_t count) {
    if (count >= count_) return;
    if (void* smaller = count ? std::realloc(data_, count * sizeof(float)) : nullptr) data_ = static_cast<float*>(smaller);
    count_ = count;
  }
  // Hands the block to the caller, who frees it with free().
  float* release() {
    count_ = 0;
    return std::exchange(data_, nullptr);
  }

  float* data() { return data_; }
  const float* data() const { return data_; }
  std::size_t size() const { return count_; }

 private:
  float* data_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace korvi::raw
