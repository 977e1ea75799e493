/*
 * Creates pictures and windows on them over shared pixel storage. New pixels pass through
 * owning(), which moves them into a reference-counted buffer and points the picture at its start.
 * A window takes another reference to that buffer and only moves the start, so the pixels live
 * until the last picture using them is gone.
 */
#include "raw/image/hesk_image.h"

#include <new>

namespace korvi::raw {

std::shared_ptr<HeskImage> HeskImage::owning(int width, int height, std::vector<std::uint16_t> pixels) {
  try {
    auto image = std::shared_ptr<HeskImage>(new HeskImage());
    auto storage = std::make_shared<const std::vector<std::uint16_t>>(std::move(pixels));
    // The pointer is taken after the vector has moved into its final place, and storage_ keeps it
    // valid.
    image->base_ = storage->data();
    image->storage_ = std::move(storage);
    image->width_ = width;
    image->height_ = height;
    image->stride_ = std::size_t(width) * 4;
    return image;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

HeskImageRef HeskImage::make(int width, int height, std::vector<std::uint16_t> pixels) {
  if (width < 1 || height < 1 || pixels.size() != std::size_t(width) * std::size_t(height) * 4) return nullptr;
  return owning(width, height, std::move(pixels));
}

std::shared_ptr<HeskImage> HeskImage::allocate(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  std::vector<std::uint16_t> pixels;
  try {
    pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0x3C00;  // alpha 1.0
  return owning(width, height, std::move(pixels));
}

HeskImageRef HeskImage::subset(const HeskImageRef& source, int x, int y, int width, int height) {
  if (!source || width < 1 || height < 1 || x < 0 || y < 0 || x + width > source->width_ ||
      y + height > source->height_)
    return nullptr;
  try {
    auto image = std::shared_ptr<HeskImage>(new HeskImage());
    image->storage_ = source->storage_;
    // Starting from the source's own base and stride makes windows of windows work. With a stride
    // of 16000 halves, (10, 2) starts 32040 halves further on.
    image->base_ = source->base_ + std::size_t(y) * source->stride_ + std::size_t(x) * 4;
    image->width_ = width;
    image->height_ = height;
    image->stride_ = source->stride_;
    return image;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace korvi::raw
