#pragma once

// Add Noise: uniform or Gaussian noise of a strength in per cent of full
// scale, drawn from a stream per source row, so results depend only on the
// seed and the sample positions.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

enum class NoiseDistribution : std::uint32_t { uniform = 0, gaussian = 1 };

// amount: per cent, finite and above 0 (above 400 acts as 400). Seeds below 1
// count as 1.
template <typename View>
bool add_noise_impl(const View& source, const View& destination, const IRect& rect, double amount,
                    NoiseDistribution distribution, std::uint32_t seed, std::string* error);

}  // namespace photodoc::fast
