#pragma once

// What the layer and channel lists ask of the raster model for their
// thumbnails. The lists hold it weakly and call it on the main thread, one
// picture per main-queue turn, never while drawing.

#include <cstdint>
#include <vector>

namespace brenlow {

class WexoListThumbnailModel {
 public:
  virtual ~WexoListThumbnailModel() = default;
  // Packed 8-bit RGBA, unpremultiplied, at most maxWidth × maxHeight pixels;
  // empty when there is none.
  virtual std::vector<std::uint8_t> layerThumbnailRGBA(std::uint64_t layer, int maxWidth, int maxHeight, int* outWidth,
                                                       int* outHeight) = 0;
  virtual std::vector<std::uint8_t> layerMaskThumbnailRGBA(std::uint64_t layer, int maxWidth, int maxHeight,
                                                           int* outWidth, int* outHeight) = 0;
  // Packed 8-bit RGBA, premultiplied.
  virtual std::vector<std::uint8_t> channelThumbnailRGBA(std::int64_t row, int maxWidth, int maxHeight, int* outWidth,
                                                         int* outHeight) = 0;
  // The document's size in pixels, for the placeholder's aspect.
  virtual std::int64_t cols() const = 0;
  virtual std::int64_t rows() const = 0;
};

}  // namespace brenlow
