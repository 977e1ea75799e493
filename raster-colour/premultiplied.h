#pragma once

// Colour under premultiplied alpha, back to straight colour: the one
// rounding every reader and writer uses.

#include <algorithm>
#include <cstdint>

namespace photodoc {

// Sample c under alpha a (both 0..kMax): 0 where a is 0, c where a is full,
// else (a / 2 + c * kMax) / a, at most kMax.
template <class T, unsigned kMax>
constexpr T unpremultiplied(unsigned c, unsigned a) {
  if (a == 0) return 0;
  if (a >= kMax) return static_cast<T>(c);
  return static_cast<T>(std::min<std::uint64_t>(kMax, (a / 2 + std::uint64_t(c) * kMax) / a));
}

}  // namespace photodoc
