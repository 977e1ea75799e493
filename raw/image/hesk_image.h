#pragma once

// A shared, immutable picture of the develop: RGBA half-float pixels, rows
// top down, premultiplied, without a colour space. Windows of a picture
// share its pixels.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvi::raw {

class HeskImage;
using HeskImageRef = std::shared_ptr<const HeskImage>;

class HeskImage {
 public:
  // An image owning `pixels` (width x height x 4 halves, rows back to back);
  // null for a size below 1 or pixels of another count.
  static HeskImageRef make(int width, int height, std::vector<std::uint16_t> pixels);
  // Width x height opaque black pixels to fill, or null when memory runs out.
  static std::shared_ptr<HeskImage> allocate(int width, int height);
  // The window (x, y, width, height) of `source`, sharing its pixels; null
  // when it does not lie inside.
  static HeskImageRef subset(const HeskImageRef& source, int x, int y, int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  // Halves from one row to the next.
  std::size_t row_stride() const { return stride_; }
  const std::uint16_t* row(int y) const { return base_ + std::size_t(y) * stride_; }
  // Only for an image made by allocate() and not yet shared.
  std::uint16_t* mutable_row(int y) { return const_cast<std::uint16_t*>(row(y)); }

 private:
  HeskImage() = default;
  static std::shared_ptr<HeskImage> owning(int width, int height, std::vector<std::uint16_t> pixels);
  std::shared_ptr<const std::vector<std::uint16_t>> storage_;
  const std::uint16_t* base_ = nullptr;
  int width_ = 0, height_ = 0;
  std::size_t stride_ = 0;
};

}  // namespace korvi::raw
