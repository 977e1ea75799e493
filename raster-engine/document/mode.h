#pragma once

// Document colour modes and what each one implies for a layer's planes.

#include <cstdint>

namespace photodoc {

enum class Mode : std::uint8_t {
  Bitmap = 0,
  Grayscale = 1,
  Indexed = 2,
  RGB = 3,
  CMYK = 4,
  Lab = 5,
  Multichannel = 6,
};

// "Bitmap" ... "Multichannel"; "?" for a value outside the modes.
const char* mode_name(Mode mode);

// Colour planes of a layer in `mode`: 1, 1, 1, 3, 4, 3 for Bitmap to Lab;
// 0 for Multichannel (any number of at least one) and unknown values.
std::int32_t mode_plane_count(Mode mode);

}  // namespace photodoc
