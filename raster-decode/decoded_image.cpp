/*
 * Lays out sample memory for a decoded image and makes descriptions of it that own no samples.
 */
#include "raster-decode/decoded_image.h"

#include <new>

namespace photodoc {

bool DecodedImage::allocate(int w, int h, int color_count, AlphaInfo alpha_info, int bits, bool is_float) {
  width = w;
  height = h;
  color_components = color_count;
  alpha = alpha_info;
  bits_per_component = bits;
  float_components = is_float;
  pixels.reset();
  // The old samples are already gone here, so a refused size leaves no stale buffer behind.
  if (w < 1 || h < 1) return false;
  // Rounds up to whole bytes: 10 one-bit pixels take 2.
  bytes_per_row = (static_cast<std::size_t>(w) * static_cast<std::size_t>(bits_per_pixel()) + 7) / 8;
  pixels.reset(new (std::nothrow) std::uint8_t[bytes_per_row * static_cast<std::size_t>(h)]);
  return pixels != nullptr;
}

DecodedImage DecodedImage::shape() const {
  DecodedImage s;
  s.width = width;
  s.height = height;
  s.bits_per_component = bits_per_component;
  s.float_components = float_components;
  s.color_components = color_components;
  s.alpha = alpha;
  s.color_space = color_space;
  s.bytes_per_row = bytes_per_row;
  return s;
}

DecodedImage DecodedImage::band(int first, int count) const {
  DecodedImage b = shape();
  b.height = count;
  // The band borrows these rows, so the image that owns them must outlive it.
  b.view = data() + static_cast<std::size_t>(first) * bytes_per_row;
  return b;
}

}  // namespace photodoc
