/*
 * Reduces the samples of a rectangle to a given number of levels, by plain rounding, by a
 * repeating threshold pattern or by error diffusion. The two public entry points share
 * dither_impl, which checks the input and picks the path. Pattern and plain rows are independent
 * and run in parallel bands, while diffusion runs row by row because each row needs the errors of
 * those before it. The source is read at the rectangle's position, whereas the destination is
 * written from its own row and column 0.
 */
#include "raster-engine/kernels/dither.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/sample_traits.h"

namespace photodoc::fast {

namespace {

// Methods without a case of their own get 64, which is also the size of the offsets table in
// ordered_or_plain; a longer period would overrun it.
int ordered_period(DitherMethod method) {
  switch (method) {
    case DitherMethod::bayer2: return 2;
    case DitherMethod::bayer4: return 4;
    case DitherMethod::bayer8: return 8;
    default: return 64;
  }
}

template <typename View>
void ordered_or_plain(const View& source, const View& destination, const IRect& rect, DitherMethod method,
                      const LevelQuantiser& quantise, int levels, int amount) {
  using T = typename SampleTraits<View>::Sample;
  constexpr std::int64_t kFull = SampleTraits<View>::kFull;
  const bool ordered = is_ordered(method) && amount > 0;
  // One step between levels, reduced by the percentage: with a full value of 255, 5 levels and
  // amount 50 it is 255 / 4 * 0.5 = 31.875.
  const double scale = static_cast<double>(kFull) / (levels - 1) * amount / 100;
  const int period = ordered_period(method);
  const std::int32_t w = rect.width();
  parallel_bands({0, 0, rect.height(), w}, 0, [&](const IRect& band) {
    double offsets[64];
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const T* in = source.row(rect.top + y) + rect.left;
      T* out = destination.row(y);
      if (!ordered) {
        for (std::int32_t x = 0; x < w; ++x) out[x] = static_cast<T>(quantise(in[x]));
        continue;
      }
      // Thresholds are taken at plane coordinates, not rectangle coordinates, so neighbouring
      // rectangles dithered separately continue the same pattern. One row needs just one period of
      // offsets.
      for (int k = 0; k < period; ++k) offsets[k] = scale * ordered_threshold(method, k, rect.top + y);
      for (std::int32_t x = 0; x < w; ++x) {
        const double v = in[x] + offsets[(rect.left + x) % period];
        // The offset can push a sample past either end of the range, so it is clamped back before
        // it is quantised.
        out[x] = static_cast<T>(quantise(round_clamp(v, 0, kFull)));
      }
    }
  });
}

template <typename View>
bool diffuse_errors(const View& source, const View& destination, const IRect& rect, DitherMethod method,
                    const LevelQuantiser& quantise, int amount, bool serpentine, std::string* error) {
  using T = typename SampleTraits<View>::Sample;
  constexpr std::int64_t kFull = SampleTraits<View>::kFull;
  const std::int32_t h = rect.height(), w = rect.width();
  std::unique_ptr<DiffusionRows> errors;
  try {
    errors = std::make_unique<DiffusionRows>(w, 1);
  } catch (const std::bad_alloc&) {
    set_error(error, "Dither: could not allocate the error rows");
    return false;
  }
  const DiffusionKernel kernel = dither_method_info(method).diffusion;
  for (std::int32_t i = 0; i < h; ++i) {
    // Every second row, counted from the top of the rectangle, runs right to left. The direction
    // also goes to spread, since the pixels still to come then lie on the other side.
    const bool backwards = serpentine && (i & 1);
    const T* in = source.row(rect.top + i) + rect.left;
    T* out = destination.row(i);
    for (std::int32_t step = 0; step < w; ++step) {
      const std::int32_t x = backwards ? w - 1 - step : step;
      // Errors are carried in 1/65536 of a sample step. Clamping the sum keeps the level lookup in
      // range and stops the error from building up in areas near black or full.
      const std::int64_t e = std::clamp<std::int64_t>(errors->carried(x, 0) + static_cast<std::int64_t>(in[x]) * 65536, 0,
                                                      kFull * 65536);
      // Adding 32768, half a step, before the shift rounds to the nearest sample value: 100.5
      // becomes 101.
      const std::int64_t level = quantise((e + 32768) >> 16);
      out[x] = static_cast<T>(level);
      // What is passed on is the rounding error times the percentage, not yet divided by 100, so
      // the factor stays exact in integers.
      errors->spread(kernel, x, backwards, 0, (e - level * 65536) * amount);
    }
    errors->advance();
  }
  return true;
}

}  // namespace

template <typename View>
bool dither_impl(const View& source, const View& destination, const IRect& rect, DitherMethod method, int levels,
                 int amount, bool serpentine, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  // Fewer than two levels would also make the divisor levels - 1 in ordered_or_plain zero.
  if (levels < 2 || levels > 256) {
    set_error(error, "the number of dither levels must be 2 … 256");
    return false;
  }
  amount = std::clamp(amount, 0, 100);
  const LevelQuantiser quantise(levels, SampleTraits<View>::kFull);
  // A diffusion method with amount 0 falls through to ordered_or_plain, which then only rounds to
  // the nearest level.
  if (is_error_diffusion(method) && amount >= 1) {
    return diffuse_errors(source, destination, rect, method, quantise, amount, serpentine, error);
  }
  ordered_or_plain(source, destination, rect, method, quantise, levels, amount);
  return true;
}

// The template body lives in this source file, so the two view types are instantiated explicitly
// for callers elsewhere to link against.
template bool dither_impl<View8>(const View8&, const View8&, const IRect&, DitherMethod, int, int, bool, std::string*);
template bool dither_impl<View16>(const View16&, const View16&, const IRect&, DitherMethod, int, int, bool,
                                  std::string*);

bool dither_u8(const View8& source, const View8& destination, const IRect& rect, DitherMethod method, int levels,
               int amount, bool serpentine, std::string* error) {
  return dither_impl(source, destination, rect, method, levels, amount, serpentine, error);
}

bool dither_u16(const View16& source, const View16& destination, const IRect& rect, DitherMethod method, int levels,
                int amount, bool serpentine, std::string* error) {
  return dither_impl(source, destination, rect, method, levels, amount, serpentine, error);
}

}  // namespace photodoc::fast
