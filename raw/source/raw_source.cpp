// From the raw-decode bridge to the develop, and from developed pixels to
// the buffers other parts of the program take: the quick or full decode,
// the half-float picture, the half and float conversions and the dithered
// 8-bit form.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/fma_clones.h"
#include "platform/worker_pool.h"
#include "raw/image/pixel_math.h"
#include "raw/raw_engine.h"

namespace korvi::raw {

namespace {

// Atomic because the provider may be installed while another thread asks for a residual; null
// until one is set.
std::atomic<HeskOrientationResidualProvider> g_residual_provider{nullptr};

// One row of RGB floats to opaque RGBA halves.
KORVI_AVX2_CLONES void rgb_row_to_half(const float* in, std::uint16_t* out, int width) {
  for (int x = 0; x < width; ++x) {
    out[x * 4] = float_to_half(in[x * 3]);
    out[x * 4 + 1] = float_to_half(in[x * 3 + 1]);
    out[x * 4 + 2] = float_to_half(in[x * 3 + 2]);
    // 0x3C00 is 1.0 as a half.
    out[x * 4 + 3] = 0x3C00;
  }
}

// Rounds up when the fraction of v * 255 plus the threshold's fraction reaches 1: 0.5 gives 127.5,
// so a threshold of 0.3 yields 127 and 0.6 yields 128. The outer clamp matters at white, where 255
// plus a fraction close to 1 can round to 256 in float and would not fit the byte.
inline std::uint8_t dithered(float value, float threshold) {
  const float v = clampf(value, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(clampf(std::floor(v * 255.0f + fractf(threshold)), 0.0f, 255.0f));
}

// One row of halves to dithered screen bytes; `noise_row` is the row's 64
// thresholds of the blue-noise tile.
KORVI_AVX2_CLONES void dither_row(const std::uint16_t* in, const float* noise_row, std::size_t n, std::uint8_t* out) {
  for (std::size_t x = 0; x < n; ++x) {
    const float base = noise_row[x % 64];
    // Shifting the threshold per channel keeps red, green and blue from rounding up at the same
    // pixels, which would show as grey noise. Sums above 1 are wrapped in dithered.
    for (std::size_t j = 0; j < 3; ++j)
      out[x * 4 + j] = dithered(clampf(half_to_float(in[x * 4 + j]), 0.0f, 1.0f), base + float(j) * 0.618034f);
    out[x * 4 + 3] = 255;
  }
}

}  // namespace

// Tries the quick decode first and pays for the full one only when more than 1200 pixels are
// wanted and the quick picture is smaller than asked: for 3000, a quick picture 1616 wide leads to
// a full decode. The caller owns the result, which can be null.
KorviRawImage* HeskDecodeRawForLongEdge(const std::string& path, int longEdge, bool* quickUsed) {
  if (quickUsed) *quickUsed = true;
  KorviRawImage* quick = korvi_raw_decode(path.c_str(), 1);
  if (longEdge <= 1200) return quick;
  if (quick && std::max(quick->width, quick->height) >= longEdge) return quick;
  KorviRawImage* full = korvi_raw_decode(path.c_str(), 0);
  // The quick picture is released only once the full decode has succeeded, so it can still serve
  // as the fallback; `quickUsed` then stays true.
  if (!full) return quick;
  korvi_raw_free_image(quick);
  if (quickUsed) *quickUsed = false;
  return full;
}

// Copies the pixels into a new image and leaves `raw` to its owner. Null for a missing or empty
// picture or a failed allocation.
HeskImageRef HeskRawImageToSkImage(const KorviRawImage* raw) {
  if (!raw || !raw->pixels || raw->width < 1 || raw->height < 1) return nullptr;
  std::shared_ptr<HeskImage> image = HeskImage::allocate(raw->width, raw->height);
  if (!image) return nullptr;
  const int w = raw->width;
  platform::parallel_for(
      0, raw->height,
      [&](int y0, int y1) {
        // Each band writes only its own rows, so the bands need no locking.
        for (int y = y0; y < y1; ++y)
          korvi::raw::rgb_row_to_half(raw->pixels + std::size_t(y) * std::size_t(w) * 3, image->mutable_row(y), w);
      },
      64);
  return image;
}

float HeskHalfToFloat(std::uint16_t half) { return korvi::raw::half_to_float(half); }
std::uint16_t HeskFloatToHalf(float value) { return korvi::raw::float_to_half(value); }

// Reverses the row order while converting: with a height of 3, row 0 lands in row 2. Both buffers
// are tightly packed RGBA, width x height x 4 values.
void HeskHalfRowsToFloatFlipped(const std::uint16_t* halfPixels, int width, int height, float* floatOut) {
  if (!halfPixels || !floatOut || width <= 0 || height <= 0) return;
  const std::size_t row = std::size_t(width) * 4;
  for (int y = 0; y < height; ++y) {
    const std::uint16_t* in = halfPixels + std::size_t(y) * row;
    float* out = floatOut + std::size_t(height - 1 - y) * row;
    for (std::size_t i = 0; i < row; ++i) out[i] = korvi::raw::half_to_float(in[i]);
  }
}

void HeskFloatRowsToHalfFlipped(const float* floatPixels, int width, int height, std::uint16_t* halfOut) {
  if (!floatPixels || !halfOut || width <= 0 || height <= 0) return;
  const std::size_t row = std::size_t(width) * 4;
  for (int y = 0; y < height; ++y) {
    const float* in = floatPixels + std::size_t(height - 1 - y) * row;
    std::uint16_t* out = halfOut + std::size_t(y) * row;
    for (std::size_t i = 0; i < row; ++i) out[i] = korvi::raw::float_to_half(in[i]);
    // Alpha from the float buffer is dropped and replaced by 1.0, so a round trip through both
    // flips does not preserve it.
    for (int x = 0; x < width; ++x) out[std::size_t(x) * 4 + 3] = 0x3C00;
  }
}

void HeskHalfToRGBA8Dithered(const std::uint16_t* halfPixels, std::size_t pixelCount, std::uint8_t* out8,
                             int width) {
  if (!halfPixels || !out8) return;
  // Without a width the pixel's place in the noise tile is unknown, so values are rounded to the
  // nearest byte instead of dithered.
  if (width <= 0) {
    for (std::size_t i = 0; i < pixelCount; ++i) {
      for (int j = 0; j < 3; ++j) {
        const float v = korvi::raw::clampf(korvi::raw::half_to_float(halfPixels[i * 4 + std::size_t(j)]), 0.0f, 1.0f);
        out8[i * 4 + std::size_t(j)] = static_cast<std::uint8_t>(std::lround(v * 255.0f));
      }
      out8[i * 4 + 3] = 255;
    }
    return;
  }
  // The screen's pixels of every preview frame: rows in bands on the pool.
  const float* noise = HeskBlueNoiseTable();
  const std::size_t w = std::size_t(width);
  // Rounded up so that a partial last row is still converted: 10 pixels at width 4 make 3 rows,
  // and the `min` below ends the last one after 2 pixels.
  const int rows = int((pixelCount + w - 1) / w);
  platform::parallel_for(
      0, rows,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          const std::size_t first = std::size_t(y) * w, last = std::min(first + w, pixelCount);
          korvi::raw::dither_row(halfPixels + first * 4, noise + std::size_t(y % 64) * 64, last - first,
                                 out8 + first * 4);
        }
      },
      16);
}

// Reads the float rows bottom up and writes them top down. The noise is indexed by the output row,
// so a pixel gets the same threshold as in the half-float version.
void HeskFloatToRGBA8Dithered(const float* floatPixels, int width, int height, std::uint8_t* out8) {
  if (!floatPixels || !out8 || width <= 0 || height <= 0) return;
  const float* noise = HeskBlueNoiseTable();
  // The same channel shifts as in dither_row, multiples of 0.618034.
  constexpr float kOffsets[3] = {0.0f, 0.618034f, 1.236068f};
  for (int y = 0; y < height; ++y) {
    const float* in = floatPixels + std::size_t(height - 1 - y) * std::size_t(width) * 4;
    std::uint8_t* out = out8 + std::size_t(y) * std::size_t(width) * 4;
    for (int x = 0; x < width; ++x) {
      for (int j = 0; j < 3; ++j) {
        const float t = noise[std::size_t(y % 64) * 64 + std::size_t(x % 64)] + kOffsets[j];
        out[x * 4 + j] = korvi::raw::dithered(in[x * 4 + j], t);
      }
      out[x * 4 + 3] = 255;
    }
  }
}

void HeskSetOrientationResidualProvider(HeskOrientationResidualProvider provider) {
  korvi::raw::g_residual_provider.store(provider);
}

// The answer is within 1 to 8; a missing path, no provider or a code outside that range gives 1.
int HeskOrientationResidual(const char* path, std::size_t length) {
  // Loaded once, so the pointer tested for null is the one called even if another thread replaces
  // the provider in between.
  const HeskOrientationResidualProvider provider = korvi::raw::g_residual_provider.load();
  if (!path || !provider) return 1;
  const int code = provider(path, length);
  return code >= 1 && code <= 8 ? code : 1;
}

}  // namespace korvi::raw
