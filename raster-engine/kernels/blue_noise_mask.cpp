// The 64 x 64 blue-noise rank matrix of ordered dithering, by the
// void-and-cluster method on a torus.

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster-engine/kernels/dither_methods.h"
#include "raster-engine/kernels/row_random.h"

namespace photodoc::fast {

namespace {

constexpr int kSide = 64;
constexpr int kCells = kSide * kSide;
// About a tenth of the cells; these points take ranks 0 to 408 and the rest are ranked by filling
// voids.
constexpr int kInitialPoints = 409;
constexpr int kReach = 5;  // the energy kernel covers offsets -5..5

// The energy of a cell is the sum of the kernel centred on every set cell, so both arrays must
// change together, through toggle().
struct Pattern {
  std::vector<std::uint8_t> set = std::vector<std::uint8_t>(kCells, 0);
  std::vector<double> energy = std::vector<double>(kCells, 0.0);
};

// exp(-(dx² + dy²) / 4.5) over the 11 x 11 support.
const double* energy_kernel() {
  static const std::vector<double> k = [] {
    std::vector<double> v;
    for (int dy = -kReach; dy <= kReach; ++dy)
      for (int dx = -kReach; dx <= kReach; ++dx) v.push_back(std::exp(-(dx * dx + dy * dy) / 4.5));
    return v;
  }();
  return k.data();
}

// Adds or removes one cell's kernel. The call must really change the cell's state, or its energy
// would be counted twice or taken away unset.
void toggle(Pattern& p, int cell, bool on) {
  p.set[static_cast<std::size_t>(cell)] = on ? 1 : 0;
  const double* k = energy_kernel();
  const int px = cell % kSide, py = cell / kSide;
  const double sign = on ? 1.0 : -1.0;
  for (int dy = -kReach; dy <= kReach; ++dy) {
    // Adding kSide keeps the remainder from going negative: row 0 with dy = -5 wraps to 59.
    const int y = (py + dy + kSide) % kSide;
    for (int dx = -kReach; dx <= kReach; ++dx) {
      const int x = (px + dx + kSide) % kSide;
      p.energy[static_cast<std::size_t>(y * kSide + x)] += sign * k[(dy + kReach) * (2 * kReach + 1) + dx + kReach];
    }
  }
}

// The set cell of highest energy; the lowest index wins ties.
int tightest_cluster(const Pattern& p) {
  int best = -1;
  for (int i = 0; i < kCells; ++i) {
    if (p.set[static_cast<std::size_t>(i)] && (best < 0 || p.energy[static_cast<std::size_t>(i)] > p.energy[static_cast<std::size_t>(best)])) best = i;
  }
  return best;
}

// The empty cell of lowest energy; the lowest index wins ties.
int largest_void(const Pattern& p) {
  int best = -1;
  for (int i = 0; i < kCells; ++i) {
    if (!p.set[static_cast<std::size_t>(i)] && (best < 0 || p.energy[static_cast<std::size_t>(i)] < p.energy[static_cast<std::size_t>(best)])) best = i;
  }
  return best;
}

std::vector<std::uint16_t> build_mask() {
  Pattern relaxed;
  // The constant seed makes the mask the same on every run.
  Pcg32 random(0x853c49e6748fea9bULL, 0x14057b7ef767814fULL);
  for (int placed = 0; placed < kInitialPoints;) {
    const int cell = static_cast<int>(random.next() & 4095u);
    // A cell drawn again does not count, so exactly kInitialPoints distinct cells end up set.
    if (relaxed.set[static_cast<std::size_t>(cell)]) continue;
    toggle(relaxed, cell, true);
    ++placed;
  }
  // Moves the most crowded point into the emptiest gap until the points are evenly spread; the
  // round limit guarantees an end.
  for (int round = 0; round < 65536; ++round) {
    const int cluster = tightest_cluster(relaxed);
    toggle(relaxed, cluster, false);
    const int gap = largest_void(relaxed);
    // The point just removed left the largest gap itself, so no move helps. It goes back to keep
    // the number of points unchanged.
    if (gap < 0 || gap == cluster) {
      toggle(relaxed, cluster, true);
      break;
    }
    toggle(relaxed, gap, true);
  }

  std::vector<std::uint16_t> rank(kCells, 0);
  Pattern shrinking = relaxed;
  // Points leave from the most crowded spot first and take falling ranks, so the cells ranked
  // below any r in this phase are still well spread.
  for (int r = kInitialPoints - 1; r >= 0; --r) {
    const int cluster = tightest_cluster(shrinking);
    toggle(shrinking, cluster, false);
    rank[static_cast<std::size_t>(cluster)] = static_cast<std::uint16_t>(r);
  }
  // Rebuilt from the set flags, so the energies carry no rounding error from the relaxation's
  // additions and subtractions.
  Pattern growing;
  for (int i = 0; i < kCells; ++i) {
    if (relaxed.set[static_cast<std::size_t>(i)]) toggle(growing, i, true);
  }
  // Continues upward from the first unused rank, so each rank from 0 to 4095 is given to exactly
  // one cell.
  for (int r = kInitialPoints; r < kCells; ++r) {
    const int gap = largest_void(growing);
    toggle(growing, gap, true);
    rank[static_cast<std::size_t>(gap)] = static_cast<std::uint16_t>(r);
  }
  return rank;
}

}  // namespace

const std::uint16_t* blue_noise_mask(int* size) {
  // Built once on the first call, with initialisation that is safe across threads; later calls
  // return the same table, which the caller must not free.
  static const std::vector<std::uint16_t> mask = build_mask();
  if (size) *size = kSide;
  return mask.data();
}

}  // namespace photodoc::fast
