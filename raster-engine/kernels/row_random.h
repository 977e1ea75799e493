#pragma once

// The random streams of the seeded kernels. Every source row opens its own
// stream from (seed, absolute row), so a result depends only on the seed and
// the sample positions, never on the band split or the worker count; equal
// seeds on several planes give equal noise.

#include <cstdint>

namespace photodoc::fast {

// The SplitMix64 increment and output function.
inline constexpr std::uint64_t kSplitMixGamma = 0x9e3779b97f4a7c15ULL;

inline std::uint64_t splitmix_mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// PCG32 (64-bit state, odd increment, XSH-RR output taken before the step).
class Pcg32 {
 public:
  Pcg32(std::uint64_t state, std::uint64_t increment) : state_(state), increment_(increment | 1u) {}

  std::uint32_t next() {
    const std::uint64_t s = state_;
    state_ = s * 0x5851f42d4c957f2dULL + increment_;
    const auto xorshifted = static_cast<std::uint32_t>(((s >> 18) ^ s) >> 27);
    const auto rot = static_cast<std::uint32_t>(s >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }

 private:
  std::uint64_t state_;
  std::uint64_t increment_;
};

// The stream of one source row: key = (max(seed, 1) << 32) xor (row * gamma);
// state = mix(key + gamma), increment = mix(key + 2 gamma) with its low bit set.
class RowRandom : public Pcg32 {
 public:
  RowRandom(std::uint32_t seed, std::uint32_t row) : Pcg32(start(seed, row, 1), start(seed, row, 2)) {}

 private:
  static std::uint64_t start(std::uint32_t seed, std::uint32_t row, std::uint64_t k) {
    const std::uint64_t key = (static_cast<std::uint64_t>(seed < 1 ? 1 : seed) << 32) ^ (row * kSplitMixGamma);
    return splitmix_mix(key + k * kSplitMixGamma);
  }
};

}  // namespace photodoc::fast
