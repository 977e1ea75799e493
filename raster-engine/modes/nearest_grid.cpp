/*
 * Finds, for a palette, which colours can be nearest anywhere in each 8 by 8 by 8 cell of the RGB
 * cube, so that a search compares a few candidates instead of up to 256. Building prunes the
 * palette first against 512 large boxes, then prunes each box's survivors against the cells inside
 * it, and packs the lists back to back behind an offset table. Bands write to separate slots, so
 * the passes need no locks. One finished grid is kept under a mutex for reuse, and a full lookup
 * table can be filled from the lists.
 */
#include "raster-engine/modes/nearest_grid.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

constexpr int kBoxes = 512;
constexpr int kCells = 32768;

// Squared distance from colour c to the nearest point and to the farthest
// corner of the box lo..hi (inclusive) on every channel.
struct BoxDistance {
  int nearest = 0, farthest = 0;
};

BoxDistance box_distance(const std::int16_t* c, const int* lo, const int* hi) {
  BoxDistance d;
  // A colour lies below the box, above it or inside it on a channel, so at most one of the two
  // gaps is nonzero.
  for (int k = 0; k < 3; ++k) {
    const int below = c[k] < lo[k] ? lo[k] - c[k] : 0;
    const int above = c[k] > hi[k] ? c[k] - hi[k] : 0;
    const int near = below + above;
    const int far = std::max(std::abs(c[k] - lo[k]), std::abs(c[k] - hi[k]));
    d.nearest += near * near;
    d.farthest += far * far;
  }
  return d;
}

// Keeps from `from` (n indices) the colours that can be nearest to some
// colour of the box; returns how many went to `to`.
int prune(const std::int16_t (*colours)[3], const std::uint8_t* from, int n, const int* lo, const int* hi,
          std::uint8_t* to) {
  BoxDistance d[256];
  // The colour with the smallest farthest distance is at least that close to the whole box, so one
  // whose nearest distance is larger cannot win there. For the box 0..7 on each channel, (0,0,0)
  // has farthest 147 and (20,0,0) has nearest 169, so the second is dropped.
  int bound = std::numeric_limits<int>::max();
  for (int k = 0; k < n; ++k) {
    d[k] = box_distance(colours[from[k]], lo, hi);
    bound = std::min(bound, d[k].farthest);
  }
  int kept = 0;
  for (int k = 0; k < n; ++k) {
    // Equality stays in, which preserves ties for the lowest index. The colour that set the bound
    // passes too, so a non-empty input leaves at least one survivor.
    if (d[k].nearest <= bound) to[kept++] = from[k];
  }
  return kept;
}

std::mutex g_cache_mutex;
std::shared_ptr<const NearestGrid> g_cached_grid;
Palette g_cached_palette;

}  // namespace

std::shared_ptr<const NearestGrid> NearestGrid::build(const Palette& palette) {
  std::shared_ptr<NearestGrid> grid(new NearestGrid());
  // A count of 0 is handled as one entry, and the upper limit keeps indices within a byte.
  grid->count_ = std::clamp(palette.count, 1, 256);
  for (int i = 0; i < grid->count_; ++i) {
    for (int c = 0; c < 3; ++c) grid->colours_[i][c] = palette.entries[i][c];
  }
  std::uint8_t all[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);

  std::vector<std::uint8_t> coarse(static_cast<std::size_t>(kBoxes) * 256);
  std::vector<int> coarse_length(kBoxes);
  const int count = grid->count_;
  parallel_bands({0, 0, kBoxes, 64 * count}, 0, [&](const IRect& band) {
    for (int box = band.top; box < band.bottom; ++box) {
      // Three bits per channel: box 83 is 1, 2, 3, so it spans red 32..63, green 64..95 and blue
      // 96..127.
      const int lo[3] = {(box >> 6) * 32, ((box >> 3) & 7) * 32, (box & 7) * 32};
      const int hi[3] = {lo[0] + 31, lo[1] + 31, lo[2] + 31};
      coarse_length[static_cast<std::size_t>(box)] =
          prune(grid->colours_, all, count, lo, hi, coarse.data() + static_cast<std::size_t>(box) * 256);
    }
  });
  const int longest = *std::max_element(coarse_length.begin(), coarse_length.end());

  std::vector<std::uint8_t> fine(static_cast<std::size_t>(kCells) * static_cast<std::size_t>(longest));
  std::vector<std::uint16_t> fine_length(kCells);
  parallel_bands({0, 0, kCells, 256}, 0, [&](const IRect& band) {
    for (int cell = band.top; cell < band.bottom; ++cell) {
      const int lo[3] = {(cell >> 10) * 8, ((cell >> 5) & 31) * 8, (cell & 31) * 8};
      const int hi[3] = {lo[0] + 7, lo[1] + 7, lo[2] + 7};
      // The box that encloses the cell: cell 5420 starts at (40,72,96), which gives 64 + 16 + 3 =
      // 83. A colour missing from that box's list cannot win in the cell either.
      const int box = (lo[0] >> 5) * 64 + (lo[1] >> 5) * 8 + (lo[2] >> 5);
      fine_length[static_cast<std::size_t>(cell)] = static_cast<std::uint16_t>(
          prune(grid->colours_, coarse.data() + static_cast<std::size_t>(box) * 256,
                coarse_length[static_cast<std::size_t>(box)], lo, hi,
                fine.data() + static_cast<std::size_t>(cell) * static_cast<std::size_t>(longest)));
    }
  });

  // The extra offset closes the last cell's list, as a list's length is the next offset minus its
  // own.
  grid->start_.resize(kCells + 1);
  std::uint32_t total = 0;
  for (int cell = 0; cell < kCells; ++cell) {
    grid->start_[static_cast<std::size_t>(cell)] = total;
    total += fine_length[static_cast<std::size_t>(cell)];
  }
  grid->start_[kCells] = total;
  grid->candidates_.resize(total);
  for (int cell = 0; cell < kCells; ++cell) {
    std::memcpy(grid->candidates_.data() + grid->start_[static_cast<std::size_t>(cell)],
                fine.data() + static_cast<std::size_t>(cell) * static_cast<std::size_t>(longest),
                fine_length[static_cast<std::size_t>(cell)]);
  }
  return grid;
}

std::shared_ptr<const NearestGrid> NearestGrid::cached(const Palette& palette) {
  {
    std::lock_guard lock(g_cache_mutex);
    if (g_cached_grid && same_palette(palette, g_cached_palette)) return g_cached_grid;
  }
  // Built with the mutex released, so other lookups need not wait. Two threads may build at once;
  // each returns its own grid and the later store stays cached.
  std::shared_ptr<const NearestGrid> grid = build(palette);
  std::lock_guard lock(g_cache_mutex);
  g_cached_grid = grid;
  g_cached_palette = palette;
  return grid;
}

void NearestGrid::fill_lut(std::uint8_t* lut, const std::uint8_t* cells) const {
  parallel_bands({0, 0, kCells, 4096}, 0, [&](const IRect& band) {
    for (int cell = band.top; cell < band.bottom; ++cell) {
      if (cells != nullptr && cells[cell] == 0) continue;
      const int r0 = (cell >> 10) * 8, g0 = ((cell >> 5) & 31) * 8, b0 = (cell & 31) * 8;
      const std::uint32_t first = start_[static_cast<std::size_t>(cell)];
      std::uint8_t* block = lut + static_cast<std::size_t>(cell) * 512;
      // With a single candidate all 512 entries are the same, so no distances are computed.
      if (start_[static_cast<std::size_t>(cell) + 1] - first == 1) {
        std::memset(block, candidates_[first], 512);
        continue;
      }
      for (int r = 0; r < 8; ++r)
        for (int g = 0; g < 8; ++g)
          for (int b = 0; b < 8; ++b) block[r * 64 + g * 8 + b] = static_cast<std::uint8_t>(find(r0 + r, g0 + g, b0 + b));
    }
  });
}

}  // namespace photodoc::fast
