#pragma once

// Blending an adjusted sample with the old one by selection coverage m
// (0..255): m = 255 keeps the new value, m = 0 the old one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace photodoc::pixel_ops {

// m = 255 gives k = 0 and m = 0 gives k = |d| through the same formula, so
// the loops over rows need no branches.
inline std::uint8_t blend_u8(std::uint8_t old_value, std::uint8_t new_value, std::uint8_t m) {
  const int d = int{old_value} - int{new_value};
  const int k = static_cast<int>(((255u - m) * static_cast<std::uint32_t>(d < 0 ? -d : d) * 257u + 32639u) >> 16);
  const int n = new_value;
  return static_cast<std::uint8_t>(d < 0 ? std::max(n - k, 0) : std::min(n + k, 255));
}

inline std::uint16_t blend_u16(std::uint16_t old_value, std::uint16_t new_value, std::uint8_t m) {
  if (m == 255) return new_value;
  if (m == 0) return old_value;
  const std::uint32_t v = (std::uint32_t{old_value} * (255u - m) + std::uint32_t{new_value} * m + 127u) / 255u;
  return static_cast<std::uint16_t>(v > 65535u ? 65535u : v);
}

// row[k] = blend(row[k], adjusted[k], mask[k]) for k < n.
inline void blend_row_u8(std::uint8_t* row, const std::uint8_t* adjusted, const std::uint8_t* mask, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) row[k] = blend_u8(row[k], adjusted[k], mask[k]);
}

// The same with the adjusted row as the one written: out[k] = blend(old[k],
// out[k], mask[k]).
inline void blend_over_row_u8(std::uint8_t* out, const std::uint8_t* old, const std::uint8_t* mask, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) out[k] = blend_u8(old[k], out[k], mask[k]);
}

inline void blend_row_u16(std::uint16_t* row, const std::uint16_t* adjusted, const std::uint8_t* mask,
                          std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) row[k] = blend_u16(row[k], adjusted[k], mask[k]);
}

}  // namespace photodoc::pixel_ops
