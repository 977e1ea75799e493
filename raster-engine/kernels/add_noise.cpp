/*
 * Adds random noise to the samples of a source rectangle and writes the clamped results to a
 * destination whose row 0 is the rectangle's top row. The strength becomes a whole number of
 * sample steps, which is the largest offset of uniform noise and the standard deviation of
 * Gaussian noise. Bands of rows run in parallel, and since each row starts its own random stream,
 * the split into bands does not affect the result.
 */
#include "raster-engine/kernels/add_noise.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/row_random.h"
#include "raster-engine/kernels/sample_traits.h"

namespace photodoc::fast {

template <typename View>
bool add_noise_impl(const View& source, const View& destination, const IRect& rect, double amount,
                    NoiseDistribution distribution, std::uint32_t seed, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (!std::isfinite(amount) || amount <= 0) {
    set_error(error, "the Add Noise amount must be a positive percentage");
    return false;
  }
  using T = typename SampleTraits<View>::Sample;
  constexpr std::int64_t kFull = SampleTraits<View>::kFull;
  // The floor of 1 keeps a tiny amount from rounding to no noise. At a full scale of 255, 100 per
  // cent gives 255 and 400 per cent gives 1020.
  const std::int64_t a = round_clamp(std::min(amount, 400.0) * static_cast<double>(kFull) / 100, 1, 4 * kFull);
  const bool gaussian = distribution == NoiseDistribution::gaussian;
  const std::int32_t h = rect.height(), w = rect.width();
  parallel_bands({0, 0, h, w}, 0, [&](const IRect& band) {
    // Offsets run from -a to a, which is 2a + 1 values. With a = 25 the span is 51 and 2^32 mod 51
    // is 1, so only a draw of 0 is rejected.
    const auto span = static_cast<std::uint32_t>(2 * a + 1);
    // Outputs below this bias the modulo and are drawn again.
    const std::uint32_t reject_below = (0u - span) % span;
    constexpr double kTwoPow32 = 4294967296.0;
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      RowRandom random(seed, static_cast<std::uint32_t>(rect.top + y));
      const T* in = source.row(rect.top + y) + rect.left;
      T* out = destination.row(y);
      if (!gaussian) {
        for (std::int32_t x = 0; x < w; ++x) {
          std::uint32_t r = random.next();
          while (r < reject_below) r = random.next();
          const std::int64_t v = static_cast<std::int64_t>(in[x]) + static_cast<std::int64_t>(r % span) - a;
          out[x] = static_cast<T>(std::clamp<std::int64_t>(v, 0, kFull));
        }
        continue;
      }
      for (std::int32_t x = 0; x < w; x += 2) {
        // Box-Muller turns two uniform draws into two normal ones. The added 1 keeps u1 above 0,
        // where its logarithm is finite.
        const double u1 = (static_cast<double>(random.next()) + 1) / kTwoPow32;
        const double u2 = (static_cast<double>(random.next()) + 1) / kTwoPow32;
        const double rho = std::sqrt(-2 * std::log(u1));
        const double theta = 2 * M_PI * u2;
        const double z[2] = {rho * std::cos(theta), rho * std::sin(theta)};
        // With an odd width the last pair's second value goes unused.
        for (int k = 0; k < 2 && x + k < w; ++k) {
          const double v = static_cast<double>(in[x + k]) + static_cast<double>(std::llround(z[k] * static_cast<double>(a)));
          out[x + k] = static_cast<T>(round_clamp(v, 0, kFull));
        }
      }
    }
  });
  return true;
}

template bool add_noise_impl<View8>(const View8&, const View8&, const IRect&, double, NoiseDistribution,
                                    std::uint32_t, std::string*);
template bool add_noise_impl<View16>(const View16&, const View16&, const IRect&, double, NoiseDistribution,
                                     std::uint32_t, std::string*);

}  // namespace photodoc::fast
