/*
 * Builds a colour function that converts RGB runs to HSL in blocks of 256 pixels, bends the values
 * by six interpolated curves and converts back in place. Hue positions wrap around their curve,
 * while saturation and lightness positions stop at its ends. The curves are copied once into a
 * block that the returned function keeps alive.
 */
#include "raster-engine/adjustments/hsl_curves_fn.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "platform/fma_clones.h"
#include "raster-colour/hsl_hsv.h"

namespace photodoc::fast {

namespace {

constexpr std::size_t kBlock = 256;
using CurveBlock = std::array<float, 6 * 256>;

[[gnu::always_inline]] inline float lerp(const float* curve, int i, int j, float t) {
  return std::fma(curve[j] - curve[i], t, curve[i]);
}

// Position of a value 0..1 on a curve indexed by 256 steps, the last entry
// read alone at 1.
struct Position {
  int i, j;
  float t;
};
[[gnu::always_inline]] inline Position on_value_axis(float v) {
  const float x = v < 0.0f ? 0.0f : 255.0f * std::min(v, 1.0f);
  const float f = std::floor(x);
  const int i = static_cast<int>(f);
  // At 1, x is 255 and both indices are 255 with t 0, so the read stays inside the curve. At 0.5,
  // x is 127.5, halfway between entries 127 and 128.
  return {i, std::min(i, 254) + 1, x - f};
}

// The curves `c` (6 x 256) on n pixels in place.
KORVI_FMA_CLONES void apply_curves(const float* c, float* r, float* g, float* b, std::size_t n) {
  float h[kBlock], s[kBlock], l[kBlock];
  for (std::size_t at = 0; at < n; at += kBlock) {
    const std::size_t len = std::min(kBlock, n - at);
    rgb_to_hsl(r + at, g + at, b + at, h, s, l, len);
    for (std::size_t k = 0; k < len; ++k) {
      const float p = 256.0f * h[k];
      const float fp = std::floor(p);
      const int v = static_cast<int>(fp);
      // The double remainder also brings a negative index into 0..255. Entry 255 blends into entry
      // 0, so the curve has no seam at red: hue 0.999 gives p = 255.744 and the indices 255 and 0.
      const int i0 = ((v % 256) + 256) % 256, i1 = (i0 + 1) % 256;
      const float t = p - fp;
      const Position lp = on_value_axis(l[k]);
      const Position sp = on_value_axis(s[k]);
      // An entry of 64 is a quarter turn; hue 0.9 then becomes 1.15, which the next line wraps to
      // 0.15.
      float nh = h[k] + lerp(c, i0, i1, t) * (1.0f / 256.0f);
      nh -= std::floor(nh);
      // Every gain is read at the pixel's original hue, saturation and lightness; the arrays are
      // overwritten only after all curves have been looked up.
      const float sat_gain =
          (lerp(c + 256, i0, i1, t) * lerp(c + 768, lp.i, lp.j, lp.t)) * lerp(c + 1024, sp.i, sp.j, sp.t);
      const float light_gain = lerp(c + 512, i0, i1, t) * lerp(c + 1280, sp.i, sp.j, sp.t);
      const float ns = std::clamp(s[k] * sat_gain, 0.0f, 1.0f);
      const float nl = std::clamp(l[k] * light_gain, 0.0f, 1.0f);
      h[k] = nh;
      s[k] = ns;
      l[k] = nl;
    }
    hsl_to_rgb(h, s, l, r + at, g + at, b + at, len);
  }
}

}  // namespace

ColorRowFn hsl_curves_fn(const HslCurvesSpec& spec) {
  auto block = std::make_shared<CurveBlock>();
  for (std::size_t c = 0; c < 6; ++c) {
    float* out = block->data() + 256 * c;
    if (spec.curves[c] != nullptr)
      std::copy_n(spec.curves[c], 256, out);
    else
      std::fill_n(out, 256, c == 0 ? 0.0f : 1.0f);
  }
  // The captured block is const and shared, so copying the function does not copy the 1536 floats.
  return [block = std::shared_ptr<const CurveBlock>(block)](float* r, float* g, float* b, std::size_t n) {
    apply_curves(block->data(), r, g, b, n);
  };
}

}  // namespace photodoc::fast
