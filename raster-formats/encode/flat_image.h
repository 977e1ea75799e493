#pragma once

// A flattened image on its way to a file encoder: interleaved samples, top
// row first, straight (not premultiplied) alpha. The encoders only read it.
// The samples are either whole in memory or handed out in bands by `rows`,
// so that a save never holds a flat copy of a large document.

#include <cstdint>
#include <functional>
#include <vector>

#include "raster-formats/encode/flat_metadata.h"

namespace photodoc {

struct FlatImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // 1 gray, 2 gray and alpha, 3 RGB, 4 RGBA.
  std::uint32_t channels = 0;
  // 8: one byte per sample; 16: one native-endian std::uint16_t per sample.
  std::uint32_t bits = 8;
  const void* samples = nullptr;  // width × height × channels samples
  // Used when `samples` is null: fills rows [first, first + count) into
  // `out`, width × channels samples a row, rows packed; false when the
  // pixels cannot be made. Called from one thread at a time, top band first;
  // it may run band loops of its own.
  std::function<bool(std::int32_t first, std::int32_t count, void* out)> rows;
  double resolution = 72;         // dots per inch
  const std::vector<std::uint8_t>* icc = nullptr;  // embedded when not empty
  // EXIF, XMP and IPTC to embed, where the format holds them (JPEG, PNG).
  const FlatMetadata* metadata = nullptr;
  // PNG only: the zlib level (0 to 9) and Adam7 interlacing.
  std::int32_t png_level = 6;
  bool png_interlaced = false;

  bool has_alpha() const { return channels == 2 || channels == 4; }
  bool gray() const { return channels <= 2; }
  std::uint64_t row_bytes() const { return static_cast<std::uint64_t>(width) * channels * (bits / 8); }
  std::uint64_t sample_count() const {
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * channels;
  }
};

}  // namespace photodoc
