/*
 * Equalises contrast tile by tile: the rect is cut into a grid, and each tile's clipped histogram
 * becomes a 256-entry lookup table. Each sample is then looked up in the tables of the tiles
 * around it, blended by its distance to their centres so that tile borders do not show, and mixed
 * with its old value by the amount. The tables and column weights are finished before the parallel
 * bands start, and the bands only read them.
 */
#include "raster-engine/kernels/clahe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

using Histogram = std::array<std::uint64_t, 256>;

// The clipped, redistributed histogram's equalisation table. Counts are in
// 1/256 of a sample; n is 256 x the tile's samples.
void tile_table(Histogram& h, std::uint64_t n, double clip, std::uint8_t* table) {
  // The limit is `clip` times an even share of the 256 bins, at least 1 and at most n. A tile of
  // 1000 samples has n = 256000, so clip 2 allows 2000 units, about 7.8 samples, in a bin.
  const auto limit = static_cast<std::uint64_t>(std::min(static_cast<double>(n), std::floor(std::max(clip * n / 256, 1.0))));
  if (limit < n) {
    std::uint64_t excess = 0;
    for (std::uint64_t v : h) excess += v > limit ? v - limit : 0;
    if (excess > 0) {
      for (std::uint64_t& v : h) v = std::min(v, limit);
      std::uint64_t rest = 0;
      for (std::uint64_t v = 0; v < 256; ++v) {
        // Taking differences of rounded-down running totals makes the offers add up to exactly
        // `excess`; 300 units give each bin 1 or 2. What a full bin cannot take goes to `rest`.
        const std::uint64_t offer = (v + 1) * excess / 256 - v * excess / 256;
        const std::uint64_t room = h[v] < limit ? limit - h[v] : 0;
        const std::uint64_t taken = std::min(offer, room);
        h[v] += taken;
        rest += offer - taken;
      }
      // Shares the remainder in proportion to the room left under the limit. With rooms of 10 and
      // 30 and 20 units to give, the bins get 5 and 15.
      for (int round = 0; round < 8 && rest > 0; ++round) {
        std::uint64_t total_room = 0;
        for (std::uint64_t v : h) total_room += v < limit ? limit - v : 0;
        if (total_room == 0) break;
        const std::uint64_t share = std::min(total_room, rest);
        std::uint64_t seen = 0, given = 0;
        for (std::uint64_t& v : h) {
          if (given >= share) break;
          const std::uint64_t room = v < limit ? limit - v : 0;
          if (room == 0) continue;
          const std::uint64_t give = std::min((seen + room) * share / total_room - given, room);
          v += give;
          given += give;
          seen += room;
        }
        if (given == 0) break;
        rest -= given;
      }
    }
  }
  // Counted again rather than taken as n, since units that found no room have been dropped.
  std::uint64_t total = 0;
  for (std::uint64_t v : h) total += v;
  // An empty histogram gets the identity table, which also avoids dividing by zero.
  if (total == 0) {
    for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(v);
    return;
  }
  std::uint64_t running = 0;
  for (int v = 0; v < 256; ++v) {
    running += h[static_cast<std::size_t>(v)];
    // The running share scaled to 255 and rounded: half of the total gives 128. The table never
    // decreases and ends at 255.
    table[v] = static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (running * 510 + total) / (2 * total)));
  }
}

// For one axis position: the two tiles and the weight of the second (0..256).
struct Blend {
  std::int32_t first = 0, second = 0, weight = 0;
};

// centres ascending; `from` is where the search for p may start.
Blend blend_at(const std::vector<std::int32_t>& centres, std::int32_t p, std::int32_t& from) {
  const auto last = static_cast<std::int32_t>(centres.size()) - 1;
  // Before the first centre or after the last there is nothing to blend, so the edge tile is used
  // alone. A single centre always ends in one of these two returns, so the search below has at
  // least two.
  if (p <= centres[0]) return {0, 0, 0};
  if (p >= centres[static_cast<std::size_t>(last)]) return {last, last, 0};
  // Starting from the previous result keeps a sweep over rising positions short, while the walk
  // back still allows any start.
  std::int32_t k = std::min(from, last - 1);
  while (k > 0 && centres[static_cast<std::size_t>(k)] > p) --k;
  while (centres[static_cast<std::size_t>(k + 1)] <= p) ++k;
  from = k;
  const std::int32_t d = centres[static_cast<std::size_t>(k + 1)] - centres[static_cast<std::size_t>(k)];
  // With centres 10 and 30, position 15 gives the second tile a weight of 64 out of 256. Centres
  // must differ, or d would be zero.
  return {k, k + 1, ((p - centres[static_cast<std::size_t>(k)]) * 256 + d / 2) / d};
}

std::vector<std::int32_t> bounds(std::int32_t length, std::int32_t tiles) {
  std::vector<std::int32_t> b(static_cast<std::size_t>(tiles) + 1);
  for (std::int32_t k = 0; k <= tiles; ++k)
    b[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(static_cast<std::int64_t>(k) * length / tiles);
  return b;
}

std::vector<std::int32_t> centres_of(const std::vector<std::int32_t>& b) {
  std::vector<std::int32_t> c(b.size() - 1);
  // The upper bound is exclusive, hence the - 1: a tile from 0 to 8 has its centre at 3.
  for (std::size_t k = 0; k + 1 < b.size(); ++k) c[k] = (b[k] + b[k + 1] - 1) / 2;
  return c;
}

}  // namespace

bool clahe_u8(const View8& source, const View8& destination, const IRect& rect, int tiles, double clip, double amount,
              std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  const std::int32_t W = rect.width(), H = rect.height();
  tiles = std::clamp(tiles, 1, 16);
  // Small rects get fewer tiles, so that each is at least 4 samples wide and high where possible:
  // width 10 allows 2. Below 4 samples a single tile remains.
  const std::int32_t tx = std::max(1, std::min(W / 4, tiles)), ty = std::max(1, std::min(H / 4, tiles));
  if (!(std::isfinite(clip) && clip > 0)) clip = 2;
  if (!std::isfinite(amount)) amount = 100;
  const double fraction = std::clamp(amount, 0.0, 100.0) / 100;

  const std::vector<std::int32_t> bx = bounds(W, tx), by = bounds(H, ty);
  const std::vector<std::int32_t> cx = centres_of(bx), cy = centres_of(by);
  std::vector<std::uint8_t> tables;
  std::vector<std::int32_t> tile_of_column;
  std::vector<Histogram> histograms;
  std::vector<Blend> columns;
  try {
    tables.resize(static_cast<std::size_t>(tx) * static_cast<std::size_t>(ty) * 256);
    tile_of_column.resize(static_cast<std::size_t>(W));
    histograms.resize(static_cast<std::size_t>(tx));
    columns.resize(static_cast<std::size_t>(W));
  } catch (const std::bad_alloc&) {
    return refuse(error, "Local Contrast: could not allocate the tile tables");
  }
  for (std::int32_t c = 0; c < tx; ++c)
    for (std::int32_t x = bx[static_cast<std::size_t>(c)]; x < bx[static_cast<std::size_t>(c) + 1]; ++x)
      tile_of_column[static_cast<std::size_t>(x)] = c;
  for (std::int32_t r = 0; r < ty; ++r) {
    // One row of histograms serves all tile rows in turn, so it must be emptied before each.
    for (Histogram& h : histograms) h.fill(0);
    for (std::int32_t y = by[static_cast<std::size_t>(r)]; y < by[static_cast<std::size_t>(r) + 1]; ++y) {
      const std::uint8_t* in = source.row(rect.top + y) + rect.left;
      // Each sample counts as 256 units, matching n below and leaving tile_table finer steps for
      // sharing out the excess.
      for (std::int32_t x = 0; x < W; ++x) histograms[static_cast<std::size_t>(tile_of_column[static_cast<std::size_t>(x)])][in[x]] += 256;
    }
    const std::uint64_t rows = static_cast<std::uint64_t>(by[static_cast<std::size_t>(r) + 1] - by[static_cast<std::size_t>(r)]);
    for (std::int32_t c = 0; c < tx; ++c) {
      const std::uint64_t n =
          256 * rows * static_cast<std::uint64_t>(bx[static_cast<std::size_t>(c) + 1] - bx[static_cast<std::size_t>(c)]);
      tile_table(histograms[static_cast<std::size_t>(c)], n, clip, tables.data() + (static_cast<std::size_t>(r) * tx + c) * 256);
    }
  }
  std::int32_t from = 0;
  for (std::int32_t x = 0; x < W; ++x) columns[static_cast<std::size_t>(x)] = blend_at(cx, x, from);

  const auto t = static_cast<std::int32_t>(std::round(fraction * 256));
  parallel_bands({0, 0, H, W}, 0, [&](const IRect& band) {
    // Each band keeps its own search start, so threads share no changing state.
    std::int32_t row_from = 0;
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const Blend vertical = blend_at(cy, i, row_from);
      const std::uint8_t* upper = tables.data() + static_cast<std::size_t>(vertical.first) * tx * 256;
      const std::uint8_t* lower = tables.data() + static_cast<std::size_t>(vertical.second) * tx * 256;
      const std::int32_t dy = vertical.weight;
      const std::uint8_t* in = source.row(rect.top + i) + rect.left;
      std::uint8_t* out = destination.row(i);
      for (std::int32_t j = 0; j < W; ++j) {
        const Blend& h = columns[static_cast<std::size_t>(j)];
        const std::int32_t s = in[j], dx = h.weight;
        const std::int32_t c0 = h.first * 256 + s, c1 = h.second * 256 + s;
        // The horizontal and vertical weights each add up to 256, so the sum is scaled by 65536;
        // 32768 rounds it before the shift.
        const std::int64_t mix = ((256 - dx) * lower[c0] + dx * lower[c1]) * static_cast<std::int64_t>(dy) +
                                 ((256 - dx) * upper[c0] + dx * upper[c1]) * static_cast<std::int64_t>(256 - dy) + 32768;
        const auto e = static_cast<std::int32_t>(std::clamp<std::int64_t>(mix >> 16, 0, 255));
        // t is 256 at full amount, which takes the equalised value directly. At 50 % t is 128, and
        // an equalised 200 over an old 100 gives 150.
        out[j] = static_cast<std::uint8_t>(t > 255 ? e : (t * e + (256 - t) * s + 128) >> 8);
      }
    }
  });
  return true;
}

}  // namespace photodoc::fast
