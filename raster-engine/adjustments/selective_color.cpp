/*
 * Shifts the channels of RGB pixels by ink amounts weighted by how strongly the pixel belongs to
 * nine colour families. The parameters are first prepared as fractions with a flag per family;
 * then, for a pixel, the weights of the active families scale their changes, and the sums are
 * added to the channels. The byte and float versions share this arithmetic and differ in the scale
 * of their input and in rounding and clamping. The entry point passes both versions to the RGB
 * function road.
 */
#include "raster-engine/adjustments/selective_color.h"

#include <algorithm>
#include <cmath>

#include "raster-engine/adjustments/function_roads.h"
#include "raster-engine/compositor/set_error.h"

namespace photodoc::pixel_ops {

namespace {

// The amounts as fractions -1..1, and which families take part.
struct Prepared {
  bool active[9] = {};
  float amount[9][4] = {};
  bool relative = false;
};

float fraction(std::int32_t amount) {
  if (amount < -100) return -1.0f;
  if (amount > 100) return 1.0f;
  return static_cast<float>(amount) / 100.0f;
}

Prepared prepare(const SelectiveColorParams& params) {
  Prepared p;
  p.relative = params.relative;
  for (int f = 0; f < 9; ++f)
    for (int i = 0; i < 4; ++i) {
      p.amount[f][i] = fraction(params.adjust[f][i]);
      // One amount other than 0 makes the family active; the rest are skipped before their weight
      // is computed.
      p.active[f] = p.active[f] || params.adjust[f][i] != 0;
    }
  return p;
}

// Membership on the 0..255 scale. Whites and blacks part at 128 for bytes
// (128 is light) and at 127.5 for floats (neither side).
template <class T>
float family_weight(std::int32_t family, T r, T g, T b, bool bytes) {
  const T hi = std::max({r, g, b});
  const T lo = std::min({r, g, b});
  // The middle value falls out without sorting: (200, 120, 40) sums to 360, and taking off 200 and
  // 40 leaves 120.
  const T mid = r + g + b - hi - lo;
  const auto light = [&](T v) { return bytes ? v >= T(128) : static_cast<float>(v) > 127.5f; };
  const auto dark = [&](T v) { return bytes ? v < T(128) : static_cast<float>(v) < 127.5f; };
  const float M = static_cast<float>(hi), m = static_cast<float>(lo), d = static_cast<float>(mid);
  switch (family) {
    case kReds:
      // Primaries weigh by highest minus middle, secondaries by middle minus lowest. (200, 120,
      // 40) is 80 in reds and 80 in yellows, and 0 in the other four hues. A tie for the highest
      // value gives 0 for both primaries.
      return r == hi ? M - d : 0.0f;
    case kYellows:
      return b == lo ? d - m : 0.0f;
    case kGreens:
      return g == hi ? M - d : 0.0f;
    case kCyans:
      return r == lo ? d - m : 0.0f;
    case kBlues:
      return b == hi ? M - d : 0.0f;
    case kMagentas:
      return g == lo ? d - m : 0.0f;
    case kWhites:
      // The darkest channel decides: (140, 150, 160) gives (140 - 127.5) * 2 = 25.
      return light(r) && light(g) && light(b) ? (m - 127.5f) * 2.0f : 0.0f;
    case kNeutrals:
      // Largest when both extremes sit near the middle: (200, 120, 40) gives 255 - (72.5 + 87.5) =
      // 95.
      return M > 0.0f && m < 255.0f ? 255.0f - (std::fabs(M - 127.5f) + std::fabs(m - 127.5f)) : 0.0f;
    case kBlacks:
      return dark(r) && dark(g) && dark(b) ? (127.5f - M) * 2.0f : 0.0f;
    default:
      return 0.0f;
  }
}

// The sums of the contributions on the 0..255 scale of a pixel whose
// channels are v (fractions) and whose family weights come from w.
template <class Weight>
void contributions(const Prepared& p, const float v[3], const Weight& weight, float sum[3]) {
  sum[0] = sum[1] = sum[2] = 0.0f;
  for (int f = 0; f < 9; ++f) {
    if (!p.active[f]) continue;
    const float w = weight(f);
    // Written as a negated comparison so that a NaN weight is skipped too.
    if (!(w > 0.0f)) continue;
    const float k = p.amount[f][3];
    for (int c = 0; c < 3; ++c) {
      const float a = p.amount[f][c];
      // Positive ink darkens. With a = 0.5 and no black, delta is -0.5; on a channel at 0.4 the
      // relative method scales it by 0.6 to -0.3, and a weight of 80 then adds -24 to the sum.
      float delta = (-1.0f - a) * k - a;
      if (p.relative) delta *= 1.0f - v[c];
      // Keeps a single family from pushing the channel outside 0..1. Several families together
      // still can, so the byte version clamps again after summing.
      delta = std::clamp(delta, -v[c], 1.0f - v[c]);
      sum[c] += w * delta;
    }
  }
}

}  // namespace

bool selective_color_is_identity(const SelectiveColorParams& params) {
  for (const auto& family : params.adjust)
    for (std::int32_t amount : family)
      if (amount != 0) return false;
  return true;
}

float selective_color_family_weight(std::int32_t family, std::int32_t r, std::int32_t g, std::int32_t b) {
  return family_weight(family, r, g, b, true);
}

void selective_color_row_u8(const SelectiveColorParams& params, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b,
                            std::size_t n) {
  constexpr float kByteToFraction = 0.003921569f;
  const Prepared p = prepare(params);
  std::uint8_t* rows[3] = {r, g, b};
  for (std::size_t i = 0; i < n; ++i) {
    // The pixel is copied before any channel is written, so weights and fractions come from the
    // old values throughout.
    const std::int32_t R = r[i], G = g[i], B = b[i];
    const float v[3] = {R * kByteToFraction, G * kByteToFraction, B * kByteToFraction};
    float sum[3];
    contributions(
        p, v, [&](int f) { return family_weight(f, R, G, B, true); }, sum);
    for (int c = 0; c < 3; ++c) {
      // Rounding and clamping happen in float, since the cast to a byte needs a value already in
      // range.
      const float out = std::round(static_cast<float>(rows[c][i]) + sum[c]);
      rows[c][i] = static_cast<std::uint8_t>(std::clamp(out, 0.0f, 255.0f));
    }
  }
}

fast::ColorRowFn selective_color_float(const SelectiveColorParams& params) {
  // The prepared amounts are captured by value, so the returned function does not depend on params
  // staying alive.
  return [p = prepare(params)](float* r, float* g, float* b, std::size_t n) {
    float* rows[3] = {r, g, b};
    for (std::size_t i = 0; i < n; ++i) {
      const float v[3] = {r[i], g[i], b[i]};
      // The family weights expect the 0..255 scale, while the changes are worked out on 0..1.
      const float R = v[0] * 255.0f, G = v[1] * 255.0f, B = v[2] * 255.0f;
      float sum[3];
      contributions(
          p, v, [&](int f) { return family_weight(f, R, G, B, false); }, sum);
      for (int c = 0; c < 3; ++c) rows[c][i] = (v[c] * 255.0f + sum[c]) / 255.0f;
    }
  };
}

bool selective_color(DivuzDocument& document, History& history, std::uint64_t layer_id,
                     const SelectiveColorParams& params, std::string* err) {
  // Tested before the mode, so all-zero amounts succeed on any document, even one that is not RGB.
  if (selective_color_is_identity(params)) return true;
  if (document.mode != Mode::RGB) {
    set_error(err, "Selective Color is available for RGB documents");
    return false;
  }
  const fast::ByteRowFn rows = [params](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
    selective_color_row_u8(params, r, g, b, n);
  };
  const fast::ColorRowFn floats = selective_color_float(params);
  // floats is passed by address and lives until this call returns.
  return apply_rgb_triple(document, history, layer_id, rows, "Selective Color", err, &floats);
}

}  // namespace photodoc::pixel_ops
