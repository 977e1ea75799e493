#pragma once

// The develop's always-on stages over a row's arrays: white balance,
// exposure, shadows, contrast and saturation on the way in, the display
// transfer on the way out. Together they are most of a develop at rest, so
// they skip what their neutral settings leave unchanged. Everything here is
// inlined into the row function and its vector copies; the arrays never alias.

#include <algorithm>
#include <bit>
#include <cstdint>

#include "raw/develop/develop_draw_state.h"
#include "raw/develop/develop_uniforms.h"
#include "raw/image/pixel_math.h"

namespace korvi::raw::develop_draw {

// c^(1/2.4) over the display transfer's range (c at most about 2^128), to
// about 3e-7 relative: the display's halves need no more. A shorter series
// for the logarithm and a degree-5 fit for 2^f on [-0.5, 0.5] where
// fast_pow takes degree 9 and 7, and no clamp of the exponent, which cannot
// leave -53 .. 54 here.
[[gnu::always_inline]] inline float encode_root(float c) {
  c = c > 1.17549435e-38f ? c : 1.17549435e-38f;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(c);
  // m in [sqrt(1/2), sqrt(2)), as in fast_log2.
  const std::int32_t e = std::int32_t((bits + 0x004AFB0Du) >> 23) - 127;
  const float m = std::bit_cast<float>(bits - (std::uint32_t(e) << 23));
  const float t = (m - 1.0f) / (m + 1.0f);
  const float t2 = t * t;
  const float log2c = float(e) + t * (2.8853912846f + t2 * (0.9614714370f + t2 * 0.5989571907f));
  const float y = log2c * (1.0f / 2.4f);
  const std::int32_t ni = std::int32_t(y + 126.5f) - 126;
  const float f = y - float(ni);
  // 1 + f·q(f): 2^0 is exactly 1, so linear white encodes to exactly 1.0.
  const float p = 1.0f + f * (0.6931471880f +
                              f * (0.2402234894f + f * (0.0555035710f + f * (0.0096663737f + f * 0.0013390867f))));
  return p * std::bit_cast<float>(std::uint32_t(ni + 127) << 23);
}

// The display encode: the shoulder that bends toward the headroom `h` from
// its knee (slope 1 there, reaching h at `top`), then the sRGB curve, capped.
[[gnu::always_inline]] inline float display_encode(float c, float h, float knee, float top, float bend, float cap) {
  c = std::max(c, 0.0f);
  const float d = top - clampf(c, knee, top);
  const float bent = h - d * d * bend;
  c = c >= knee ? bent : c;
  const float upper = 1.055f * (encode_root(c) - 1.0f) + 1.0f;
  return clampf(c < 0.0031308f ? 12.92f * c : upper, 0.0f, cap);
}

// The unit contrast's floor, 0.18 x 0.00001: 0.18·max(c/0.18, 0.00001) without its divisions.
constexpr float kUnitContrastFloor = 0.0000018f;

// White balance, exposure, shadows, contrast, saturation and smart
// saturation. kKeep writes the balanced colour and its luminance for the
// preserve stages, which alone read them; kPlain is shadows, saturation and
// smart saturation at 0, where the lift is exactly 1 and the mixes give back
// their input.
template <bool kUnitContrast, bool kKeep, bool kPlain>
[[gnu::always_inline]] inline void basic_stages(const DevelopUniforms& uniforms, int n, float gain, float shadow_top,
                                                float k, float* __restrict R, float* __restrict G,
                                                float* __restrict B, float* __restrict WR, float* __restrict WG,
                                                float* __restrict WB, float* __restrict SL) {
  const float wb0 = uniforms.uWB[0], wb1 = uniforms.uWB[1], wb2 = uniforms.uWB[2];
  const float shadows = uniforms.uShadows, saturation = uniforms.uSaturation, smart_sat = uniforms.uSatSmart;
  for (int i = 0; i < n; ++i) {
    float r = R[i] * wb0, g = G[i] * wb1, b = B[i] * wb2;
    if constexpr (kKeep) {
      WR[i] = r;
      WG[i] = g;
      WB[i] = b;
      SL[i] = lum(r, g, b);
    }
    r *= gain;
    g *= gain;
    b *= gain;
    if constexpr (kPlain) {
      r = std::max(r, 0.0f);
      g = std::max(g, 0.0f);
      b = std::max(b, 0.0f);
    } else {
      const float ms = 1.0f - smoothstepf(0.0f, shadow_top, lum(r, g, b));
      const float lift = 1.0f + shadows * 1.10f * ms;
      r = std::max(r * lift, 0.0f);
      g = std::max(g * lift, 0.0f);
      b = std::max(b * lift, 0.0f);
    }
    // Contrast: per channel in the shadows, by luminance toward the highlights.
    const float lc = lum(r, g, b);
    float pr, pg, pb, ratio;
    if constexpr (kUnitContrast) {
      pr = std::max(r, kUnitContrastFloor);
      pg = std::max(g, kUnitContrastFloor);
      pb = std::max(b, kUnitContrastFloor);
      ratio = std::max(lc, kUnitContrastFloor) / std::max(lc, 0.000001f);
    } else {
      pr = 0.18f * fast_pow(std::max(r / 0.18f, 0.00001f), k);
      pg = 0.18f * fast_pow(std::max(g / 0.18f, 0.00001f), k);
      pb = 0.18f * fast_pow(std::max(b / 0.18f, 0.00001f), k);
      ratio = 0.18f * fast_pow(std::max(lc / 0.18f, 0.00001f), k) / std::max(lc, 0.000001f);
    }
    const float w = smoothstepf(0.45f, 1.0f, lc);
    r = mixf(pr, r * ratio, w);
    g = mixf(pg, g * ratio, w);
    b = mixf(pb, b * ratio, w);
    if constexpr (kPlain) {
      R[i] = r;
      G[i] = g;
      B[i] = b;
    } else {
      float l = lum(r, g, b);
      r = mixf(l, r, 1.0f + saturation);
      g = mixf(l, g, 1.0f + saturation);
      b = mixf(l, b, 1.0f + saturation);
      l = lum(std::max(r, 0.0f), std::max(g, 0.0f), std::max(b, 0.0f));
      const float smart = 1.0f + smart_sat * (1.0f - smoothstepf(0.70f, 0.98f, l));
      R[i] = mixf(l, r, smart);
      G[i] = mixf(l, g, smart);
      B[i] = mixf(l, b, smart);
    }
  }
}

// The variant for the row's settings. `keep` when a preserve stage will
// read the balanced colour.
[[gnu::always_inline]] inline void basic_rows(const DevelopUniforms& u, bool keep, int n, float gain, float shadow_top,
                                              float k, float* __restrict R, float* __restrict G, float* __restrict B,
                                              float* __restrict WR, float* __restrict WG, float* __restrict WB,
                                              float* __restrict SL) {
  const bool unit = k == 1.0f;
  const bool plain = u.uShadows == 0.0f && u.uSaturation == 0.0f && u.uSatSmart == 0.0f;
  // Plain branches, no lambda: each variant must be inlined into the row's vector copies.
  if (unit && plain) {
    if (keep) basic_stages<true, true, true>(u, n, gain, shadow_top, k, R, G, B, WR, WG, WB, SL);
    else basic_stages<true, false, true>(u, n, gain, shadow_top, k, R, G, B, WR, WG, WB, SL);
  } else if (unit) {
    if (keep) basic_stages<true, true, false>(u, n, gain, shadow_top, k, R, G, B, WR, WG, WB, SL);
    else basic_stages<true, false, false>(u, n, gain, shadow_top, k, R, G, B, WR, WG, WB, SL);
  } else if (plain) {
    if (keep) basic_stages<false, true, true>(u, n, gain, shadow_top, k, R, G, B, WR, WG, WB, SL);
    else basic_stages<false, false, true>(u, n, gain, shadow_top, k, R, G, B, WR, WG, WB, SL);
  } else {
    if (keep) basic_stages<false, true, false>(u, n, gain, shadow_top, k, R, G, B, WR, WG, WB, SL);
    else basic_stages<false, false, false>(u, n, gain, shadow_top, k, R, G, B, WR, WG, WB, SL);
  }
}

}  // namespace korvi::raw::develop_draw
