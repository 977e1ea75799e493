#pragma once

// Blending an adjusted sample with the old one by selection coverage m
// (0..255): m = 255 keeps the new value, m = 0 the old one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace photodoc::pixel_ops {

inline std::uint8_t blend_u8(std::uint8_t old_value, std::uint8_t new_value, std::uint8_t m) {
  if (m == 255) return new_value;
  if (m == 0) return old_value;
  const int d = int{old_value} - int{new_value};
  const std::uint32_t k = ((255u - m) * static_cast<std::uint32_t>(std::abs(d)) * 257u + 32639u) >> 16;
  const int n = new_value;
  if (d < 0) return static_cast<std::uint8_t>(n - static_cast<int>(k) < 0 ? 0 : n - static_cast<int>(k));
  return static_cast<std::uint8_t>(n + static_cast<int>(k) > 255 ? 255 : n + static_cast<int>(k));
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

inline void blend_row_u16(std::uint16_t* row, const std::uint16_t* adjusted, const std::uint8_t* mask,
                          std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) row[k] = blend_u16(row[k], adjusted[k], mask[k]);
}

}  // namespace photodoc::pixel_ops
