/*
 * Reduces the nine shifts to a black point, a white point and a gamma per channel, then evaluates
 * those curves in three forms. prepare comes first, since curve reads only its result. The tables
 * and the single value use curve directly, while the row function goes through balance_floats, the
 * one place where luminance is restored.
 */
#include "raster-engine/adjustments/color_balance_fn.h"

#include <algorithm>
#include <cmath>

#include "platform/fma_clones.h"

namespace photodoc {

namespace {

// Black point, white point and midtone shift of each channel, from the
// clamped shifts.
struct Curves {
  float black[3];
  float white[3];
  float mid[3];
};

Curves prepare(const fast::ColorBalanceSpec& spec) {
  constexpr float kPointScale = 100.0f / 255.0f;  // a full shift moves a point by 100 levels
  constexpr float kMinSpan = 2.0f / 255.0f;
  float s[3], m[3], h[3];
  for (int c = 0; c < 3; ++c) {
    s[c] = static_cast<float>(std::clamp(spec.shadows[c], -100, 100)) / 100.0f;
    m[c] = static_cast<float>(std::clamp(spec.midtones[c], -100, 100)) / 100.0f;
    h[c] = static_cast<float>(std::clamp(spec.highlights[c], -100, 100)) / 100.0f;
  }
  const float s_max = std::max({s[0], s[1], s[2]});
  const float h_min = std::min({h[0], h[1], h[2]});
  const float m_sum = std::max({m[0], m[1], m[2]}) + std::min({m[0], m[1], m[2]});
  Curves out{};
  for (int c = 0; c < 3; ++c) {
    // The channel with the lowest highlight shift keeps white at 1, and the one with the highest
    // shadow shift keeps black at 0. Shadows of 100, 0, 0 leave red at 0 and give green and blue
    // 100 / 255, which darkens those two.
    out.white[c] = 1.0f - (h[c] - h_min) * kPointScale;
    out.black[c] = -(s[c] - s_max) * kPointScale;
    // Opposed shifts can put black (up to 0.784) above white (down to 0.216); the floor keeps the
    // divisor in curve positive.
    if (out.white[c] - out.black[c] < kMinSpan) out.black[c] = out.white[c] - kMinSpan;
    // Midtones of 100, 0, 0 give a sum of 1 and mids of 1, -1, -1, so curve uses the exponent 1 /
    // 1.4 for red and 1.4 for the others.
    out.mid[c] = std::fma(2.0f, m[c], -m_sum);
  }
  return out;
}

[[gnu::always_inline]] inline float curve(const Curves& k, int c, float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  const float black = k.black[c], white = k.white[c];
  if (white != 1.0f || black != 0.0f) x = std::clamp((x - black) / (white - black), 0.0f, 1.0f);
  const float mid = k.mid[c];
  if (mid != 0.0f && x > 0.0f && x < 1.0f) x = std::pow(x, mid > 0.0f ? 1.0f / (1.0f + 0.4f * mid) : 1.0f - 0.4f * mid);
  return std::clamp(x, 0.0f, 1.0f);
}

// The weights add up to 1, so adding d to all three channels moves the luminance by exactly d
// until a clamp cuts in.
[[gnu::always_inline]] inline float luminance(float r, float g, float b) {
  return std::fma(b, 0.11f, std::fma(r, 0.3f, g * 0.59f));
}

// The curves on n pixels in place, then the luminance put back when `keep`.
KORVI_FMA_CLONES void balance_floats(const Curves& k, bool keep, float* r, float* g, float* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const float nr = curve(k, 0, r[i]), ng = curve(k, 1, g[i]), nb = curve(k, 2, b[i]);
    if (keep) {
      const float d = luminance(r[i], g[i], b[i]) - luminance(nr, ng, nb);
      r[i] = std::clamp(nr + d, 0.0f, 1.0f);
      g[i] = std::clamp(ng + d, 0.0f, 1.0f);
      b[i] = std::clamp(nb + d, 0.0f, 1.0f);
    } else {
      r[i] = nr;
      g[i] = ng;
      b[i] = nb;
    }
  }
}

template <class T>
void fill_tables(const fast::ColorBalanceSpec& spec, T* red, T* green, T* blue, int last) {
  const Curves k = prepare(spec);
  T* tables[3] = {red, green, blue};
  const auto top = static_cast<float>(last);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i <= last; ++i)
      tables[c][i] =
          static_cast<T>(std::floor(std::fma(top, curve(k, c, std::min(static_cast<float>(i) / top, 1.0f)), 0.5f)));
}

}  // namespace

void color_balance_tables_u8(const fast::ColorBalanceSpec& spec, std::uint8_t* red, std::uint8_t* green,
                             std::uint8_t* blue) {
  fill_tables(spec, red, green, blue, 255);
}

void color_balance_tables_u16(const fast::ColorBalanceSpec& spec, std::uint16_t* red, std::uint16_t* green,
                              std::uint16_t* blue) {
  fill_tables(spec, red, green, blue, 65535);
}

float color_balance_value(const fast::ColorBalanceSpec& spec, int channel, float value) {
  return curve(prepare(spec), std::clamp(channel, 0, 2), value);
}

namespace fast {

ColorRowFn color_balance_fn(const ColorBalanceSpec& spec) {
  // The curves are prepared once and captured by value, so the function no longer depends on spec.
  return [k = prepare(spec), keep = spec.preserve_luminosity](float* r, float* g, float* b, std::size_t n) {
    balance_floats(k, keep, r, g, b, n);
  };
}

}  // namespace fast

}  // namespace photodoc
