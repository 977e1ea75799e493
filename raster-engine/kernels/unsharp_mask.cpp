/*
 * Sharpens a plane or extracts its fine detail from the difference between each sample and its
 * blur. Both filters let run_kernel_sigma write the blur into the destination, then overwrite it
 * row by row in parallel bands while reading the source again. The source must therefore keep its
 * samples through the blur, so the two views must not share memory. The 8-bit and 16-bit versions
 * come from the same templates.
 */
#include "raster-engine/kernels/unsharp_mask.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/gaussian_blur.h"
#include "raster-engine/kernels/sample_traits.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// Rows per band of the passes after the blur: the pool hands bands to
// whichever thread is free, so a busy machine keeps every thread working.
constexpr int kRowsPerBand = 16;

// One row: s the source, io the blur on entry and the result on return.
template <typename Sample>
void sharpen_row(const Sample* s, Sample* io, std::int32_t n, double fraction, std::int32_t threshold) {
  constexpr bool kDeep = sizeof(Sample) == 2;
  constexpr double kTop = kDeep ? 65535.0 : 255.0;
  // 16-bit differences are compared in 8-bit units.
  const std::int32_t limit = kDeep ? (threshold + 128) / 257 : threshold;
  for (std::int32_t j = 0; j < n; ++j) {
    const std::int32_t d = static_cast<std::int32_t>(s[j]) - static_cast<std::int32_t>(io[j]);
    const std::int32_t size = kDeep ? (std::abs(d) + 128) / 257 : std::abs(d);
    if (size < limit) {
      io[j] = s[j];
      continue;
    }
    // The 0.5 and the floor round to nearest: s = 120, blur 100 and 150 % give 150.5, stored as
    // 150. Limiting before the cast keeps it in the sample's range.
    const double v = static_cast<double>(s[j]) + fraction * d + 0.5;
    io[j] = v <= 0 ? Sample{0} : static_cast<Sample>(std::min(std::floor(v), kTop));
  }
}

// The clones attribute applies to a function of its own, so each sample type gets a plain wrapper
// around the template; the `sharpen` overloads then choose one by pointer type.
KORVI_VECTOR_CLONES
void sharpen_row8(const std::uint8_t* s, std::uint8_t* io, std::int32_t n, double fraction, std::int32_t threshold) {
  sharpen_row(s, io, n, fraction, threshold);
}

KORVI_VECTOR_CLONES
void sharpen_row16(const std::uint16_t* s, std::uint16_t* io, std::int32_t n, double fraction,
                   std::int32_t threshold) {
  sharpen_row(s, io, n, fraction, threshold);
}

void sharpen(const std::uint8_t* s, std::uint8_t* io, std::int32_t n, double fraction, std::int32_t threshold) {
  sharpen_row8(s, io, n, fraction, threshold);
}
void sharpen(const std::uint16_t* s, std::uint16_t* io, std::int32_t n, double fraction, std::int32_t threshold) {
  sharpen_row16(s, io, n, fraction, threshold);
}

}  // namespace

template <typename View>
bool unsharp_mask_impl(const View& source, const View& destination, const IRect& rect, double radius,
                       double amount, int threshold, std::string* error) {
  constexpr std::int64_t kFull = SampleTraits<View>::kFull;
  if (!std::isfinite(amount) || amount < 0 || amount > 1000) {
    set_error(error, "the Unsharp Mask amount must be 0…1000 %");
    return false;
  }
  // The cast turns a negative threshold into a huge number, so one comparison rejects both ends of
  // the range.
  if (static_cast<unsigned>(threshold) > static_cast<std::uint64_t>(kFull)) {
    set_error(error, "the Unsharp Mask threshold must be 0…" + std::to_string(kFull));
    return false;
  }
  // Runs after the option checks, so a refused amount or threshold leaves the destination
  // untouched.
  if (!run_kernel_sigma(source, destination, rect, radius, error)) return false;
  const double fraction = amount / 100;
  platform::parallel_for(0, rect.height(), [&](int first, int last) {
    for (std::int32_t i = first; i < last; ++i)
      sharpen(source.row(rect.top + i) + rect.left, destination.row(i), rect.width(), fraction, threshold);
  }, kRowsPerBand);
  return true;
}

template <typename View>
bool high_pass_impl(const View& source, const View& destination, const IRect& rect, double radius,
                    std::string* error) {
  using Sample = typename SampleTraits<View>::Sample;
  constexpr std::int32_t kFull = static_cast<std::int32_t>(SampleTraits<View>::kFull);
  // 32896 is 128 * 257, the same grey at 16 bits. With s = 200 and blur 50, the 8-bit sum 278 is
  // clamped to 255.
  constexpr std::int32_t kMid = kFull == 255 ? 128 : 32896;
  if (!run_kernel_sigma(source, destination, rect, radius, error)) return false;
  platform::parallel_for(0, rect.height(), [&](int first, int last) {
    for (std::int32_t i = first; i < last; ++i) {
      const Sample* s = source.row(rect.top + i) + rect.left;
      Sample* io = destination.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j)
        io[j] = static_cast<Sample>(std::clamp(static_cast<std::int32_t>(s[j]) - io[j] + kMid, 0, kFull));
    }
  }, kRowsPerBand);
  return true;
}

// The header declares these instantiations extern, so callers link against the ones here; another
// view type needs a line in both places.
template bool unsharp_mask_impl<View8>(const View8&, const View8&, const IRect&, double, double, int, std::string*);
template bool unsharp_mask_impl<View16>(const View16&, const View16&, const IRect&, double, double, int,
                                        std::string*);
template bool high_pass_impl<View8>(const View8&, const View8&, const IRect&, double, std::string*);
template bool high_pass_impl<View16>(const View16&, const View16&, const IRect&, double, std::string*);

}  // namespace photodoc::fast
