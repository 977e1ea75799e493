#pragma once

// The SVG reference Perlin turbulence: a lattice of gradients seeded by the
// Park-Miller generator, summed over octaves, optionally stitched so that a
// tile repeats seamlessly. One instance is set up per seed and is read-only
// afterwards, so bands may share it.

#include <array>

namespace svgscene::filters {

class TurbulenceNoise {
 public:
  explicit TurbulenceNoise(long seed);

  struct Stitch {
    bool enabled = false;
    double tile_x = 0, tile_y = 0, tile_width = 0, tile_height = 0;
  };

  // The four channel sums (R, G, B, A) at a user-space point; fractal sums
  // keep the noise's sign, turbulence sums its magnitude.
  std::array<double, 4> sample(double x, double y, double base_x, double base_y, int octaves, bool fractal,
                               const Stitch& stitch) const;

 private:
  static constexpr int kSize = 0x100;
  struct StitchInfo {
    long long width, height, wrap_x, wrap_y;
  };
  std::array<double, 4> noise2(double vx, double vy, const StitchInfo* stitch) const;

  std::array<int, kSize + kSize + 2> lattice_{};
  std::array<std::array<std::array<double, 2>, kSize + kSize + 2>, 4> gradient_{};
};

}  // namespace svgscene::filters
