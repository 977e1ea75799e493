/*
 * Checks the noise functions from the bottom up: the permute hash, the single bases, the seeded
 * octave sum and its row version. Expected values are rebuilt from permute at places where the
 * answer is known, such as lattice points and cell feature points. The row function must then
 * equal the single-point function exactly, so the two have to change together.
 */
#include "raster-engine/kernels/noise_basis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace photodoc::noise {
namespace {

// The hash of x is added to y before hashing again, so the order of the coordinates matters.
float lattice_hash(float x, float y) { return permute(y + permute(x)); }

TEST(NoiseBasis, lattice_points_give_the_designed_values) {
  for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {3.0f, -2.0f}, {17.0f, 40.0f}, {-5.0f, 288.0f}}) {
    // The hash 0..288 is mapped to -1 up to just under 1: 0 gives -1 and 288 gives about 0.993.
    // Gradient noise is zero at lattice points whatever the hash.
    EXPECT_FLOAT_EQ(value_noise_2d(x, y), 2.0f * lattice_hash(x, y) / 289.0f - 1.0f) << x << "," << y;
    EXPECT_NEAR(gradient_noise(x, y), 0.0f, 1e-6f);
    EXPECT_NEAR(gradient_noise_3d(x, y, 4.0f), 0.0f, 1e-6f);
  }
  EXPECT_NEAR(simplex_noise_2d(0, 0), 0.0f, 1e-6f);
  EXPECT_NEAR(simplex_noise_3d(0, 0, 0), 0.0f, 1e-6f);
  // The hash stays on its 0..288 lattice.
  for (float t = -1000; t < 1000; t += 13.7f) {
    EXPECT_GE(permute(t), 0.0f);
    EXPECT_LT(permute(t), 289.0f);
  }
}

TEST(NoiseBasis, cells_find_their_feature_points_and_stay_in_range) {
  const float h = lattice_hash(2, 5);
  // Rebuilds the feature point of cell (2, 5): the fraction of h / 289 places it in x, and a
  // second hash of h + 1 places it in y. Sampling exactly there must give a nearest distance of 0.
  const float fx = 2 + (h / 289.0f - std::floor(h / 289.0f));
  const float h2 = permute(h + 1);
  const float fy = 5 + (h2 / 289.0f - std::floor(h2 / 289.0f));
  float f1 = -1, f2 = -1;
  cellular_2d(fx, fy, &f1, &f2);
  EXPECT_NEAR(f1, 0.0f, 1e-5f);
  EXPECT_GT(f2, f1);
  EXPECT_NEAR(noise_basis(3, false, fx, fy, 0), 1.0f, 1e-5f);
  for (float x = -4; x < 4; x += 0.37f) {
    for (float y = -4; y < 4; y += 0.41f) {
      const float walls = noise_basis(4, true, x, y, 0.3f);
      EXPECT_GE(walls, -1.0f);
      EXPECT_LE(walls, 1.0f);
      // Kind 5 has no basis and gives 0.
      EXPECT_EQ(noise_basis(5, false, x, y, 0), 0.0f);
    }
  }
}

TEST(NoiseBasis, octave_sums_normalise_and_follow_the_seed) {
  fast::NoiseOptions one;
  one.kind = 1;
  one.frequency = 0.05f;
  one.seed = 9;
  one.octaves = 1;
  float h0 = 0, h1 = 0;
  hash_chain(9, &h0, &h1, nullptr);
  for (float x = 0; x < 40; x += 3.1f) {
    // With one octave the normalised sum is the basis itself, sampled at the scaled position plus
    // the offsets that hash_chain derives from the seed.
    EXPECT_FLOAT_EQ(fractal_noise(one, x, 7), gradient_noise(x * 0.05f + h0, 7 * 0.05f + h1));
  }
  fast::NoiseOptions none = one;
  none.octaves = 0;
  EXPECT_EQ(fractal_noise(none, 12, 3), 0.0f);
  none.octaves = -2;
  EXPECT_EQ(fractal_noise(none, 12, 3), 0.0f);

  fast::NoiseOptions many = one;
  many.octaves = 6;
  many.kind = 2;
  fast::NoiseOptions other = many;
  other.seed = 10;
  int differing = 0;
  for (float x = 0; x < 60; x += 1.7f) {
    EXPECT_EQ(fractal_noise(many, x, 11), fractal_noise(many, x, 11));
    // The loop takes 36 samples and more than 20 must differ, which leaves room for chance matches
    // between seeds.
    if (fractal_noise(many, x, 11) != fractal_noise(other, x, 11)) ++differing;
  }
  EXPECT_GT(differing, 20);
}

TEST(NoiseBasis, rows_give_the_values_of_single_points) {
  struct Case {
    std::int32_t kind;
    bool volumetric;
    float frequency, seed, offset_x, offset_y;
    std::int32_t octaves;
    float lacunarity, gain;
    bool ridged;
  } cases[] = {{1, false, 1 / 200.0f, 1, 0, 0, 6, 2, 0.5f, false},
               {1, false, 1 / 16.0f, 77.5f, -913.25f, 41, 8, 2, 0.8f, true},
               {1, false, 0.37f, 3, -20000, -7.5f, 3, 2.7f, 0, false},
               {1, false, 1 / 3000.0f, 12, 3, 1e6f, 1, 2, 0.5f, false},
               {1, false, 0.05f, 9, 0, 0, 0, 2, 0.5f, false},
               {0, false, 1 / 16.0f, 5, 0, 0, 4, 2, 0.5f, false},
               {2, true, 1 / 16.0f, 5, 0, 0, 4, 2, 0.5f, true},
               {4, false, 1 / 16.0f, 5, 0, 0, 2, 2, 0.5f, false}};
  for (const Case& c : cases) {
    fast::NoiseOptions o;
    o.kind = c.kind;
    o.volumetric = c.volumetric;
    o.frequency = c.frequency;
    o.seed = c.seed;
    o.offset_x = c.offset_x;
    o.offset_y = c.offset_y;
    o.octaves = c.octaves;
    o.lacunarity = c.lacunarity;
    o.gain = c.gain;
    o.ridged = c.ridged;
    o.z = 0.3f;
    // The runs start at negative columns and far from the origin as well as at 0.
    for (const auto& [first, row] : {std::pair{0, 0}, {-37, 5}, {1990, 3999}}) {
      // Filled with -9 because the case with 0 octaves expects zeros, which a zeroed buffer would
      // show even if nothing were written.
      std::vector<float> values(300, -9.0f);
      const float y = static_cast<float>(row) + 0.5f;
      fractal_noise_row(o, first, y, 300, values.data());
      // The comparison is exact, and the column is added as an integer before the half-pixel step.
      for (int j = 0; j < 300; ++j)
        ASSERT_EQ(values[j], fractal_noise(o, static_cast<float>(first + j) + 0.5f, y))
            << "kind " << c.kind << " octaves " << c.octaves << " column " << first + j << " row " << row;
    }
  }
}

}  // namespace
}  // namespace photodoc::noise
