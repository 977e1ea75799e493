/*
 * Scatters one random point in each square of a grid, and labels pixels with their nearest point.
 * voronoi_cells derives a point from the seed and the square's row and column, and stores the
 * points row by row. voronoi_labels takes any list of points: it plants each at a pixel, spreads
 * the labels by jump flooding between two buffers, then tries the points that found their pixel
 * taken against the whole plane. Labels are positions in the caller's list, and distances are
 * squared.
 */
#include "raster-engine/kernels/voronoi.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/row_random.h"

namespace photodoc::fast {

namespace {

constexpr std::uint64_t kPcgMultiplier = 0x5851f42d4c957f2dULL;
// Mixed into each square's key; a different value would move the points for every seed.
constexpr std::uint64_t kCellStreamKey = 0xda3e39cb94b95bdbULL;
constexpr double kNoSeedDistance = 1073741824.0;  // 2^30

// PCG32 seeded the published way: initial state `base`, sequence `stream`.
Pcg32 seeded(std::uint64_t base, std::uint64_t stream) {
  // The generator's increment has to be odd for its full period, hence the low bit. The next line
  // folds the start from state 0 into one expression: step, add base, step again.
  const std::uint64_t increment = (stream << 1) | 1u;
  return Pcg32((increment + base) * kPcgMultiplier + increment, increment);
}

std::int32_t cells_along(std::int32_t side, double cell) {
  return static_cast<std::int32_t>(std::ceil(static_cast<double>(static_cast<std::uint32_t>(side)) / cell));
}

}  // namespace

std::size_t voronoi_cells(std::int32_t width, std::int32_t height, std::uint32_t seed, std::vector<VoronoiSeed>* sites,
                          double cell, double jitter) {
  if (sites == nullptr) return 0;
  sites->clear();
  if (width < 1 || height < 1 || !(cell > 0)) return 0;
  // Cell numbers are 32-bit: a grid with more cells than that has no sites.
  const double columns_d = std::ceil(width / cell), rows_d = std::ceil(height / cell);
  // Tested in double, before the conversions to 32 bits below could overflow.
  if (!(columns_d * rows_d < 2147483648.0)) return 0;
  const std::int32_t columns = cells_along(width, cell), rows = cells_along(height, cell);
  // clamp would pass a NaN through, so it is turned into 0 first.
  jitter = std::clamp(std::isnan(jitter) ? 0.0 : jitter, 0.0, 1.0);
  const std::uint64_t base = splitmix_mix(static_cast<std::uint64_t>(seed) + kSplitMixGamma);
  try {
    sites->reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (std::int32_t i = 0; i < rows; ++i) {
    for (std::int32_t j = 0; j < columns; ++j) {
      // Row in the high half and column in the low half give each square its own key and stream,
      // so a point does not depend on the grid's size or on the order of the loops.
      const std::uint64_t key = ((static_cast<std::uint64_t>(i) << 32) + static_cast<std::uint64_t>(j)) ^ kCellStreamKey;
      Pcg32 random = seeded(base, splitmix_mix(key + kSplitMixGamma));
      const double u1 = random.next() / 4294967296.0, u2 = random.next() / 4294967296.0;
      VoronoiSeed site;
      // The square's centre plus at most half a square times jitter either way: with cell 20 and
      // jitter 0.8, column 0 is centred on 9.5 and ranges from 1.5 to 17.5.
      site.x = static_cast<float>((j + 0.5) * cell - 0.5 + (u1 - 0.5) * jitter * cell);
      site.y = static_cast<float>((i + 0.5) * cell - 0.5 + (u2 - 0.5) * jitter * cell);
      site.index = i * columns + j;
      sites->push_back(site);
    }
  }
  return sites->size();
}

namespace {

struct Flood {
  std::int32_t width, height;
  const std::vector<double>& xs;
  const std::vector<double>& ys;

  double distance(std::int32_t x, std::int32_t y, std::int32_t seed) const {
    const double dx = x - xs[static_cast<std::size_t>(seed)], dy = y - ys[static_cast<std::size_t>(seed)];
    return dx * dx + dy * dy;
  }

  // `candidate` beats the best so far (distance `best_d`, index `best`).
  bool beats(std::int32_t x, std::int32_t y, std::int32_t candidate, std::int32_t best, double best_d, double* d) const {
    *d = distance(x, y, candidate);
    // Ties go to the lower index, so the winner does not depend on the order in which candidates
    // are met.
    return *d < best_d || (*d == best_d && candidate < best);
  }

  // Each pixel takes the best label among itself and the eight pixels `step` away. Bands only read
  // `in` and write their own rows of `out`, so the two must be different buffers and step at least
  // 1.
  void pass(const std::int32_t* in, std::int32_t* out, std::int32_t step) const {
    parallel_bands({0, 0, height, width}, 0, [&](const IRect& band) {
      for (std::int32_t y = band.top; y < band.bottom; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
          std::int32_t best = in[static_cast<std::size_t>(y) * width + x];
          double best_d = best < 0 ? std::numeric_limits<double>::infinity() : distance(x, y, best);
          for (std::int32_t cy = y - step; cy <= y + step; cy += step) {
            if (cy < 0 || cy >= height) continue;
            const std::int32_t* row = in + static_cast<std::size_t>(cy) * width;
            for (std::int32_t cx = x - step; cx <= x + step; cx += step) {
              if (cx < 0 || cx >= width) continue;
              const std::int32_t candidate = row[cx];
              double d = 0;
              if (candidate >= 0 && candidate != best && beats(x, y, candidate, best, best_d, &d)) {
                best = candidate;
                best_d = d;
              }
            }
          }
          out[static_cast<std::size_t>(y) * width + x] = best;
        }
      }
    });
  }
};

}  // namespace

bool voronoi_labels(std::int32_t width, std::int32_t height, const VoronoiSeed* seeds, std::uint64_t count,
                    std::int32_t* labels, float* distances, std::string* error) {
  if (labels == nullptr) return refuse(error, "voronoi: null output");
  if (width < 1 || height < 1) return refuse(error, "voronoi: empty size");
  if (seeds == nullptr && count != 0) return refuse(error, "voronoi: null seeds");
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (count == 0) {
    std::fill_n(labels, pixels, -1);
    if (distances != nullptr) std::fill_n(distances, pixels, static_cast<float>(kNoSeedDistance));
    return true;
  }
  // Labels are signed 32-bit indices, with -1 kept for no seed.
  if (count >= 2147483648ULL) return refuse(error, "voronoi: too many seeds");

  std::vector<double> xs, ys;
  std::vector<std::int32_t> grid, other, displaced;
  try {
    xs.resize(count);
    ys.resize(count);
    grid.assign(pixels, -1);
    other.assign(pixels, -1);
  } catch (const std::bad_alloc&) {
    return refuse(error, "voronoi: out of memory");
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    xs[i] = seeds[i].x;
    ys[i] = seeds[i].y;
  }
  const Flood flood{width, height, xs, ys};
  // A NaN or far position is clamped like any other.
  auto pixel_of = [](double v, std::int32_t size) {
    // Compared as a double before the cast; a NaN fails both tests and lands on 0.
    const double r = std::round(v);
    return r >= size - 1 ? size - 1 : r > 0 ? static_cast<std::int32_t>(r) : 0;
  };
  try {
    for (std::uint64_t i = 0; i < count; ++i) {
      const auto seed = static_cast<std::int32_t>(i);
      const std::int32_t px = pixel_of(xs[i], width), py = pixel_of(ys[i], height);
      std::int32_t& owner = grid[static_cast<std::size_t>(py) * width + px];
      // A pixel can carry one label only, so the seed nearer to it stays and the other is set
      // aside. On a tie the earlier one stays, as in `beats`.
      if (owner < 0) {
        owner = seed;
      } else if (flood.distance(px, py, seed) < flood.distance(px, py, owner)) {
        displaced.push_back(owner);
        owner = seed;
      } else {
        displaced.push_back(seed);
      }
    }
  } catch (const std::bad_alloc&) {
    return refuse(error, "voronoi: out of memory");
  }

  // Steps halve from the largest power of two below the longer side: 100 pixels give 1, then 64,
  // 32, 16, 8, 4, 2, 1, then 2, 1. Jump flooding can miss the nearest seed, and the extra passes
  // before and after reduce such misses.
  std::vector<std::int32_t> steps{1};
  const std::int32_t longest = std::max(width, height);
  std::int32_t s0 = 1;
  while (s0 * 2 < longest) s0 *= 2;
  for (std::int32_t s = s0; s >= 1; s /= 2) steps.push_back(s);
  steps.push_back(2);
  steps.push_back(1);
  for (std::int32_t step : steps) {
    flood.pass(grid.data(), other.data(), step);
    // Leaves the newest labels in `grid`, which the code below reads.
    grid.swap(other);
  }

  if (!displaced.empty()) {
    // Displaced seeds took no part in the flooding, so each is compared at every pixel. The cost
    // grows with their number times the area.
    parallel_bands({0, 0, height, width}, 0, [&](const IRect& band) {
      for (std::int32_t seed : displaced) {
        for (std::int32_t y = band.top; y < band.bottom; ++y) {
          std::int32_t* row = grid.data() + static_cast<std::size_t>(y) * width;
          for (std::int32_t x = 0; x < width; ++x) {
            double d = 0;
            // The sign test must come first, since -1 is no valid index for `distance`.
            if (row[x] < 0 || flood.beats(x, y, seed, row[x], flood.distance(x, y, row[x]), &d)) row[x] = seed;
          }
        }
      }
    });
  }

  std::copy(grid.begin(), grid.end(), labels);
  if (distances != nullptr) {
    for (std::int32_t y = 0; y < height; ++y)
      for (std::int32_t x = 0; x < width; ++x) {
        const std::int32_t seed = grid[static_cast<std::size_t>(y) * width + x];
        distances[static_cast<std::size_t>(y) * width + x] =
            static_cast<float>(seed < 0 ? kNoSeedDistance : flood.distance(x, y, seed));
      }
  }
  return true;
}

}  // namespace photodoc::fast
