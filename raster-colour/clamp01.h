#pragma once

// Limiting a colour value to 0..1, the one way the raster engine does it.

#include <bit>
#include <cstdint>
#include <type_traits>

namespace photodoc {

// x within 0..1; NaN gives 0. The value is picked with bit masks, never with
// a jump, so loops that call it still vectorise (a jump would let the
// compiler move arithmetic under it, which stops the vectoriser).
template <typename F>
inline F clamp01(F x) {
  static_assert(std::is_same_v<F, float> || std::is_same_v<F, double>);
  using Bits = std::conditional_t<std::is_same_v<F, float>, std::uint32_t, std::uint64_t>;
  const auto pick = [](bool c, F a, F b) {
    const Bits m = Bits{0} - static_cast<Bits>(c);
    return std::bit_cast<F>((std::bit_cast<Bits>(a) & m) | (std::bit_cast<Bits>(b) & ~m));
  };
  return pick(x > F(0), pick(x < F(1), x, F(1)), F(0));
}

}  // namespace photodoc
