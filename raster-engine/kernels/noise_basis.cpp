/*
 * Computes value, gradient, simplex and cellular noise in two or three dimensions and sums it in
 * octaves. All randomness comes from one arithmetic permutation modulo 289, nested over the
 * lattice coordinates, so equal inputs give equal noise and the patterns repeat every 289 cells
 * along each lattice axis. noise_basis selects the kind, and fractal_noise shifts the point by
 * seed hashes and adds weighted octaves. fractal_noise_row gives the same for a run of samples,
 * with a shorter path for flat gradient noise that must stay in step with gradient_noise and
 * fractal_noise. The only shared state is a gradient table built on first use.
 */
#include "raster-engine/kernels/noise_basis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace photodoc::noise {

namespace {

constexpr float kInv289 = 0.0034602077f;
constexpr float kTwoPi = 6.2831855f;

// std::floor without the library call: exact for every float (the sign of
// zero included), the int conversion serving where it is exact.
float floor_of(float v) {
  // From 2^23 up a float has no fraction. The negated test also sends NaN to std::floor, since
  // converting it to an integer is undefined.
  if (!(std::fabs(v) < 8388608.0f)) return std::floor(v);
  float t = static_cast<float>(static_cast<std::int32_t>(v));
  // The conversion cuts toward zero, so negative fractions need a step down: -2.5 becomes -2, then
  // -3.
  if (t > v) t -= 1.0f;
  return std::copysign(t, v);
}

float fract(float t) { return t - floor_of(t); }
// The result takes the sign of the modulus, not of t: 300 gives 11 and -1 gives 288.
float mod289_of(float t) { return t - 289.0f * floor_of(t * kInv289); }
float permute_of(float t) {
  // Reducing first keeps the product exact for whole numbers: 288 * (34 * 288 + 1) = 2820384 is
  // below 2^24, so the result is again a whole number 0..288. For example, 3 gives 3 * 103 = 309,
  // then 20.
  const float q = mod289_of(t);
  return mod289_of(q * (34.0f * q + 1.0f));
}
// Rises from 0 to 1 with zero first and second derivatives at both ends, so neighbouring cells
// join smoothly; 0.5 maps to 0.5.
float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }
// x is hashed innermost, so permute_of(x) can be shared by lattice points in one column;
// fractal_noise_row relies on this.
float hash2(float x, float y) { return permute_of(y + permute_of(x)); }
float hash3(float x, float y, float z) { return permute_of(z + permute_of(y + permute_of(x))); }

// The unit gradient of hash h: cos and sin of 2 pi fract(h / 289). The hash
// of lattice points is a whole number 0..288, so those 289 are tabled.
struct GradientTable {
  float c[289];
  float s[289];
};

GradientTable make_gradient_table() {
  GradientTable t{};
  for (int k = 0; k < 289; ++k) {
    // Must stay the same expression as the fallback in gradient_of, or a hash would give different
    // gradients by the two routes.
    const float theta = kTwoPi * fract(static_cast<float>(k) / 289.0f);
    t.c[k] = std::cos(theta);
    t.s[k] = std::sin(theta);
  }
  return t;
}

const GradientTable& gradient_table() {
  // A local static is initialised once, even when several threads arrive together.
  static const GradientTable table = make_gradient_table();
  return table;
}

inline void gradient_of(const GradientTable& table, float h, float* c, float* s) {
  // Hashes that are fractional, out of range or NaN fall through to the direct computation.
  if (h >= 0.0f && h < 289.0f) {
    const int k = static_cast<int>(h);
    if (static_cast<float>(k) == h) {
      *c = table.c[k];
      *s = table.s[k];
      return;
    }
  }
  const float theta = kTwoPi * fract(h / 289.0f);
  *c = std::cos(theta);
  *s = std::sin(theta);
}

// Dot product of the lattice point's gradient with the offset (ox, oy) from that point to the
// sample.
float gradient_dot2(float cx, float cy, float ox, float oy) {
  float c = 0, s = 0;
  gradient_of(gradient_table(), hash2(cx, cy), &c, &s);
  return c * ox + s * oy;
}


float gradient_dot3(float cx, float cy, float cz, float ox, float oy, float oz) {
  const float h = hash3(cx, cy, cz);
  // Picks a unit vector by its height gz and its angle phi around the z axis, the angle taken from
  // a second hash so that the two vary separately. A uniform height and angle spread the
  // directions evenly over the sphere.
  const float gz = 2.0f * fract(h / 289.0f) - 1.0f;
  const float phi = kTwoPi * fract(permute(h + 1.0f) / 289.0f);
  const float rho = std::sqrt(std::max(1.0f - gz * gz, 0.0f));
  return rho * std::cos(phi) * ox + rho * std::sin(phi) * oy + gz * oz;
}

// Keeps the two smallest distances, nearest first.
void keep_nearest(float d, float& f1, float& f2) {
  // Expects f1 <= f2. A distance equal to f1 goes to f2, so two equally near points leave f2 - f1
  // at 0.
  if (d < f1) {
    f2 = f1;
    f1 = d;
  } else if (d < f2) {
    f2 = d;
  }
}

}  // namespace

float mod289(float t) { return mod289_of(t); }

float permute(float t) { return permute_of(t); }

float value_noise_2d(float x, float y) {
  const float X = floor_of(x), Y = floor_of(y);
  const float u = fade(x - X), v = fade(y - Y);
  // Corner values are 0..288/289, so the blend, stretched by 2 and shifted by -1, runs from -1 to
  // about 0.993.
  const float a = lerp(hash2(X, Y) / 289.0f, hash2(X + 1, Y) / 289.0f, u);
  const float b = lerp(hash2(X, Y + 1) / 289.0f, hash2(X + 1, Y + 1) / 289.0f, u);
  return 2.0f * lerp(a, b, v) - 1.0f;
}

float value_noise_3d(float x, float y, float z) {
  const float X = floor_of(x), Y = floor_of(y), Z = floor_of(z);
  const float u = fade(x - X), v = fade(y - Y), w = fade(z - Z);
  // Blends the four corners of the lower and the upper z plane separately, then the two planes by
  // w.
  float layer[2];
  for (int k = 0; k < 2; ++k) {
    const float a = lerp(hash3(X, Y, Z + k) / 289.0f, hash3(X + 1, Y, Z + k) / 289.0f, u);
    const float b = lerp(hash3(X, Y + 1, Z + k) / 289.0f, hash3(X + 1, Y + 1, Z + k) / 289.0f, u);
    layer[k] = lerp(a, b, v);
  }
  return 2.0f * lerp(layer[0], layer[1], w) - 1.0f;
}

float gradient_noise(float x, float y) {
  const float X = floor_of(x), Y = floor_of(y);
  const float fx = x - X, fy = y - Y;
  // Each corner's offset is measured from that corner, hence fx - 1 on the right. The result is 0
  // at every lattice point, where the near offset is zero and the other corners have no weight.
  const float a = lerp(gradient_dot2(X, Y, fx, fy), gradient_dot2(X + 1, Y, fx - 1, fy), fade(fx));
  const float b = lerp(gradient_dot2(X, Y + 1, fx, fy - 1), gradient_dot2(X + 1, Y + 1, fx - 1, fy - 1), fade(fx));
  // At a cell's centre the corner offsets are 0.7071 long, so gradients all pointing there give
  // 0.7071, which the factor brings to 1.
  return lerp(a, b, fade(fy)) * 1.4142135f;
}

float gradient_noise_3d(float x, float y, float z) {
  const float X = floor_of(x), Y = floor_of(y), Z = floor_of(z);
  const float fx = x - X, fy = y - Y, fz = z - Z;
  const float u = fade(fx), v = fade(fy), w = fade(fz);
  float layer[2];
  for (int k = 0; k < 2; ++k) {
    const float a = lerp(gradient_dot3(X, Y, Z + k, fx, fy, fz - k), gradient_dot3(X + 1, Y, Z + k, fx - 1, fy, fz - k), u);
    const float b = lerp(gradient_dot3(X, Y + 1, Z + k, fx, fy - 1, fz - k),
                         gradient_dot3(X + 1, Y + 1, Z + k, fx - 1, fy - 1, fz - k), u);
    layer[k] = lerp(a, b, v);
  }
  // The same scaling in three dimensions, where the centre is 0.866 from each corner.
  return lerp(layer[0], layer[1], w) * 1.1547005f;
}

float simplex_noise_2d(float x, float y) {
  constexpr float G2 = 0.21132487f;
  // Skews the plane so that its triangles become halves of unit squares, which lets floor find the
  // cell; t undoes the skew for the offsets.
  const float s = (x + y) * 0.36602542f;
  const float i = floor_of(x + s), j = floor_of(y + s);
  const float t = (i + j) * G2;
  const float x0 = x - i + t, y0 = y - j + t;
  // The larger offset tells which half of the square holds the point. For (0.6, 0.1), i and j are
  // 0 and x0 > y0, so the middle corner is (1, 0), at offset (-0.189, 0.311).
  const float i1 = x0 > y0 ? 1.0f : 0.0f, j1 = x0 > y0 ? 0.0f : 1.0f;
  const float corners[3][4] = {{i, j, x0, y0},
                               {i + i1, j + j1, x0 - i1 + G2, y0 - j1 + G2},
                               {i + 1, j + 1, x0 - 1 + 2 * G2, y0 - 1 + 2 * G2}};
  float sum = 0.0f;
  for (const auto& c : corners) {
    // A corner's weight falls to zero at squared distance 0.5; beyond that it must be skipped,
    // because the fourth power would turn a negative w positive.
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
  const float i = floor_of(x + s), j = floor_of(y + s), k = floor_of(z + s);
  const float t = (i + j + k) * G3;
  const float x0 = x - i + t, y0 = y - j + t, z0 = z - k + t;
  float a[3], b[3];
  auto set = [](float* v, float p, float q, float r) { v[0] = p, v[1] = q, v[2] = r; };
  // Ranking the offsets picks one of the cube's six tetrahedra: a steps along the largest, b along
  // the two largest. Offsets (0.1, 0.5, 0.3) give a = (0, 1, 0) and b = (0, 1, 1).
  if (x0 >= y0) {
    if (y0 >= z0) set(a, 1, 0, 0), set(b, 1, 1, 0);
    else if (x0 >= z0) set(a, 1, 0, 0), set(b, 1, 0, 1);
    else set(a, 0, 0, 1), set(b, 1, 0, 1);
  } else {
    if (y0 < z0) set(a, 0, 0, 1), set(b, 0, 1, 1);
    else if (x0 < z0) set(a, 0, 1, 0), set(b, 0, 1, 1);
    else set(a, 0, 1, 0), set(b, 1, 1, 0);
  }
  // Each unit step adds G3 to all three offsets when unskewed, so the corners after one, two and
  // three steps add 1/6, 1/3 and 1/2.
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
  const float X = floor_of(x), Y = floor_of(y);
  // The start value exceeds any distance met here: a point in the 3 x 3 cells is under 2 *
  // sqrt(2), about 2.83, away, so both values get replaced.
  float n1 = 8.0f, n2 = 8.0f;
  for (int b = -1; b <= 1; ++b) {
    for (int a = -1; a <= 1; ++a) {
      const float cx = X + a, cy = Y + b;
      const float h = hash2(cx, cy);
      // One point per cell, its x taken from the hash and its y from a further permutation; adding
      // 1 first keeps hash 0, which permute maps to itself, from giving 0 twice.
      const float px = cx + fract(h / 289.0f), py = cy + fract(permute(h + 1.0f) / 289.0f);
      keep_nearest(std::sqrt((px - x) * (px - x) + (py - y) * (py - y)), n1, n2);
    }
  }
  // Either output pointer may be null.
  if (f1) *f1 = n1;
  if (f2) *f2 = n2;
}

void cellular_3d(float x, float y, float z, float* f1, float* f2) {
  const float X = floor_of(x), Y = floor_of(y), Z = floor_of(z);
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
      // 1 at a feature point, falling to -1 at distance 1 and beyond: f1 = 0.25 gives 0.5.
      if (kind == 3) return 1.0f - 2.0f * std::min(f1, 1.0f);
      // -1 where the two nearest points are equally far, which draws the cell borders: f1 = 0.2
      // and f2 = 0.9 give 0.4.
      return std::clamp(2.0f * (f2 - f1) - 1.0f, -1.0f, 1.0f);
    }
    default:
      return 0.0f;
  }
}

// Derives three linked hashes from one number: t = 0 gives 0, 35 and 172. Null outputs are
// skipped.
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
  // Depth takes no frequency, unlike x and y, but the octave factor m scales it along with them.
  const float pz = o.z + h2;
  float sum = 0.0f, weights = 0.0f, m = 1.0f, a = 1.0f;
  const int octaves = std::min(o.octaves, 8);
  for (int i = 0; i < octaves; ++i) {
    float n = noise_basis(o.kind, o.volumetric, px * m, py * m, pz * m);
    // Folds the noise about zero: 0 becomes -1, and both 1 and -1 become 1.
    if (o.ridged) n = 2.0f * std::fabs(n) - 1.0f;
    sum += a * n;
    weights += a;
    m *= o.lacunarity;
    a *= o.gain;
  }
  // Dividing by the summed weights keeps the level independent of the octave count; three octaves
  // at gain 0.5 divide by 1.75. With no octaves the result is 0.
  return weights > 0.0f ? sum / weights : 0.0f;
}

void fractal_noise_row(const fast::NoiseOptions& o, std::int32_t first, float y, std::int32_t count, float* out) {
  if (count <= 0) return;
  if (o.kind != 1 || o.volumetric) {
    // Samples sit at pixel centres in x, while y is used as passed, so the caller adds any half
    // itself.
    for (std::int32_t j = 0; j < count; ++j) out[j] = fractal_noise(o, static_cast<float>(first + j) + 0.5f, y);
    return;
  }
  // 2D gradient noise octave by octave along the row: the four corner
  // gradients change only where the lattice cell does, so they are looked up
  // once per cell. The sums follow fractal_noise's order of operations.
  const GradientTable& table = gradient_table();
  float h0 = 0, h1 = 0;
  hash_chain(o.seed, &h0, &h1, nullptr);
  const float py = (y + o.offset_y) * o.frequency + h1;
  std::fill(out, out + count, 0.0f);
  float weights = 0.0f, m = 1.0f, a = 1.0f;
  const int octaves = std::min(o.octaves, 8);
  for (int i = 0; i < octaves; ++i) {
    const float vy = py * m;
    const float Y = floor_of(vy), fy = vy - Y, v = fade(fy);
    const float Y1 = Y + 1;
    // NaN equals nothing, so the first sample of each octave loads all four corners.
    float X = std::numeric_limits<float>::quiet_NaN();
    float c00 = 0, s00 = 0, c10 = 0, s10 = 0, c01 = 0, s01 = 0, c11 = 0, s11 = 0;
    for (std::int32_t j = 0; j < count; ++j) {
      const float px = (static_cast<float>(first + j) + 0.5f + o.offset_x) * o.frequency + h0;
      const float vx = px * m;
      const float cell = floor_of(vx);
      if (!(cell == X)) {
        // hash2(x, y) = permute(y + permute(x)): the column's hash serves
        // both rows, and a step to the next cell keeps its left corners.
        if (cell == X + 1) {
          // The old right corners become the new left ones, which holds only for a step of exactly
          // one cell to the right; larger or leftward steps hash both sides again.
          c00 = c10, s00 = s10, c01 = c11, s01 = s11;
        } else {
          const float left = permute_of(cell);
          gradient_of(table, permute_of(Y + left), &c00, &s00);
          gradient_of(table, permute_of(Y1 + left), &c01, &s01);
        }
        X = cell;
        const float right = permute_of(X + 1);
        gradient_of(table, permute_of(Y + right), &c10, &s10);
        gradient_of(table, permute_of(Y1 + right), &c11, &s11);
      }
      const float fx = vx - X, u = fade(fx);
      // The same four dot products and blends as gradient_noise, so a change there must be
      // repeated here.
      const float top = lerp(c00 * fx + s00 * fy, c10 * (fx - 1) + s10 * fy, u);
      const float bottom = lerp(c01 * fx + s01 * (fy - 1), c11 * (fx - 1) + s11 * (fy - 1), u);
      float n = lerp(top, bottom, v) * 1.4142135f;
      if (o.ridged) n = 2.0f * std::fabs(n) - 1.0f;
      out[j] += a * n;
    }
    weights += a;
    m *= o.lacunarity;
    a *= o.gain;
  }
  for (std::int32_t j = 0; j < count; ++j) out[j] = weights > 0.0f ? out[j] / weights : 0.0f;
}

}  // namespace photodoc::noise
