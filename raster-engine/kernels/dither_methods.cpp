/*
 * Supplies the method catalogue, the ordered threshold values and the rolling error rows that a
 * dithering pass is built from. A method's value selects its row in one constant table, and that
 * row's kernel is what DiffusionRows::spread walks. An error-diffusion pass takes the carried
 * error of a sample before spreading that sample's own error, and calls advance once after each
 * finished row. Ordered methods keep no state: their threshold depends on the method and the plane
 * position alone.
 */
#include "raster-engine/kernels/dither_methods.h"

#include <algorithm>

#include "raster-colour/dither_matrices.h"

namespace photodoc::fast {

namespace {

// Taps on the current row all have a positive dx, so error never lands on a sample the scan has
// passed. The weights 7 + 3 + 5 + 1 add up to the divisor 16.
constexpr DiffusionTap kFloydSteinberg[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
// The weights add up to 6 against a divisor of 8, so a quarter of the error is not passed on.
constexpr DiffusionTap kAtkinson[] = {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}};
constexpr DiffusionTap kJarvis[] = {{1, 0, 7},  {2, 0, 5},  {-2, 1, 3}, {-1, 1, 5}, {0, 1, 7},  {1, 1, 5},
                                    {2, 1, 3},  {-2, 2, 1}, {-1, 2, 3}, {0, 2, 5},  {1, 2, 3},  {2, 2, 1}};
constexpr DiffusionTap kStucki[] = {{1, 0, 8},  {2, 0, 4},  {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8},  {1, 1, 4},
                                    {2, 1, 2},  {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4},  {1, 2, 2},  {2, 2, 1}};
constexpr DiffusionTap kBurkes[] = {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}};
constexpr DiffusionTap kSierra[] = {{1, 0, 5}, {2, 0, 3}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5},
                                    {1, 1, 4}, {2, 1, 2}, {-1, 2, 2}, {0, 2, 3},  {1, 2, 2}};
constexpr DiffusionTap kSierraTwoRow[] = {{1, 0, 4}, {2, 0, 3}, {-2, 1, 1}, {-1, 1, 2},
                                          {0, 1, 3}, {1, 1, 2}, {2, 1, 1}};
constexpr DiffusionTap kSierraLite[] = {{1, 0, 2}, {-1, 1, 1}, {0, 1, 1}};

template <std::size_t N>
constexpr DiffusionKernel kernel(const DiffusionTap (&taps)[N], int divisor) {
  return {taps, static_cast<int>(N), divisor};
}

constexpr DiffusionKernel kNoDiffusion{nullptr, 0, 1};

// Rows must stay in the order of the enum values, because the lookup indexes by value and does not
// compare the method field.
constexpr DitherMethodInfo kMethods[kDitherMethodCount] = {
    {DitherMethod::none, "None", kNoDiffusion},
    {DitherMethod::threshold, "Threshold", kNoDiffusion},
    {DitherMethod::bayer2, "Bayer 2×2", kNoDiffusion},
    {DitherMethod::bayer4, "Bayer 4×4", kNoDiffusion},
    {DitherMethod::bayer8, "Bayer 8×8", kNoDiffusion},
    {DitherMethod::blue_noise, "Blue Noise", kNoDiffusion},
    {DitherMethod::floyd_steinberg, "Floyd–Steinberg", kernel(kFloydSteinberg, 16)},
    {DitherMethod::atkinson, "Atkinson", kernel(kAtkinson, 8)},
    {DitherMethod::jarvis_judice_ninke, "Jarvis–Judice–Ninke", kernel(kJarvis, 48)},
    {DitherMethod::stucki, "Stucki", kernel(kStucki, 42)},
    {DitherMethod::burkes, "Burkes", kernel(kBurkes, 32)},
    {DitherMethod::sierra, "Sierra", kernel(kSierra, 32)},
    {DitherMethod::sierra_two_row, "Sierra Two-Row", kernel(kSierraTwoRow, 16)},
    {DitherMethod::sierra_lite, "Sierra Lite", kernel(kSierraLite, 4)},
};

}  // namespace

const DitherMethodInfo& dither_method_info(DitherMethod method) {
  const auto i = static_cast<std::size_t>(method);
  // A value outside the table falls back to row 0, which has no taps.
  return kMethods[i < static_cast<std::size_t>(kDitherMethodCount) ? i : 0];
}

DiffusionRows::DiffusionRows(std::int32_t width, int channels)
    : width_(width), channels_(channels),
      storage_(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(channels), 0) {
  const std::size_t length = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  // The three rows are equal slices of one zeroed block; advance later permutes these pointers and
  // moves no samples.
  for (int k = 0; k < 3; ++k) rows_[k] = storage_.data() + static_cast<std::size_t>(k) * length;
}

void DiffusionRows::spread(const DiffusionKernel& kernel, std::int32_t x, bool backwards, int channel,
                           std::int64_t scaled) {
  if (scaled > -100 && scaled < 100) return;
  // Takes the per cent out. An error of 10 (655360 in 16.16) at amount 50 arrives as 32768000 and
  // gives d = 327680; a 7/16 tap then adds 143360, or 2.1875.
  const std::int64_t d = scaled / 100;
  for (int t = 0; t < kernel.tap_count; ++t) {
    const DiffusionTap& tap = kernel.taps[t];
    const std::int32_t tx = x + (backwards ? -tap.dx : tap.dx);
    // A share that falls off either end of the row is dropped, not given to the other taps.
    if (tx < 0 || tx >= width_) continue;
    rows_[tap.dy][static_cast<std::size_t>(tx) * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel)] +=
        tap.weight * d / kernel.divisor;
  }
}

void DiffusionRows::advance() {
  std::int64_t* done = rows_[0];
  rows_[0] = rows_[1];
  rows_[1] = rows_[2];
  rows_[2] = done;
  // The finished row becomes the row two below, so its old errors must go before spread adds to
  // it.
  std::fill(done, done + static_cast<std::size_t>(width_) * static_cast<std::size_t>(channels_), 0);
}

bool is_error_diffusion(DitherMethod method) {
  const auto m = static_cast<int>(method);
  // Depends on the numeric order of the enum, as does is_ordered; a new method needs a value
  // inside the right range.
  return m >= 6 && m <= 13;
}

bool is_ordered(DitherMethod method) {
  const auto m = static_cast<int>(method);
  return m >= 2 && m <= 5;
}

const std::uint8_t* bayer_matrix(int n) {
  if (n <= 2) return color::dither_matrix(2);
  if (n <= 4) return color::dither_matrix(4);
  return color::dither_matrix(8);
}

double ordered_threshold(DitherMethod method, std::int64_t x, std::int64_t y) {
  switch (method) {
    // Adding 0.5 centres the steps around zero: in a 2 x 2 matrix rank 0 gives -0.375 and rank 3
    // gives 0.375. A negative x or y would make the remainder, and so the index, negative.
    case DitherMethod::bayer2: return (bayer_matrix(2)[(y % 2) * 2 + x % 2] + 0.5) / 4 - 0.5;
    case DitherMethod::bayer4: return (bayer_matrix(4)[(y % 4) * 4 + x % 4] + 0.5) / 16 - 0.5;
    case DitherMethod::bayer8: return (bayer_matrix(8)[(y % 8) * 8 + x % 8] + 0.5) / 64 - 0.5;
    case DitherMethod::blue_noise: return (blue_noise_mask(nullptr)[(y % 64) * 64 + x % 64] + 0.5) / 4096 - 0.5;
    default: return 0;
  }
}

}  // namespace photodoc::fast
