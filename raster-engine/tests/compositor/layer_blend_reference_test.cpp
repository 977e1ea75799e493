// The blend kernels against a plain per-pixel transcription of the blend
// formulas (branches, one pixel at a time), on random premultiplied pixels:
// every mode and source-atop, with and without coverage, byte and other
// opacities, and every kind of Blend If. The two must agree bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "raster-engine/compositor/layer_blend.h"

namespace photodoc {
namespace {

struct Rgb {
  float r, g, b;
};

// The weights add up to 1, so adding the same amount to all three channels shifts the result by
// that amount; set_lum relies on this. They differ from the weights in value_of, and the two sets
// must not be merged.
float lum(const Rgb& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// Pulls an out-of-range colour towards its own luminosity l, which keeps l unchanged. For {1.2,
// 0.5, 0.5}, l is 0.71 and k is 0.29 / 0.49, about 0.59, which gives roughly {1.0, 0.586, 0.586}.
Rgb clip_color(Rgb c) {
  const float l = lum(c);
  const float n = std::min({c.r, c.g, c.b});
  const float x = std::max({c.r, c.g, c.b});
  if (n < 0.0f) {
    const float k = l / (l - n);
    c = {l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k};
  }
  // x, like l and n, was read before the correction above; recomputing it here could change the
  // last bits and break the exact match.
  if (x > 1.0f) {
    const float k = (1.0f - l) / (x - l);
    c = {l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k};
  }
  return c;
}

// Shifts all channels equally to reach l, then lets clip_color bring back what left the range 0 to
// 1.
Rgb set_lum(const Rgb& c, float l) {
  const float d = l - lum(c);
  return clip_color({c.r + d, c.g + d, c.b + d});
}

float sat(const Rgb& c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

// Maps the smallest channel to 0 and the largest to s, with the middle one in proportion: {0.2,
// 0.5, 0.8} with s = 0.3 gives {0, 0.15, 0.3}.
Rgb set_sat(const Rgb& c, float s) {
  const float n = std::min({c.r, c.g, c.b});
  const float x = std::max({c.r, c.g, c.b});
  // A grey has no spread to scale and would divide by zero below; it becomes black, and set_lum
  // then gives it its brightness.
  if (!(x > n)) return {0.0f, 0.0f, 0.0f};
  const float k = s / (x - n);
  return {(c.r - n) * k, (c.g - n) * k, (c.b - n) * k};
}

// Written with comparisons that are false for a NaN, so a NaN gives 0.
float clamp01(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }
float screen(float b, float s) { return b + s - b * s; }
// In these helpers b is the backdrop and s the source. With b = 0.6, s = 0.25 gives 0.3, and s =
// 0.75 gives screen(0.6, 0.5) = 0.8.
float hard_light(float b, float s) { return s <= 0.5f ? b * 2.0f * s : screen(b, 2.0f * s - 1.0f); }
float color_dodge(float b, float s) {
  // The order of the two tests matters: a black backdrop stays black even under a full white
  // source, and the second test keeps the division away from zero.
  if (b <= 0.0f) return 0.0f;
  if (s >= 1.0f) return 1.0f;
  return std::min(1.0f, b / (1.0f - s));
}
float color_burn(float b, float s) {
  // The mirror image of color_dodge: a white backdrop stays white even under a black source, so
  // this test has to come first.
  if (b >= 1.0f) return 1.0f;
  if (s <= 0.0f) return 0.0f;
  return 1.0f - std::min(1.0f, (1.0f - b) / s);
}
float soft_light(float b, float s) {
  if (s <= 0.5f) return b - (1.0f - 2.0f * s) * b * (1.0f - b);
  // The two branches meet at b = 0.25, where the polynomial and the square root both give 0.5.
  const float d = b <= 0.25f ? ((16.0f * b - 12.0f) * b + 4.0f) * b : std::sqrt(b);
  return b + (2.0f * s - 1.0f) * (d - b);
}

float separable(int m, float b, float s) {
  switch (m) {
    case kBlendMultiply: return b * s;
    case kBlendScreen: return screen(b, s);
    // Overlay is hard light with the arguments swapped, so that the backdrop decides between
    // multiply and screen.
    case kBlendOverlay: return hard_light(s, b);
    case kBlendDarken: return std::min(b, s);
    case kBlendLighten: return std::max(b, s);
    case kBlendColorDodge: return color_dodge(b, s);
    case kBlendColorBurn: return color_burn(b, s);
    case kBlendHardLight: return hard_light(b, s);
    case kBlendSoftLight: return soft_light(b, s);
    case kBlendDifference: return std::fabs(b - s);
    case kBlendExclusion: return b + s - 2.0f * b * s;
    case kBlendLinearBurn: return clamp01(b + s - 1.0f);
    case kBlendLinearDodge: return clamp01(b + s);
    case kBlendVividLight:
      // Stretches each half of the source range to 0 to 1: s = 0.75 becomes a dodge with 0.5, and
      // s = 0.25 a burn with 0.5.
      return s <= 0.5f ? color_burn(b, 2.0f * s) : color_dodge(b, 2.0f * s - 1.0f);
    case kBlendLinearLight: return clamp01(b + 2.0f * s - 1.0f);
    case kBlendPinLight: return s > 0.5f ? std::max(b, 2.0f * s - 1.0f) : std::min(b, 2.0f * s);
    case kBlendHardMix: return b + s >= 1.0f ? 1.0f : 0.0f;
    case kBlendSubtract: return clamp01(b - s);
    case kBlendDivide:
      // Division by zero is settled by hand: black over black stays black, and a brighter backdrop
      // goes to white.
      if (s <= 0.0f) return b <= 0.0f ? 0.0f : 1.0f;
      return std::min(1.0f, b / s);
    default: return s;
  }
}

// Modes that need all three channels at once are handled here, and the rest go channel by channel
// through separable. Saturation is set before luminosity because set_sat also changes the
// brightness, which set_lum then puts right.
Rgb blend_rgb(int m, const Rgb& cb, const Rgb& cs) {
  switch (m) {
    case kBlendHue: return set_lum(set_sat(cs, sat(cb)), lum(cb));
    case kBlendSaturation: return set_lum(set_sat(cb, sat(cs)), lum(cb));
    case kBlendColor: return set_lum(cs, lum(cb));
    case kBlendLuminosity: return set_lum(cb, lum(cs));
    // The comparisons here and in the next case are strict, so the backdrop wins when both are
    // equally bright.
    case kBlendDarkerColor: return lum(cs) < lum(cb) ? cs : cb;
    case kBlendLighterColor: return lum(cs) > lum(cb) ? cs : cb;
    default: return {separable(m, cb.r, cs.r), separable(m, cb.g, cs.g), separable(m, cb.b, cs.b)};
  }
}

// The value Blend If tests, scaled to 0 to 255 to match the byte stops. Channels 1 to 3 pick red,
// green or blue, and any other number gives the weighted grey.
float value_of(int channel, const Rgb& c) {
  float v = channel == 1   ? c.r
            : channel == 2 ? c.g
            : channel == 3 ? c.b
                           : 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
  v *= 255.0f;
  return v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f;
}

// Expects four ascending stops: coverage rises between the first two and falls between the last
// two. With {50, 100, 200, 250}, values 75 and 225 both give 0.5. Equal stops make a hard edge and
// never reach a division, because a value below low_b is then also below low_a.
float coverage_of(float v, const std::uint8_t* stops) {
  const float low_a = stops[0], low_b = stops[1], high_a = stops[2], high_b = stops[3];
  float low = 1.0f;
  if (v < low_b) low = v <= low_a ? 0.0f : (v - low_a) / (low_b - low_a);
  float high = 1.0f;
  if (v > high_a) high = v >= high_b ? 0.0f : (high_b - v) / (high_b - high_a);
  return low * high;
}

// A NaN channel reads as 0.
std::uint32_t to_byte(float v) {
  if (!(v > 0.0f)) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  return static_cast<std::uint32_t>(v * 255.0f + 0.5f);
}

// The formulas multiply by this rather than divide by 255; the two can differ in the last bit,
// which the exact comparison would notice.
constexpr float kInv255 = 1.0f / 255.0f;

// Works on one pixel in float: takes the premultiplied alpha out of both colours, blends them,
// composites, then rounds back to bytes. k gathers opacity, coverage and the source side of Blend
// If. Where nothing is to be drawn, the backdrop comes back untouched and is not rounded again.
Argb32 reference_float(int m, Argb32 s, std::uint8_t cov, bool has_cov, float opacity,
                       const BlendIf* bi, Argb32 d) {
  // The first four range values belong to the source and the last four to the backdrop; a null bi
  // switches both off.
  const bool self_on = bi && !blend_if_is_whole_range(bi->ranges.data());
  const bool under_on = bi && !blend_if_is_whole_range(bi->ranges.data() + 4);
  float k = opacity;
  if (has_cov) k *= static_cast<float>(cov) * kInv255;
  if (s == 0 || !(k > 0.0f)) return d;
  const std::uint32_t sa8 = argb_alpha(s);
  if (sa8 == 0) return d;
  const float inv_s = 1.0f / static_cast<float>(sa8);
  const Rgb cs{argb_red(s) * inv_s, argb_green(s) * inv_s, argb_blue(s) * inv_s};
  if (self_on) k *= coverage_of(value_of(bi->channel, cs), bi->ranges.data());
  // Tested again because the source range may just have brought k down to 0.
  if (!(k > 0.0f)) return d;
  const float sa = static_cast<float>(sa8) * kInv255 * k;
  const std::uint32_t da8 = argb_alpha(d);
  const float da = static_cast<float>(da8) * kInv255;
  const Rgb dp{argb_red(d) * kInv255, argb_green(d) * kInv255, argb_blue(d) * kInv255};
  // A transparent backdrop has no colour to recover, so cb becomes black. Its blended part is
  // multiplied by da = 0 below, but the backdrop range still sees a value of 0.
  const float inv_d = da8 ? 1.0f / static_cast<float>(da8) : 0.0f;
  const Rgb cb{argb_red(d) * inv_d, argb_green(d) * inv_d, argb_blue(d) * inv_d};
  const Rgb bl = blend_rgb(m, cb, cs);
  const float both = sa * da;
  // Three parts: source where the backdrop is clear, backdrop where the source is clear, and the
  // blended colour where they overlap. Over an opaque backdrop the first part vanishes.
  float r = cs.r * sa * (1.0f - da) + dp.r * (1.0f - sa) + both * bl.r;
  float g = cs.g * sa * (1.0f - da) + dp.g * (1.0f - sa) + both * bl.g;
  float b = cs.b * sa * (1.0f - da) + dp.b * (1.0f - sa) + both * bl.b;
  float a = sa + da * (1.0f - sa);
  if (under_on) {
    // The backdrop range fades the finished result back towards the original backdrop, alpha
    // included, instead of lowering k as the source range does.
    const float u = coverage_of(value_of(bi->channel, cb), bi->ranges.data() + 4);
    r = dp.r + (r - dp.r) * u;
    g = dp.g + (g - dp.g) * u;
    b = dp.b + (b - dp.b) * u;
    a = da + (a - da) * u;
  }
  const std::uint32_t a8 = to_byte(a);
  // Rounding each value on its own could leave a channel above alpha; the limit keeps the pixel
  // validly premultiplied.
  return make_argb(a8, std::min(to_byte(r), a8), std::min(to_byte(g), a8), std::min(to_byte(b), a8));
}

// Normal mode in whole bytes, rounding at each div255. Coverage 128 with opacity 200 gives k =
// 100. The float formula can round differently, so this road needs a reference of its own.
Argb32 reference_normal_bytes(Argb32 s, std::uint8_t cov, bool has_cov, std::uint32_t k255, Argb32 d) {
  const std::uint32_t k = has_cov ? div255(cov * k255) : k255;
  if (k == 0 || s == 0) return d;
  std::uint32_t sa = argb_alpha(s), sr = argb_red(s), sg = argb_green(s), sb = argb_blue(s);
  if (k != 255) {
    sa = div255(sa * k);
    sr = div255(sr * k);
    sg = div255(sg * k);
    sb = div255(sb * k);
  }
  const std::uint32_t inv = 255 - sa;
  return make_argb(sa + div255(argb_alpha(d) * inv), sr + div255(argb_red(d) * inv),
                   sg + div255(argb_green(d) * inv), sb + div255(argb_blue(d) * inv));
}

// Source-atop keeps the backdrop's alpha, so nothing appears where the backdrop is transparent.
// Each channel is limited to da, since the separate roundings could push it above.
Argb32 reference_atop(Argb32 s, std::uint8_t cov, bool has_cov, float opacity, Argb32 d) {
  const auto o = static_cast<std::uint32_t>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f + 0.5f);
  const std::uint32_t k = has_cov ? div255(cov * o) : o;
  if (k == 0 || s == 0) return d;
  const std::uint32_t da = argb_alpha(d);
  const std::uint32_t sa = div255(argb_alpha(s) * k);
  const std::uint32_t inv = 255 - sa;
  auto channel = [&](std::uint32_t sc, std::uint32_t dc) {
    return std::min(div255(div255(sc * k) * da) + div255(dc * inv), da);
  };
  return make_argb(da, channel(argb_red(s), argb_red(d)), channel(argb_green(s), argb_green(d)),
                   channel(argb_blue(s), argb_blue(d)));
}

// Premultiplied pixels with the edge values (alpha 0 and 255, colour 0 and
// equal to alpha, greys) well represented.
Argb32 random_pixel(std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255), pick(0, 7);
  std::uint32_t a = static_cast<std::uint32_t>(byte(rng));
  if (pick(rng) == 0) a = 0;
  // Drawn after the test for 0 and able to override it, so at least three pixels in eight are
  // opaque.
  if (pick(rng) <= 2) a = 255;
  auto channel = [&]() -> std::uint32_t {
    switch (pick(rng)) {
      case 0: return 0;
      case 1: return a;
      // The remainder by a + 1 keeps the channel at or below alpha, as premultiplied pixels
      // require.
      default: return a ? static_cast<std::uint32_t>(byte(rng)) % (a + 1) : 0;
    }
  };
  const std::uint32_t r = channel();
  if (pick(rng) == 0) return make_argb(a, r, r, r);
  return make_argb(a, r, channel(), channel());
}

std::array<std::uint8_t, 4> random_stops(std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::array<std::uint8_t, 4> s;
  for (auto& v : s) v = static_cast<std::uint8_t>(byte(rng));
  // coverage_of needs ascending stops. The hard edges below keep that order, since one lowers the
  // second stop to the first and the other raises the third to the fourth.
  std::sort(s.begin(), s.end());
  if (byte(rng) < 64) s[1] = s[0];  // hard edges
  if (byte(rng) < 64) s[2] = s[3];
  return s;
}

TEST(LayerBlendReference, every_mode_matches_the_per_pixel_formulas_bit_for_bit) {
  // A fixed seed, so that a failing pixel turns up again on the next run.
  std::mt19937 rng(20240611);
  constexpr int kCount = 331;  // several blocks and a ragged tail
  std::vector<Argb32> src(kCount), backdrop(kCount);
  std::vector<std::uint8_t> coverage(kCount);
  std::uniform_int_distribution<int> byte(0, 255), channel(0, 4);
  const float opacities[] = {1.0f, 200.0f / 255.0f, 0.5f, 0.3333f, 0.0f};
  // Runs one past the last mode on purpose: an unknown number is expected to blend as Normal, like
  // Dissolve and Pass Through.
  for (int mode = 0; mode < kBlendModeCount + 1; ++mode) {
    const int effective = (mode == kBlendDissolve || mode == kBlendPassThrough || mode >= kBlendModeCount)
                              ? kBlendNormal
                              : mode;
    // The two low bits choose which side gets random stops: 1 the source, 2 the backdrop, 3 both.
    // For 0 a null pointer is passed instead.
    for (int blend_if_kind = 0; blend_if_kind < 4; ++blend_if_kind) {
      BlendIf bi;
      bi.channel = channel(rng);
      // random_stops returns a temporary, which lives until the end of this statement and so
      // outlasts the copy.
      if (blend_if_kind & 1) std::copy_n(random_stops(rng).begin(), 4, bi.ranges.begin());
      if (blend_if_kind & 2) std::copy_n(random_stops(rng).begin(), 4, bi.ranges.begin() + 4);
      const BlendIf* bi_arg = blend_if_kind ? &bi : nullptr;
      for (const float opacity : opacities) {
        for (const bool has_cov : {false, true}) {
          for (int i = 0; i < kCount; ++i) {
            src[i] = random_pixel(rng);
            backdrop[i] = random_pixel(rng);
            const int c = byte(rng);
            // Spreads the ends: draws below 32 become 0 and those above 200 become 255, so no
            // coverage and full coverage both turn up often.
            coverage[i] = static_cast<std::uint8_t>(c < 32 ? 0 : (c > 200 ? 255 : c));
          }
          // blend_span writes in place, so it gets a copy; the untouched backdrop is still needed
          // for the reference.
          std::vector<Argb32> got = backdrop;
          blend_span(mode, src.data(), has_cov ? coverage.data() : nullptr, opacity, bi_arg,
                     got.data(), kCount);
          const float scaled = opacity * 255.0f;
          // Predicts which arithmetic blend_span uses. Normal without an active Blend If goes by
          // bytes when the opacity is a whole number of 255ths: 200/255 qualifies, while 0.5 gives
          // 127.5 and 0.3333 gives about 84.99, so both go by float.
          const bool byte_road = effective == kBlendNormal && !bi.active() &&
                                 std::fabs(scaled - std::round(scaled)) < 1e-3f;
          for (int i = 0; i < kCount; ++i) {
            const Argb32 want =
                byte_road ? reference_normal_bytes(src[i], coverage[i], has_cov,
                                                   static_cast<std::uint32_t>(std::round(scaled)),
                                                   backdrop[i])
                          : reference_float(effective, src[i], coverage[i], has_cov, opacity,
                                            bi_arg, backdrop[i]);
            ASSERT_EQ(got[i], want) << std::hex << "mode " << std::dec << mode << " blend-if "
                                    << blend_if_kind << " opacity " << opacity << " coverage "
                                    << has_cov << " pixel " << i << std::hex << " src " << src[i]
                                    << " dst " << backdrop[i];
          }
        }
      }
    }
  }
}

TEST(LayerBlendReference, source_atop_matches_the_per_pixel_formula_bit_for_bit) {
  std::mt19937 rng(7);
  constexpr int kCount = 331;
  std::vector<Argb32> src(kCount), backdrop(kCount);
  std::vector<std::uint8_t> coverage(kCount);
  std::uniform_int_distribution<int> byte(0, 255);
  // Atop has no float road: the reference rounds every opacity to a byte first, so 0.5 becomes
  // 128.
  for (const float opacity : {1.0f, 0.5f, 0.0f, 77.0f / 255.0f}) {
    for (const bool has_cov : {false, true}) {
      for (int i = 0; i < kCount; ++i) {
        src[i] = random_pixel(rng);
        backdrop[i] = random_pixel(rng);
        coverage[i] = static_cast<std::uint8_t>(byte(rng));
      }
      std::vector<Argb32> got = backdrop;
      atop_span(src.data(), has_cov ? coverage.data() : nullptr, opacity, got.data(), kCount);
      for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(got[i], reference_atop(src[i], coverage[i], has_cov, opacity, backdrop[i]))
            << "opacity " << opacity << " coverage " << has_cov << " pixel " << i;
      }
    }
  }
}

}  // namespace
}  // namespace photodoc
