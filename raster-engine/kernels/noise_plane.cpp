/*
 * Fills memory with generated values in two independent ways. Octave noise is evaluated row by row
 * in parallel bands and mapped straight to bytes. The threshold matrix is built serially: a seeded
 * random tenth of the cells is spread out evenly, then ranks are handed out downwards from that
 * pattern, upwards to half the cells, and finally over the cells still unset. Those phases share
 * one pattern and one energy map, so the restores and recomputes between them must keep their
 * order. The byte matrix is a rescaling of the finished ranks.
 */
#include "raster-engine/kernels/noise_plane.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// The void-and-cluster state of one matrix on a torus.
class VoidAndCluster {
 public:
  explicit VoidAndCluster(unsigned side) : side_(side), cells_(side * side), set_(cells_, 0), energy_(cells_, 0.0f) {
    // Gaussian weights of sigma 1.5 (2 sigma² = 4.5) for offsets of -4..4: 1 at the centre, about
    // 0.0008 at the corners.
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx)
        kernel_[static_cast<std::size_t>((dy + 4) * 9 + dx + 4)] = std::exp(static_cast<float>(dx * dx + dy * dy) / -4.5f);
  }

  unsigned cells() const { return cells_; }
  bool is_set(unsigned c) const { return set_[c] != 0; }
  // Writing through this reference leaves the energies stale, so recompute has to follow before
  // extreme is asked again.
  std::vector<std::uint8_t>& pattern() { return set_; }

  // The sign is separate from the state because the energy may describe the set cells or the unset
  // ones: in the latter case setting a cell subtracts its weight.
  void place(unsigned c, bool on, float sign) {
    set_[c] = on ? 1 : 0;
    splat(c, sign);
  }
  void splat(unsigned c, float sign) {
    const int row = static_cast<int>(c / side_), col = static_cast<int>(c % side_), n = static_cast<int>(side_);
    for (int dy = -4; dy <= 4; ++dy) {
      // The second remainder turns a negative one positive: with n = 8, row 1 and dy -4, -3
      // becomes 5.
      const int y = ((row + dy) % n + n) % n;
      for (int dx = -4; dx <= 4; ++dx) {
        const int x = ((col + dx) % n + n) % n;
        energy_[static_cast<std::size_t>(y * n + x)] += sign * kernel_[static_cast<std::size_t>((dy + 4) * 9 + dx + 4)];
      }
    }
  }
  void recompute(bool of_set_cells) {
    std::fill(energy_.begin(), energy_.end(), 0.0f);
    for (unsigned c = 0; c < cells_; ++c)
      if ((set_[c] != 0) == of_set_cells) splat(c, 1);
  }
  // The first cell of the wanted state with the highest (lowest) energy;
  // cells_ when none has that state.
  unsigned extreme(bool of_set, bool highest) const {
    unsigned best = cells_;
    for (unsigned c = 0; c < cells_; ++c) {
      if ((set_[c] != 0) != of_set) continue;
      // Strict comparisons leave ties with the lowest cell number, which keeps the matrix
      // reproducible.
      if (best == cells_ || (highest ? energy_[c] > energy_[best] : energy_[c] < energy_[best])) best = c;
    }
    return best;
  }

 private:
  // cells_ must stay declared before set_ and energy_, whose constructors take their size from it.
  unsigned side_, cells_;
  std::vector<std::uint8_t> set_;
  std::vector<float> energy_;
  std::array<float, 81> kernel_{};
};

}  // namespace

bool noise_plane_u8(const View8& d, const IRect& rect, const NoiseOptions& o, std::uint8_t lo, std::uint8_t hi,
                    std::string* error) {
  if (rect.empty()) return refuse(error, "noise: empty rect");
  if (o.octaves < 1 || o.octaves > 8) return refuse(error, "noise: 1 … 8 octaves");
  if (!d.valid() || d.cols < rect.width() || d.rows < rect.height())
    return refuse(error, "noise: the destination is smaller than the rect");
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    // One row buffer per band, so that bands running at once share no scratch memory.
    std::vector<float> sums(static_cast<std::size_t>(rect.width()));
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      std::uint8_t* out = d.row(i);
      noise::fractal_noise_row(o, rect.left, rect.top + i + 0.5f, rect.width(), sums.data());
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        const float v = sums[static_cast<std::size_t>(j)];
        // With lo 0 and hi 255, a noise value of 0 gives t = 0.5, s = 127.5 and byte 128.
        const float t = std::clamp((v + 1) * 0.5f, 0.0f, 1.0f);
        const float s = lo + static_cast<float>(hi - lo) * t;
        out[j] = static_cast<std::uint8_t>(std::min(std::max(s, 0.0f), 255.0f) + 0.5f);
      }
    }
  });
  return true;
}

bool blue_noise_ranks(unsigned size, unsigned seed, std::vector<std::uint16_t>& ranks, std::string* error) {
  // A size below 8 wraps to a huge unsigned value, so one comparison checks both ends of the
  // range.
  if (size - 8u > 120u || (size & (size - 1)) != 0)
    return refuse(error, "blue noise: size must be a power of two, 8 … 128");
  VoidAndCluster state(size);
  const unsigned L = state.cells();
  // A tenth of the cells, rounded down: 64 cells give 6, 16384 give 1638.
  const unsigned K = (L * 52429u) >> 19;
  std::uint64_t s = (static_cast<std::uint64_t>(seed) * 0xD1342543DE82EF95ull) ^ 0x9E3779B97F4A7C15ull;
  for (unsigned placed = 0; placed < K;) {
    s += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The mask works as a remainder because L, the square of a power of two, is one too.
    const auto cell = static_cast<unsigned>((z >> 32) & (L - 1));
    if (state.is_set(cell)) continue;
    state.pattern()[cell] = 1;
    ++placed;
  }
  state.recompute(true);
  // Moves the most crowded set cell into the emptiest gap until the gap found is the one just
  // vacated; the round limit ends a pattern that keeps cycling.
  for (unsigned round = 0; round < 16 * L; ++round) {
    const unsigned cluster = state.extreme(true, true);
    if (cluster == L) break;
    state.place(cluster, false, -1);
    const unsigned hole = state.extreme(false, false);
    if (hole == L || hole == cluster) {
      state.place(cluster, true, 1);
      break;
    }
    state.place(hole, true, 1);
  }
  // The next phase empties the pattern, so it is saved here for the upward phase to start from.
  const std::vector<std::uint8_t> spread = state.pattern();
  std::vector<std::int32_t> rank(L, -1);
  for (std::int32_t next = static_cast<std::int32_t>(K) - 1; next >= 0; --next) {
    const unsigned cluster = state.extreme(true, true);
    if (cluster == L) break;
    state.place(cluster, false, -1);
    rank[cluster] = next;
  }
  state.pattern() = spread;
  state.recompute(true);
  for (unsigned next = K; next < L / 2; ++next) {
    const unsigned hole = state.extreme(false, false);
    if (hole == L) break;
    state.place(hole, true, 1);
    rank[hole] = static_cast<std::int32_t>(next);
  }
  // From half full onwards the unset cells are the minority, so the energy now measures them and
  // the most crowded unset cell is filled next.
  state.recompute(false);
  for (unsigned next = L / 2; next < L; ++next) {
    const unsigned hole = state.extreme(false, true);
    if (hole == L) break;
    state.place(hole, true, -1);
    rank[hole] = static_cast<std::int32_t>(next);
  }
  ranks.assign(L, 0);
  for (unsigned c = 0; c < L; ++c) {
    if (rank[c] < 0) {
      ranks.resize(c);
      return refuse(error, "blue noise: the void-and-cluster ranking did not close");
    }
    ranks[c] = static_cast<std::uint16_t>(rank[c]);
  }
  return true;
}

bool blue_noise_u8(int size, unsigned seed, std::vector<std::uint8_t>& out, std::string* error) {
  std::vector<std::uint16_t> ranks;
  if (size < 0 || !blue_noise_ranks(static_cast<unsigned>(size), seed, ranks, error)) return false;
  const unsigned c = static_cast<unsigned>(size) * static_cast<unsigned>(size) - 1;
  out.resize(ranks.size());
  // Adding c / 2 rounds to nearest: for size 8, c is 63 and rank 32 gives (31 + 8160) / 63 = 130.
  for (std::size_t i = 0; i < ranks.size(); ++i) out[i] = c == 0 ? 0 : static_cast<std::uint8_t>((c / 2 + ranks[i] * 255u) / c);
  return true;
}

}  // namespace photodoc::fast
