// The 64 x 64 blue-noise threshold table of the dithering, by the
// void-and-cluster method on a torus, built once.

#include <cmath>
#include <cstdint>
#include <mutex>
#include <vector>

#include "raw/raw_engine.h"

namespace korvi::raw {

namespace {

// The tile wraps at its edges, and its starting pattern fills 409 of the 4096 cells, about a
// tenth. Energy reaches 6 cells each way, where the Gaussian has fallen to exp(-8), about 0.0003.
constexpr int kSize = 64;
constexpr int kCells = kSize * kSize;
constexpr int kInitial = 409;
constexpr int kReach = 6;

class EnergyField {
 public:
  EnergyField() : energy_(kCells, 0.0), set_(kCells, false) {
    for (int dy = -kReach; dy <= kReach; ++dy)
      for (int dx = -kReach; dx <= kReach; ++dx)
        kernel_[(dy + kReach) * (2 * kReach + 1) + dx + kReach] = std::exp(-(dx * dx + dy * dy) / 4.5);
  }
  bool is_set(int cell) const { return set_[std::size_t(cell)]; }
  // Updates the energies in place, so the cell must be in the opposite state: setting it twice
  // would add its kernel twice.
  void toggle(int cell, bool on) {
    set_[std::size_t(cell)] = on;
    const double sign = on ? 1.0 : -1.0;
    const int cx = cell % kSize, cy = cell / kSize;
    for (int dy = -kReach; dy <= kReach; ++dy)
      for (int dx = -kReach; dx <= kReach; ++dx) {
        // Adding kSize keeps the operand non-negative: cx 2 with dx -5 gives column 61.
        const int x = (cx + dx + kSize) % kSize, y = (cy + dy + kSize) % kSize;
        energy_[std::size_t(y * kSize + x)] += sign * kernel_[(dy + kReach) * (2 * kReach + 1) + dx + kReach];
      }
  }
  // The set (or empty) cell of highest (or lowest) energy; ties go to the
  // first cell in row-major order.
  int extreme(bool set, bool highest) const {
    int best = -1;
    for (int i = 0; i < kCells; ++i) {
      if (set_[std::size_t(i)] != set) continue;
      if (best < 0 || (highest ? energy_[std::size_t(i)] > energy_[std::size_t(best)]
                               : energy_[std::size_t(i)] < energy_[std::size_t(best)]))
        best = i;
    }
    return best;
  }

 private:
  std::vector<double> energy_;
  std::vector<bool> set_;
  double kernel_[(2 * kReach + 1) * (2 * kReach + 1)];
};

// The fixed seed makes the table the same in every run.
std::vector<float> build_table() {
  EnergyField field;
  std::uint32_t s = 2654435769u;
  int placed = 0;
  while (placed < kInitial) {
    s = s * 1664525u + 1013904223u;
    const int cell = int((s >> 8) % kCells);
    if (field.is_set(cell)) continue;
    field.toggle(cell, true);
    ++placed;
  }
  // Moves the most crowded set cell into the emptiest gap until the gap is the cell just lifted;
  // the count stays at 409.
  for (int i = 0; i < 32768; ++i) {
    const int cluster = field.extreme(true, true);
    field.toggle(cluster, false);
    const int gap = field.extreme(false, false);
    if (gap == cluster) {
      field.toggle(cluster, true);
      break;
    }
    field.toggle(gap, true);
  }
  std::vector<int> rank(kCells, 0);
  // Works on a copy, since the later fill has to start from the intact pattern. The tightest cell
  // leaves first and takes rank 408, the last one 0.
  EnergyField removing = field;
  for (int r = kInitial - 1; r >= 0; --r) {
    const int cell = removing.extreme(true, true);
    removing.toggle(cell, false);
    rank[std::size_t(cell)] = r;
  }
  // The remaining cells take ranks 409 to 4095, so each rank occurs once.
  for (int r = kInitial; r < kCells; ++r) {
    const int cell = field.extreme(false, false);
    field.toggle(cell, true);
    rank[std::size_t(cell)] = r;
  }
  std::vector<float> table(kCells);
  // The half step centres the thresholds: they run from 0.5/4096 to 4095.5/4096 and never reach 0
  // or 1.
  for (int i = 0; i < kCells; ++i) table[std::size_t(i)] = (float(rank[std::size_t(i)]) + 0.5f) / float(kCells);
  return table;
}

}  // namespace

const float* HeskBlueNoiseTable() {
  static const std::vector<float> table = korvi::raw::build_table();
  return table.data();
}

}  // namespace korvi::raw
