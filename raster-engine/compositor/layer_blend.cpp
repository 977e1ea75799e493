// Layer blend modes as CPU kernels: the W3C separable and non-separable
// formulas with source-over alpha, on premultiplied ARGB32 rows.

#include "raster-engine/compositor/layer_blend.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#if defined(__SSE__)
#include <immintrin.h>
#endif

#include "raster-colour/clamp01.h"

namespace photodoc {

// Row order matters: layer_blend_entry() indexes with the mode number, so the row of mode n must
// be at position n. The searches by key return the row's own mode field and take the first match.
const std::array<LayerBlendEntry, kBlendModeCount>& layer_blend_table() {
  static const std::array<LayerBlendEntry, kBlendModeCount> table = {{
      {kBlendNormal, "normal", "Normal", 1, true, CAIRO_OPERATOR_OVER, false, "norm", "svg:src-over"},
      {kBlendDissolve, "dissolve", "Dissolve", 0, false, CAIRO_OPERATOR_OVER, false, "diss", ""},
      {kBlendMultiply, "multiply", "Multiply", 2, true, CAIRO_OPERATOR_MULTIPLY, false, "mul ", "svg:multiply"},
      {kBlendScreen, "screen", "Screen", 3, true, CAIRO_OPERATOR_SCREEN, false, "scrn", "svg:screen"},
      {kBlendOverlay, "overlay", "Overlay", 4, true, CAIRO_OPERATOR_OVERLAY, false, "over", "svg:overlay"},
      {kBlendDarken, "darken", "Darken", 5, true, CAIRO_OPERATOR_DARKEN, false, "dark", "svg:darken"},
      {kBlendLighten, "lighten", "Lighten", 6, true, CAIRO_OPERATOR_LIGHTEN, false, "lite", "svg:lighten"},
      {kBlendColorDodge, "color-dodge", "Color Dodge", 7, true, CAIRO_OPERATOR_COLOR_DODGE, false, "div ", "svg:color-dodge"},
      {kBlendColorBurn, "color-burn", "Color Burn", 9, true, CAIRO_OPERATOR_COLOR_BURN, false, "idiv", "svg:color-burn"},
      {kBlendHardLight, "hard-light", "Hard Light", 11, true, CAIRO_OPERATOR_HARD_LIGHT, false, "hLit", "svg:hard-light"},
      {kBlendSoftLight, "soft-light", "Soft Light", 12, true, CAIRO_OPERATOR_SOFT_LIGHT, false, "sLit", "svg:soft-light"},
      {kBlendDifference, "difference", "Difference", 17, true, CAIRO_OPERATOR_DIFFERENCE, false, "diff", "svg:difference"},
      {kBlendExclusion, "exclusion", "Exclusion", 18, true, CAIRO_OPERATOR_EXCLUSION, false, "smud", "svg:exclusion"},
      {kBlendHue, "hue", "Hue", 19, true, CAIRO_OPERATOR_HSL_HUE, false, "hue ", "svg:hue"},
      {kBlendSaturation, "saturation", "Saturation", 20, true, CAIRO_OPERATOR_HSL_SATURATION, false, "sat ", "svg:saturation"},
      {kBlendColor, "color", "Color", 21, true, CAIRO_OPERATOR_HSL_COLOR, false, "colr", "svg:color"},
      {kBlendLuminosity, "luminosity", "Luminosity", 22, true, CAIRO_OPERATOR_HSL_LUMINOSITY, false, "lum ", "svg:luminosity"},
      {kBlendLinearBurn, "linear-burn", "Linear Burn", 10, false, CAIRO_OPERATOR_OVER, true, "lbrn", ""},
      {kBlendLinearDodge, "linear-dodge", "Linear Dodge (Add)", 8, false, CAIRO_OPERATOR_ADD, true, "lddg", "svg:plus"},
      {kBlendVividLight, "vivid-light", "Vivid Light", 13, false, CAIRO_OPERATOR_OVER, true, "vLit", ""},
      {kBlendLinearLight, "linear-light", "Linear Light", 14, false, CAIRO_OPERATOR_OVER, true, "lLit", ""},
      {kBlendPinLight, "pin-light", "Pin Light", 15, false, CAIRO_OPERATOR_OVER, true, "pLit", ""},
      {kBlendHardMix, "hard-mix", "Hard Mix", 16, false, CAIRO_OPERATOR_OVER, true, "hMix", ""},
      {kBlendSubtract, "subtract", "Subtract", 0, false, CAIRO_OPERATOR_OVER, true, "fsub", ""},
      {kBlendDivide, "divide", "Divide", 0, false, CAIRO_OPERATOR_OVER, true, "fdiv", ""},
      {kBlendDarkerColor, "darker-color", "Darker Color", 0, false, CAIRO_OPERATOR_OVER, true, "dkCl", ""},
      {kBlendLighterColor, "lighter-color", "Lighter Color", 0, false, CAIRO_OPERATOR_OVER, true, "lgCl", ""},
      {kBlendPassThrough, "pass-through", "Pass Through", 0, false, CAIRO_OPERATOR_OVER, false, "pass", ""},
  }};
  return table;
}

const LayerBlendEntry& layer_blend_entry(int mode) {
  const auto& table = layer_blend_table();
  // The mode is tested at both ends before it becomes an index, so a negative or too large number
  // gets the first row.
  return (mode >= 0 && mode < kBlendModeCount) ? table[static_cast<std::size_t>(mode)] : table[0];
}

std::string_view blend_title(std::string_view key) {
  // A failed lookup leaves its output untouched, so this starting value is what gives an unknown
  // or empty key the Normal title.
  std::uint8_t mode = kBlendNormal;
  blend_mode_from_key(key, &mode);
  return layer_blend_entry(mode).title;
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

bool blend_mode_from_ora_op(std::string_view op, std::uint8_t* mode) {
  // A second spelling of Linear Dodge, whose row holds svg:plus, so the table search alone would
  // miss it.
  if (op == "svg:add") {
    if (mode) *mode = kBlendLinearDodge;
    return true;
  }
  // Modes without an operator have an empty ora_op; without this test an empty string would match
  // the first of them, Dissolve.
  if (op.empty()) return false;
  for (const LayerBlendEntry& row : layer_blend_table()) {
    if (row.ora_op == op) {
      if (mode) *mode = row.mode;
      return true;
    }
  }
  return false;
}

bool blend_mode_from_psd_key(std::string_view key, std::uint8_t* mode) {
  // Short names are padded with spaces to four characters, so "mul " matches and "mul" is refused.
  if (key.size() != 4) return false;
  for (const LayerBlendEntry& row : layer_blend_table()) {
    if (row.psd_key == key) {
      if (mode) *mode = row.mode;
      return true;
    }
  }
  return false;
}

cairo_operator_t cairo_operator_for(int mode) {
  // Modes outside this run are drawn with OVER. Inside it the row decides, and Linear Burn also
  // yields OVER there, so OVER alone does not tell that a mode is Normal.
  if (mode < kBlendMultiply || mode > kBlendLinearDodge) return CAIRO_OPERATOR_OVER;
  return layer_blend_entry(mode).cairo_operator;
}

bool blend_if_is_whole_range(const std::uint8_t* stops) {
  return stops[0] == 0 && stops[1] == 0 && stops[2] == 255 && stops[3] == 255;
}

namespace {

// The kernels below run on blocks of pixels in structure-of-arrays form so
// that GCC vectorises every loop. Each formula computes all of its branches
// and picks one with bit masks, never with a jump: a jump would let the
// compiler move arithmetic under it, and arithmetic that may raise a
// floating-point exception is not executed speculatively, which stops the
// vectoriser. Results are those of the plain per-pixel formulas, bit for bit
// (the same float operations in the same order, unfused).

constexpr float kInv255 = 1.0f / 255.0f;

// c ? a : b, without a branch.
inline float pick(bool c, float a, float b) {
  // Subtracting 1 from 0 wraps to all ones and subtracting 0 leaves zero, so the mask keeps either
  // all bits of a or all bits of b. Both arguments have been computed by then, so an infinity or
  // NaN in the one not chosen does no harm.
  const std::uint32_t m = 0u - static_cast<std::uint32_t>(c);
  return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a) & m) |
                              (std::bit_cast<std::uint32_t>(b) & ~m));
}
inline std::uint32_t pick(bool c, std::uint32_t a, std::uint32_t b) {
  const std::uint32_t m = 0u - static_cast<std::uint32_t>(c);
  return (a & m) | (b & ~m);
}
// std::min and std::max, without a branch.
inline float min_of(float a, float b) { return pick(b < a, b, a); }
// As in min_of, a comparison with NaN is false and gives a. The argument order therefore matters
// when one side may be NaN.
inline float max_of(float a, float b) { return pick(a < b, b, a); }
inline float min3(float a, float b, float c) { return min_of(min_of(a, b), c); }
inline float max3(float a, float b, float c) { return max_of(max_of(a, b), c); }

// Stops as floats; see blend_if_coverage.
struct Stops {
  // The coverage rises from low_a to low_b and falls from high_a to high_b, all in 0 to 255 units.
  float low_a, low_b, high_a, high_b;
  explicit Stops(const std::uint8_t* s) : low_a(s[0]), low_b(s[1]), high_a(s[2]), high_b(s[3]) {}
};

inline float coverage_of(float v, const Stops& s) {
  // At or past a B stop the pixel is fully in: the whole range 0, 0, 255, 255
  // must cover pure black and pure white too.
  const float rise = (v - s.low_a) / (s.low_b - s.low_a);
  // Equal stops divide by zero here and in the rise, but the picks below never choose that
  // quotient. With stops 100, 100 a value of 99 gives 0 and 100 gives 1; with 50, 100 a value of
  // 75 gives 0.5.
  const float fall = (s.high_b - v) / (s.high_b - s.high_a);
  const float low = pick(v < s.low_b, pick(v <= s.low_a, 0.0f, rise), 1.0f);
  const float high = pick(v > s.high_a, pick(v >= s.high_b, 0.0f, fall), 1.0f);
  return low * high;
}

inline float channel_value(float unit) {
  // Scales to the 0 to 255 range of the stops without rounding. NaN fails the first comparison and
  // becomes 0.
  const float v = unit * 255.0f;
  return pick(v > 0.0f, pick(v < 255.0f, v, 255.0f), 0.0f);
}

// These grey weights serve blend-if only; the hue and luminosity modes use the slightly different
// ones in lum().
inline float grey_of(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }

}  // namespace

float blend_if_coverage(float v, const std::uint8_t* stops) { return coverage_of(v, Stops(stops)); }

// Takes straight colour of 0 to 1 and returns 0 to 255, ready for blend_if_coverage(). Numbers
// other than 1, 2 and 3 select grey, the same choice that apply_blend_if() makes for whole blocks.
float blend_if_value(int channel, float r, float g, float b) {
  switch (channel) {
    case 1:
      return channel_value(r);
    case 2:
      return channel_value(g);
    case 3:
      return channel_value(b);
    default:
      return channel_value(grey_of(r, g, b));
  }
}

namespace {

// The weights add up to 1, which set_lum() relies on: adding d to every channel raises the
// luminosity by d.
inline float lum(float r, float g, float b) { return 0.3f * r + 0.59f * g + 0.11f * b; }

// Pulls a colour whose channels left 0…1 back along its luminosity.
[[gnu::always_inline]] inline void clip_color(float& r, float& g, float& b) {
  // The luminosity and both extremes are measured once, before either pull. Scaling the distances
  // from l leaves the luminosity where it was, so l still holds for the second pull.
  const float l = lum(r, g, b);
  const float n = min3(r, g, b);
  const float x = max3(r, g, b);
  const float kn = l / (l - n);
  const bool below = n < 0.0f;
  r = pick(below, l + (r - l) * kn, r);
  g = pick(below, l + (g - l) * kn, g);
  b = pick(below, l + (b - l) * kn, b);
  // Brings the highest channel to exactly 1. For 1.2, 0.5, 0.1 the luminosity is 0.666 and the
  // factor about 0.625, giving about 1, 0.562, 0.312 with the same luminosity. For a grey the
  // quotient may be infinite or NaN, and is then not picked.
  const float kx = (1.0f - l) / (x - l);
  const bool above = x > 1.0f;
  r = pick(above, l + (r - l) * kx, r);
  g = pick(above, l + (g - l) * kx, g);
  b = pick(above, l + (b - l) * kx, b);
}

[[gnu::always_inline]] inline void set_lum(float& r, float& g, float& b, float l) {
  // Moving all channels by the same amount keeps their differences, and so hue and saturation,
  // until clip_color() has to pull the result back into range.
  const float d = l - lum(r, g, b);
  r += d;
  g += d;
  b += d;
  clip_color(r, g, b);
}

inline float sat(float r, float g, float b) { return max3(r, g, b) - min3(r, g, b); }

[[gnu::always_inline]] inline void set_sat(float& r, float& g, float& b, float s) {
  const float n = min3(r, g, b);
  const float x = max3(r, g, b);
  // Maps the lowest channel to 0 and the highest to s, with the middle one in proportion: 0.2,
  // 0.4, 0.6 with s = 0.8 gives 0, 0.4, 0.8. A grey has no spread, so its quotient is dropped and
  // it becomes black. Luminosity is not kept, so callers follow this with set_lum().
  const float k = s / (x - n);
  const bool spread = x > n;
  r = pick(spread, (r - n) * k, 0.0f);
  g = pick(spread, (g - n) * k, 0.0f);
  b = pick(spread, (b - n) * k, 0.0f);
}

inline float screen(float b, float s) { return b + s - b * s; }
inline float hard_light(float b, float s) {
  return pick(s <= 0.5f, b * 2.0f * s, screen(b, 2.0f * s - 1.0f));
}
inline float color_dodge(float b, float s) {
  const float v = min_of(1.0f, b / (1.0f - s));
  // The outer test wins: a black backdrop stays black even under a white source, where the
  // quotient is 0 / 0. Elsewhere a white source gives 1.
  return pick(b <= 0.0f, 0.0f, pick(s >= 1.0f, 1.0f, v));
}
inline float color_burn(float b, float s) {
  const float v = 1.0f - min_of(1.0f, (1.0f - b) / s);
  // The mirror of the dodge: a white backdrop stays white even under a black source. With b = 0.8
  // and s = 0.5 the quotient is 0.4 and the result 0.6.
  return pick(b >= 1.0f, 1.0f, pick(s <= 0.0f, 0.0f, v));
}
// `root_b` is the square root of b, taken beforehand for a whole block.
inline float soft_light(float b, float s, float root_b) {
  const float low = b - (1.0f - 2.0f * s) * b * (1.0f - b);
  // The polynomial and the square root meet at b = 0.25, where both give 0.5, so the switch makes
  // no step in the tones.
  const float d = pick(b <= 0.25f, ((16.0f * b - 12.0f) * b + 4.0f) * b, root_b);
  const float high = b + (2.0f * s - 1.0f) * (d - b);
  return pick(s <= 0.5f, low, high);
}

// Blends one channel of straight colour, b from the backdrop and s from the source. The mode is a
// template argument, so the choice is made at compile time and the pixel loop holds no dispatch.
// Only Soft Light reads root_b.
template <int M>
inline float separable(float b, float s, float root_b) {
  if constexpr (M == kBlendMultiply) return b * s;
  if constexpr (M == kBlendScreen) return screen(b, s);
  if constexpr (M == kBlendOverlay) return hard_light(s, b);
  if constexpr (M == kBlendDarken) return min_of(b, s);
  if constexpr (M == kBlendLighten) return max_of(b, s);
  if constexpr (M == kBlendColorDodge) return color_dodge(b, s);
  if constexpr (M == kBlendColorBurn) return color_burn(b, s);
  if constexpr (M == kBlendHardLight) return hard_light(b, s);
  if constexpr (M == kBlendSoftLight) return soft_light(b, s, root_b);
  if constexpr (M == kBlendDifference) return std::fabs(b - s);
  if constexpr (M == kBlendExclusion) return b + s - 2.0f * b * s;
  if constexpr (M == kBlendLinearBurn) return clamp01(b + s - 1.0f);
  if constexpr (M == kBlendLinearDodge) return clamp01(b + s);
  if constexpr (M == kBlendVividLight) {
    // The source's lower half is stretched to 0 to 1 for the burn and its upper half for the
    // dodge. With b = 0.8 and s = 0.25 this burns by 0.5 and gives 0.6.
    return pick(s <= 0.5f, color_burn(b, 2.0f * s), color_dodge(b, 2.0f * s - 1.0f));
  }
  if constexpr (M == kBlendLinearLight) return clamp01(b + 2.0f * s - 1.0f);
  if constexpr (M == kBlendPinLight) {
    return pick(s > 0.5f, max_of(b, 2.0f * s - 1.0f), min_of(b, 2.0f * s));
  }
  if constexpr (M == kBlendHardMix) return pick(b + s >= 1.0f, 1.0f, 0.0f);
  if constexpr (M == kBlendSubtract) return clamp01(b - s);
  if constexpr (M == kBlendDivide) {
    // A zero source never uses the quotient: black over black stays 0 and any brighter backdrop
    // goes to 1.
    return pick(s <= 0.0f, pick(b <= 0.0f, 0.0f, 1.0f), min_of(1.0f, b / s));
  }
  // Modes without a formula above, Normal among them, show the source colour itself.
  return s;
}

// The modes listed here need all three channels of a pixel at once and have their own branch in
// blend_colours(). A new mode of that kind must be added here, or it would fall through
// separable() and draw as Normal.
constexpr bool is_separable(int m) {
  return m != kBlendHue && m != kBlendSaturation && m != kBlendColor && m != kBlendLuminosity &&
         m != kBlendDarkerColor && m != kBlendLighterColor;
}

// Pixels of one span are blended kBlock at a time. Lanes past the span's end
// hold a transparent source, so they keep their (unused) backdrop.
constexpr int kBlock = 64;

// Working store for one block. The span functions fill the source and backdrop lanes,
// blend_colours() writes `bl` from `cs` and `cb`, and composite() writes `out`. The colour arrays
// must stay three adjacent rows of kBlock, because blend_colours() walks each as one run of 192
// values.
struct Block {
  std::uint32_t src[kBlock];
  std::uint32_t dst[kBlock];
  // Source: straight colour, alpha, and the opacity times coverage `k`.
  float cs[3][kBlock];
  float s_alpha[kBlock];
  // Kept apart from s_alpha so that the source's blend-if can scale it before composite()
  // multiplies the two.
  float k[kBlock];
  // Backdrop: premultiplied colour, alpha, straight colour.
  float dp[3][kBlock];
  float da[kBlock];
  float cb[3][kBlock];
  // The mode's colour, then the premultiplied result (R, G, B, A).
  float bl[3][kBlock];
  float out[4][kBlock];
};

inline float byte_at(std::uint32_t p, int shift) {
  // The detour through a signed integer matters for speed: SSE2 converts signed 32-bit integers to
  // float directly, but has no such instruction for unsigned ones.
  return static_cast<float>(static_cast<std::int32_t>((p >> shift) & 0xFFu));
}

// 1 / alpha of a byte alpha, 0 for 0.
inline float reciprocal(float alpha_byte) { return pick(alpha_byte > 0.0f, 1.0f / alpha_byte, 0.0f); }

void unpack(Block& blk) {
  for (int i = 0; i < kBlock; ++i) {
    const std::uint32_t s = blk.src[i];
    const float sa8 = byte_at(s, 24);
    // Dividing a premultiplied byte by the alpha byte gives straight colour of 0 to 1 in one step:
    // red 64 at alpha 128 is 0.5. A clear pixel gets colour 0.
    const float inv_s = reciprocal(sa8);
    blk.s_alpha[i] = sa8 * kInv255;
    blk.cs[0][i] = byte_at(s, 16) * inv_s;
    blk.cs[1][i] = byte_at(s, 8) * inv_s;
    blk.cs[2][i] = byte_at(s, 0) * inv_s;
  }
  for (int i = 0; i < kBlock; ++i) {
    const std::uint32_t d = blk.dst[i];
    const float da8 = byte_at(d, 24);
    const float inv_d = reciprocal(da8);
    const float r = byte_at(d, 16), g = byte_at(d, 8), b = byte_at(d, 0);
    blk.da[i] = da8 * kInv255;
    // The premultiplied backdrop comes straight from its bytes, not from cb times da, which would
    // add rounding to the part that only shows through.
    blk.dp[0][i] = r * kInv255;
    blk.dp[1][i] = g * kInv255;
    blk.dp[2][i] = b * kInv255;
    blk.cb[0][i] = r * inv_d;
    blk.cb[1][i] = g * inv_d;
    blk.cb[2][i] = b * inv_d;
  }
}

// Multiplies `k` by the blend-if coverage of a straight colour.
void apply_blend_if(const float (&colour)[3][kBlock], int channel, const Stops& stops, float* k) {
  float v[kBlock];
  if (channel >= 1 && channel <= 3) {
    // Channels count from 1 here but the rows count from 0.
    const float* c = colour[channel - 1];
    for (int i = 0; i < kBlock; ++i) v[i] = channel_value(c[i]);
  } else {
    for (int i = 0; i < kBlock; ++i) {
      v[i] = channel_value(grey_of(colour[0][i], colour[1][i], colour[2][i]));
    }
  }
  // Multiplies instead of assigning, so opacity and mask coverage already in k are kept.
  for (int i = 0; i < kBlock; ++i) k[i] *= coverage_of(v[i], stops);
}

// Square roots of a block of non-negative values. sqrtps rounds as sqrtf
// does; a plain loop would keep a libm call for errno on negative input and
// stay scalar.
void square_roots(const float* in, float* out, int count) {
#if defined(__SSE__)
  // Reads and writes four values per turn, so count must be a multiple of 4 or the last turn runs
  // past both arrays. The caller passes 192. The unaligned forms put no demand on the addresses.
  for (int i = 0; i < count; i += 4) _mm_storeu_ps(out + i, _mm_sqrt_ps(_mm_loadu_ps(in + i)));
#else
  for (int i = 0; i < count; ++i) out[i] = std::sqrt(in[i]);
#endif
}

template <int M>
void blend_colours(Block& blk) {
  if constexpr (is_separable(M)) {
    const float* cb = &blk.cb[0][0];
    const float* cs = &blk.cs[0][0];
    float* bl = &blk.bl[0][0];
    if constexpr (M == kBlendSoftLight) {
      float roots[3 * kBlock];
      // Roots are taken for all three channels before the loop, which then has no library call
      // inside and can be vectorised.
      square_roots(cb, roots, 3 * kBlock);
      for (int i = 0; i < 3 * kBlock; ++i) bl[i] = separable<M>(cb[i], cs[i], roots[i]);
    } else {
      for (int i = 0; i < 3 * kBlock; ++i) bl[i] = separable<M>(cb[i], cs[i], 0.0f);
    }
  } else {
    for (int i = 0; i < kBlock; ++i) {
      const float br = blk.cb[0][i], bg = blk.cb[1][i], bb = blk.cb[2][i];
      const float sr = blk.cs[0][i], sg = blk.cs[1][i], sb = blk.cs[2][i];
      float r, g, b;
      if constexpr (M == kBlendHue || M == kBlendColor) {
        r = sr, g = sg, b = sb;
        // Hue takes the backdrop's saturation as well as its luminosity; Color skips this and
        // keeps the source's own. Saturation must be set first, since set_sat() changes the
        // luminosity that set_lum() then fixes.
        if constexpr (M == kBlendHue) set_sat(r, g, b, sat(br, bg, bb));
        set_lum(r, g, b, lum(br, bg, bb));
      } else if constexpr (M == kBlendSaturation) {
        r = br, g = bg, b = bb;
        set_sat(r, g, b, sat(sr, sg, sb));
        set_lum(r, g, b, lum(br, bg, bb));
      } else if constexpr (M == kBlendLuminosity) {
        r = br, g = bg, b = bb;
        set_lum(r, g, b, lum(sr, sg, sb));
      } else {
        const float ls = lum(sr, sg, sb), lb = lum(br, bg, bb);
        // The whole pixel is taken from one side, not channel by channel. Equal luminosities keep
        // the backdrop in both modes.
        const bool source = M == kBlendDarkerColor ? ls < lb : ls > lb;
        r = pick(source, sr, br);
        g = pick(source, sg, bg);
        b = pick(source, sb, bb);
      }
      blk.bl[0][i] = r;
      blk.bl[1][i] = g;
      blk.bl[2][i] = b;
    }
  }
}

// Source-over, with the mode's colour where source and backdrop overlap.
void composite(Block& blk) {
  for (int i = 0; i < kBlock; ++i) {
    const float sa = blk.s_alpha[i] * blk.k[i];
    const float da = blk.da[i];
    const float both = sa * da;
    // The three terms are source over clear, backdrop left showing, and overlap in the mode's
    // colour. With sa = 0.5, da = 1, source 1, backdrop 0.2 and mode colour 0.4 they give 0 + 0.1
    // + 0.2 = 0.3. Over a clear backdrop only the source term is left, so the mode has no effect.
    blk.out[0][i] = blk.cs[0][i] * sa * (1.0f - da) + blk.dp[0][i] * (1.0f - sa) + both * blk.bl[0][i];
    blk.out[1][i] = blk.cs[1][i] * sa * (1.0f - da) + blk.dp[1][i] * (1.0f - sa) + both * blk.bl[1][i];
    blk.out[2][i] = blk.cs[2][i] * sa * (1.0f - da) + blk.dp[2][i] * (1.0f - sa) + both * blk.bl[2][i];
    blk.out[3][i] = sa + da * (1.0f - sa);
  }
}

// Where the underlying colour is out of its blend-if range the backdrop shows.
void fade_to_backdrop(Block& blk, int channel, const Stops& stops) {
  float u[kBlock];
  // Starts at 1 because apply_blend_if() multiplies into its array.
  std::fill_n(u, kBlock, 1.0f);
  apply_blend_if(blk.cb, channel, stops, u);
  for (int i = 0; i < kBlock; ++i) {
    // Runs after composite(), since it mixes the finished result back towards the backdrop. Colour
    // and alpha move by the same factor, so the pixel stays premultiplied.
    blk.out[0][i] = blk.dp[0][i] + (blk.out[0][i] - blk.dp[0][i]) * u[i];
    blk.out[1][i] = blk.dp[1][i] + (blk.out[1][i] - blk.dp[1][i]) * u[i];
    blk.out[2][i] = blk.dp[2][i] + (blk.out[2][i] - blk.dp[2][i]) * u[i];
    blk.out[3][i] = blk.da[i] + (blk.out[3][i] - blk.da[i]) * u[i];
  }
}

// Rounded byte of a 0…1 value (clamped; NaN gives 0).
inline std::int32_t to_byte(float v) {
  v = pick(v > 0.0f, v, 0.0f);
  v = pick(v < 1.0f, v, 1.0f);
  return static_cast<std::int32_t>(v * 255.0f + 0.5f);
}

// Packs the result; lanes without a visible source keep their backdrop.
void pack(Block& blk) {
  for (int i = 0; i < kBlock; ++i) {
    const std::int32_t a = to_byte(blk.out[3][i]);
    // Each channel is rounded on its own and can land above the rounded alpha; a premultiplied
    // pixel must not, so alpha is the ceiling.
    const std::int32_t r = std::min(to_byte(blk.out[0][i]), a);
    const std::int32_t g = std::min(to_byte(blk.out[1][i]), a);
    const std::int32_t b = std::min(to_byte(blk.out[2][i]), a);
    const auto p = static_cast<std::uint32_t>(a << 24 | r << 16 | g << 8 | b);
    // The single & evaluates both tests without a jump. Lanes that fail get their original word
    // back, so a hidden source cannot alter the backdrop through unpacking and rounding.
    const bool shows = ((blk.src[i] >> 24) != 0) & (blk.k[i] > 0.0f);
    blk.dst[i] = pick(shows, p, blk.dst[i]);
  }
}

// Runs one block at a time through unpack, blend, composite and pack for a mode fixed at compile
// time. A null coverage means full coverage and a null bi means the default ranges.
template <int M>
void mode_span(const Argb32* src, const std::uint8_t* coverage, float opacity, const BlendIf* bi,
               Argb32* dst, int count) {
  const BlendIf whole;
  const BlendIf& ranges = bi ? *bi : whole;
  const bool self_on = !blend_if_is_whole_range(ranges.ranges.data());
  // The first four stops test the source, the next four the backdrop. Each side is skipped when
  // its range is whole.
  const bool under_on = !blend_if_is_whole_range(ranges.ranges.data() + 4);
  const Stops self(ranges.ranges.data());
  const Stops under(ranges.ranges.data() + 4);
  Block blk;
  for (int start = 0; start < count; start += kBlock) {
    const int n = std::min(kBlock, count - start);
    // copy_n returns the end of what it wrote, so the fill clears just the lanes a short last
    // block leaves over. Stale pixels of the block before would otherwise remain there.
    std::fill(std::copy_n(src + start, n, blk.src), blk.src + kBlock, 0u);
    std::fill(std::copy_n(dst + start, n, blk.dst), blk.dst + kBlock, 0u);
    if (coverage) {
      std::uint8_t cov[kBlock] = {};
      std::copy_n(coverage + start, n, cov);
      for (int i = 0; i < kBlock; ++i) blk.k[i] = opacity * (static_cast<float>(cov[i]) * kInv255);
    } else {
      std::fill_n(blk.k, kBlock, opacity);
    }
    unpack(blk);
    // Must come after unpack(), which provides the straight colour, and before composite() and
    // pack(), which read k.
    if (self_on) apply_blend_if(blk.cs, ranges.channel, self, blk.k);
    blend_colours<M>(blk);
    composite(blk);
    if (under_on) fade_to_backdrop(blk, ranges.channel, under);
    pack(blk);
    std::copy_n(blk.dst, n, dst + start);
  }
}

// The same blend for straight float RGBA, four values a pixel. Colour is multiplied by alpha only
// for the backdrop term and divided out again at the end. There is no blend-if on this road.
template <int M>
void mode_span_straight(const float* src, const float* strength, float* dst, int count) {
  Block blk;
  for (int start = 0; start < count; start += kBlock) {
    const int n = std::min(kBlock, count - start);
    for (int i = 0; i < kBlock; ++i) {
      // Lanes past the end get null pointers and so zeros, and nothing is read beyond the span.
      const float* s = i < n ? src + static_cast<std::size_t>(start + i) * 4 : nullptr;
      const float* d = i < n ? dst + static_cast<std::size_t>(start + i) * 4 : nullptr;
      for (int c = 0; c < 3; ++c) {
        blk.cs[c][i] = s ? clamp01(s[c]) : 0.0f;
        blk.cb[c][i] = d ? clamp01(d[c]) : 0.0f;
      }
      blk.s_alpha[i] = s ? clamp01(s[3]) : 0.0f;
      blk.k[i] = s ? clamp01(strength ? strength[start + i] : 1.0f) : 0.0f;
      blk.da[i] = d ? clamp01(d[3]) : 0.0f;
      for (int c = 0; c < 3; ++c) blk.dp[c][i] = blk.cb[c][i] * blk.da[i];
    }
    blend_colours<M>(blk);
    composite(blk);
    for (int i = 0; i < n; ++i) {
      // A pixel without visible source is left untouched, so its floats keep their exact values,
      // even those outside 0 to 1 that the clamps would change.
      if (!(blk.s_alpha[i] * blk.k[i] > 0.0f)) continue;
      float* d = dst + static_cast<std::size_t>(start + i) * 4;
      const float a = clamp01(blk.out[3][i]);
      // The result is premultiplied, so alpha is divided out for the straight output; zero alpha
      // gives black instead of a division by zero.
      for (int c = 0; c < 3; ++c) d[c] = a > 0.0f ? clamp01(blk.out[c][i] / a) : 0.0f;
      d[3] = a;
    }
  }
}

// A block of a span for the integer kernels: source, backdrop and the byte
// scale k = opacity × coverage of each pixel. Lanes past the span's end hold
// a transparent source and k = 0.
struct ByteBlock {
  std::uint32_t s[kBlock], d[kBlock], k[kBlock];
  int n = 0;

  void load(const Argb32* src, const Argb32* dst, const std::uint8_t* coverage, std::uint32_t k255,
            int start, int count) {
    // Remembered for store(), which writes back just these n pixels, so a load must come before
    // each store.
    n = std::min(kBlock, count - start);
    std::fill(std::copy_n(src + start, n, s), s + kBlock, 0u);
    std::fill(std::copy_n(dst + start, n, d), d + kBlock, 0u);
    std::uint8_t cov[kBlock] = {};
    if (coverage) {
      std::copy_n(coverage + start, n, cov);
    } else {
      std::fill_n(cov, n, std::uint8_t{255});
    }
    // Opacity and coverage join into one byte scale: coverage 128 at opacity 128 gives 64. Lanes
    // past the end have coverage 0 and so k = 0.
    for (int i = 0; i < kBlock; ++i) k[i] = div255(cov[i] * k255);
  }
  void store(Argb32* dst, int start) const { std::copy_n(d, n, dst + start); }
};

// Source-over with integers, as 8-bit surfaces blend: the common case. With
// k = 255 the scaling is exact, and with k = 0 or a transparent source the
// backdrop comes out unchanged, so no pixel needs a branch.
void normal_span(const Argb32* src, const std::uint8_t* coverage, std::uint32_t k255,
                 Argb32* dst, int count) {
  if (!coverage && k255 == 255) {
    // Full strength: opaque pixels replace and clear ones keep, as the
    // formula below gives them; only the rest needs it.
    for (int i = 0; i < count; ++i) {
      const Argb32 s = src[i];
      const std::uint32_t sa = argb_alpha(s);
      if (sa == 255) {
        dst[i] = s;
      } else if (s != 0) {
        const Argb32 b = dst[i];
        const std::uint32_t inv = 255 - sa;
        dst[i] = make_argb(sa + div255(argb_alpha(b) * inv), argb_red(s) + div255(argb_red(b) * inv),
                           argb_green(s) + div255(argb_green(b) * inv), argb_blue(s) + div255(argb_blue(b) * inv));
      }
    }
    return;
  }
  ByteBlock blk;
  for (int start = 0; start < count; start += kBlock) {
    blk.load(src, dst, coverage, k255, start, count);
    for (int i = 0; i < kBlock; ++i) {
      const std::uint32_t s = blk.s[i], b = blk.d[i], k = blk.k[i];
      const std::uint32_t sa = div255(argb_alpha(s) * k);
      // Taken from the scaled and rounded source alpha, so the two weights add up to exactly 255
      // and an opaque backdrop stays opaque.
      const std::uint32_t inv = 255 - sa;
      blk.d[i] = make_argb(sa + div255(argb_alpha(b) * inv),
                           div255(argb_red(s) * k) + div255(argb_red(b) * inv),
                           div255(argb_green(s) * k) + div255(argb_green(b) * inv),
                           div255(argb_blue(s) * k) + div255(argb_blue(b) * inv));
    }
    blk.store(dst, start);
  }
}

using SpanFn = void (*)(const Argb32*, const std::uint8_t*, float, const BlendIf*, Argb32*, int);

// Makes one kernel for each number from 0 up, so the position in the array is the mode number and
// the lookup is a plain index.
template <std::size_t... I>
constexpr std::array<SpanFn, sizeof...(I)> make_spans(std::index_sequence<I...>) {
  return {&mode_span<static_cast<int>(I)>...};
}

constexpr auto kSpans = make_spans(std::make_index_sequence<kBlendModeCount>());

using StraightSpanFn = void (*)(const float*, const float*, float*, int);

template <std::size_t... I>
constexpr std::array<StraightSpanFn, sizeof...(I)> make_straight_spans(std::index_sequence<I...>) {
  return {&mode_span_straight<static_cast<int>(I)>...};
}

constexpr auto kStraightSpans = make_straight_spans(std::make_index_sequence<kBlendModeCount>());

}  // namespace

// Entry point for premultiplied rows: settles the mode, then chooses the integer or the float
// kernel. The range test must come first because the mode later indexes kSpans unchecked.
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
    // An opacity of 0.2 scales to 51 and goes to the integer kernel. An opacity of 0.5 scales to
    // 127.5, half a step from a byte, so it goes to the float kernel and is not rounded.
    if (std::fabs(scaled - rounded) < 1e-3f) {
      normal_span(src, coverage, static_cast<std::uint32_t>(rounded), dst, count);
      return;
    }
  }
  kSpans[static_cast<std::size_t>(mode)](src, coverage, opacity, blend_if, dst, count);
}

void blend_span_straight(int mode, const float* src, const float* strength, float* dst, int count) {
  // The same folding into Normal as in blend_span(), and as necessary, since the mode indexes the
  // table on the next line.
  if (mode < 0 || mode >= kBlendModeCount || mode == kBlendDissolve || mode == kBlendPassThrough) mode = kBlendNormal;
  kStraightSpans[static_cast<std::size_t>(mode)](src, strength, dst, count);
}

// Draws the source only where the destination already has alpha, and leaves that alpha as it was.
// Null coverage means full coverage.
void atop_span(const Argb32* src, const std::uint8_t* coverage, float opacity, Argb32* dst,
               int count) {
  // Opacity is always rounded to a byte here, so 0.5 becomes 128; there is no float road as in
  // blend_span().
  const auto o = static_cast<std::uint32_t>(clamp01(opacity) * 255.0f + 0.5f);
  ByteBlock blk;
  for (int start = 0; start < count; start += kBlock) {
    blk.load(src, dst, coverage, o, start, count);
    for (int i = 0; i < kBlock; ++i) {
      const std::uint32_t s = blk.s[i], d = blk.d[i], k = blk.k[i];
      const std::uint32_t da = argb_alpha(d);
      const std::uint32_t sa = div255(argb_alpha(s) * k);
      const std::uint32_t inv = 255 - sa;
      // The source colour is weighted by the destination's alpha and the old colour by what the
      // source leaves free. Both products are rounded separately, so their sum is capped at da to
      // stay a valid premultiplied value.
      const std::uint32_t r = std::min(div255(div255(argb_red(s) * k) * da) + div255(argb_red(d) * inv), da);
      const std::uint32_t g = std::min(div255(div255(argb_green(s) * k) * da) + div255(argb_green(d) * inv), da);
      const std::uint32_t b = std::min(div255(div255(argb_blue(s) * k) * da) + div255(argb_blue(d) * inv), da);
      // Where nothing is drawn the old word is kept as it is, which also covers the lanes past the
      // end.
      const bool lands = (k != 0) & (s != 0);
      blk.d[i] = lands ? make_argb(da, r, g, b) : d;
    }
    blk.store(dst, start);
  }
}

}  // namespace photodoc
