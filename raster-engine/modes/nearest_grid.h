#pragma once

// The nearest-colour search of the Indexed conversion: a two-level pruning
// of the RGB cube (512 boxes of 32³ colours, then 32,768 cells of 8³) that
// leaves each cell a short list of the palette colours that can be nearest
// to any colour in it. Lists keep palette order, so ties go to the lowest
// index. A built grid is immutable and shared by every band.

#include <cstdint>
#include <memory>
#include <vector>

#include "raster-engine/kernels/palette.h"

namespace photodoc::fast {

class NearestGrid {
 public:
  // Throws std::bad_alloc when memory runs out. The palette has 1..256
  // colours of three channels.
  static std::shared_ptr<const NearestGrid> build(const Palette& palette);

  // The grid of the last palette mapped in this process, built when the
  // palette differs from the cached one. Throws std::bad_alloc.
  static std::shared_ptr<const NearestGrid> cached(const Palette& palette);

  // The palette index of smallest squared RGB distance; lowest index on ties.
  int find(int r, int g, int b) const {
    const std::uint32_t cell = static_cast<std::uint32_t>((r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3));
    const std::uint32_t first = start_[cell], last = start_[cell + 1];
    int best = candidates_[first];
    if (last - first == 1) return best;
    int best_distance = distance(best, r, g, b);
    for (std::uint32_t k = first + 1; k < last; ++k) {
      const int i = candidates_[k];
      const int d = distance(i, r, g, b);
      if (d < best_distance) {
        best_distance = d;
        best = i;
      }
    }
    return best;
  }

  // The entry of a colour in the 2^24-byte full table. Entries are grouped by
  // 8³ cell (512 bytes each), so nearby colours share cache lines.
  static std::uint32_t lut_index(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return ((r >> 3) << 19) | ((g >> 3) << 14) | ((b >> 3) << 9) | ((r & 7) << 6) | ((g & 7) << 3) | (b & 7);
  }

  // Fills the full-table entries of every cell whose byte in `cells`
  // (32,768 bytes) is set, or of all cells when `cells` is null. Runs in bands.
  void fill_lut(std::uint8_t* lut, const std::uint8_t* cells) const;

  int count() const { return count_; }

 private:
  NearestGrid() = default;
  int distance(int i, int r, int g, int b) const {
    const int dr = r - colours_[i][0], dg = g - colours_[i][1], db = b - colours_[i][2];
    return dr * dr + dg * dg + db * db;
  }

  int count_ = 0;
  std::int16_t colours_[256][3] = {};
  std::vector<std::uint32_t> start_;      // 32,769 offsets into candidates_
  std::vector<std::uint8_t> candidates_;  // every cell's list, back to back
};

}  // namespace photodoc::fast
