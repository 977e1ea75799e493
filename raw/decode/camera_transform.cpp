/*
 * Works out how a camera's RGB becomes linear sRGB and applies that to float pixels. The
 * derivation picks one measured matrix, moves it to D65, scales its rows and inverts it, or falls
 * back to a ready matrix. The result travels with the white-balance multipliers in one struct to
 * the converter. There each pixel is handled by itself, which is what lets rows be split among
 * workers.
 */
#include "raw/decode/camera_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/worker_pool.h"
#include "raster-colour/chromatic_adaptation.h"

namespace korvi::raw {

namespace {

namespace colour = photodoc::color;

// White points of the Exif light sources, in the order a matrix is preferred.
// Daylight and flash are taken as D55.
struct LightSource {
  int code;
  double x, y;
};
constexpr LightSource kPreferredLights[] = {
    {21, 0.31271, 0.32902},  // D65
    {17, 0.44757, 0.40745},  // standard light A
    {18, 0.34842, 0.35161},  // standard light B
    {19, 0.31006, 0.31616},  // standard light C
    {23, 0.34567, 0.35850},  // D50
    {20, 0.33242, 0.34743},  // D55
    {22, 0.29902, 0.31485},  // D75
    {1, 0.33242, 0.34743},   // daylight
    {4, 0.33242, 0.34743},   // flash
};

// The ramp ends at 0.74625 + 0.24875 = 0.995, the near-clip level.
constexpr float kHighlightStart = 0.74625f;
constexpr float kHighlightRamp = 0.24875f;
// Evenness is the lowest balanced channel over the highest: no blending up to 0.06, full blending
// from 0.30.
constexpr float kChromaStart = 0.06f;
constexpr float kChromaRamp = 0.24f;
constexpr float kNearClip = 0.995f;
constexpr float kCeiling = 64.0f;

inline float limited(float v, float t) {
  const float s = v * t;
  // Needed before the clamp, which would let NaN through and turn infinity into 64.
  if (!std::isfinite(s)) return 0.0f;
  return std::min(std::max(s, 0.0f), kCeiling);
}

inline float smooth(float x) { return x * x * (3.0f - 2.0f * x); }

}  // namespace

// Use `out` only after true is returned: the matrix entries are stored one by one while they are
// still being checked.
bool derive_camera_transform(const float multipliers[3], const std::vector<CameraColourMatrix>& matrices,
                             KorviCameraTransform* out, const float* fallback) {
  for (int c = 0; c < 3; ++c)
    if (!std::isfinite(multipliers[c]) || !(multipliers[c] > 1e-6f)) return false;
  const auto take_multipliers = [&] {
    out->wbR = multipliers[0];
    out->wbG = multipliers[1];
    out->wbB = multipliers[2];
  };

  colour::Matrix3 camera = colour::kIdentity3;
  bool found = false;
  for (const LightSource& light : kPreferredLights) {
    for (const CameraColourMatrix& m : matrices) {
      // The light decides before the order of the list; among matrices for the same light the
      // first one wins.
      if (m.illuminant != light.code) continue;
      if (m.entries.size() != 9) return false;
      for (int i = 0; i < 9; ++i) camera[static_cast<std::size_t>(i)] = m.entries[static_cast<std::size_t>(i)];
      if (light.code != kLightD65) {
        // The matrix expects XYZ under its own light: take D65 XYZ there first.
        const colour::Vector3 d65 = colour::white_from_xy(0.31271, 0.32902);
        // The adaptation is the right-hand factor, so it acts on the XYZ before the camera matrix
        // does.
        camera = colour::multiply(camera,
                                  colour::bradford_adaptation(d65, colour::white_from_xy(light.x, light.y)));
      }
      found = true;
      break;
    }
    if (found) break;
  }
  if (!found) {
    // No measured matrix: the decoder's own mapping when it has one, else a
    // neutral one. Camera RGB taken as XYZ would be far from any camera.
    static constexpr float kNeutral[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float* m = fallback ? fallback : kNeutral;
    for (int i = 0; i < 9; ++i)
      if (!std::isfinite(m[i])) return false;
    // A row's sum is what that channel gives for neutral (1, 1, 1), so a sum near 0 would make
    // greys lose the channel.
    for (int r = 0; r < 3; ++r)
      if (std::abs(m[r * 3] + m[r * 3 + 1] + m[r * 3 + 2]) < 1e-6f) return false;
    for (int i = 0; i < 9; ++i) out->m[i] = m[i];
    take_multipliers();
    return true;
  }

  // Camera RGB of each sRGB primary, each row scaled to sum to 1.
  colour::Matrix3 p = colour::multiply(camera, colour::kSrgbToXyzD65);
  // With rows summing to 1, sRGB white gives equal camera values, so the inverse takes balanced
  // white back to white. A row of 0.6, 0.9, 0.3 is divided by 1.8. A zero row stays zero and
  // leaves the matrix without an inverse.
  for (int r = 0; r < 3; ++r) {
    const double sum = p[r * 3] + p[r * 3 + 1] + p[r * 3 + 2];
    for (int c = 0; c < 3; ++c) p[r * 3 + c] = sum == 0.0 ? 0.0 : p[r * 3 + c] / sum;
  }
  for (double v : p)
    if (!std::isfinite(v)) return false;
  colour::Matrix3 inverse{};
  if (!colour::invert(p, &inverse, 1e-9)) return false;
  for (int i = 0; i < 9; ++i) {
    if (!std::isfinite(inverse[static_cast<std::size_t>(i)])) return false;
    out->m[i] = static_cast<float>(inverse[static_cast<std::size_t>(i)]);
  }
  take_multipliers();
  return true;
}

void korvi_raw_convert_chunk(float* out, std::size_t out_floats, const float* source, std::size_t source_pixels,
                             const KorviCameraTransform& tr, float t) {
  const std::size_t n = std::min(source_pixels, out_floats / 3);
  const float* m = tr.m;
  for (std::size_t i = 0; i < n; ++i) {
    // The whole pixel is read before any of it is written, which is what allows `out` to be
    // `source`.
    const float r = limited(source[i * 3], t);
    const float g = limited(source[i * 3 + 1], t);
    const float b = limited(source[i * 3 + 2], t);
    float R = tr.wbR * r;
    float G = tr.wbG * g;
    float B = tr.wbB * b;
    // Taken before white balance, because clipping happens at the sensor's level, not at the
    // balanced one.
    const float v = std::max(r, std::max(g, b));
    if (v > kHighlightStart) {
      const float a = std::min(std::max((v - kHighlightStart) / kHighlightRamp, 0.0f), 1.0f);
      const float hi = std::max(R, std::max(G, B));
      const float lo = std::min(R, std::min(G, B));
      // A ratio of 0.18 gives 0.12 / 0.24 = 0.5; strong colours fall to 0 and keep their values.
      float q = hi > 1e-6f ? lo / hi - kChromaStart : -kChromaStart;
      q = std::min(std::max(q / kChromaRamp, 0.0f), 1.0f);
      const float weight = smooth(a) * smooth(q);
      if (weight > 0.0f) {
        // With multipliers 2, 1, 1.5 and a pixel of 1, 1, 1, h is 1.99: green and blue rise to it
        // while red stays at 2. Channels are raised, never lowered.
        const float h = std::max(std::max(std::min(R, kNearClip * tr.wbR), std::min(G, kNearClip * tr.wbG)),
                                 std::max(std::min(B, kNearClip * tr.wbB), 0.0f));
        R = R + (std::max(h, R) - R) * weight;
        G = G + (std::max(h, G) - G) * weight;
        B = B + (std::max(h, B) - B) * weight;
      }
    }
    float o[3] = {m[0] * R + m[1] * G + m[2] * B, m[3] * R + m[4] * G + m[5] * B, m[6] * R + m[7] * G + m[8] * B};
    const float lowest = std::min(o[0], std::min(o[1], o[2]));
    if (lowest < 0.0f) {
      const float top = std::max(o[0], std::max(o[1], o[2]));
      if (!(top > 0.0f)) {
        o[0] = o[1] = o[2] = 0.0f;
      } else {
        float f = 1.0f;
        // f is the largest share of each channel's distance from the top that leaves none
        // negative. For 0.8, 0.3, -0.2 it is 0.8 / 1.0, giving 0.8, 0.4, 0.
        for (float ok : o)
          if (ok < 0.0f) f = std::min(f, top / (top - ok));
        f = std::min(std::max(f, 0.0f), 1.0f);
        for (float& ok : o) ok = std::max(top + (ok - top) * f, 0.0f);
      }
    }
    out[i * 3] = o[0];
    out[i * 3 + 1] = o[1];
    out[i * 3 + 2] = o[2];
  }
}

void convert_camera_picture(float* out, const float* source, int width, int height,
                            const KorviCameraTransform& transform, float t) {
  if (width <= 0 || height <= 0) return;
  const std::size_t row_floats = static_cast<std::size_t>(width) * 3;
  platform::parallel_for(
      0, height,
      [&](int y0, int y1) {
        const std::size_t offset = static_cast<std::size_t>(y0) * row_floats;
        const std::size_t pixels = static_cast<std::size_t>(y1 - y0) * static_cast<std::size_t>(width);
        korvi_raw_convert_chunk(out + offset, pixels * 3, source + offset, pixels, transform, t);
      },
      32);
}

}  // namespace korvi::raw
