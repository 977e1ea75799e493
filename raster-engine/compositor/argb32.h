#pragma once

// Premultiplied 32-bit pixels as Cairo's ARGB32 stores them: one native
// 32-bit word 0xAARRGGBB, colour never above alpha.

#include <cstdint>

namespace photodoc {

using Argb32 = std::uint32_t;

inline constexpr std::uint32_t argb_alpha(Argb32 p) { return p >> 24; }
inline constexpr std::uint32_t argb_red(Argb32 p) { return (p >> 16) & 0xFFu; }
inline constexpr std::uint32_t argb_green(Argb32 p) { return (p >> 8) & 0xFFu; }
inline constexpr std::uint32_t argb_blue(Argb32 p) { return p & 0xFFu; }
inline constexpr Argb32 make_argb(std::uint32_t a, std::uint32_t r, std::uint32_t g,
                                  std::uint32_t b) {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Rounded x / 255 for 0 ≤ x ≤ 255·255 + 127 (exact for every such input).
inline constexpr std::uint32_t div255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// Rounded, clamped 0…1 float to a byte; NaN gives 0 (a filter may divide by
// zero, and converting NaN to an integer is undefined). Each comparison keeps
// v only when it holds, so NaN falls to 0 at the first.
inline constexpr std::uint32_t unit_to_byte(float v) {
  v = v > 0.0f ? v : 0.0f;
  v = v < 1.0f ? v : 1.0f;
  return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
}

}  // namespace photodoc
