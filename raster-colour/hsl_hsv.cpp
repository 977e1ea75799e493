/*
 * Converts between RGB and HSL or HSV in single precision. Both forward directions share hue_of,
 * while the backward ones evaluate one piecewise-linear curve per channel, shifted by a channel
 * offset, so no branch on the hue sector is needed. The run and single-pixel HSL functions call
 * the same inline bodies and so share their formulas.
 */
#include "raster-colour/hsl_hsv.h"

#include <algorithm>
#include <cmath>

#include "platform/fma_clones.h"

namespace photodoc::fast {

namespace {

constexpr float kSixth = 1.0f / 6.0f;

// Hue in turns of a pixel with largest channel mx and spread d; ties go to
// red, then green.
[[gnu::always_inline]] inline float hue_of(float r, float g, float b, float mx, float d) {
  // Written as a negation so that a NaN spread also gives hue 0.
  if (!(d > 0.0f)) return 0.0f;
  const float k = 1.0f / d;
  float h;
  // Exact comparison works because mx is a copy of one of the channels.
  if (mx == r)
    h = (g - b) * k;
  else if (mx == g)
    h = std::fma(b - r, k, 2.0f);
  else
    h = std::fma(r - g, k, 4.0f);
  h *= kSixth;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives −0.5 / 6 and wraps to 0.917. A tiny
  // negative plus 1 can round to exactly 1, so the next test must come after this one.
  if (h < 0.0f) h += 1.0f;
  if (h >= 1.0f) h -= 1.0f;
  return h;
}

[[gnu::always_inline]] inline void to_hsl(float* h, float* s, float* l, float r, float g, float b) {
  const float mx = std::max({r, g, b});
  const float mn = std::min({r, g, b});
  const float d = mx - mn;
  *h = hue_of(r, g, b, mx, d);
  *l = (mx + mn) * 0.5f;
  // The largest spread possible at this lightness. It is 0 at black and white and can go negative
  // for channels outside 0..1, hence the guard. (0.8, 0.4, 0.4) has l = 0.6, d = 0.4 and den =
  // 0.8, so s = 0.5.
  const float den = 1.0f - std::fabs(2.0f * *l - 1.0f);
  *s = d > 0.0f && den > 0.0f ? std::min(d / den, 1.0f) : 0.0f;
}

[[gnu::always_inline]] inline float hsl_channel(float h12, float n, float a, float l) {
  // h12 is at most 12 and n at most 8, so one subtraction is enough to wrap. For h = 0, s = 0.5, l
  // = 0.6, a is 0.2: red has k = 0 and gives 0.6 + 0.2, green and blue give 0.6 − 0.2.
  float k = h12 + n;
  if (k >= 12.0f) k -= 12.0f;
  return std::fma(-a, std::clamp(std::min(k - 3.0f, 9.0f - k), -1.0f, 1.0f), l);
}

[[gnu::always_inline]] inline void from_hsl(float* r, float* g, float* b, float h, float s, float l) {
  const float a = s * std::min(l, 1.0f - l);
  const float h12 = 12.0f * (h - std::floor(h));
  *r = hsl_channel(h12, 0.0f, a, l);
  *g = hsl_channel(h12, 8.0f, a, l);
  *b = hsl_channel(h12, 4.0f, a, l);
}

[[gnu::always_inline]] inline float hsv_channel(float h6, float n, float vs, float v) {
  float k = h6 + n;
  if (k >= 6.0f) k -= 6.0f;
  // Subtracts nothing where the channel is at its peak and all of vs where it is lowest; pure red
  // has k = 5, 3 and 1, giving v, v − vs and v − vs.
  return std::fma(-vs, std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f), v);
}

}  // namespace

KORVI_FMA_CLONES void rgb_to_hsl(const float* red, const float* green, const float* blue, float* hue, float* saturation,
                                 float* lightness, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) to_hsl(hue + i, saturation + i, lightness + i, red[i], green[i], blue[i]);
}

KORVI_FMA_CLONES void hsl_to_rgb(const float* hue, const float* saturation, const float* lightness, float* red,
                                 float* green, float* blue, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) from_hsl(red + i, green + i, blue + i, hue[i], saturation[i], lightness[i]);
}

void rgb_to_hsl_pixel(float* hue, float* saturation, float* lightness, float red, float green, float blue) {
  to_hsl(hue, saturation, lightness, red, green, blue);
}

void hsl_to_rgb_pixel(float* red, float* green, float* blue, float hue, float saturation, float lightness) {
  from_hsl(red, green, blue, hue, saturation, lightness);
}

void rgb_to_hsv_pixel(float* hue, float* saturation, float* value, float red, float green, float blue) {
  const float mx = std::max({red, green, blue});
  const float d = mx - std::min({red, green, blue});
  *hue = hue_of(red, green, blue, mx, d);
  *saturation = mx > 0.0f ? d / mx : 0.0f;
  *value = mx;
}

void hsv_to_rgb_pixel(float* red, float* green, float* blue, float hue, float saturation, float value) {
  const float h6 = 6.0f * (hue - std::floor(hue));
  const float vs = value * saturation;
  *red = hsv_channel(h6, 5.0f, vs, value);
  *green = hsv_channel(h6, 3.0f, vs, value);
  *blue = hsv_channel(h6, 1.0f, vs, value);
}

}  // namespace photodoc::fast
