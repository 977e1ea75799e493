/*
 * Builds the permutation and gradient tables from a seed, then evaluates gradient noise from them.
 * The constructor does all the writing. After that, sample scales a point by the base frequencies
 * and calls noise2 once per octave, doubling the frequency and halving the weight each time. When
 * stitching, sample also owns the wrap limits that noise2 reads through a pointer, and must double
 * them in step with the coordinates.
 */
#include "vector-engine/render/filters/turbulence_noise.h"

#include <algorithm>
#include <cmath>

namespace svgscene::filters {
namespace {

constexpr long kRandM = 2147483647;  // 2^31 - 1
constexpr long kRandA = 16807;
constexpr long kRandQ = 127773;  // m / a
constexpr long kRandR = 2836;    // m % a
constexpr int kPerlinN = 0x1000;
constexpr int kMask = 0xff;

// Brings any seed into 1..kRandM - 1, the range next_random needs: 0 becomes 1 and -5 becomes 6. A
// state of 0 would yield kRandM and then repeat it forever.
long setup_seed(long seed) {
  if (seed <= 0) seed = -(seed % (kRandM - 1)) + 1;
  if (seed > kRandM - 1) seed = kRandM - 1;
  return seed;
}

// Computes kRandA * seed modulo kRandM by splitting the seed at kRandQ, so no intermediate value
// leaves the signed 32-bit range. Seed 1 gives 16807.
long next_random(long seed) {
  long result = kRandA * (seed % kRandQ) - kRandR * (seed / kRandQ);
  if (result <= 0) result += kRandM;
  return result;
}

// Flat at both 0 and 1, so neighbouring cells join without a visible crease; 0.25 maps to 0.15625.
double s_curve(double t) { return t * t * (3. - 2. * t); }
double mix(double t, double a, double b) { return a + t * (b - a); }

}  // namespace

// The order of the random draws defines the picture for a seed: the gradients of all four channels
// first, then the shuffle, from one running state. Reordering the loops would change every result.
TurbulenceNoise::TurbulenceNoise(long seed) {
  seed = setup_seed(seed);
  int i = 0;
  for (int k = 0; k < 4; ++k) {
    for (i = 0; i < kSize; ++i) {
      lattice_[i] = i;
      for (int j = 0; j < 2; ++j) {
        seed = next_random(seed);
        // Gives a component from -1 to just under 1: a remainder of 384 becomes (384 - 256) / 256
        // = 0.5.
        gradient_[k][i][j] = static_cast<double>((seed % (kSize + kSize)) - kSize) / kSize;
      }
      const double s = std::sqrt(gradient_[k][i][0] * gradient_[k][i][0] + gradient_[k][i][1] * gradient_[k][i][1]);
      if (s != 0) {
        gradient_[k][i][0] /= s;
        gradient_[k][i][1] /= s;
      }
    }
  }
  // The loop above leaves i at kSize, so this shuffle swaps entries 255 down to 1.
  while (--i) {
    const int k = lattice_[i];
    seed = next_random(seed);
    const int j = static_cast<int>(seed % kSize);
    lattice_[i] = lattice_[j];
    lattice_[j] = k;
  }
  // Repeating the start of both tables past kSize lets noise2 index with a sum of two values up to
  // 255, at most 510, without wrapping again.
  for (i = 0; i < kSize + 2; ++i) {
    lattice_[kSize + i] = lattice_[i];
    for (int k = 0; k < 4; ++k) gradient_[k][kSize + i] = gradient_[k][i];
  }
}

std::array<double, 4> TurbulenceNoise::noise2(double vx, double vy, const StitchInfo* stitch) const {
  // Points so far out that their lattice cell is not representable give 0.
  if (!(std::fabs(vx) < 1e15 && std::fabs(vy) < 1e15)) return {0, 0, 0, 0};
  // Lattice cells are wrapped to the table only after stitching, so the
  // stitch bounds compare against the whole cell number.
  double t = vx + kPerlinN;
  long long bx0 = static_cast<long long>(t);
  long long bx1 = bx0 + 1;
  const double rx0 = t - static_cast<double>(bx0);
  const double rx1 = rx0 - 1.0;
  t = vy + kPerlinN;
  long long by0 = static_cast<long long>(t);
  long long by1 = by0 + 1;
  const double ry0 = t - static_cast<double>(by0);
  const double ry1 = ry0 - 1.0;
  if (stitch != nullptr) {
    // A corner at or past the tile's far edge takes the cell one tile width back, so both edges
    // use the same gradients.
    if (bx0 >= stitch->wrap_x) bx0 -= stitch->width;
    if (bx1 >= stitch->wrap_x) bx1 -= stitch->width;
    if (by0 >= stitch->wrap_y) by0 -= stitch->height;
    if (by1 >= stitch->wrap_y) by1 -= stitch->height;
  }
  bx0 &= kMask;
  bx1 &= kMask;
  by0 &= kMask;
  by1 &= kMask;
  const int i = lattice_[bx0];
  const int j = lattice_[bx1];
  const int b00 = lattice_[i + by0];
  const int b10 = lattice_[j + by0];
  const int b01 = lattice_[i + by1];
  const int b11 = lattice_[j + by1];
  const double sx = s_curve(rx0), sy = s_curve(ry0);
  // The four channels share the lattice cell and differ in their gradients.
  std::array<double, 4> out{};
  for (int channel = 0; channel < 4; ++channel) {
    const auto& g = gradient_[channel];
    double u = rx0 * g[b00][0] + ry0 * g[b00][1];
    double v = rx1 * g[b10][0] + ry0 * g[b10][1];
    const double a = mix(sx, u, v);
    u = rx0 * g[b01][0] + ry1 * g[b01][1];
    v = rx1 * g[b11][0] + ry1 * g[b11][1];
    const double b = mix(sx, u, v);
    out[channel] = mix(sy, a, b);
  }
  return out;
}

std::array<double, 4> TurbulenceNoise::sample(double x, double y, double base_x, double base_y, int octaves,
                                               bool fractal, const Stitch& stitch) const {
  StitchInfo info{};
  const StitchInfo* stitching = nullptr;
  if (stitch.enabled) {
    // Frequencies move to the nearest ones that fit a whole number of
    // lattice cells into the tile.
    auto adjust = [](double base, double size) {
      // A zero frequency stays zero. Otherwise the closer neighbour by ratio wins: for size 100,
      // 0.034 lies between 0.03 and 0.04 and becomes 0.03. If lo is 0 the first ratio is infinite,
      // so hi is taken.
      if (base == 0.0) return base;
      const double lo = std::floor(size * base) / size, hi = std::ceil(size * base) / size;
      return base / lo < hi / base ? lo : hi;
    };
    base_x = adjust(base_x, stitch.tile_width);
    base_y = adjust(base_y, stitch.tile_height);
    // Whole lattice cells, kept far from overflow across the octaves.
    auto cells = [](double v) { return static_cast<long long>(std::clamp(v, -1e9, 1e9)); };
    // Adding 0.5 rounds to the nearest cell count, so a product slightly below 3 still gives 3.
    info.width = cells(stitch.tile_width * base_x + 0.5);
    info.wrap_x = cells(stitch.tile_x * base_x + kPerlinN + static_cast<double>(info.width));
    info.height = cells(stitch.tile_height * base_y + 0.5);
    info.wrap_y = cells(stitch.tile_y * base_y + kPerlinN + static_cast<double>(info.height));
    stitching = &info;
  }
  std::array<double, 4> sum{0, 0, 0, 0};
  double vx = x * base_x, vy = y * base_y, ratio = 1;
  for (int octave = 0; octave < octaves; ++octave) {
    const std::array<double, 4> n = noise2(vx, vy, stitching);
    for (int channel = 0; channel < 4; ++channel) sum[channel] += (fractal ? n[channel] : std::fabs(n[channel])) / ratio;
    vx *= 2;
    vy *= 2;
    ratio *= 2;
    if (stitching != nullptr) {
      info.width *= 2;
      // The limit contains the fixed kPerlinN offset, which must not double. With tile_x 0 and 3
      // cells it goes from 4099 to 4102, which is 4096 + 6.
      info.wrap_x = 2 * info.wrap_x - kPerlinN;
      info.height *= 2;
      info.wrap_y = 2 * info.wrap_y - kPerlinN;
    }
  }
  return sum;
}

}  // namespace svgscene::filters
