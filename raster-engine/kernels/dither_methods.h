#pragma once

// The dither methods shared by the Dither filter, palette mapping and the
// Bitmap conversion: their catalogue, the ordered threshold maps and the
// error-diffusion kernels.

#include <cstdint>
#include <vector>

namespace photodoc::fast {

enum class DitherMethod : std::uint8_t {
  none = 0,  // nearest level (palette mapping only)
  threshold = 1,
  bayer2 = 2,
  bayer4 = 3,
  bayer8 = 4,
  blue_noise = 5,
  floyd_steinberg = 6,
  atkinson = 7,
  jarvis_judice_ninke = 8,
  stucki = 9,
  burkes = 10,
  sierra = 11,
  sierra_two_row = 12,
  sierra_lite = 13,
};

inline constexpr int kDitherMethodCount = 14;

struct DiffusionTap {
  std::int8_t dx;   // columns ahead in the scan direction
  std::int8_t dy;   // rows down, 0..2
  std::int8_t weight;
};

struct DiffusionKernel {
  const DiffusionTap* taps;
  int tap_count;
  int divisor;
};

// One row per method, by value.
struct DitherMethodInfo {
  DitherMethod method;
  const char* label;
  DiffusionKernel diffusion;  // no taps unless error diffusion
};

const DitherMethodInfo& dither_method_info(DitherMethod method);

// The three rolling rows of 16.16 fixed-point errors of an error-diffusion
// pass (this row, the next, the one after), `channels` values per column.
class DiffusionRows {
 public:
  // Throws std::bad_alloc when the rows cannot be allocated.
  DiffusionRows(std::int32_t width, int channels);

  // What earlier samples sent to column x of this row.
  std::int64_t carried(std::int32_t x, int channel) const {
    return rows_[0][static_cast<std::size_t>(x) * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)];
  }
  // Spreads scaled = error x amount (amount in per cent) of column x over
  // the kernel's taps, mirrored on backward rows: nothing when |scaled| < 100,
  // else weight x (scaled / 100) / divisor to each tap inside the row, every
  // division truncating toward zero.
  void spread(const DiffusionKernel& kernel, std::int32_t x, bool backwards, int channel, std::int64_t scaled);
  // Moves down one row; the freed row is cleared.
  void advance();

 private:
  std::int32_t width_;
  int channels_;
  std::vector<std::int64_t> storage_;
  std::int64_t* rows_[3];
};

// Methods 6..13.
bool is_error_diffusion(DitherMethod method);
// Methods 2..5.
bool is_ordered(DitherMethod method);

// The Bayer matrix of side 2 (n <= 2), 4 (n <= 4) or 8 (anything larger).
const std::uint8_t* bayer_matrix(int n);

// The 64 x 64 blue-noise rank matrix (ranks 0..4095, void and cluster on a
// torus), built on first use; stores 64 in *size when given.
const std::uint16_t* blue_noise_mask(int* size);

// The ordered threshold of a method at plane column x and row y (both >= 0),
// in -0.5..0.5; 0 for methods that are not ordered.
double ordered_threshold(DitherMethod method, std::int64_t x, std::int64_t y);

// Nearest of `levels` evenly spaced levels of 0..full (255 or 65535), as
// the level's value rounded to an integer. The 8-bit form with 256 levels
// returns v itself.
struct LevelQuantiser {
  std::int64_t full;
  std::int64_t steps;  // levels - 1
  bool identity;

  LevelQuantiser(int levels, std::int64_t full_scale)
      : full(full_scale), steps(levels - 1), identity(full_scale == 255 && levels == 256) {}

  std::int64_t operator()(std::int64_t v) const {
    if (identity) return v;
    const std::int64_t q = (steps * v + full / 2) / full;
    return (q * full + steps / 2) / steps;
  }
};

}  // namespace photodoc::fast
