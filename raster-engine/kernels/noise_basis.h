#pragma once

// Procedural noise of the filter kernels: pure single-precision functions
// over one integer lattice hashed by a permutation polynomial, so the same
// coordinates give the same value on every thread and every call.

#include <cstdint>

namespace photodoc::fast {

// What fractal_noise sums: the basis, where the pattern sits and how its
// octaves fall off.
struct NoiseOptions {
  std::int32_t kind = 1;  // 0 value, 1 gradient, 2 simplex, 3 cells, 4 cell walls
  bool volumetric = false;
  float frequency = 1.0f;  // lattice units per pixel
  float z = 0.0f;          // third coordinate of the volumetric bases, unscaled
  float seed = 1.0f;
  float offset_x = 0.0f;
  float offset_y = 0.0f;
  std::int32_t octaves = 1;  // at most 8 count
  float lacunarity = 2.0f;
  float gain = 0.5f;
  bool ridged = false;  // each octave folded to 2|n| - 1
};

}  // namespace photodoc::fast

namespace photodoc::noise {

// t - 289 floor(t / 289), the lattice modulus.
float mod289(float t);
// The lattice hash: mod289(q (34 q + 1)) with q = mod289(t); 0..288.
float permute(float t);

float value_noise_2d(float x, float y);
float value_noise_3d(float x, float y, float z);
float gradient_noise(float x, float y);
float gradient_noise_3d(float x, float y, float z);
float simplex_noise_2d(float x, float y);
float simplex_noise_3d(float x, float y, float z);
// Distances to the nearest and second-nearest feature points.
void cellular_2d(float x, float y, float* f1, float* f2);
void cellular_3d(float x, float y, float z, float* f1, float* f2);
// One basis value of the kind (see NoiseOptions); unknown kinds give 0.
float noise_basis(std::int32_t kind, bool volumetric, float x, float y, float z);
// h1 = P(t), h2 = P(h1 + 1), h3 = P(h2 + 1); each written when asked for.
void hash_chain(float t, float* h1, float* h2, float* h3);
// The octave sum normalised by its weights; 0 without octaves.
float fractal_noise(const fast::NoiseOptions& options, float x, float y);
// fractal_noise at the pixel centres (first + j + 0.5, y) for j < count, into
// out: the same values, computed along the row.
void fractal_noise_row(const fast::NoiseOptions& options, std::int32_t first, float y, std::int32_t count,
                       float* out);

}  // namespace photodoc::noise
