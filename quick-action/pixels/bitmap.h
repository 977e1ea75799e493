#pragma once

// A decoded or converted image: interleaved samples (colour components, then
// alpha), rows packed without padding.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "quick-action/colour/color_space.h"

namespace quickaction {

struct Bitmap {
  int width = 0;
  int height = 0;
  // 8, or 16 with samples in machine order.
  int bits = 8;
  // Straight (not premultiplied) alpha as the last sample of each pixel.
  bool alpha = false;
  // Never null in a decoded image; its model fixes the colour components:
  // 1 gray, 3 RGB, 4 CMYK (ink amounts: 0 is no ink).
  ColorSpaceRef space;
  std::unique_ptr<std::uint8_t[]> pixels;

  ColorModel model() const { return space ? space->model() : ColorModel::rgb; }
  int color_components() const;
  int channels() const { return color_components() + (alpha ? 1 : 0); }
  std::size_t bytes_per_pixel() const { return static_cast<std::size_t>(channels()) * (bits / 8); }
  std::size_t bytes_per_row() const { return bytes_per_pixel() * static_cast<std::size_t>(width); }
  std::uint8_t* row(int y) { return pixels.get() + bytes_per_row() * static_cast<std::size_t>(y); }
  const std::uint8_t* row(int y) const { return pixels.get() + bytes_per_row() * static_cast<std::size_t>(y); }

  // Sets the shape and allocates uninitialised samples; false (leaving the
  // bitmap empty) when the size is out of bounds or memory runs out.
  bool allocate(int w, int h, ColorSpaceRef color_space, bool with_alpha, int bits_per_sample);
};

// A 16-bit sample reduced to 8 bits with rounding.
inline std::uint8_t to8(std::uint16_t v) { return static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u); }

// The image with 8-bit samples: `image` itself when it has them, else a
// reduced copy made in `scratch`. Empty when memory runs out.
const Bitmap& as_8bit(const Bitmap& image, Bitmap* scratch);

// Premultiplied colour samples made straight; fully transparent pixels
// become zero.
void unpremultiply(Bitmap* image);

// Largest image the Quick Action converts, in pixels.
inline constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;
// Longest side accepted.
inline constexpr int kMaxSide = 1 << 17;

// Whether a declared size may be decoded from `data_bytes` of encoded input:
// within the bounds above, and (for images past 64 Mpixels) backed by at
// least one byte per 1,032 pixels, deflate's best ratio. Writes a sentence
// into `err` on refusal.
bool plausible_size(std::int64_t width, std::int64_t height, std::uint64_t data_bytes, std::string* err);

}  // namespace quickaction
