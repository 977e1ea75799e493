/*
 * Converts 8-bit gray planes to black and white (0 or 255) and back, and works out the matching
 * sizes. The threshold methods each supply a matrix to apply_threshold_screen, which can run in
 * parallel bands because a pixel depends only on its own gray and matrix cell. Floyd–Steinberg
 * instead runs row by row, since errors flow into later pixels. The way back counts dark pixels in
 * square blocks. Planes are checked before any pixel is written.
 */
#include "raster-engine/modes/bitmap_conversion.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "raster-colour/dither_matrices.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/dither.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/modes/bitmap_screen.h"

namespace photodoc::fast {

bool gray_bitmap_planes_valid(const PlaneRef8& source, const PlaneRef8& destination, std::string* error) {
  if (source.usable() && destination.usable() && source.rows == destination.rows && source.cols == destination.cols) {
    return true;
  }
  set_error(error, "Gray → Bitmap: bad planes");
  return false;
}

// Tiles the matrix, stored row by row, from the plane's top left corner. Nothing is checked here:
// callers must have validated the planes and passed a positive width and height. The matrix row
// comes from the plane's y, not the band's, so the pattern continues unbroken across bands.
void apply_threshold_screen(const PlaneRef8& source, const PlaneRef8& destination, const std::uint16_t* thresholds,
                            std::int32_t width, std::int32_t height) {
  parallel_bands({0, 0, source.rows, source.cols}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const std::uint16_t* screen = thresholds + static_cast<std::size_t>(y % height) * static_cast<std::size_t>(width);
      const std::uint8_t* in = source.row(y);
      std::uint8_t* out = destination.row(y);
      for (std::int32_t x = 0, k = 0; x < source.cols; ++x) {
        out[x] = in[x] >= screen[k] ? 255 : 0;
        if (++k == width) k = 0;
      }
    }
  });
}

bool bitmap_threshold50(const PlaneRef8& source, const PlaneRef8& destination, std::string* error) {
  if (!gray_bitmap_planes_valid(source, destination, error)) return false;
  // A one-cell matrix serves the whole plane: gray 128 turns white, 127 black.
  const std::uint16_t half = 128;
  apply_threshold_screen(source, destination, &half, 1, 1);
  return true;
}

bool bitmap_pattern_dither(const PlaneRef8& source, const PlaneRef8& destination, std::string* error) {
  if (!gray_bitmap_planes_valid(source, destination, error)) return false;
  const std::uint8_t* rank = color::default_screen_cell();
  std::uint16_t thresholds[64];
  // Higher ranks turn white at darker grays: rank 0 needs 254, rank 63 only 2. At gray 128 a cell
  // of rank 32 (threshold 126) is white and one of rank 31 (130) is black. A rank of 64 or more
  // gives threshold 0, which is white for every gray.
  for (int k = 0; k < 64; ++k) thresholds[k] = static_cast<std::uint16_t>(rank[k] < 64 ? 254 - 4 * rank[k] : 0);
  apply_threshold_screen(source, destination, thresholds, 8, 8);
  return true;
}

bool bitmap_custom_pattern(const PlaneRef8& source, const PlaneRef8& destination, const std::uint8_t* pattern,
                           std::int32_t width, std::int32_t height, std::string* error) {
  if (pattern == nullptr || width <= 0 || height <= 0) {
    set_error(error, "Custom Pattern needs a defined pattern");
    return false;
  }
  if (!gray_bitmap_planes_valid(source, destination, error)) return false;
  std::vector<std::uint16_t> thresholds;
  try {
    thresholds.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  } catch (const std::bad_alloc&) {
    set_error(error, "Custom Pattern: could not allocate the threshold matrix");
    return false;
  }
  // Needs 16 bits, because a pattern value of 0 gives 256, which no gray reaches, so that cell
  // stays black. A value of 255 gives 1, leaving only gray 0 black; at value 156 the threshold is
  // 100.
  for (std::size_t k = 0; k < thresholds.size(); ++k) thresholds[k] = static_cast<std::uint16_t>(256 - pattern[k]);
  apply_threshold_screen(source, destination, thresholds.data(), width, height);
  return true;
}

// Takes thresholds ready made, width × height of them. A cell of 0 is white for every gray, and
// one above 255 is black for every gray.
bool bitmap_threshold_screen(const PlaneRef8& source, const PlaneRef8& destination, const std::uint16_t* thresholds,
                             std::int32_t width, std::int32_t height, std::string* error) {
  if (!gray_bitmap_planes_valid(source, destination, error)) return false;
  if (thresholds == nullptr || width <= 0 || height <= 0) {
    set_error(error, "Gray → Bitmap: empty threshold matrix");
    return false;
  }
  apply_threshold_screen(source, destination, thresholds, width, height);
  return true;
}

namespace {

// Two-level Floyd–Steinberg in 16.16 fixed point; each share is divided on
// its own, truncating toward zero.
bool floyd_steinberg_two_level(const PlaneRef8& source, const PlaneRef8& destination, std::int32_t amount,
                               bool serpentine, std::string* error) {
  const std::int32_t rows = source.rows, cols = source.cols;
  std::vector<std::int32_t> storage;
  try {
    storage.assign(static_cast<std::size_t>(cols) * 2, 0);
  } catch (const std::bad_alloc&) {
    set_error(error, "Gray → Bitmap: could not allocate the error rows");
    return false;
  }
  std::int32_t* here = storage.data();
  std::int32_t* next = storage.data() + cols;
  for (std::int32_t y = 0; y < rows; ++y) {
    const bool backwards = serpentine && (y & 1);
    const std::int32_t d = backwards ? -1 : 1;
    const bool last_row = y + 1 == rows;
    const std::uint8_t* in = source.row(y);
    std::uint8_t* out = destination.row(y);
    // After the swap this buffer still holds the errors of a row already used, so it must be
    // cleared before collecting new ones.
    std::fill(next, next + cols, 0);
    std::int32_t previous = 0;
    for (std::int32_t step = 0; step < cols; ++step) {
      const std::int32_t x = backwards ? cols - 1 - step : step;
      std::int32_t value = in[x] * 65536 + here[x];
      if (step > 0) value += (7 * previous) / 16;
      // The cut is 127.5 in 16.16, that is 8355840. At full amount, gray 128 turns white with
      // error 128 − 255 = −127; the next pixel takes 7/16 of it, −55.5625, so a second 128 falls
      // to 72.4375 and turns black.
      const bool white = value > 8355839;
      out[x] = white ? 255 : 0;
      // Clamping to 0…255 first keeps the error within 127.5 levels either way, so it cannot build
      // up without limit.
      std::int64_t e = std::clamp<std::int32_t>(value, 0, 0xFF0000) - (white ? 0xFF0000 : 0);
      // Amounts below 100 pass on only that percentage of the error; 100 and above pass on all of
      // it.
      if (amount <= 99) e = amount * e / 100;
      const auto share = static_cast<std::int32_t>(e);
      previous = share;
      if (last_row) continue;
      // Offsets follow the scan direction, so on a backwards row the 3/16 share goes to the lower
      // right and the 1/16 share to the lower left. Shares that would leave the plane are dropped.
      if (x - d >= 0 && x - d < cols) next[x - d] += (3 * share) / 16;
      next[x] += (5 * share) / 16;
      if (x + d >= 0 && x + d < cols) next[x + d] += share / 16;
    }
    std::swap(here, next);
  }
  return true;
}

}  // namespace

bool gray_to_bitmap(const PlaneRef8& source, const PlaneRef8& destination, DitherMethod method, std::int32_t amount,
                    bool serpentine, std::string* error) {
  if (!gray_bitmap_planes_valid(source, destination, error)) return false;
  // Floyd–Steinberg with an amount of 0 or less goes to the general dither with two levels, like
  // the other methods.
  if (method == DitherMethod::floyd_steinberg && amount > 0) {
    return floyd_steinberg_two_level(source, destination, amount, serpentine, error);
  }
  return dither_u8(to_view(source), to_view(destination), {0, 0, source.rows, source.cols}, method, 2, amount,
                   serpentine, error);
}

// Each destination pixel averages one ratio × ratio block. Sizes round down, so with ratio 4 a
// source 10 wide gives 2 columns and its last 2 columns are not read.
bool bitmap_to_gray(const PlaneRef8& source, std::int32_t ratio, const PlaneRef8& destination, std::string* error) {
  if (ratio < 1 || ratio > 16) {
    set_error(error, "Size Ratio must be 1…16");
    return false;
  }
  if (!source.usable() || !destination.usable() || destination.rows != source.rows / ratio ||
      destination.cols != source.cols / ratio) {
    set_error(error, "Bitmap → Gray: bad planes");
    return false;
  }
  const std::int32_t area = ratio * ratio;
  parallel_bands({0, 0, destination.rows, destination.cols}, 0, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      std::uint8_t* out = destination.row(y);
      for (std::int32_t x = 0; x < destination.cols; ++x) {
        std::int32_t dark = 0;
        for (std::int32_t dy = 0; dy < ratio; ++dy) {
          const std::uint8_t* in = source.row(y * ratio + dy) + static_cast<std::int64_t>(x) * ratio;
          for (std::int32_t dx = 0; dx < ratio; ++dx) dark += in[dx] < 128 ? 1 : 0;
        }
        // Rounds the dark share to nearest. At ratio 2, one dark pixel of four gives 255 − (255 +
        // 2) / 4 = 191, and two give 255 − 512 / 4 = 127.
        out[x] = static_cast<std::uint8_t>(255 - (255 * dark + area / 2) / area);
      }
    }
  });
  return true;
}

std::int64_t scaled_size(std::int64_t size, double input_resolution, double output_resolution) {
  // Written as a negated comparison so that NaN falls back to 72 along with zero and negative
  // values.
  const auto normal = [](double r) { return !(r > 0) ? 72.0 : std::min(r, 30000.0); };
  const auto a = static_cast<__int128>(std::llround(normal(output_resolution) * 65536));
  const auto b = static_cast<__int128>(std::llround(normal(input_resolution) * 65536));
  // The 128-bit product leaves room for large sizes, and adding half the divisor rounds to
  // nearest: 100 pixels from 72 to 300 give 416.67, so 417.
  return static_cast<std::int64_t>((a * size + b / 2) / b);
}

// Rounds down just as bitmap_to_gray requires of its destination; a ratio of 0 or less gives 0
// instead of dividing.
std::int64_t reduced_size(std::int64_t size, std::int32_t ratio) { return ratio <= 0 ? 0 : size / ratio; }

}  // namespace photodoc::fast
