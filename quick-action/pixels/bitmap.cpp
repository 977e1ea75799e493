/*
 * Allocates packed sample buffers, reduces 16-bit samples to 8, makes premultiplied colour
 * straight and judges declared sizes. Samples live in a byte array that is read as 16-bit units
 * when `bits` is 16. plausible_size works on numbers alone, so a size can be refused before any
 * buffer exists.
 */
#include "quick-action/pixels/bitmap.h"

#include <algorithm>
#include <new>
#include <string>

namespace quickaction {

int Bitmap::color_components() const {
  switch (model()) {
    case ColorModel::gray: return 1;
    case ColorModel::cmyk: return 4;
    default: return 3;
  }
}

bool Bitmap::allocate(int w, int h, ColorSpaceRef color_space, bool with_alpha, int bits_per_sample) {
  // The old buffer is freed first, so it does not add to the new one's memory; after a refusal it
  // is gone too.
  pixels.reset();
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || std::int64_t(w) * h > kMaxPixels ||
      (bits_per_sample != 8 && bits_per_sample != 16)) {
    width = height = 0;
    return false;
  }
  width = w;
  height = h;
  bits = bits_per_sample;
  alpha = with_alpha;
  space = std::move(color_space);
  pixels.reset(new (std::nothrow) std::uint8_t[bytes_per_row() * static_cast<std::size_t>(h)]);
  if (!pixels) width = height = 0;
  return pixels != nullptr;
}

const Bitmap& as_8bit(const Bitmap& image, Bitmap* scratch) {
  // The result refers to one of the two arguments, so both must outlive its use.
  if (image.bits == 8) return image;
  if (!scratch->allocate(image.width, image.height, image.space, image.alpha, 8)) return *scratch;
  const std::size_t samples = static_cast<std::size_t>(image.width) * image.channels();
  for (int y = 0; y < image.height; ++y) {
    const auto* in = reinterpret_cast<const std::uint16_t*>(image.row(y));
    std::uint8_t* out = scratch->row(y);
    for (std::size_t i = 0; i < samples; ++i) out[i] = to8(in[i]);
  }
  return *scratch;
}

namespace {

template <typename Sample, std::uint32_t kTop>
void unpremultiply_samples(Bitmap* image) {
  const int channels = image->channels();
  for (int y = 0; y < image->height; ++y) {
    auto* p = reinterpret_cast<Sample*>(image->row(y));
    for (int x = 0; x < image->width; ++x, p += channels) {
      const std::uint32_t a = p[channels - 1];
      for (int c = 0; c < channels - 1; ++c) {
        // Division by alpha, rounded: 8-bit colour 64 at alpha 128 gives (64 * 255 + 64) / 128 =
        // 128. The cap catches colour larger than its alpha. In 16 bits the largest sum, 65535 *
        // 65535 + 32767, still fits 32 bits.
        p[c] = static_cast<Sample>(a == 0 ? 0 : std::min<std::uint32_t>(kTop, (p[c] * kTop + a / 2) / a));
      }
    }
  }
}

}  // namespace

void unpremultiply(Bitmap* image) {
  if (!image->alpha) return;
  if (image->bits == 8) {
    unpremultiply_samples<std::uint8_t, 255>(image);
  } else {
    unpremultiply_samples<std::uint16_t, 65535>(image);
  }
}

bool plausible_size(std::int64_t width, std::int64_t height, std::uint64_t data_bytes, std::string* err) {
  constexpr std::int64_t kPixelsWithoutData = std::int64_t(1) << 26;
  constexpr std::int64_t kPixelsPerDataByte = 1032;
  if (width <= 0 || height <= 0) {
    if (err) *err = "the image has no pixels.";
    return false;
  }
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
    if (err) *err = "the image is too large to convert.";
    return false;
  }
  const std::int64_t pixels = width * height;
  // Up to 2^26 pixels the data size is not looked at. Beyond that it counts: 2^27 pixels need
  // 134217728 / 1032 = 130055 bytes.
  if (pixels > kPixelsWithoutData && static_cast<std::uint64_t>(pixels / kPixelsPerDataByte) > data_bytes) {
    if (err) *err = "the file is damaged: it declares more pixels than it holds.";
    return false;
  }
  return true;
}

}  // namespace quickaction
