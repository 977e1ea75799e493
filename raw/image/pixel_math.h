#pragma once

// The scalar formulas the develop kernels share, inline so that the row
// loops around them vectorise (the powers always: a long row function can
// run out of inlining budget and call them one pixel at a time): half-float
// conversion with the develop's rounding, and float powers, logarithms and
// exponentials accurate to a few float units (far below one half-float
// step). Every function is pure and gives the same bits on every thread.

#include <bit>
#include <cstdint>

namespace korvi::raw {

// Half to float, exact (infinities and NaN kept). Branch-free.
inline float half_to_float(std::uint16_t h) {
  const std::uint32_t sign = std::uint32_t(h & 0x8000) << 16;
  const std::uint32_t shifted = std::uint32_t(h & 0x7FFF) << 13;
  const std::uint32_t exponent = shifted & 0x0F800000u;
  // Normal halves: rebias the exponent; infinities and NaN: all ones.
  const std::uint32_t normal = shifted + (112u << 23) + (exponent == 0x0F800000u ? (112u << 23) : 0u);
  // Subnormal halves are exact in float: mantissa x 2^-24.
  const float sub = float(h & 0x3FF) * 5.9604644775390625e-8f;
  const std::uint32_t bits = exponent == 0 ? std::bit_cast<std::uint32_t>(sub) : normal;
  return std::bit_cast<float>(bits | sign);
}

// Float to half: 0 for values at or below 0 and NaN, at most 65504; 10
// mantissa bits rounded by adding the highest dropped bit; subnormal halves
// from 2^-25 up, with the same rounding; smaller values 0.
inline std::uint16_t float_to_half(float f) {
  float v = f > 0.0f ? f : 0.0f;
  v = v < 65504.0f ? v : 65504.0f;
  const std::uint32_t b = std::bit_cast<std::uint32_t>(v);
  const std::uint32_t e = b >> 23;
  const std::uint32_t normal = ((b - (112u << 23)) >> 13) + ((b >> 12) & 1u);
  const std::uint32_t m = (b & 0x7FFFFFu) | 0x800000u;
  const std::uint32_t shift = e >= 102 && e < 113 ? 126 - e : 24;
  const std::uint32_t sub = (m >> shift) + ((m >> (shift - 1)) & 1u);
  return static_cast<std::uint16_t>(e >= 113 ? normal : (e >= 102 ? sub : 0u));
}

// log2 of a positive normal float; -126 for 0 and below (never used as a
// real value: callers floor their arguments).
[[gnu::always_inline]] inline float fast_log2(float x) {
  x = x > 1.17549435e-38f ? x : 1.17549435e-38f;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
  // m in [sqrt(1/2), sqrt(2)): take the exponent from around the mantissa's midpoint.
  const std::int32_t e = std::int32_t((bits + 0x004AFB0Du) >> 23) - 127;
  const float m = std::bit_cast<float>(bits - (std::uint32_t(e) << 23));
  const float t = (m - 1.0f) / (m + 1.0f);
  const float t2 = t * t;
  // 2/ln 2 (t + t^3/3 + t^5/5 + t^7/7 + t^9/9).
  const float p = 2.8853900817779268f *
                  (t * (1.0f + t2 * (0.33333333333f + t2 * (0.2f + t2 * (0.142857142857f + t2 * 0.111111111111f)))));
  return float(e) + p;
}

// 2^y, y limited to -126 .. 127.99 (2^-126 below, about 2^128 above).
[[gnu::always_inline]] inline float fast_exp2(float y) {
  y = y > -126.0f ? y : -126.0f;
  y = y < 127.99f ? y : 127.99f;
  // Nearest integer: truncating a positive number floors it.
  const std::int32_t ni = std::int32_t(y + 126.5f) - 126;
  const float n = float(ni);
  const float f = y - n;  // -0.5 .. 0.5
  // 2^f: Taylor series of e^(f ln 2) to the 7th power.
  const float a = f * 0.69314718055994531f;
  const float p =
      1.0f + a * (1.0f + a * (0.5f + a * (0.16666666667f + a * (0.041666666667f + a * (0.0083333333333f +
                                                                                   a * (0.0013888888889f +
                                                                                        a * 0.00019841269841f))))));
  return p * std::bit_cast<float>(std::uint32_t(ni + 127) << 23);
}

// x^y for x >= 0 (0^y = 0 for y > 0).
[[gnu::always_inline]] inline float fast_pow(float x, float y) {
  const float p = fast_exp2(y * fast_log2(x));
  return x > 0.0f ? p : 0.0f;
}

inline float clampf(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline float smoothstepf(float a, float b, float x) {
  const float t = clampf((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
inline float mixf(float a, float b, float t) { return a + (b - a) * t; }
inline float fractf(float x) { return x - __builtin_floorf(x); }

// The develop's sRGB curve over fast_pow, open above 1 for the headroom of
// HDR pictures; both branches are computed and one picked, so that loops
// over it vectorise. The upper encode branch, 1.055·c^(1/2.4) − 0.055, is
// written so that linear white encodes to exactly 1.0.
[[gnu::always_inline]] inline float srgb_encode_upper(float c) { return 1.055f * (fast_pow(c, 1.0f / 2.4f) - 1.0f) + 1.0f; }
[[gnu::always_inline]] inline float srgb_encode_open(float c) {
  c = c < 0.0f ? 0.0f : c;
  const float upper = srgb_encode_upper(c);
  return c < 0.0031308f ? 12.92f * c : upper;
}
[[gnu::always_inline]] inline float srgb_decode_open(float e) {
  e = e < 0.0f ? 0.0f : e;
  const float upper = fast_pow((e + 0.055f) / 1.055f, 2.4f);
  return e < 0.04045f ? e / 12.92f : upper;
}
// The same for encoded values clamped to 0..1.
inline float srgb_decode_plain(float e) { return srgb_decode_open(clampf(e, 0.0f, 1.0f)); }
inline float srgb_encode_plain(float c) { return clampf(srgb_encode_open(c), 0.0f, 1.0f); }

}  // namespace korvi::raw
