#pragma once

// What the kernels written once over both depths need to know of a view's
// sample type.

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

template <typename View>
struct SampleTraits;

template <>
struct SampleTraits<View8> {
  using Sample = std::uint8_t;
  static constexpr std::int64_t kFull = 255;
};

template <>
struct SampleTraits<View16> {
  using Sample = std::uint16_t;
  static constexpr std::int64_t kFull = 65535;
};

// Rounds halves away from zero, then limits to lo..hi; NaN gives lo.
inline std::int64_t round_clamp(double v, std::int64_t lo, std::int64_t hi) {
  if (!(v >= static_cast<double>(lo))) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return std::llround(v);
}

}  // namespace photodoc::fast
