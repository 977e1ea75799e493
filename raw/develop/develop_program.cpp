// The develop program: scene-linear RGB in, one display-referred (or, for
// HDR export, scene-linear) pixel out. Every optional stage is skipped
// entirely at its off value; the display stages work on 0..1 and carry the
// part above 1 around themselves. Rows are evaluated stage by stage over
// arrays so that each stage's loop vectorises.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/fma_clones.h"
#include "platform/worker_pool.h"
#include "raw/image/child_sampler.h"
#include "raw/develop/develop_draw_state.h"
#include "raw/develop/develop_tone_stages.h"
#include "raw/develop/half_pack.h"
#include "raw/develop/develop_uniforms.h"
#include "raw/image/pixel_math.h"
#include "raw/raw_engine.h"

namespace korvi::raw {

namespace {

// Limits of CIELAB chroma for the gray stage: at or below 12 a pixel gets the full reduction, from
// 30 on it is left alone, with a smooth passage between.
constexpr float kDesatGrayC0 = 12.0f, kDesatGrayC1 = 30.0f;

// The preserve curve: monotone, the identity below its knee, flattening
// toward an asymptote that falls from about 4 toward 1.05 as the gain grows.
inline float preserve_curve(float l, float gain) {
  // Gains below 1 count as 1, which gives the highest asymptote, 1.05 * 3.8 = 3.99. At gain 2 the
  // exponent is 1/4, so a is about 1.466 and the knee about 1.117.
  const float g = std::max(gain, 1.0f);
  const float a = 1.05f * fast_pow(3.8f, 1.0f / (g * g));
  const float knee = 0.762f * a;
  const float range = std::max(a - knee, 0.001f);
  if (l < knee) return l;
  const float t = (l - knee) / range;
  // The slope at the knee is 1, so the two parts join without a kink, and the added term stays
  // below `range`. For gain 2 an input of 2 gives t of about 2.53 and a result of about 1.367,
  // under the asymptote of 1.466.
  return knee + range * t / (1.0f + t);
}

// Near black the cube root would become infinitely steep, so a straight line replaces it there.
// Zero maps to 16/116, not to zero, which the inverse has to take off again.
inline float lab_f(float t) { return t >= 0.008856f ? fast_pow(t, 1.0f / 3.0f) : 7.787f * t + 16.0f / 116.0f; }
// The branch is chosen by the cube, because that is the value the forward function tested. For f =
// 16/116 the cube is about 0.0026, so the line is used and gives back exactly the black it came
// from.
inline float lab_f_inverse(float f) {
  const float f3 = f * f * f;
  return f3 >= 0.008856f ? f3 : (f - 16.0f / 116.0f) / 7.787f;
}

// Linear sRGB through CIELAB and back with a* and b* scaled by `scale` (a
// function of L* and C*), L* untouched.
template <typename ScaleOf>
inline void lab_chroma_scale(float& r, float& g, float& b, ScaleOf scale_of) {
  const float cr = std::max(r, 0.0f), cg = std::max(g, 0.0f), cb = std::max(b, 0.0f);
  // Dividing x and z by the white point makes fx, fy and fz agree for a neutral colour. Their
  // differences are then zero, and no scale can tint a gray.
  const float x = (0.4124564f * cr + 0.3575761f * cg + 0.1804375f * cb) / 0.95047f;
  const float y = 0.2126729f * cr + 0.7151522f * cg + 0.0721750f * cb;
  const float z = (0.0193339f * cr + 0.1191920f * cg + 0.9503041f * cb) / 1.08883f;
  const float fx = lab_f(x), fy = lab_f(y), fz = lab_f(z);
  const float s = scale_of(fx, fy, fz);
  // a* and b* are multiples of fx - fy and fy - fz, so scaling these differences scales the chroma
  // at constant hue. fy alone carries L* and goes through unchanged.
  const float fx2 = fy + (fx - fy) * s, fz2 = fy + (fz - fy) * s;
  const float X = lab_f_inverse(fx2) * 0.95047f, Y = lab_f_inverse(fy), Z = lab_f_inverse(fz2) * 1.08883f;
  // A large scale can push a colour outside sRGB, where a channel turns negative. It is cut to
  // zero here, since the stages that follow expect light that is not negative.
  r = std::max(3.2404542f * X - 1.5371385f * Y - 0.4985314f * Z, 0.0f);
  g = std::max(-0.9692660f * X + 1.8760108f * Y + 0.0415560f * Z, 0.0f);
  b = std::max(0.0556434f * X - 0.2040259f * Y + 1.0572252f * Z, 0.0f);
}

using develop_draw::DrawState;
using develop_draw::RowScratch;
using develop_draw::Strip;
using develop_draw::basic_rows;
using develop_draw::display_encode;
using develop_draw::lum;

// The sharpen signal from its centre tap ec, the inner ring a with its mean
// ma and the outer ring's mean mb.
inline void sharpen_combine(const DevelopUniforms& u, float ec, const float a[8], float ma, float mb, float* out_x,
                            float* out_y) {
  // The weights 0.25, 0.45 and 0.30 add up to 1, so a flat area gives zero and only differences
  // from the surroundings remain.
  const float wide = ec - (0.25f * ec + 0.45f * ma + 0.30f * mb);
  const float fine = ec - ma;
  // Compresses strong edges to limit halos: the result stays within 0.04 either way, 0.04 becoming
  // 0.02 and 0.12 becoming 0.03. Raising the detail setting mixes toward the uncompressed signal
  // plus the fine difference.
  const float soft = wide / (1.0f + std::fabs(wide) / 0.04f);
  const float d = mixf(soft, wide + 0.6f * fine, u.uSharpDetail);
  float m = 1.0f;
  if (u.uSharpMasking > 0.001f) {
    const float th = u.uSharpMasking * 0.12f;
    // Taps 0 and 4 lie opposite each other on the horizontal axis, 2 and 6 on the vertical one, so
    // this is a gradient length. At masking 1 sharpening starts at 0.06 and is complete at 0.184.
    // The added 0.004 keeps the two limits apart for tiny settings. A change of the ring order
    // would break this.
    m = smoothstepf(0.5f * th, 1.5f * th + 0.004f, std::sqrt((a[0] - a[4]) * (a[0] - a[4]) + (a[2] - a[6]) * (a[2] - a[6])));
  }
  *out_x = u.uSharpAmount * m * d;
  *out_y = ec;
}

// The sharpen signal at p: a luminance tap of the balanced source (the
// centre value where a tap leaves the picture), an inner and an outer ring;
// read through the sampler, for a scaled draw (sharpen_block reads the tap
// plane of an unscaled one).
void sharpen_signal(const DrawState& st, float px, float py, float* out_x, float* out_y) {
  const DevelopUniforms& u = st.u;
  auto tap = [&](float qx, float qy, float centre) {
    float t[4];
    st.src.sample(qx, qy, t);
    // Alpha falls below 0.999 once a noticeable part of the filter's weight lies outside the
    // picture. Using the centre value then makes that tap add no difference, so the border does
    // not get sharpened as if it were an edge.
    if (t[3] < 0.999f) return centre;
    const float s = lum(std::max(t[0], 0.0f) * u.uWB[0], std::max(t[1], 0.0f) * u.uWB[1], std::max(t[2], 0.0f) * u.uWB[2]);
    return fast_pow(std::max(s, 0.0f), 1.0f / 2.2f);
  };
  // The radius is divided by uSrcPerCanvas to give a distance in output pixels: a radius of 2 at 4
  // source pixels per output pixel puts the inner ring 0.5 pixels out. The floor avoids dividing
  // by zero.
  const float rc = u.uSharpRadius / std::max(u.uSrcPerCanvas, 0.0001f);
  const float dg = 0.70710678f * rc;
  const float ec = tap(px, py, 0.0f);
  const float inner[8][2] = {{rc, 0}, {dg, dg}, {0, rc}, {-dg, dg}, {-rc, 0}, {-dg, -dg}, {0, -rc}, {dg, -dg}};
  float a[8], ma = 0;
  for (int k = 0; k < 8; ++k) {
    a[k] = tap(px + inner[k][0], py + inner[k][1], ec);
    ma += a[k];
  }
  ma /= 8.0f;
  // These are 2cos(22.5°) and 2sin(22.5°) times rc, so the outer ring has twice the inner radius
  // and its taps stand halfway between the directions of the inner ones.
  const float c1 = 1.84775907f * rc, s1 = 0.76536686f * rc;
  const float outer[8][2] = {{c1, s1}, {s1, c1}, {-s1, c1}, {-c1, s1}, {-c1, -s1}, {-s1, -c1}, {s1, -c1}, {c1, -s1}};
  float mb = 0;
  for (const auto& o : outer) mb += tap(px + o[0], py + o[1], ec);
  mb /= 8.0f;
  sharpen_combine(u, ec, a, ma, mb, out_x, out_y);
}

// The taps of the sharpen signal around the origin: the centre, the inner
// ring, the outer ring.
void sharpen_offsets(const DevelopUniforms& u, float dx[17], float dy[17]) {
  // Has to give the same positions as sharpen_signal, or scaled and unscaled draws would sharpen
  // differently. The order counts too: sharpen_block takes index 0 as the centre, 1 to 8 as the
  // inner ring and 9 to 16 as the outer one.
  const float rc = u.uSharpRadius / std::max(u.uSrcPerCanvas, 0.0001f);
  const float dg = 0.70710678f * rc;
  const float c1 = 1.84775907f * rc, s1 = 0.76536686f * rc;
  const float ring[16][2] = {{rc, 0},  {dg, dg},  {0, rc},  {-dg, dg},  {-rc, 0},  {-dg, -dg}, {0, -rc},  {dg, -dg},
                             {c1, s1}, {s1, c1},  {-s1, c1}, {-c1, s1}, {-c1, -s1}, {-s1, -c1}, {s1, -c1}, {c1, -s1}};
  dx[0] = dy[0] = 0.0f;
  for (int k = 0; k < 16; ++k) {
    dx[k + 1] = ring[k][0];
    dy[k + 1] = ring[k][1];
  }
}

// Tied to RowScratch, whose tap array holds 17 x 256 floats and whose helper arrays hold 256 each.
// A larger block would write past their ends.
constexpr int kSharpBlock = 256;

// sharpen_signal for `count` pixels of row py from x0 on, over the tap
// luminance plane: tap by tap across the block, so that each loop
// vectorises; the same operations in the same order, so the same bits.
KORVI_AVX2_CLONES void sharpen_block(const DrawState& st, int x0, int count, float py, float* __restrict taps,
                                     float* __restrict sums, float* __restrict alphas, float* __restrict fracs,
                                     int* __restrict lefts, float* __restrict out_x, float* __restrict out_y) {
  const DevelopUniforms& u = st.u;
  float dx[17], dy[17];
  sharpen_offsets(u, dx, dy);
  const int W = st.tap_width, H = st.tap_height;
  for (int k = 0; k < 17; ++k) {
    float* __restrict t = taps + std::size_t(k) * kSharpBlock;
    // All pixels of the block share py, so the two source rows and the vertical weight tv are
    // worked out once per tap.
    const float fv = (py + dy[k]) - 0.5f;
    const float iv = std::floor(fv);
    const float tv = fv - iv;
    const int ya = int(iv), yb = ya + 1;
    const bool ina = ya >= 0 && ya < H, inb = yb >= 0 && yb < H;
    // Row 0 stands in for a row outside the picture merely to keep the pointer valid. Its samples
    // get no weight, because `ina` or `inb` is false and the block then goes through `edge`.
    const float* ra = st.tap_luminance.get() + std::size_t(ina ? ya : 0) * std::size_t(W);
    const float* rb = st.tap_luminance.get() + std::size_t(inb ? yb : 0) * std::size_t(W);
    // The pass for k = 0 fills this row before the ring passes read it, so the centre has to stay
    // the first tap.
    const float* centre = taps;  // the centre tap is the fallback of the rings
    // Pixels whose four texels all lie in the picture, where every weight
    // counts: no tests, so the loops vectorise (gathers, then the power).
    int lo = count, hi = count;
    if (ina && inb) {
      const float first = std::floor(((float(x0) + 0.5f) + dx[k]) - 0.5f);
      // The first pixel whose left texel is inside, plus one as a margin for rounding. With x0 = 0
      // and an offset of -2.3, pixel 0 has left texel -3, so lo is 4 and that pixel reads texels 1
      // and 2.
      lo = std::clamp(int(first) < 0 ? -int(first) + 1 : 1, 0, count);
      // Counts the offset by its size whatever its sign, which may hand a few inner pixels to the
      // slower path but never overruns the row. With W = 100, x0 = 0 and an offset of 2.3, hi is
      // 94 and pixel 93 reads texels 95 and 96.
      hi = std::clamp(W - 2 - (x0 + int(std::ceil(std::fabs(dx[k])))) - 1, lo, count);
    }
    const float dxk = dx[k];
    for (int i = lo; i < hi; ++i) {
      const float fu = ((float(x0 + i) + 0.5f) + dxk) - 0.5f;
      const float iu = std::floor(fu);
      fracs[i] = fu - iu;
      lefts[i] = int(iu);
    }
    // The left texels nearly always step one by one with the pixels: then
    // they are read as a run rather than gathered.
    const int base = lo < hi ? lefts[lo] - lo : 0;
    // The XOR is zero only for equal numbers, and OR collects any mismatch without leaving the
    // loop early. Rounding can shift a single left texel when an offset is close to a whole
    // number. One such case sends the run to the gathering loop.
    int stray = 0;
    for (int i = lo; i < hi; ++i) stray |= lefts[i] ^ (base + i);
    if (stray == 0) {
      const float* ra0 = ra + base;
      const float* rb0 = rb + base;
      for (int i = lo; i < hi; ++i) {
        const float tu = fracs[i];
        const float w0 = (1 - tu) * (1 - tv), w1 = tu * (1 - tv), w2 = (1 - tu) * tv, w3 = tu * tv;
        alphas[i] = ((w0 + w1) + w2) + w3;
        sums[i] = ((w0 * ra0[i] + w1 * ra0[i + 1]) + w2 * rb0[i]) + w3 * rb0[i + 1];
      }
    } else {
      for (int i = lo; i < hi; ++i) {
        const float tu = fracs[i];
        const int xa = lefts[i];
        const float w0 = (1 - tu) * (1 - tv), w1 = tu * (1 - tv), w2 = (1 - tu) * tv, w3 = tu * tv;
        alphas[i] = ((w0 + w1) + w2) + w3;
        sums[i] = ((w0 * ra[xa] + w1 * ra[xa + 1]) + w2 * rb[xa]) + w3 * rb[xa + 1];
      }
    }
    if (k == 0)
      for (int i = lo; i < hi; ++i) {
        const float p = fast_pow(std::max(sums[i], 0.0f), 1.0f / 2.2f);
        t[i] = alphas[i] < 0.999f ? 0.0f : p;
      }
    else
      for (int i = lo; i < hi; ++i) {
        const float p = fast_pow(std::max(sums[i], 0.0f), 1.0f / 2.2f);
        t[i] = alphas[i] < 0.999f ? centre[i] : p;
      }
    // The rest, each texel tested.
    auto edge = [&](int i) {
      const float fu = ((float(x0 + i) + 0.5f) + dx[k]) - 0.5f;
      const float iu = std::floor(fu);
      const float tu = fu - iu;
      const int xa = int(iu), xb = xa + 1;
      const bool inl = xa >= 0 && xa < W, inr = xb >= 0 && xb < W;
      // Texels outside are read from column 0, so each index is valid, and the in0 to in3 flags
      // then leave them out of both the sum and alpha.
      const int ca = inl ? xa : 0, cb = inr ? xb : 0;
      const float w0 = (1 - tu) * (1 - tv), w1 = tu * (1 - tv), w2 = (1 - tu) * tv, w3 = tu * tv;
      const bool in0 = inl && ina, in1 = inr && ina, in2 = inl && inb, in3 = inr && inb;
      float alpha = 0.0f, s = 0.0f;
      alpha += in0 ? w0 : 0.0f;
      s += in0 ? w0 * ra[ca] : 0.0f;
      alpha += in1 ? w1 : 0.0f;
      s += in1 ? w1 * ra[cb] : 0.0f;
      alpha += in2 ? w2 : 0.0f;
      s += in2 ? w2 * rb[ca] : 0.0f;
      alpha += in3 ? w3 : 0.0f;
      s += in3 ? w3 * rb[cb] : 0.0f;
      const float p = fast_pow(std::max(s, 0.0f), 1.0f / 2.2f);
      // A tap half a texel beyond the left border keeps only half its weight, so alpha is 0.5 and
      // the centre is used. The centre tap has nothing to fall back on and becomes 0.
      t[i] = alpha < 0.999f ? (k == 0 ? 0.0f : centre[i]) : p;
    };
    // lo <= hi <= count holds in every case, so these two loops and the run above cover each pixel
    // once. When one of the rows is outside, lo and hi both equal count and the first loop does
    // the whole block.
    for (int i = 0; i < lo; ++i) edge(i);
    for (int i = hi; i < count; ++i) edge(i);
  }
  for (int i = 0; i < count; ++i) {
    float a[8], ma = 0, mb = 0;
    for (int k = 0; k < 8; ++k) {
      a[k] = taps[std::size_t(k + 1) * kSharpBlock + i];
      ma += a[k];
    }
    ma /= 8.0f;
    for (int k = 9; k < 17; ++k) mb += taps[std::size_t(k) * kSharpBlock + i];
    mb /= 8.0f;
    sharpen_combine(u, taps[i], a, ma, mb, &out_x[i], &out_y[i]);
  }
}

// Zone weights of the colour wheels at value v: dark, shadow, light.
inline void wheel_weights(const DevelopUniforms& u, float v, float* wd, float* ws, float* wl) {
  const float f = 0.06f;
  // Each zone ends around twice its range value. A dark range of 0.15 fades out between 0.24 and
  // 0.36, and a light range of 0.15 fades in between 0.64 and 0.76. Shadow gets what the two
  // leave, and the floor of 0 is needed where they overlap: with both at 0.45 they add up to 2 in
  // the middle.
  const float rd = clampf(u.uCWRange[0], 0.05f, 0.45f), rl = clampf(u.uCWRange[2], 0.05f, 0.45f);
  *wd = 1.0f - smoothstepf(2.0f * rd - f, 2.0f * rd + f, v);
  *wl = smoothstepf(1.0f - 2.0f * rl - f, 1.0f - 2.0f * rl + f, v);
  *ws = std::max(0.0f, 1.0f - *wd - *wl);
}

void colour_wheels(const DevelopUniforms& u, float e[3]) {
  float x[3], over[3];
  for (int c = 0; c < 3; ++c) {
    x[c] = clampf(e[c], 0.0f, 1.0f);
    over[c] = std::max(e[c] - x[c], 0.0f);
  }
  // Offsets of the wheels in the order dark, shadow, light, global.
  float o[4][3];
  for (int i = 0; i < 4; ++i) {
    const float l = 0.25f * clampf(u.uCWLuma[i], -2.0f, 2.0f);
    const float px = clampf(u.uCWX[i], -1.0f, 1.0f), py = clampf(u.uCWY[i], -1.0f, 1.0f);
    // Projects the wheel position onto three axes 120 degrees apart, red pointing up. The three
    // shares cancel out, so the position alone tints without moving the channel mean: py = 1 gives
    // red +0.25 and green and blue -0.125 each.
    o[i][0] = l + 0.25f * (px * 0.0f + py * 1.0f);
    o[i][1] = l + 0.25f * (px * -0.8660254037844387f + py * -0.5f);
    o[i][2] = l + 0.25f * (px * 0.8660254037844387f + py * -0.5f);
  }
  float t[3];
  for (int c = 0; c < 3; ++c) {
    float wd, ws, wl;
    wheel_weights(u, x[c], &wd, &ws, &wl);
    // The zones are weighed by each channel's own value here, whereas the saturation below uses
    // one luma for the pixel. One colour can therefore have its red in the light zone and its blue
    // in the dark one.
    t[c] = std::max(x[c] + o[3][c] + o[0][c] * wd + o[1][c] * ws + o[2][c] * wl, 0.0f);
  }
  const float L = t[0] * 0.30f + t[1] * 0.59f + t[2] * 0.11f;
  float wd, ws, wl;
  wheel_weights(u, clampf(L, 0.0f, 1.0f), &wd, &ws, &wl);
  // Adds up the weighted departures from 1, so wheels with saturation 1 give exactly 1 however the
  // zones overlap.
  const float s = 1.0f + (clampf(u.uCWSat[0], 0.0f, 4.0f) - 1.0f) * wd + (clampf(u.uCWSat[1], 0.0f, 4.0f) - 1.0f) * ws +
                  (clampf(u.uCWSat[2], 0.0f, 4.0f) - 1.0f) * wl;
  float oc[3];
  for (int c = 0; c < 3; ++c) oc[c] = std::max(L + (t[c] - L) * std::max(0.0f, s), 0.0f);
  const float sm = clampf(u.uCWSat[3], 0.0f, 4.0f);
  const float lm = oc[0] * 0.30f + oc[1] * 0.59f + oc[2] * 0.11f;
  float m[3];
  for (int c = 0; c < 3; ++c) m[c] = std::max(lm + (oc[c] - lm) * sm, 0.0f);
  // More saturation never adds linear light.
  const float y0 = lum(srgb_decode_open(t[0]), srgb_decode_open(t[1]), srgb_decode_open(t[2]));
  const float lin[3] = {srgb_decode_open(m[0]), srgb_decode_open(m[1]), srgb_decode_open(m[2])};
  const float y1 = lum(lin[0], lin[1], lin[2]);
  // Scales the saturated colour back to the linear luminance y0 it had before both saturation
  // steps. Nearly black results skip this, as dividing by so small a y1 would blow them up.
  if (y1 > 0.000001f)
    for (int c = 0; c < 3; ++c) m[c] = srgb_encode_open(lin[c] * (y0 / y1));
  for (int c = 0; c < 3; ++c) e[c] = std::max(m[c], 0.0f) + over[c];
}

// The HSL curves over the row arrays, stage by stage so that the
// conversions vectorise: hue, saturation and lightness of the clamped
// colour; each curve read at its axis; the gains applied and the colour
// rebuilt, the part above 1 carried around. A channel whose marker is set
// keeps its value.
KORVI_AVX2_CLONES void hsl_curves_rows(const DrawState& st, int n, float* __restrict R, float* __restrict G, float* __restrict B,
                     const float* __restrict PR, const float* __restrict PG, const float* __restrict PB,
                     std::vector<float>& scratch) {
  // Room for nine arrays of n values: hue, saturation, lightness and six curve readings. The
  // resize must come before the pointers below are taken, because it can move the storage.
  if (scratch.size() < std::size_t(n) * 9) scratch.resize(std::size_t(n) * 9);
  float* __restrict H = scratch.data();
  float* __restrict S = H + n;
  float* __restrict L = S + n;
  float* const K[6] = {L + n, L + 2 * n, L + 3 * n, L + 4 * n, L + 5 * n, L + 6 * n};
  for (int i = 0; i < n; ++i) {
    const float x0 = clampf(R[i], 0.0f, 1.0f), x1 = clampf(G[i], 0.0f, 1.0f), x2 = clampf(B[i], 0.0f, 1.0f);
    const float hi = std::max(x0, std::max(x1, x2)), lo = std::min(x0, std::min(x1, x2));
    const float l = (hi + lo) * 0.5f;
    const float d = hi - lo;
    const float sat = d / (l > 0.5f ? std::max(2.0f - hi - lo, 0.000001f) : std::max(hi + lo, 0.000001f));
    // All three sector formulas are evaluated for every pixel to keep the loop free of branches.
    // For a gray d is 0 and the quotients are not finite, which does no harm because `chromatic`
    // discards them. Adding 6 when green is below blue keeps the hue from going negative.
    const float hr = (x1 - x2) / d + (x1 < x2 ? 6.0f : 0.0f);
    const float hg = (x2 - x0) / d + 2.0f;
    const float hb = (x0 - x1) / d + 4.0f;
    const float h = (hi == x0 ? hr : (hi == x1 ? hg : hb)) / 6.0f;
    const bool chromatic = d > 0.000001f;
    H[i] = chromatic ? h : 0.0f;
    S[i] = chromatic ? sat : 0.0f;
    L[i] = l;
  }
  const Strip& strip = st.hsl;
  const int last = strip.width - 1;
  // Strip::at for a value clamped to 0..1, where truncation is the floor.
  auto lookup = [&](const float* __restrict v, int r, float* __restrict out) {
    const float* row = strip.values.data() + std::size_t(r) * std::size_t(strip.width);
    for (int i = 0; i < n; ++i) {
      // Adding and taking off 0.5 looks idle, but it repeats the arithmetic of Strip::at and
      // thereby its rounding. The factor 1023 addresses a strip of 1024 texels.
      const float u = (clampf(v[i], 0.0f, 1.0f) * 1023.0f + 0.5f) - 0.5f;
      const int iu = int(u);
      const float t = u - float(iu);
      const int i0 = std::clamp(iu, 0, last), i1 = std::clamp(iu + 1, 0, last);
      out[i] = row[i0] + (row[i1] - row[i0]) * t;
    }
  };
  // Rows 0 to 2 are read by hue, row 3 by lightness and rows 4 and 5 by saturation, so the strip
  // must have at least six rows. Nothing here checks that.
  lookup(H, 0, K[0]);
  lookup(H, 1, K[1]);
  lookup(H, 2, K[2]);
  lookup(L, 3, K[3]);
  lookup(S, 4, K[4]);
  lookup(S, 5, K[5]);
  auto channel = [](float p, float q, float t) {
    const float u = fractf(t);
    const float rise = p + (q - p) * 6.0f * u, fall = p + (q - p) * (2.0f / 3.0f - u) * 6.0f;
    return u < 1.0f / 6.0f ? rise : (u < 0.5f ? q : (u < 2.0f / 3.0f ? fall : p));
  };
  for (int i = 0; i < n; ++i) {
    // A curve value of 0.5 is neutral: three of them give 0.125, which the factor 8 brings to 1,
    // and two give 0.25, which the factor 4 brings to 1.
    const float s_gain = K[1][i] * K[3][i] * K[4][i] * 8.0f;
    const float l_gain = K[2][i] * K[5][i] * 4.0f;
    // Covers a quarter turn either way, as curve values 0 and 1 give -0.25 and +0.25. The 1 added
    // on the next line keeps the argument of fractf positive.
    const float shift = (K[0][i] - 0.5f) * 0.5f;
    const float hh = fractf(H[i] + shift + 1.0f);
    const float ss = clampf(S[i] * s_gain, 0.0f, 1.0f);
    const float ll = clampf(L[i] * l_gain, 0.0f, 1.0f);
    const float q = ll < 0.5f ? ll * (1.0f + ss) : ll + ss - ll * ss;
    const float p = 2.0f * ll - q;
    const bool grey = ss <= 0.000001f;
    const float o0 = grey ? ll : channel(p, q, hh + 1.0f / 3.0f);
    const float o1 = grey ? ll : channel(p, q, hh);
    const float o2 = grey ? ll : channel(p, q, hh - 1.0f / 3.0f);
    const float r = R[i], g = G[i], b = B[i];
    const float nr = clampf(o0, 0.0f, 1.0f) + std::max(r - clampf(r, 0.0f, 1.0f), 0.0f);
    const float ng = clampf(o1, 0.0f, 1.0f) + std::max(g - clampf(g, 0.0f, 1.0f), 0.0f);
    const float nb = clampf(o2, 0.0f, 1.0f) + std::max(b - clampf(b, 0.0f, 1.0f), 0.0f);
    R[i] = PR[i] == 0.0f ? nr : r;
    G[i] = PG[i] == 0.0f ? ng : g;
    B[i] = PB[i] == 0.0f ? nb : b;
  }
}

void cmyk_separation(const DevelopUniforms& u, float e[3]) {
  const float c0 = 1.0f - clampf(e[0], 0.0f, 1.0f), m0 = 1.0f - clampf(e[1], 0.0f, 1.0f),
              y0 = 1.0f - clampf(e[2], 0.0f, 1.0f);
  // The ink that all three colours share is the gray part, from which the black plate is made.
  const float kin = std::min(c0, std::min(m0, y0));
  // No black below uKStart, then a power curve up to uKMax. With start 0.4, gamma 1 and maximum
  // 0.9, a shared ink of 0.7 gives 0.45. The colour plates are not reduced in return, so black
  // prints on top of them.
  const float k = u.uKMax * fast_pow(clampf((kin - u.uKStart) / std::max(1.0f - u.uKStart, 0.001f), 0.0f, 1.0f),
                                     std::max(u.uKGamma, 0.05f));
  static constexpr float kCyan[3] = {0.004f, 0.620f, 0.859f}, kMagenta[3] = {0.925f, 0.060f, 0.549f},
                         kYellow[3] = {1.000f, 0.929f, 0.004f}, kBlack[3] = {0.500f, 0.500f, 0.505f};
  float plate[4][3];
  const float coverage[4] = {c0, m0, 0.9f * y0, k};
  const float* inks[4] = {kCyan, kMagenta, kYellow, kBlack};
  const float density[4] = {u.uInkC, u.uInkM, u.uInkY, u.uInkK};
  for (int p = 0; p < 4; ++p)
    for (int c = 0; c < 3; ++c) {
      // Blends from bare paper, 1, to the light the full ink lets through. Full cyan leaves 0.004
      // of the red. The smallest factor is that 0.004, so the power below always has a positive
      // base.
      float t = 1.0f + (inks[p][c] - 1.0f) * coverage[p];
      if (density[p] != 1.0f) t = fast_pow(t, density[p]);
      plate[p][c] = t;
    }
  // Modes 1 to 4 show one plate, 5 cyan with magenta, 6 the three colours without black, and any
  // other value the full print. Plates multiply because each one filters the light the others let
  // through.
  const int debug = int(u.uCMYKDebug + 0.5f);
  for (int c = 0; c < 3; ++c) {
    switch (debug) {
      case 1: case 2: case 3: case 4: e[c] = plate[debug - 1][c]; break;
      case 5: e[c] = plate[0][c] * plate[1][c]; break;
      case 6: e[c] = plate[0][c] * plate[1][c] * plate[2][c]; break;
      default: e[c] = plate[0][c] * plate[1][c] * plate[2][c] * plate[3][c]; break;
    }
  }
}

// Inlining is forced so that the body is compiled as part of lookup_table_rows, with the
// instruction set of each of its clones.
[[gnu::always_inline]] inline void lookup_table(const DrawState& st, float e[3]) {
  const DevelopUniforms& u = st.u;
  const int n = st.lut_n;
  float x[3];
  for (int c = 0; c < 3; ++c) {
    if (u.uLUTDomain > 2.5f) {
      const float lin = fast_pow(std::max(e[c], 0.0f), 2.2f);
      // Logarithmic above the threshold, straight below it, where the logarithm would fall toward
      // minus infinity. Linear 1 lands at 9.72 / 17.52, about 0.555, which leaves room in the
      // table for highlights above 1.
      x[c] = lin >= 0.0078125f ? (fast_log2(std::max(lin, 1e-10f)) + 9.72f) / 17.52f
                               : 10.5402377416545f * lin + 0.0729055341958355f;
      x[c] = clampf(x[c], 0.0f, 1.0f);
    } else {
      x[c] = clampf(e[c], 0.0f, 1.0f);
      if (u.uLUTDomain > 1.5f) {
        const float lin = fast_pow(x[c], 2.2f);
        // 0.30103 turns the base-2 logarithm into base 10, so each tenfold step takes 300 of 1023
        // codes: linear 1 sits at 685 and linear 0.1 at 385. The floor of 0.00001 keeps zero away
        // from the logarithm.
        x[c] = clampf((685.0f + 300.0f * 0.30102999566f * fast_log2(std::max(lin, 0.00001f))) / 1023.0f, 0.0f, 1.0f);
      } else if (u.uLUTDomain > 0.5f) {
        x[c] = fast_pow(x[c], 2.2f);
      }
    }
  }
  int i0[3], i1[3];
  float f[3];
  for (int c = 0; c < 3; ++c) {
    const float pos = x[c] * float(n - 1);
    const float fl = std::floor(pos);
    i0[c] = std::clamp(int(fl), 0, n - 1);
    // At the top of the range both indices name the last node and the fraction is 0. For n = 33, x
    // = 1 gives position 32 and a neighbour of 32, not 33.
    i1[c] = std::min(i0[c] + 1, n - 1);
    f[c] = pos - fl;
  }
  const float* nodes = st.lut_nodes->data();
  auto node = [&](int r, int g, int b, float out[3]) {
    const float* p = nodes + ((std::size_t(g) * std::size_t(n) + std::size_t(b)) * std::size_t(n) + std::size_t(r)) * 3;
    for (int k = 0; k < 3; ++k) out[k] = p[k];
  };
  float c000[3], c111[3], ca[3], cb[3];
  node(i0[0], i0[1], i0[2], c000);
  node(i1[0], i1[1], i1[2], c111);
  const float fr = f[0], fg = f[1], fb = f[2];
  float y[3];
  // Tetrahedral interpolation; in a corner name the digits are R, G, B.
  if (fr > fg && fg > fb) {
    // Walks from c000 to c111, stepping along the axis with the largest fraction first. Fractions
    // 0.6, 0.3 and 0.1 weigh c000, c100, c110 and c111 by 0.4, 0.3, 0.2 and 0.1. The other
    // branches are the other five orders of the axes.
    node(i1[0], i0[1], i0[2], ca);  // c100
    node(i1[0], i1[1], i0[2], cb);  // c110
    for (int k = 0; k < 3; ++k) y[k] = c000[k] + (ca[k] - c000[k]) * fr + (cb[k] - ca[k]) * fg + (c111[k] - cb[k]) * fb;
  } else if (fr > fb && fb >= fg) {
    node(i1[0], i0[1], i0[2], ca);  // c100
    node(i1[0], i0[1], i1[2], cb);  // c101
    for (int k = 0; k < 3; ++k) y[k] = c000[k] + (ca[k] - c000[k]) * fr + (c111[k] - cb[k]) * fg + (cb[k] - ca[k]) * fb;
  } else if (fr > fg) {
    node(i0[0], i0[1], i1[2], ca);  // c001
    node(i1[0], i0[1], i1[2], cb);  // c101
    for (int k = 0; k < 3; ++k) y[k] = c000[k] + (cb[k] - ca[k]) * fr + (c111[k] - cb[k]) * fg + (ca[k] - c000[k]) * fb;
  } else if (fb > fg) {
    node(i0[0], i0[1], i1[2], ca);  // c001
    node(i0[0], i1[1], i1[2], cb);  // c011
    for (int k = 0; k < 3; ++k) y[k] = c000[k] + (c111[k] - cb[k]) * fr + (cb[k] - ca[k]) * fg + (ca[k] - c000[k]) * fb;
  } else if (fb > fr) {
    node(i0[0], i1[1], i0[2], ca);  // c010
    node(i0[0], i1[1], i1[2], cb);  // c011
    for (int k = 0; k < 3; ++k) y[k] = c000[k] + (c111[k] - cb[k]) * fr + (ca[k] - c000[k]) * fg + (cb[k] - ca[k]) * fb;
  } else {
    // Equal fractions end up here too. The terms then reduce to c000 + (c111 - c000) * f, so on
    // the gray diagonal only the two diagonal nodes count.
    node(i0[0], i1[1], i0[2], ca);  // c010
    node(i1[0], i1[1], i0[2], cb);  // c110
    for (int k = 0; k < 3; ++k) y[k] = c000[k] + (cb[k] - ca[k]) * fr + (ca[k] - c000[k]) * fg + (c111[k] - cb[k]) * fb;
  }
  for (int c = 0; c < 3; ++c) {
    if (u.uLUTDomain > 2.5f) {
      // In this domain the table's output is taken as it is, merely clamped. The two domains below
      // have theirs converted back by the inverse of their input curve, and the plain domain
      // passes it on without a clamp.
      e[c] = clampf(y[c], 0.0f, 1.0f);
    } else if (u.uLUTDomain > 1.5f) {
      const float lin = fast_exp2(((clampf(y[c], 0.0f, 1.0f) * 1023.0f - 685.0f) / 300.0f) * 3.32192809489f);
      e[c] = fast_pow(clampf(lin, 0.0f, 1.0f), 1.0f / 2.2f);
    } else if (u.uLUTDomain > 0.5f) {
      e[c] = fast_pow(clampf(y[c], 0.0f, 1.0f), 1.0f / 2.2f);
    } else {
      e[c] = y[c];
    }
  }
}

// The table over the row arrays.
KORVI_AVX2_CLONES void lookup_table_rows(const DrawState& st, int n, float* __restrict R, float* __restrict G,
                                         float* __restrict B) {
  for (int i = 0; i < n; ++i) {
    float e[3] = {R[i], G[i], B[i]};
    lookup_table(st, e);
    R[i] = e[0];
    G[i] = e[1];
    B[i] = e[2];
  }
}

void vignette(const DevelopUniforms& u, float px, float py, float e[3]) {
  // Maps the output pixel into picture coordinates with the same matrix rows the grain uses. The
  // vignette thus stays fixed to the picture however it is placed in the output.
  const float ix = u.uGrainIX[0] * px + u.uGrainIX[1] * py + u.uGrainIX[2];
  const float iy = u.uGrainIY[0] * px + u.uGrainIY[1] * py + u.uGrainIY[2];
  const float nx = ix / std::max(u.uSrcSize[0], 1.0f), ny = iy / std::max(u.uSrcSize[1], 1.0f);
  const float l = u.uVigFrame[0], t = u.uVigFrame[1], r = u.uVigFrame[2], b = u.uVigFrame[3];
  const float hx = std::max((r - l) / 2.0f, 0.0001f), hy = std::max((b - t) / 2.0f, 0.0001f);
  const float ux = (nx - (l + hx)) / hx, uy = (ny - (t + hy)) / hy;
  const float fx = std::max(u.uSrcSize[0] * (r - l), 1.0f), fy = std::max(u.uSrcSize[1] * (b - t), 1.0f);
  const float fm = std::max(fx, fy);
  const float round = clampf(u.uVigRoundness, 0.0f, 1.0f);
  // Roundness 1 scales each axis by its share of the longer side, which turns the ellipse into a
  // circle: a frame of 3000 x 2000 gets sx = 1 and sy = 0.667. Negative values instead raise the
  // exponent n from 2 toward 8, which squares the shape off.
  const float sx = mixf(1.0f, fx / fm, round), sy = mixf(1.0f, fy / fm, round);
  const float n = mixf(2.0f, 8.0f, clampf(-u.uVigRoundness, 0.0f, 1.0f));
  const float d = fast_pow(fast_pow(std::fabs(ux * sx), n) + fast_pow(std::fabs(uy * sy), n), 1.0f / n);
  // The distance at a corner of the frame. Dividing by it puts dn = 1 at the corners for any
  // shape, so midpoint and feather keep their meaning. With roundness 0 the middle of an edge is
  // at about 0.707.
  const float dc = std::max(fast_pow(fast_pow(std::fabs(sx), n) + fast_pow(std::fabs(sy), n), 1.0f / n), 0.0001f);
  const float dn = d / dc;
  const float r0 = mixf(0.25f, 1.0f, clampf(u.uVigMidpoint, 0.0f, 1.0f));
  const float hw = std::max(mixf(0.03f, 0.9f, clampf(u.uVigFeather, 0.0f, 1.0f)), 0.02f);
  const float m = smoothstepf(r0 - hw, r0 + hw, dn);
  float lin[3] = {srgb_decode_open(e[0]), srgb_decode_open(e[1]), srgb_decode_open(e[2])};
  if (u.uVigAmount < 0.0f) {
    const float l_ = clampf(lum(std::max(lin[0], 0.0f), std::max(lin[1], 0.0f), std::max(lin[2], 0.0f)), 0.0f, 4.0f);
    // Holds back the darkening where the pixel is bright: with uVigHighlights at 1, a luminance of
    // 1 or more is not darkened at all.
    const float keep = u.uVigHighlights * smoothstepf(0.35f, 1.0f, l_);
    for (float& v : lin) v = v * (1.0f + u.uVigAmount * m * (1.0f - keep));
  } else {
    // The target is white or the channel's own value if that is higher, so brightening cannot pull
    // headroom down.
    for (float& v : lin) v = mixf(v, std::max(v, 1.0f), u.uVigAmount * m);
  }
  for (int c = 0; c < 3; ++c) e[c] = srgb_encode_open(std::max(lin[c], 0.0f));
}

// The headroom markers of one channel: at or above 1.0 (the display
// stages keep such values) and above 1.0001 (the tone curve's).
KORVI_AVX2_CLONES void headroom_markers(int n, const float* __restrict C, float* __restrict P, float* __restrict Q) {
  for (int i = 0; i < n; ++i) {
    // A channel at exactly 1.0 sets P but not Q. The curve can therefore still move display white,
    // while the other looks leave it as it is.
    P[i] = C[i] >= 1.0f ? 1.0f : 0.0f;
    Q[i] = C[i] >= 1.0001f ? 1.0f : 0.0f;
  }
}

// 0..1 for the values of one channel the marker leaves to the looks.
KORVI_AVX2_CLONES void clamp_unmarked(int n, float* __restrict C, const float* __restrict P) {
  for (int i = 0; i < n; ++i) {
    const float c = clampf(C[i], 0.0f, 1.0f);
    C[i] = P[i] == 0.0f ? c : C[i];
  }
}

// Density and smart density over the row arrays: darker colours get more
// saturation, the smart part only where they are not already vivid.
template <bool kSmart>
[[gnu::always_inline]] inline void density_stage(float density, float smart, int n, float* __restrict R,
                                                 float* __restrict G, float* __restrict B) {
  for (int i = 0; i < n; ++i) {
    float l = lum(std::max(R[i], 0.0f), std::max(G[i], 0.0f), std::max(B[i], 0.0f));
    // Full effect up to a luminance of 0.45, none from 0.95 on. In the full range a density of 0.5
    // makes d = 1.5, which moves each channel half as far again from the luminance.
    float dark = 1.0f - smoothstepf(0.45f, 0.95f, l);
    const float d = 1.0f + density * dark;
    float r = mixf(l, R[i], d), g = mixf(l, G[i], d), b = mixf(l, B[i], d);
    l = lum(std::max(r, 0.0f), std::max(g, 0.0f), std::max(b, 0.0f));
    dark = 1.0f - smoothstepf(0.45f, 0.95f, l);
    float head = 1.0f;
    if constexpr (kSmart) {
      const float hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
      const float chroma = clampf((hi - lo) / std::max(hi, 0.0001f), 0.0f, 1.0f);
      // Fades the smart part by how vivid the pixel has become after the first mix: full up to a
      // chroma of 0.45, nothing from 0.95 on.
      head = smoothstepf(0.05f, 0.55f, 1.0f - chroma);
    }
    const float ds = 1.0f + smart * dark * head;
    R[i] = mixf(l, r, ds);
    G[i] = mixf(l, g, ds);
    B[i] = mixf(l, b, ds);
  }
}

KORVI_AVX2_CLONES void density_rows(const DevelopUniforms& u, int n, float* __restrict R, float* __restrict G,
                                    float* __restrict B) {
  if (u.uDensitySmart > 0.0f) density_stage<true>(u.uDensity, u.uDensitySmart, n, R, G, B);
  else density_stage<false>(u.uDensity, u.uDensitySmart, n, R, G, B);
}

KORVI_AVX2_CLONES void develop_row(const DrawState& st, int y, int x0, int x1, std::uint16_t* out, RowScratch& s) {
  // A local copy: the row arrays cannot alias it, so loops keep it in registers.
  const DevelopUniforms u = st.u;
  const int n = x1 - x0;
  s.size(n);
  float* __restrict R = s.r.data();
  float* __restrict G = s.g.data();
  float* __restrict B = s.b.data();
  const float py = float(y) + 0.5f;

  // 1. Source.
  const HeskImage* img = st.src.image();
  if (st.src.identity() && img && y >= 0 && y < img->height()) {
    const std::uint16_t* row = img->row(y);
    // The part of the row that lies inside the picture. For x0 = -2, n = 10 and a width of 5 this
    // is 2 up to 7, so pixels 0, 1, 7, 8 and 9 go through the sampler. Without overlap in0 equals
    // in1 and the sampler does them all.
    const int in0 = std::clamp(0 - x0, 0, n), in1 = std::clamp(img->width() - x0, in0, n);
    for (int i = 0; i < n; ++i) {
      if (i == in0) i = in1;  // outside the picture only
      if (i >= n) break;
      float t[4];
      st.src.sample(float(x0 + i) + 0.5f, py, t);
      R[i] = std::max(t[0], 0.0f);
      G[i] = std::max(t[1], 0.0f);
      B[i] = std::max(t[2], 0.0f);
    }
    unpack_rgb_halves(in1 - in0, row + std::size_t(x0 + in0) * 4, R + in0, G + in0, B + in0);
  } else {
    for (int i = 0; i < n; ++i) {
      float t[4];
      st.src.sample(float(x0 + i) + 0.5f, py, t);
      R[i] = std::max(t[0], 0.0f);
      G[i] = std::max(t[1], 0.0f);
      B[i] = std::max(t[2], 0.0f);
    }
  }

  // 2-6. White balance, exposure, shadows, contrast, saturation.
  const float gain = std::exp2(u.uExposure);
  // The shadow range follows a darkening exposure but not a brightening one: at -1 stop the gain
  // is 0.5 and the top 0.15, from 0 upward it stays 0.30.
  const float shadow_top = 0.30f * std::min(gain, 1.0f);
  const float k = std::exp2(u.uContrast);
  float* __restrict WR = s.wr.data();
  float* __restrict WG = s.wg.data();
  float* __restrict WB = s.wb.data();
  float* __restrict SL = s.src_lum.data();
  // Only the preserve stages read the balanced colour.
  const bool keep = u.uPreserveHighlights > 0.5f || u.uPreserveColors > 0.5f;
  basic_rows(u, keep, n, gain, shadow_top, k, R, G, B, WR, WG, WB, SL);

  // 7. Lab saturation, L* untouched.
  if (std::fabs(u.uSatLab) > 0.001f) {
    for (int i = 0; i < n; ++i)
      lab_chroma_scale(R[i], G[i], B[i], [&](float, float fy, float) {
        // L* from fy, brought to 0..1. The effect is full up to 0.45 and gone at 0.95, so bright
        // tones keep their saturation.
        const float L = clampf((116.0f * fy - 16.0f) / 100.0f, 0.0f, 1.0f);
        return 1.0f + u.uSatLab * (1.0f - smoothstepf(0.45f, 0.95f, L));
      });
  }
  // 8. Desat gray: chroma out of nearly neutral pixels.
  if (u.uDesatGray > 0.001f) {
    for (int i = 0; i < n; ++i)
      lab_chroma_scale(R[i], G[i], B[i], [&](float fx, float fy, float fz) {
        const float a = 500.0f * (fx - fy), bb = 200.0f * (fy - fz);
        const float chroma = std::sqrt(a * a + bb * bb);
        return 1.0f - u.uDesatGray * (1.0f - smoothstepf(kDesatGrayC0, kDesatGrayC1, chroma));
      });
  }
  // 9-10. Density and smart density; at their off values the mixes give
  // back their inputs.
  if (u.uDensity != 0.0f || u.uDensitySmart != 0.0f) density_rows(u, n, R, G, B);
  // 11. Preserve highlights: a ceiling on each pixel's total gain.
  const bool has_mask = u.uHasMask > 0.5f && st.mask.present();
  if (u.uPreserveHighlights > 0.5f) {
    for (int i = 0; i < n; ++i) {
      const float r = std::max(R[i], 0.0f), g = std::max(G[i], 0.0f), b = std::max(B[i], 0.0f);
      R[i] = r;
      G[i] = g;
      B[i] = b;
      const float L = lum(r, g, b);
      // The gain from the balanced source to this point, whatever mix of earlier stages caused it.
      const float G_ = L / std::max(SL[i], 0.000001f);
      // Pixels no brighter than their source are left alone. Written as a negation so that a gain
      // that is not a number is skipped as well.
      if (!(G_ > 1.0f && L > 0.000001f)) continue;
      float base = L;
      if (has_mask) {
        float m[4];
        st.mask.sample(float(x0 + i) + 0.5f, py, m);
        // The mask's first channel, raised by the pixel's gain, replaces the pixel's own luminance
        // as input of the curve. The limits of a quarter to four times L keep a mask value far
        // from the pixel from taking over.
        base = clampf(std::max(m[0], 0.00001f) * G_, 0.25f * L, 4.0f * L);
      }
      // The first pass compresses the base, the ratio L / base puts the pixel's difference from it
      // back, and the second pass limits the sum. Without a mask the ratio is 1 and the curve
      // simply runs twice: at gain 2 a luminance of 2 becomes 1.367 and then about 1.263.
      const float out_l = preserve_curve(preserve_curve(base, G_) * (L / std::max(base, 0.000001f)), G_);
      const float f = out_l / L;
      // One factor for all three channels keeps their ratios, and with them the hue.
      R[i] = r * f;
      G[i] = g * f;
      B[i] = b * f;
    }
  }
  // 12. Preserve colours: a ceiling per channel.
  if (u.uPreserveColors > 0.5f) {
    for (int i = 0; i < n; ++i) {
      float cc[3] = {std::max(R[i], 0.0f), std::max(G[i], 0.0f), std::max(B[i], 0.0f)};
      const float cw[3] = {WR[i], WG[i], WB[i]};
      float g3[3], base[3];
      for (int c = 0; c < 3; ++c) {
        // Each channel gets its own gain and so its own ceiling. A channel that was raised more is
        // compressed more, which moves a blown colour's channels closer together.
        g3[c] = std::max(cc[c] / std::max(cw[c], 0.000001f), 1.0f);
        base[c] = cc[c];
      }
      const float l2 = lum(cc[0], cc[1], cc[2]);
      if (has_mask && l2 > 0.000001f) {
        float m[4];
        st.mask.sample(float(x0 + i) + 0.5f, py, m);
        const float gl = std::max(l2 / std::max(SL[i], 0.000001f), 1.0f);
        const float bl = clampf(std::max(m[0], 0.00001f) * gl, 0.25f * l2, 4.0f * l2);
        // Scales the channels by the same mask-to-pixel ratio, then limits each to a quarter to
        // four times itself, as the luminance stage does.
        for (int c = 0; c < 3; ++c) base[c] = clampf(cc[c] * (bl / l2), 0.25f * cc[c], 4.0f * cc[c]);
      }
      float o[3];
      for (int c = 0; c < 3; ++c)
        o[c] = preserve_curve(preserve_curve(base[c], g3[c]) * (cc[c] / std::max(base[c], 0.000001f)), g3[c]);
      R[i] = o[0];
      G[i] = o[1];
      B[i] = o[2];
    }
  }
  // 13. Print layer.
  float* __restrict PL = s.print.data();
  const bool print = u.uPrintSim > 0.5f;
  if (print) {
    for (int i = 0; i < n; ++i) {
      const float Y = lum(std::max(R[i], 0.0f), std::max(G[i], 0.0f), std::max(B[i], 0.0f));
      const float fy = Y > 0.008856f ? fast_pow(Y, 1.0f / 3.0f) : 7.787f * Y + 16.0f / 116.0f;
      const float ls = clampf((116.0f * fy - 16.0f) / 100.0f, 0.0f, 1.0f);
      // Taken here, on scene luminance before the display transfer, and used much later as the
      // blend layer of the print look. Moving this loop below the encoding would change its
      // meaning. The 0.001 covers equal limits.
      PL[i] = clampf((ls - u.uPrintL0) / std::max(u.uPrintL1 - u.uPrintL0, 0.001f), 0.0f, 1.0f);
    }
  }
  // 14. Sharpening measurement.
  const bool sharpen = u.uSharpAmount > 0.0f;
  // Both arrays are measured on the source picture, not on R, G and B, and are applied to the
  // encoded colour further down.
  float* __restrict SX = s.sharp_x.data();
  float* __restrict SY = s.sharp_y.data();
  if (sharpen && st.tap_luminance)
    for (int i = 0; i < n; i += kSharpBlock)
      sharpen_block(st, x0 + i, std::min(kSharpBlock, n - i), py, s.taps.data(), s.tap_sums.data(),
                    s.tap_alphas.data(), s.tap_fracs.data(), s.tap_lefts.data(), SX + i, SY + i);
  else if (sharpen)
    for (int i = 0; i < n; ++i) sharpen_signal(st, float(x0 + i) + 0.5f, py, &SX[i], &SY[i]);

  // 15-16. Into the display transfer: the open encode for linear output,
  // the shoulder and the capped encode for the display.
  const bool linear_out = u.uOutputLinear > 0.5f;
  if (linear_out) {
    for (int i = 0; i < n; ++i) {
      R[i] = srgb_encode_open(R[i]);
      G[i] = srgb_encode_open(G[i]);
      B[i] = srgb_encode_open(B[i]);
    }
  } else {
    const float h = std::max(u.uEDRHeadroom, 1.0f);
    const float knee = 0.85f * h, range = h - knee, top = knee + 2.0f * range, bend = 0.25f / range;
    // The limit in encoded units. Without headroom it is set to exactly 1.0 rather than computed.
    const float cap = u.uEDRHeadroom <= 1.0f ? 1.0f : srgb_encode_upper(u.uEDRHeadroom);
    for (int i = 0; i < n; ++i) {
      R[i] = display_encode(R[i], h, knee, top, bend, cap);
      G[i] = display_encode(G[i], h, knee, top, bend, cap);
      B[i] = display_encode(B[i], h, knee, top, bend, cap);
    }
  }

  // Encoded looks. Markers: a channel at or above 1.0 on entry is real
  // headroom and passes the display stages untouched. Without any look the
  // markers go unread and the range's clamp below changes nothing.
  const bool looks = u.uLookOn > 0.5f || u.uVibrance < -0.001f || u.uCWOn > 0.5f ||
                     (u.uHSLOn > 0.5f && !st.hsl.values.empty()) || (u.uCurveOn > 0.5f && !st.curve.values.empty()) ||
                     sharpen || print;
  float* __restrict PR = s.pr.data();
  float* __restrict PG = s.pg.data();
  float* __restrict PB = s.pb.data();
  float* __restrict QR = s.qr.data();
  float* __restrict QG = s.qg.data();
  float* __restrict QB = s.qb.data();
  if (looks) {
    // Taken once, before the first look, and not updated. A channel that a look pushes above 1
    // therefore stays unmarked and is cut by the clamp at the end of the looks, while one that
    // came in above 1 survives.
    headroom_markers(n, R, PR, QR);
    headroom_markers(n, G, PG, QG);
    headroom_markers(n, B, PB, QB);
  }
  // Applies `stage` to each pixel and keeps the stage input where the marker is set.
  auto blended = [&](const float* mr, const float* mg, const float* mb, auto stage) {
    for (int i = 0; i < n; ++i) {
      float e[3] = {R[i], G[i], B[i]};
      // The stage sees all three channels, marked ones included, so luminance and hue are judged
      // on the whole pixel. Only the write-back is decided per channel.
      stage(i, e);
      if (mr[i] == 0.0f) R[i] = e[0];
      if (mg[i] == 0.0f) G[i] = e[1];
      if (mb[i] == 0.0f) B[i] = e[2];
    }
  };

  if (u.uLookOn > 0.5f) {
    blended(PR, PG, PB, [&](int, float e[3]) {
      float x[3], over[3];
      for (int c = 0; c < 3; ++c) {
        x[c] = clampf(e[c], 0.0f, 1.0f);
        over[c] = std::max(e[c] - x[c], 0.0f);
      }
      float m[3] = {u.uLookR[0] * x[0] + u.uLookR[1] * x[1] + u.uLookR[2] * x[2],
                    u.uLookG[0] * x[0] + u.uLookG[1] * x[1] + u.uLookG[2] * x[2],
                    u.uLookB[0] * x[0] + u.uLookB[1] * x[1] + u.uLookB[2] * x[2]};
      const float l = lum(m[0], m[1], m[2]);
      for (float& v : m) v = mixf(l, v, u.uLookSat);
      const float mono = m[0] * u.uLookMonoW[0] + m[1] * u.uLookMonoW[1] + m[2] * u.uLookMonoW[2];
      for (float& v : m) {
        v = clampf(mixf(v, mono, u.uLookMono), 0.0f, 1.0f);
        // An S-curve through 0, 0.5 and 1 that darkens below the middle and brightens above it:
        // 0.25 becomes about 0.156. uLookContrast sets how far to go toward it.
        const float sc = v * v * (3.0f - 2.0f * v);
        v = v + u.uLookContrast * (sc - v);
        v = u.uLookLift + (u.uLookGain - u.uLookLift) * v;
      }
      const float ll = clampf(lum(m[0], m[1], m[2]), 0.0f, 1.0f);
      // Shadow tint is strongest at black and gone at 0.55, highlight tint starts at 0.45. They
      // overlap a little, so no untinted band appears between them.
      const float ws = 1.0f - smoothstepf(0.0f, 0.55f, ll), wh = smoothstepf(0.45f, 1.0f, ll);
      const float* shadow = u.uLookShadow;
      const float* high = u.uLookHigh;
      for (int c = 0; c < 3; ++c) e[c] = clampf(m[c] + shadow[c] * ws + high[c] * wh, 0.0f, 1.0f) + over[c];
    });
  }
  if (u.uVibrance < -0.001f) {
    const float white = std::max(u.uDesatWhiteMax, 0.001f);
    blended(PR, PG, PB, [&](int, float e[3]) {
      float lin[3], over[3];
      for (int c = 0; c < 3; ++c) {
        const float x = clampf(e[c], 0.0f, 1.0f);
        over[c] = std::max(e[c] - x, 0.0f);
        lin[c] = srgb_decode_plain(x);
      }
      const float l = lum(lin[0], lin[1], lin[2]);
      // Drains colour from bright pixels only: nothing below 40 percent of the white level, the
      // full amount from 80 percent on. At a vibrance of -1 the brightest pixels turn gray.
      const float w = smoothstepf(0.40f, 0.80f, l / white);
      for (int c = 0; c < 3; ++c)
        e[c] = srgb_encode_plain(std::max(mixf(l, lin[c], 1.0f + u.uVibrance * w), 0.0f)) + over[c];
    });
  }
  if (u.uCWOn > 0.5f) blended(PR, PG, PB, [&](int, float e[3]) { colour_wheels(u, e); });
  if (u.uHSLOn > 0.5f && !st.hsl.values.empty()) hsl_curves_rows(st, n, R, G, B, PR, PG, PB, s.hsl);
  if (u.uCurveOn > 0.5f && !st.curve.values.empty()) {
    blended(QR, QG, QB, [&](int, float e[3]) {
      float over[3], sum = 0;
      for (int c = 0; c < 3; ++c) {
        const float e2 = clampf(e[c], 0.0f, 1.0f);
        over[c] = std::max(e[c] - e2, 0.0f);
        sum += over[c];
        // Turns 0..1 into the strip's pixel coordinates, where texel centres lie at index + 0.5.
        e[c] = st.curve.at(e2 * 1023.0f + 0.5f, 0);
      }
      // Continues the curve past 1 along its slope at the white end. As larger values carry the
      // marker, the result is kept only for channels below 1.0001, where it avoids a small step.
      if (sum > 0.0f)
        for (int c = 0; c < 3; ++c) e[c] += over[c] * st.curve_slope;
    });
  }
  if (sharpen) {
    blended(PR, PG, PB, [&](int i, float e[3]) {
      float x[3], over[3];
      for (int c = 0; c < 3; ++c) {
        x[c] = clampf(e[c], 0.0f, 1.0f);
        over[c] = std::max(e[c] - x[c], 0.0f);
      }
      const float ys = lum(x[0], x[1], x[2]);
      // SX was measured at the source's brightness, so it is rescaled to the developed one: with
      // SY 0.25 and ys 0.5, g is 2 and a signal of 0.01 adds 0.02. The floor and the limits stop
      // dark pixels from being amplified without end.
      const float g = clampf(ys / std::max(SY[i], 0.02f), 0.25f, 4.0f);
      for (int c = 0; c < 3; ++c) e[c] = std::max(x[c] + SX[i] * g, 0.0f) + over[c];
    });
  }
  if (print) {
    blended(PR, PG, PB, [&](int i, float e[3]) {
      const float b = PL[i];
      for (int c = 0; c < 3; ++c) {
        const float a = clampf(e[c], 0.0f, 1.0f);
        const float over = std::max(e[c] - a, 0.0f);
        float v;
        // A soft-light blend with the print layer b, where 0.5 changes nothing. At b = 0 the value
        // becomes its square, 0.5 giving 0.25, and at b = 1 its square root, 0.5 giving 0.707.
        // Below 0.25 a cubic replaces the root, whose slope is infinite at 0. Both give 0.5 at
        // 0.25.
        if (b <= 0.5f) {
          v = a - (1.0f - 2.0f * b) * a * (1.0f - a);
        } else {
          const float d = a < 0.25f ? ((16.0f * a - 12.0f) * a + 4.0f) * a : std::sqrt(a);
          v = a + (2.0f * b - 1.0f) * (d - a);
        }
        e[c] = v + over;
      }
    });
  }
  // 9 of the looks: the one clamp of the range.
  if (looks) {
    clamp_unmarked(n, R, PR);
    clamp_unmarked(n, G, PG);
    clamp_unmarked(n, B, PB);
  }
  // Unlike `blended` this ignores the markers: print separation, table, vignette and grain also
  // act on values above 1.
  auto each = [&](auto stage) {
    for (int i = 0; i < n; ++i) {
      float e[3] = {R[i], G[i], B[i]};
      stage(i, e);
      R[i] = e[0];
      G[i] = e[1];
      B[i] = e[2];
    }
  };
  if (u.uCMYK > 0.5f) each([&](int, float e[3]) { cmyk_separation(u, e); });
  if (u.uHasLUT > 0.5f && st.lut) lookup_table_rows(st, n, R, G, B);
  if (u.uVigAmount < -0.0005f || u.uVigAmount > 0.0005f)
    each([&](int i, float e[3]) { vignette(u, float(x0 + i) + 0.5f, py, e); });
  if (u.uGrain > 0.001f) {
    each([&](int i, float e[3]) {
      const float px = float(x0 + i) + 0.5f;
      const float gx = u.uGrainIX[0] * px + u.uGrainIX[1] * py + u.uGrainIX[2];
      const float gy = u.uGrainIY[0] * px + u.uGrainIY[1] * py + u.uGrainIY[2];
      // Picks a cell 1.5 picture units wide. The cell number is the only input of the noise, so
      // the grain is the same on every draw and moves with the picture.
      const float cx = std::floor(gx / 1.5f), cy = std::floor(gy / 1.5f);
      const float noise = fractf(std::sin(cx * 12.9898f + cy * 78.233f) * 43758.5453f) - 0.5f;
      const float lg = clampf(lum(clampf(e[0], 0.0f, 1.0f), clampf(e[1], 0.0f, 1.0f), clampf(e[2], 0.0f, 1.0f)),
                              0.0f, 1.0f);
      // Strongest at middle gray, where w is 1, and down to 0.15 at black and white. Noise lies
      // within 0.5 either way, so the largest change is 0.11 times uGrain. The same amount on
      // every channel keeps the grain colourless.
      const float w = 4.0f * lg * (1.0f - lg) * 0.85f + 0.15f;
      const float add = noise * u.uGrain * 0.22f * w;
      for (int c = 0; c < 3; ++c) e[c] += add;
    });
  }

  // Out: scene-linear for the HDR export, the encoded values otherwise.
  std::uint16_t* o = out + std::size_t(x0) * 4;
  if (linear_out) {
    for (int i = 0; i < n; ++i) {
      // Undoes the open encoding that linear output got before the looks. Grain can leave a value
      // below zero, hence the floor.
      R[i] = std::max(srgb_decode_open(R[i]), 0.0f);
      G[i] = std::max(srgb_decode_open(G[i]), 0.0f);
      B[i] = std::max(srgb_decode_open(B[i]), 0.0f);
    }
  }
  pack_opaque_halves(n, R, G, B, o);
}

// The result is handed on as a void pointer, but the shared pointer remembers the real type and
// destroys a DrawState properly.
std::shared_ptr<const void> develop_prepare(const HeskShader& shader) { return std::make_shared<DrawState>(shader); }

// `prepared` must come from develop_prepare, as the cast below checks nothing. The state is read
// as const and may be shared by threads, while the scratch arrays are written on every row and so
// belong to one thread.
void develop_kernel(const void* prepared, int y, int x0, int x1, std::uint16_t* out) {
  // Row arrays are reused by the thread from row to row and draw to draw.
  thread_local RowScratch scratch;
  develop_row(*static_cast<const DrawState*>(prepared), y, x0, x1, out, scratch);
}

// Offsets and sizes count floats, not bytes, so a field must consist of whole floats. The slot's
// name is the field's own name, so renaming a field in DevelopUniforms also renames the uniform.
#define SLOT(field) HeskUniformSlot{#field, int(offsetof(DevelopUniforms, field) / sizeof(float)), \
                                    int(sizeof(DevelopUniforms::field) / sizeof(float))}

}  // namespace

const std::vector<HeskUniformSlot>& develop_uniform_slots() {
  static const std::vector<HeskUniformSlot> slots = {
      SLOT(uWB), SLOT(uExposure), SLOT(uContrast), SLOT(uShadows), SLOT(uSaturation), SLOT(uSatSmart),
      SLOT(uSatLab), SLOT(uVibrance), SLOT(uDesatWhiteMax), SLOT(uDesatGray), SLOT(uDensity), SLOT(uDensitySmart),
      SLOT(uGrain), SLOT(uGrainIX), SLOT(uGrainIY), SLOT(uSrcSize), SLOT(uVigAmount), SLOT(uVigMidpoint),
      SLOT(uVigRoundness), SLOT(uVigFeather), SLOT(uVigHighlights), SLOT(uVigFrame), SLOT(uSharpAmount),
      SLOT(uSharpRadius), SLOT(uSharpDetail), SLOT(uSharpMasking), SLOT(uSrcPerCanvas), SLOT(uCurveOn), SLOT(uCWX),
      SLOT(uCWY), SLOT(uCWLuma), SLOT(uCWSat), SLOT(uCWRange), SLOT(uCWOn), SLOT(uHSLOn), SLOT(uPreserveColors),
      SLOT(uPrintSim), SLOT(uPrintL0), SLOT(uPrintL1), SLOT(uHasLUT), SLOT(uLUTSize), SLOT(uLUTDomain),
      SLOT(uLookOn), SLOT(uLookR), SLOT(uLookG), SLOT(uLookB), SLOT(uLookSat), SLOT(uLookMono), SLOT(uLookMonoW),
      SLOT(uLookContrast), SLOT(uLookLift), SLOT(uLookGain), SLOT(uLookShadow), SLOT(uLookHigh), SLOT(uCMYK),
      SLOT(uKStart), SLOT(uKGamma), SLOT(uKMax), SLOT(uCMYKDebug), SLOT(uInkC), SLOT(uInkM), SLOT(uInkY),
      SLOT(uInkK), SLOT(uEDRHeadroom), SLOT(uOutputLinear), SLOT(uPreserveHighlights), SLOT(uHasMask)};
  return slots;
}

// One effect is built on the first call and shared by all callers. Its uniform size is in floats,
// the unit of the slots, and its prepare and kernel functions belong together, since the second
// reads what the first returns.
std::shared_ptr<const HeskRuntimeEffect> HeskDevelopEffect() {
  static const std::shared_ptr<const HeskRuntimeEffect> effect = std::make_shared<const HeskRuntimeEffect>(
      korvi::raw::develop_uniform_slots(),
      std::vector<std::string>{"src", "maskTex", "curveTex", "hslTex", "lutTex"},
      int(sizeof(korvi::raw::DevelopUniforms) / sizeof(float)), korvi::raw::develop_prepare,
      korvi::raw::develop_kernel);
  return effect;
}

}  // namespace korvi::raw
