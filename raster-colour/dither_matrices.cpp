/*
 * Builds byte matrices that give the order in which the cells of a dither or halftone tile turn
 * on. Bayer matrices grow by doubling from a single 0, and one shared set of four sides is built
 * on first use. spot_threshold_matrix samples a spot function over the tile, sorts the cells by
 * height with the shared Bayer matrix settling ties, and writes each cell's rank.
 */
#include "raster-colour/dither_matrices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace photodoc::color {

namespace {

// Side of the Bayer matrix for a requested size.
std::int32_t bayer_side(std::int32_t size) {
  // Size 5 gives 8. Any size above 16 stops at 32, which build_bayer_matrix then rejects.
  std::int32_t side = 1;
  while (side < size && side <= 16) side *= 2;
  return side;
}

// Grows M (side s) to side 2s: quadrants 4M, 4M + 2 / 4M + 3, 4M + 1.
void write_bayer(std::int32_t side, std::uint8_t* out) {
  // One doubling gives 0, 2 / 3, 1; the next has first row 0, 8, 2, 10. Each result holds every
  // value from 0 to side² − 1 once, so side 16 tops out at 255 and just fits a byte. The side must
  // be a power of two.
  std::vector<std::uint8_t> m{0};
  for (std::int32_t s = 1; s < side; s *= 2) {
    std::vector<std::uint8_t> next(static_cast<std::size_t>(4 * s * s));
    const std::int32_t n = 2 * s;
    for (std::int32_t r = 0; r < s; ++r) {
      for (std::int32_t c = 0; c < s; ++c) {
        const int v = 4 * m[static_cast<std::size_t>(r * s + c)];
        next[static_cast<std::size_t>(r * n + c)] = static_cast<std::uint8_t>(v);
        next[static_cast<std::size_t>(r * n + c + s)] = static_cast<std::uint8_t>(v + 2);
        next[static_cast<std::size_t>((r + s) * n + c)] = static_cast<std::uint8_t>(v + 3);
        next[static_cast<std::size_t>((r + s) * n + c + s)] = static_cast<std::uint8_t>(v + 1);
      }
    }
    m = std::move(next);
  }
  std::copy(m.begin(), m.end(), out);
}

struct BayerSet {
  std::uint8_t m2[4], m4[16], m8[64], m16[256];
  BayerSet() {
    write_bayer(2, m2);
    write_bayer(4, m4);
    write_bayer(8, m8);
    write_bayer(16, m16);
  }
};

const BayerSet& bayer_set() {
  // Initialising a function-local static is thread-safe, so concurrent first callers wait for one
  // build.
  static const BayerSet set;
  return set;
}

}  // namespace

bool build_bayer_matrix(std::int32_t size, std::span<std::uint8_t> out) {
  const std::int32_t side = bayer_side(size);
  if (side > 16 || out.size() < static_cast<std::size_t>(side) * static_cast<std::size_t>(side)) return false;
  write_bayer(side, out.data());
  return true;
}

const std::uint8_t* dither_matrix(std::int32_t side) {
  const BayerSet& set = bayer_set();
  if (side < 3) return set.m2;
  if (side < 5) return set.m4;
  if (side < 9) return set.m8;
  return set.m16;
}

// The dot centre scores 1 in each known shape. Values may fall below 0, as at the Ellipse's
// corners (about −0.39); the rank matrix uses only their order.
double spot_function(std::int32_t shape, double x, double y) {
  switch (shape) {
    case 0: return 1 - (x * x + y * y) / 2;
    case 1: {
      const double ye = y / 0.75;
      return 1 - (x * x + ye * ye) / 2;
    }
    case 2: return 1 - std::fabs(y);
    case 3: return 1 - std::max(std::fabs(x), std::fabs(y));
    case 4: return 1 - std::min(std::fabs(x), std::fabs(y));
    case 5: return 1 - (std::fabs(x) + std::fabs(y)) / 2;
    default: return 0;
  }
}

bool spot_threshold_matrix(std::uint32_t n, std::int32_t shape, bool rotated, std::span<std::uint8_t> out) {
  if (n != 2 && n != 4 && n != 8 && n != 16) return false;
  const std::size_t cells = static_cast<std::size_t>(n) * n;
  if (out.size() < cells) return false;
  // Wraps z to −1..1 with whole numbers at 0. When rotated, w + u and u − w are both whole at the
  // tile's corners and at its middle, so a dot centre falls on each.
  const auto fold = [](double z) {
    const double f = z - std::floor(z);
    return f < 0.5 ? 2 * f : 2 * (f - 1);
  };
  double value[256];
  for (std::uint32_t i = 0; i < n; ++i) {
    for (std::uint32_t j = 0; j < n; ++j) {
      // Cells are sampled at their middles, which keeps the tile symmetric.
      const double u = (j + 0.5) / n, w = (i + 0.5) / n;
      const double x = rotated ? fold(w + u) : 2 * u - 1;
      const double y = rotated ? fold(u - w) : 2 * w - 1;
      value[i * n + j] = spot_function(shape, x, y);
    }
  }
  const std::uint8_t* order = dither_matrix(static_cast<std::int32_t>(n));
  // Highest spot value first; values within 1e-12 go by the dither matrix.
  const auto before = [&](std::size_t a, std::size_t b) {
    // Cells that should tie by symmetry can differ in their last bits, and an exact comparison
    // would let that noise pick the order.
    if (std::fabs(value[a] - value[b]) > 1e-12) return value[a] > value[b];
    return order[a] < order[b];
  };
  // Insertion sort: stable, and well defined for the tolerant comparison.
  std::array<std::size_t, 256> cell{};
  for (std::size_t k = 0; k < cells; ++k) {
    std::size_t pos = k;
    while (pos > 0 && before(k, cell[pos - 1])) {
      cell[pos] = cell[pos - 1];
      --pos;
    }
    cell[pos] = k;
  }
  // cell lists positions by rank, so this inverts it into ranks by position. For n = 2, Round and
  // unrotated, all four values are 0.75 and the ranks come out as the Bayer matrix 0, 2, 3, 1.
  for (std::size_t k = 0; k < cells; ++k) out[cell[k]] = static_cast<std::uint8_t>(k);
  return true;
}

const std::uint8_t* default_screen_cell() {
  static const std::uint8_t cell[64] = {
      0,  16, 32, 60, 56, 40, 8,  4,  20, 26, 54, 36, 44, 50, 30, 12, 34, 52, 24, 18, 10, 28,
      48, 42, 62, 38, 22, 2,  6,  14, 46, 58, 57, 41, 9,  5,  1,  17, 33, 61, 45, 51, 31, 13,
      21, 27, 55, 37, 11, 29, 49, 43, 35, 53, 25, 19, 7,  15, 47, 59, 63, 39, 23, 3,
  };
  return cell;
}

const HalftoneScreen* default_halftone_screens() {
  // The arctangent is about 18.43°, so the first two angles are about 108.43° and 161.57°.
  static const HalftoneScreen screens[4] = {
      {53, 90 + std::atan(1.0 / 3.0) * 180 / M_PI, 0},
      {53, 180 - std::atan(1.0 / 3.0) * 180 / M_PI, 0},
      {53, 90, 0},
      {53, 45, 0},
  };
  return screens;
}

}  // namespace photodoc::color
