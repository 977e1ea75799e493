// Layer blend modes as CPU kernels: the W3C separable and non-separable
// formulas with source-over alpha, on premultiplied ARGB32 rows.

#include "raster-engine/compositor/layer_blend.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace photodoc {

const std::array<LayerBlendEntry, kBlendModeCount>& layer_blend_table() {
  static const std::array<LayerBlendEntry, kBlendModeCount> table = {{
      {kBlendNormal, "normal", CAIRO_OPERATOR_OVER, false},
      {kBlendDissolve, "dissolve", CAIRO_OPERATOR_OVER, false},
      {kBlendMultiply, "multiply", CAIRO_OPERATOR_MULTIPLY, false},
      {kBlendScreen, "screen", CAIRO_OPERATOR_SCREEN, false},
      {kBlendOverlay, "overlay", CAIRO_OPERATOR_OVERLAY, false},
      {kBlendDarken, "darken", CAIRO_OPERATOR_DARKEN, false},
      {kBlendLighten, "lighten", CAIRO_OPERATOR_LIGHTEN, false},
      {kBlendColorDodge, "color-dodge", CAIRO_OPERATOR_COLOR_DODGE, false},
      {kBlendColorBurn, "color-burn", CAIRO_OPERATOR_COLOR_BURN, false},
      {kBlendHardLight, "hard-light", CAIRO_OPERATOR_HARD_LIGHT, false},
      {kBlendSoftLight, "soft-light", CAIRO_OPERATOR_SOFT_LIGHT, false},
      {kBlendDifference, "difference", CAIRO_OPERATOR_DIFFERENCE, false},
      {kBlendExclusion, "exclusion", CAIRO_OPERATOR_EXCLUSION, false},
      {kBlendHue, "hue", CAIRO_OPERATOR_HSL_HUE, false},
      {kBlendSaturation, "saturation", CAIRO_OPERATOR_HSL_SATURATION, false},
      {kBlendColor, "color", CAIRO_OPERATOR_HSL_COLOR, false},
      {kBlendLuminosity, "luminosity", CAIRO_OPERATOR_HSL_LUMINOSITY, false},
      {kBlendLinearBurn, "linear-burn", CAIRO_OPERATOR_OVER, true},
      {kBlendLinearDodge, "linear-dodge", CAIRO_OPERATOR_ADD, true},
      {kBlendVividLight, "vivid-light", CAIRO_OPERATOR_OVER, true},
      {kBlendLinearLight, "linear-light", CAIRO_OPERATOR_OVER, true},
      {kBlendPinLight, "pin-light", CAIRO_OPERATOR_OVER, true},
      {kBlendHardMix, "hard-mix", CAIRO_OPERATOR_OVER, true},
      {kBlendSubtract, "subtract", CAIRO_OPERATOR_OVER, true},
      {kBlendDivide, "divide", CAIRO_OPERATOR_OVER, true},
      {kBlendDarkerColor, "darker-color", CAIRO_OPERATOR_OVER, true},
      {kBlendLighterColor, "lighter-color", CAIRO_OPERATOR_OVER, true},
      {kBlendPassThrough, "pass-through", CAIRO_OPERATOR_OVER, false},
  }};
  return table;
}

const LayerBlendEntry& layer_blend_entry(int mode) {
  const auto& table = layer_blend_table();
  return (mode >= 0 && mode < kBlendModeCount) ? table[static_cast<std::size_t>(mode)] : table[0];
}

bool blend_mode_from_key(std::string_view key, std::uint8_t* mode) {
  if (key.empty()) return false;
  for (const LayerBlendEntry& row : layer_blend_table()) {
    if (row.key == key) {
      if (mode) *mode = row.mode;
      return true;
    }
  }
  return false;
}

cairo_operator_t cairo_operator_for(int mode) {
  if (mode < kBlendMultiply || mode > kBlendLinearDodge) return CAIRO_OPERATOR_OVER;
  return layer_blend_entry(mode).cairo_operator;
}

bool blend_if_is_whole_range(const std::uint8_t* stops) {
  return stops[0] == 0 && stops[1] == 0 && stops[2] == 255 && stops[3] == 255;
}

float blend_if_coverage(float v, const std::uint8_t* stops) {
  const float low_a = stops[0], low_b = stops[1], high_a = stops[2], high_b = stops[3];
  // At or past a B stop the pixel is fully in: the whole range 0, 0, 255, 255
  // must cover pure black and pure white too.
  float low = 1.0f;
  if (v < low_b) low = v <= low_a ? 0.0f : (v - low_a) / (low_b - low_a);
  float high = 1.0f;
  if (v > high_a) high = v >= high_b ? 0.0f : (high_b - v) / (high_b - high_a);
  return low * high;
}

float blend_if_value(int channel, float r, float g, float b) {
  float v;
  switch (channel) {
    case 1:
      v = r;
      break;
    case 2:
      v = g;
      break;
    case 3:
      v = b;
      break;
    default:
      v = 0.299f * r + 0.587f * g + 0.114f * b;
      break;
  }
  v *= 255.0f;
  return v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
}

namespace {

struct Rgb {
  float r, g, b;
};

inline float lum(const Rgb& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

inline Rgb clip_color(Rgb c) {
  const float l = lum(c);
  const float n = std::min({c.r, c.g, c.b});
  const float x = std::max({c.r, c.g, c.b});
  if (n < 0.0f) {
    const float k = l / (l - n);
    c = {l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k};
  }
  if (x > 1.0f) {
    const float k = (1.0f - l) / (x - l);
    c = {l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k};
  }
  return c;
}

inline Rgb set_lum(const Rgb& c, float l) {
  const float d = l - lum(c);
  return clip_color({c.r + d, c.g + d, c.b + d});
}

inline float sat(const Rgb& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

inline Rgb set_sat(const Rgb& c, float s) {
  const float n = std::min({c.r, c.g, c.b});
  const float x = std::max({c.r, c.g, c.b});
  if (!(x > n)) return {0.0f, 0.0f, 0.0f};
  const float k = s / (x - n);
  return {(c.r - n) * k, (c.g - n) * k, (c.b - n) * k};
}

inline float screen(float b, float s) { return b + s - b * s; }
inline float hard_light(float b, float s) {
  return s <= 0.5f ? b * 2.0f * s : screen(b, 2.0f * s - 1.0f);
}
inline float color_dodge(float b, float s) {
  if (b <= 0.0f) return 0.0f;
  if (s >= 1.0f) return 1.0f;
  return std::min(1.0f, b / (1.0f - s));
}
inline float color_burn(float b, float s) {
  if (b >= 1.0f) return 1.0f;
  if (s <= 0.0f) return 0.0f;
  return 1.0f - std::min(1.0f, (1.0f - b) / s);
}
inline float soft_light(float b, float s) {
  if (s <= 0.5f) return b - (1.0f - 2.0f * s) * b * (1.0f - b);
  const float d = b <= 0.25f ? ((16.0f * b - 12.0f) * b + 4.0f) * b : std::sqrt(b);
  return b + (2.0f * s - 1.0f) * (d - b);
}
inline float clamp01(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

template <int M>
inline float separable(float b, float s) {
  if constexpr (M == kBlendMultiply) return b * s;
  if constexpr (M == kBlendScreen) return screen(b, s);
  if constexpr (M == kBlendOverlay) return hard_light(s, b);
  if constexpr (M == kBlendDarken) return std::min(b, s);
  if constexpr (M == kBlendLighten) return std::max(b, s);
  if constexpr (M == kBlendColorDodge) return color_dodge(b, s);
  if constexpr (M == kBlendColorBurn) return color_burn(b, s);
  if constexpr (M == kBlendHardLight) return hard_light(b, s);
  if constexpr (M == kBlendSoftLight) return soft_light(b, s);
  if constexpr (M == kBlendDifference) return std::fabs(b - s);
  if constexpr (M == kBlendExclusion) return b + s - 2.0f * b * s;
  if constexpr (M == kBlendLinearBurn) return clamp01(b + s - 1.0f);
  if constexpr (M == kBlendLinearDodge) return clamp01(b + s);
  if constexpr (M == kBlendVividLight) {
    return s <= 0.5f ? color_burn(b, 2.0f * s) : color_dodge(b, 2.0f * s - 1.0f);
  }
  if constexpr (M == kBlendLinearLight) return clamp01(b + 2.0f * s - 1.0f);
  if constexpr (M == kBlendPinLight) {
    return s > 0.5f ? std::max(b, 2.0f * s - 1.0f) : std::min(b, 2.0f * s);
  }
  if constexpr (M == kBlendHardMix) return b + s >= 1.0f ? 1.0f : 0.0f;
  if constexpr (M == kBlendSubtract) return clamp01(b - s);
  if constexpr (M == kBlendDivide) {
    if (s <= 0.0f) return b <= 0.0f ? 0.0f : 1.0f;
    return std::min(1.0f, b / s);
  }
  return s;
}

template <int M>
inline Rgb blend_rgb(const Rgb& cb, const Rgb& cs) {
  if constexpr (M == kBlendHue) return set_lum(set_sat(cs, sat(cb)), lum(cb));
  if constexpr (M == kBlendSaturation) return set_lum(set_sat(cb, sat(cs)), lum(cb));
  if constexpr (M == kBlendColor) return set_lum(cs, lum(cb));
  if constexpr (M == kBlendLuminosity) return set_lum(cb, lum(cs));
  if constexpr (M == kBlendDarkerColor) return lum(cs) < lum(cb) ? cs : cb;
  if constexpr (M == kBlendLighterColor) return lum(cs) > lum(cb) ? cs : cb;
  return {separable<M>(cb.r, cs.r), separable<M>(cb.g, cs.g), separable<M>(cb.b, cs.b)};
}

constexpr float kInv255 = 1.0f / 255.0f;

// Source-over with integers, as 8-bit surfaces blend: the common case.
void normal_span(const Argb32* src, const std::uint8_t* coverage, std::uint32_t k255,
                 Argb32* dst, int count) {
  for (int i = 0; i < count; ++i) {
    const std::uint32_t k = coverage ? div255(coverage[i] * k255) : k255;
    const Argb32 s = src[i];
    if (k == 0 || s == 0) continue;
    std::uint32_t sa = argb_alpha(s), sr = argb_red(s), sg = argb_green(s), sb = argb_blue(s);
    if (k != 255) {
      sa = div255(sa * k);
      sr = div255(sr * k);
      sg = div255(sg * k);
      sb = div255(sb * k);
    }
    const Argb32 d = dst[i];
    const std::uint32_t inv = 255 - sa;
    dst[i] = make_argb(sa + div255(argb_alpha(d) * inv), sr + div255(argb_red(d) * inv),
                       sg + div255(argb_green(d) * inv), sb + div255(argb_blue(d) * inv));
  }
}

// 1 / a for a byte alpha (0 for 0): straight colour without a division.
struct Reciprocals {
  float v[256];
  Reciprocals() {
    v[0] = 0.0f;
    for (int a = 1; a < 256; ++a) v[a] = 1.0f / static_cast<float>(a);
  }
};

template <int M>
void mode_span(const Argb32* src, const std::uint8_t* coverage, float opacity, const BlendIf* bi,
               Argb32* dst, int count) {
  static const Reciprocals reciprocals;
  const float* recip = reciprocals.v;
  const std::uint8_t* self = bi ? bi->ranges.data() : nullptr;
  const std::uint8_t* under = bi ? bi->ranges.data() + 4 : nullptr;
  const bool self_on = bi && !blend_if_is_whole_range(self);
  const bool under_on = bi && !blend_if_is_whole_range(under);
  for (int i = 0; i < count; ++i) {
    const Argb32 s = src[i];
    float k = opacity;
    if (coverage) k *= static_cast<float>(coverage[i]) * kInv255;
    if (s == 0 || !(k > 0.0f)) continue;
    const std::uint32_t sa8 = argb_alpha(s);
    if (sa8 == 0) continue;
    const float s_a0 = static_cast<float>(sa8) * kInv255;
    const float inv_sa0 = recip[sa8];
    const Rgb cs{static_cast<float>(argb_red(s)) * inv_sa0,
                 static_cast<float>(argb_green(s)) * inv_sa0,
                 static_cast<float>(argb_blue(s)) * inv_sa0};
    if (self_on) k *= blend_if_coverage(blend_if_value(bi->channel, cs.r, cs.g, cs.b), self);
    if (!(k > 0.0f)) continue;
    const float sa = s_a0 * k;
    const Argb32 d = dst[i];
    const std::uint32_t da8 = argb_alpha(d);
    const float da = static_cast<float>(da8) * kInv255;
    const Rgb dp{static_cast<float>(argb_red(d)) * kInv255,
                 static_cast<float>(argb_green(d)) * kInv255,
                 static_cast<float>(argb_blue(d)) * kInv255};
    const float inv_da = recip[da8];
    const Rgb cb{static_cast<float>(argb_red(d)) * inv_da,
                 static_cast<float>(argb_green(d)) * inv_da,
                 static_cast<float>(argb_blue(d)) * inv_da};
    const Rgb bl = blend_rgb<M>(cb, cs);
    const float both = sa * da;
    float r = cs.r * sa * (1.0f - da) + dp.r * (1.0f - sa) + both * bl.r;
    float g = cs.g * sa * (1.0f - da) + dp.g * (1.0f - sa) + both * bl.g;
    float b = cs.b * sa * (1.0f - da) + dp.b * (1.0f - sa) + both * bl.b;
    float a = sa + da * (1.0f - sa);
    if (under_on) {
      const float u = blend_if_coverage(blend_if_value(bi->channel, cb.r, cb.g, cb.b), under);
      r = dp.r + (r - dp.r) * u;
      g = dp.g + (g - dp.g) * u;
      b = dp.b + (b - dp.b) * u;
      a = da + (a - da) * u;
    }
    const std::uint32_t a8 = unit_to_byte(a);
    dst[i] = make_argb(a8, std::min(unit_to_byte(r), a8), std::min(unit_to_byte(g), a8),
                       std::min(unit_to_byte(b), a8));
  }
}

using SpanFn = void (*)(const Argb32*, const std::uint8_t*, float, const BlendIf*, Argb32*, int);

template <std::size_t... I>
constexpr std::array<SpanFn, sizeof...(I)> make_spans(std::index_sequence<I...>) {
  return {&mode_span<static_cast<int>(I)>...};
}

constexpr auto kSpans = make_spans(std::make_index_sequence<kBlendModeCount>());

}  // namespace

void blend_span(int mode, const Argb32* src, const std::uint8_t* coverage, float opacity,
                const BlendIf* blend_if, Argb32* dst, int count) {
  if (mode < 0 || mode >= kBlendModeCount) mode = kBlendNormal;
  // Dissolve and pass-through draw as normal.
  if (mode == kBlendDissolve || mode == kBlendPassThrough) mode = kBlendNormal;
  const bool plain_blend_if = !blend_if || !blend_if->active();
  if (mode == kBlendNormal && plain_blend_if) {
    // Byte opacities (n/255) take the exact integer road.
    const float scaled = clamp01(opacity) * 255.0f;
    const float rounded = std::round(scaled);
    if (std::fabs(scaled - rounded) < 1e-3f) {
      normal_span(src, coverage, static_cast<std::uint32_t>(rounded), dst, count);
      return;
    }
  }
  kSpans[static_cast<std::size_t>(mode)](src, coverage, opacity, blend_if, dst, count);
}

}  // namespace photodoc
