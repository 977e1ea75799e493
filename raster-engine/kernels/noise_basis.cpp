#include "raster-engine/kernels/noise_basis.h"

#include <algorithm>
#include <cmath>

namespace photodoc::noise {

namespace {

constexpr float kInv289 = 0.0034602077f;
constexpr float kTwoPi = 6.2831855f;

float fract(float t) { return t - std::floor(t); }
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
float hash2(float x, float y) { return permute(y + permute(x)); }
float hash3(float x, float y, float z) { return permute(z + permute(y + permute(x))); }

float gradient_dot2(float cx, float cy, float ox, float oy) {
  const float theta = kTwoPi * fract(hash2(cx, cy) / 289.0f);
  return std::cos(theta) * ox + std::sin(theta) * oy;
}

float gradient_dot3(float cx, float cy, float cz, float ox, float oy, float oz) {
  const float h = hash3(cx, cy, cz);
  const float gz = 2.0f * fract(h / 289.0f) - 1.0f;
  const float phi = kTwoPi * fract(permute(h + 1.0f) / 289.0f);
  const float rho = std::sqrt(std::max(1.0f - gz * gz, 0.0f));
  return rho * std::cos(phi) * ox + rho * std::sin(phi) * oy + gz * oz;
}

// Keeps the two smallest distances, nearest first.
void keep_nearest(float d, float& f1, float& f2) {
  if (d < f1) {
    f2 = f1;
    f1 = d;
  } else if (d < f2) {
    f2 = d;
  }
}

}  // namespace

float mod289(float t) { return t - 289.0f * std::floor(t * kInv289); }

float permute(float t) {
  const float q = mod289(t);
  return mod289(q * (34.0f * q + 1.0f));
}

float value_noise_2d(float x, float y) {
  const float X = std::floor(x), Y = std::floor(y);
  const float u = fade(x - X), v = fade(y - Y);
  const float a = lerp(hash2(X, Y) / 289.0f, hash2(X + 1, Y) / 289.0f, u);
  const float b = lerp(hash2(X, Y + 1) / 289.0f, hash2(X + 1, Y + 1) / 289.0f, u);
  return 2.0f * lerp(a, b, v) - 1.0f;
}

float value_noise_3d(float x, float y, float z) {
  const float X = std::floor(x), Y = std::floor(y), Z = std::floor(z);
  const float u = fade(x - X), v = fade(y - Y), w = fade(z - Z);
  float layer[2];
  for (int k = 0; k < 2; ++k) {
    const float a = lerp(hash3(X, Y, Z + k) / 289.0f, hash3(X + 1, Y, Z + k) / 289.0f, u);
    const float b = lerp(hash3(X, Y + 1, Z + k) / 289.0f, hash3(X + 1, Y + 1, Z + k) / 289.0f, u);
    layer[k] = lerp(a, b, v);
  }
  return 2.0f * lerp(layer[0], layer[1], w) - 1.0f;
}

float gradient_noise(float x, float y) {
  const float X = std::floor(x), Y = std::floor(y);
  const float fx = x - X, fy = y - Y;
  const float a = lerp(gradient_dot2(X, Y, fx, fy), gradient_dot2(X + 1, Y, fx - 1, fy), fade(fx));
  const float b = lerp(gradient_dot2(X, Y + 1, fx, fy - 1), gradient_dot2(X + 1, Y + 1, fx - 1, fy - 1), fade(fx));
  return lerp(a, b, fade(fy)) * 1.4142135f;
}

float gradient_noise_3d(float x, float y, float z) {
  const float X = std::floor(x), Y = std::floor(y), Z = std::floor(z);
  const float fx = x - X, fy = y - Y, fz = z - Z;
  const float u = fade(fx), v = fade(fy), w = fade(fz);
  float layer[2];
  for (int k = 0; k < 2; ++k) {
    const float a = lerp(gradient_dot3(X, Y, Z + k, fx, fy, fz - k), gradient_dot3(X + 1, Y, Z + k, fx - 1, fy, fz - k), u);
    const float b = lerp(gradient_dot3(X, Y + 1, Z + k, fx, fy - 1, fz - k),
                         gradient_dot3(X + 1, Y + 1, Z + k, fx - 1, fy - 1, fz - k), u);
    layer[k] = lerp(a, b, v);
  }
  return lerp(layer[0], layer[1], w) * 1.1547005f;
}

float simplex_noise_2d(float x, float y) {
  constexpr float G2 = 0.21132487f;
  const float s = (x + y) * 0.36602542f;
  const float i = std::floor(x + s), j = std::floor(y + s);
  const float t = (i + j) * G2;
  const float x0 = x - i + t, y0 = y - j + t;
  const float i1 = x0 > y0 ? 1.0f : 0.0f, j1 = x0 > y0 ? 0.0f : 1.0f;
  const float corners[3][4] = {{i, j, x0, y0},
                               {i + i1, j + j1, x0 - i1 + G2, y0 - j1 + G2},
                               {i + 1, j + 1, x0 - 1 + 2 * G2, y0 - 1 + 2 * G2}};
  float sum = 0.0f;
  for (const auto& c : corners) {
    const float w = 0.5f - c[2] * c[2] - c[3] * c[3];
    if (w < 0.0f) continue;
    const float w2 = w * w;
    sum += w2 * w2 * gradient_dot2(c[0], c[1], c[2], c[3]);
  }
  return 70.0f * sum;
}

float simplex_noise_3d(float x, float y, float z) {
  constexpr float G3 = 0.16666667f;
  const float s = (x + y + z) * 0.33333334f;
  const float i = std::floor(x + s), j = std::floor(y + s), k = std::floor(z + s);
  const float t = (i + j + k) * G3;
  const float x0 = x - i + t, y0 = y - j + t, z0 = z - k + t;
  float a[3], b[3];
  auto set = [](float* v, float p, float q, float r) { v[0] = p, v[1] = q, v[2] = r; };
  if (x0 >= y0) {
    if (y0 >= z0) set(a, 1, 0, 0), set(b, 1, 1, 0);
    else if (x0 >= z0) set(a, 1, 0, 0), set(b, 1, 0, 1);
    else set(a, 0, 0, 1), set(b, 1, 0, 1);
  } else {
    if (y0 < z0) set(a, 0, 0, 1), set(b, 0, 1, 1);
    else if (x0 < z0) set(a, 0, 1, 0), set(b, 0, 1, 1);
    else set(a, 0, 1, 0), set(b, 1, 1, 0);
  }
  const float corners[4][6] = {
      {i, j, k, x0, y0, z0},
      {i + a[0], j + a[1], k + a[2], x0 - a[0] + G3, y0 - a[1] + G3, z0 - a[2] + G3},
      {i + b[0], j + b[1], k + b[2], x0 - b[0] + 0.33333334f, y0 - b[1] + 0.33333334f, z0 - b[2] + 0.33333334f},
      {i + 1, j + 1, k + 1, x0 - 1 + 0.5f, y0 - 1 + 0.5f, z0 - 1 + 0.5f}};
  float sum = 0.0f;
  for (const auto& c : corners) {
    const float w = 0.6f - c[3] * c[3] - c[4] * c[4] - c[5] * c[5];
    if (w < 0.0f) continue;
    const float w2 = w * w;
    sum += w2 * w2 * gradient_dot3(c[0], c[1], c[2], c[3], c[4], c[5]);
  }
  return 32.0f * sum;
}

void cellular_2d(float x, float y, float* f1, float* f2) {
  const float X = std::floor(x), Y = std::floor(y);
  float n1 = 8.0f, n2 = 8.0f;
  for (int b = -1; b <= 1; ++b) {
    for (int a = -1; a <= 1; ++a) {
      const float cx = X + a, cy = Y + b;
      const float h = hash2(cx, cy);
      const float px = cx + fract(h / 289.0f), py = cy + fract(permute(h + 1.0f) / 289.0f);
      keep_nearest(std::sqrt((px - x) * (px - x) + (py - y) * (py - y)), n1, n2);
    }
  }
  if (f1) *f1 = n1;
  if (f2) *f2 = n2;
}

void cellular_3d(float x, float y, float z, float* f1, float* f2) {
  const float X = std::floor(x), Y = std::floor(y), Z = std::floor(z);
  float n1 = 8.0f, n2 = 8.0f;
  for (int c = -1; c <= 1; ++c) {
    for (int b = -1; b <= 1; ++b) {
      for (int a = -1; a <= 1; ++a) {
        const float cx = X + a, cy = Y + b, cz = Z + c;
        const float h = hash3(cx, cy, cz);
        const float h2 = permute(h + 1.0f);
        const float px = cx + fract(h / 289.0f), py = cy + fract(h2 / 289.0f);
        const float pz = cz + fract(permute(h2 + 1.0f) / 289.0f);
        keep_nearest(std::sqrt((px - x) * (px - x) + (py - y) * (py - y) + (pz - z) * (pz - z)), n1, n2);
      }
    }
  }
  if (f1) *f1 = n1;
  if (f2) *f2 = n2;
}

float noise_basis(std::int32_t kind, bool volumetric, float x, float y, float z) {
  switch (kind) {
    case 0:
      return volumetric ? value_noise_3d(x, y, z) : value_noise_2d(x, y);
    case 1:
      return volumetric ? gradient_noise_3d(x, y, z) : gradient_noise(x, y);
    case 2:
      return volumetric ? simplex_noise_3d(x, y, z) : simplex_noise_2d(x, y);
    case 3:
    case 4: {
      float f1 = 0, f2 = 0;
      if (volumetric) cellular_3d(x, y, z, &f1, &f2);
      else cellular_2d(x, y, &f1, &f2);
      if (kind == 3) return 1.0f - 2.0f * std::min(f1, 1.0f);
      return std::clamp(2.0f * (f2 - f1) - 1.0f, -1.0f, 1.0f);
    }
    default:
      return 0.0f;
  }
}

void hash_chain(float t, float* h1, float* h2, float* h3) {
  const float a = permute(t);
  const float b = permute(a + 1.0f);
  if (h1) *h1 = a;
  if (h2) *h2 = b;
  if (h3) *h3 = permute(b + 1.0f);
}

float fractal_noise(const fast::NoiseOptions& o, float x, float y) {
  float h0 = 0, h1 = 0, h2 = 0;
  hash_chain(o.seed, &h0, &h1, &h2);
  const float px = (x + o.offset_x) * o.frequency + h0;
  const float py = (y + o.offset_y) * o.frequency + h1;
  const float pz = o.z + h2;
  float sum = 0.0f, weights = 0.0f, m = 1.0f, a = 1.0f;
  // All eight octaves are evaluated so the cost does not depend on the count.
  for (int i = 0; i < 8; ++i) {
    float n = noise_basis(o.kind, o.volumetric, px * m, py * m, pz * m);
    if (o.ridged) n = 2.0f * std::fabs(n) - 1.0f;
    const float weight = i < o.octaves ? 1.0f : 0.0f;
    sum += weight * a * n;
    weights += weight * a;
    m *= o.lacunarity;
    a *= o.gain;
  }
  return weights > 0.0f ? sum / weights : 0.0f;
}

}  // namespace photodoc::noise
