#pragma once

// Reading a FlatImage's samples at 8 bits, whatever its depth; the encoders
// of 8-bit formats share it.

#include <cstdint>

#include "raster-formats/encode/flat_image.h"

namespace photodoc {

// Sample `index` (counted over the interleaved samples) reduced to 8 bits.
inline std::uint8_t flat_sample8(const FlatImage& image, std::uint64_t index) {
  if (image.bits == 16) {
    const std::uint32_t v = static_cast<const std::uint16_t*>(image.samples)[index];
    return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u);
  }
  return static_cast<const std::uint8_t*>(image.samples)[index];
}

inline bool flat_image_valid(const FlatImage& image) {
  return image.width > 0 && image.height > 0 && image.channels >= 1 && image.channels <= 4 &&
         (image.bits == 8 || image.bits == 16) && (image.samples != nullptr || image.rows);
}

}  // namespace photodoc
