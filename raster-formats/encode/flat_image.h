#pragma once

// A flattened image on its way to a file encoder: interleaved samples, top
// row first, straight (not premultiplied) alpha. The encoders only read it.

#include <cstdint>
#include <vector>

namespace photodoc {

struct FlatImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // 1 gray, 2 gray and alpha, 3 RGB, 4 RGBA.
  std::uint32_t channels = 0;
  // 8: one byte per sample; 16: one native-endian std::uint16_t per sample.
  std::uint32_t bits = 8;
  const void* samples = nullptr;  // width × height × channels samples
  double resolution = 72;         // dots per inch
  const std::vector<std::uint8_t>* icc = nullptr;  // embedded when not empty

  bool has_alpha() const { return channels == 2 || channels == 4; }
  bool gray() const { return channels <= 2; }
  std::uint64_t sample_count() const {
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * channels;
  }
};

}  // namespace photodoc
