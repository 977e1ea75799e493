/*
 * Computes one value per cell up front, then paints the rows in parallel bands, which only read
 * the finished tables and write their own rows. Crystallize and Pointillize share one path:
 * lay_out places the seeds, seed_values takes a mean per seed, and nearest_cell picks the seed
 * that owns a sample. Hexagonal Pixelate needs no seeds; it samples a regular lattice into a table
 * with a margin around the rect and searches the centres near each sample. Source positions are
 * offset by the rect's corner, while destination rows and columns count from 0.
 */
#include "raster-engine/kernels/cell_filters.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// Squared distance from v to the band [k s - 0.5, (k + 1) s - 0.5]; 0 inside.
double band_distance2(double v, std::int32_t k, double s) {
  // The half-sample shift comes from samples sitting at integer coordinates, so the first one
  // covers -0.5 to 0.5. With s = 10, band 1 runs from 9.5 to 19.5, and v = 7 gives 2.5² = 6.25.
  const double lo = k * s - 0.5, hi = (k + 1) * s - 0.5;
  const double d = v < lo ? lo - v : v > hi ? v - hi : 0.0;
  return d * d;
}

// NaN fails both comparisons, so it is refused along with sizes out of range.
bool cell_in_range(double cell) { return cell >= 3 && cell <= 300; }

// Lays out the grid of Crystallize and Pointillize; false when it does not
// come out as cols x rows seeds.
bool lay_out(const IRect& rect, double cell, std::uint32_t seed, double jitter, CellGrid& grid) {
  grid.cell = cell;
  // Rounding up gives a partial last cell its own seed: width 25 with cell 10 makes 3 columns.
  grid.cols = static_cast<std::int32_t>(std::ceil(rect.width() / cell));
  grid.rows = static_cast<std::int32_t>(std::ceil(rect.height() / cell));
  const std::size_t count = voronoi_cells(rect.width(), rect.height(), std::max<std::uint32_t>(seed, 1), &grid.seeds,
                                          cell, jitter);
  // nearest_cell indexes the seeds as row * cols + col without a bounds check, so a grid with any
  // other count must not get past this point.
  return grid.cols >= 1 && grid.rows >= 1 &&
         count == static_cast<std::size_t>(grid.cols) * static_cast<std::size_t>(grid.rows);
}

bool seed_values(const View8& source, const IRect& rect, const CellGrid& grid, std::vector<std::uint8_t>& values) {
  try {
    // Values share the seeds' indices, so the result of nearest_cell can be used directly as an
    // index here.
    values.resize(grid.seeds.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (std::size_t i = 0; i < grid.seeds.size(); ++i)
    values[i] = cell_mean(source, rect, grid.seeds[i].x, grid.seeds[i].y, grid.cell);
  return true;
}

}  // namespace

// Starts from the seed of the point's own cell and then searches outward, skipping rows and cells
// whose nearest edge is already farther than the best seed. The skipping is right only while each
// seed lies inside its own square cell.
std::int32_t nearest_cell(const CellGrid& grid, double* distance2, double x, double y) {
  const double s = grid.cell;
  const auto home = [s](double v, std::int32_t n) {
    // With s = 10, v = 9 falls in cell 0 and v = 10 in cell 1. The clamp puts points outside the
    // grid into the edge cells.
    return std::clamp(static_cast<std::int32_t>(std::floor((v + 0.5) / s)), 0, n - 1);
  };
  const std::int32_t col = home(x, grid.cols), row = home(y, grid.rows);
  auto measure = [&](std::int32_t index) {
    const VoronoiSeed& p = grid.seeds[static_cast<std::size_t>(index)];
    const double dx = x - p.x, dy = y - p.y;
    return dx * dx + dy * dy;
  };
  std::int32_t best = row * grid.cols + col;
  double best_d = measure(best);
  for (std::int32_t r = std::max(row - 3, 0); r <= std::min(row + 3, grid.rows - 1); ++r) {
    const double row_d = band_distance2(y, r, s);
    // The test is strict, so a cell that could still tie is measured and the lower-index rule can
    // apply.
    if (row_d > best_d) continue;
    for (std::int32_t c = std::max(col - 3, 0); c <= std::min(col + 3, grid.cols - 1); ++c) {
      if (row_d + band_distance2(x, c, s) > best_d) continue;
      const std::int32_t index = r * grid.cols + c;
      const double d = measure(index);
      // The home seed is measured first, out of index order; without the tie test it would win
      // over an equally near seed with a lower index.
      if (d < best_d || (d == best_d && index < best)) {
        best = index;
        best_d = d;
      }
    }
  }
  if (distance2 != nullptr) *distance2 = best_d;
  return best;
}

std::uint8_t cell_mean(const View8& source, const IRect& rect, double x, double y, double size) {
  const std::int32_t g = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::round(size)));
  // g / 2 is a whole-number division, so an even square reaches one sample further to the left and
  // up: around 10, g = 4 covers 8 to 11 and g = 5 covers 8 to 12.
  const auto c0 = static_cast<std::int32_t>(std::round(rect.left + x - g / 2));
  const auto r0 = static_cast<std::int32_t>(std::round(rect.top + y - g / 2));
  const std::int32_t c_lo = std::max(c0, 0), c_hi = std::min(c0 + g, source.cols);
  const std::int32_t r_lo = std::max(r0, 0), r_hi = std::min(r0 + g, source.rows);
  // Happens for centres well outside the plane, such as lattice centres in the margin of Hexagonal
  // Pixelate. Returning here also keeps n below from being zero.
  if (c_lo >= c_hi || r_lo >= r_hi) {
    const auto c = std::clamp<double>(std::round(rect.left + x), 0, source.cols - 1);
    const auto r = std::clamp<double>(std::round(rect.top + y), 0, source.rows - 1);
    return source.row(static_cast<std::int32_t>(r))[static_cast<std::int32_t>(c)];
  }
  std::int64_t sum = 0;
  for (std::int32_t r = r_lo; r < r_hi; ++r) {
    const std::uint8_t* in = source.row(r);
    for (std::int32_t c = c_lo; c < c_hi; ++c) sum += in[c];
  }
  const std::int64_t n = static_cast<std::int64_t>(r_hi - r_lo) * (c_hi - c_lo);
  // Adding n / 2 rounds halves up: a sum of 5 over 2 samples gives 3.
  return static_cast<std::uint8_t>((sum + n / 2) / n);
}

bool crystallize_u8(const View8& source, const View8& destination, const IRect& rect, double cell, std::uint32_t seed,
                    std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (!cell_in_range(cell)) return refuse(error, "the Crystallize cell size must be 3…300");
  CellGrid grid;
  // The jitter of 0.8 is the only difference between this grid and that of Pointillize, which uses
  // 0.5.
  if (!lay_out(rect, cell, seed, 0.8, grid)) return refuse(error, "Crystallize: the cell grid could not be laid out");
  std::vector<std::uint8_t> values;
  if (!seed_values(source, rect, grid, values)) return refuse(error, "Crystallize: the cell grid could not be laid out");
  // Bands are in rect-relative rows, the same units as the seeds, so i and j go to nearest_cell
  // unchanged.
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      std::uint8_t* out = destination.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j)
        out[j] = values[static_cast<std::size_t>(nearest_cell(grid, nullptr, j, i))];
    }
  });
  return true;
}

bool pointillize_u8(const View8& source, const View8& destination, const IRect& rect, double cell, std::uint32_t seed,
                    std::uint8_t background, std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (!cell_in_range(cell)) return refuse(error, "the Pointillize cell size must be 3…300");
  CellGrid grid;
  if (!lay_out(rect, cell, seed, 0.5, grid)) return refuse(error, "Pointillize: the cell grid could not be laid out");
  std::vector<std::uint8_t> values;
  if (!seed_values(source, rect, grid, values)) return refuse(error, "Pointillize: the cell grid could not be laid out");
  // The disc's edge fades over one sample. For cell 10 the reach is 5.5: up to distance 4.5 the
  // coverage is 1, at 5 it is one half, and from 5.5 on it is 0.
  const double reach = cell / 2 + 0.5;
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      std::uint8_t* out = destination.row(i);
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        double d2 = 0;
        const std::uint8_t v = values[static_cast<std::size_t>(nearest_cell(grid, &d2, j, i))];
        const double a = std::clamp(reach - std::sqrt(d2), 0.0, 1.0);
        // The clamp returns exactly 1 or 0 at its ends, so comparing doubles for equality works
        // here, and those samples skip the mixing.
        if (a == 1) out[j] = v;
        else if (a == 0) out[j] = background;
        else out[j] = static_cast<std::uint8_t>(std::clamp(std::round(v * a + (1 - a) * background), 0.0, 255.0));
      }
    }
  });
  return true;
}

bool hexagonal_pixelate_u8(const View8& source, const View8& destination, const IRect& rect, double cell,
                           std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (!cell_in_range(cell)) return refuse(error, "the Hexagonal Pixelate cell size must be 3…300");
  // With rows h apart and odd rows shifted by s / 2, a centre is also s away from its neighbours
  // in the next row, since (s / 2)² + h² = s².
  const double s = cell, h = s * 0.8660254037844386;
  const auto cols = static_cast<std::int32_t>(std::ceil(rect.width() / s));
  const auto rows = static_cast<std::int32_t>(std::ceil(rect.height() / h));
  // Columns -1 to cols + 1 make cols + 3 entries per row.
  const std::int32_t stride = cols + 3;
  // Centre (k, c) for k in -1..rows+1, c in -1..cols+1, at table (k + 1, c + 1).
  auto centre_x = [s](std::int32_t k, std::int32_t c) { return c * s + ((k & 1) != 0 ? s / 2 : 0.0); };
  std::vector<std::uint8_t> table;
  try {
    table.resize(static_cast<std::size_t>(rows + 3) * static_cast<std::size_t>(stride));
  } catch (const std::bad_alloc&) {
    return refuse(error, "Hexagonal Pixelate: could not allocate the cell table");
  }
  // Margin centres are sampled as well, because a sample near the rect's edge may be nearest to a
  // centre outside it. For cell 10 the averaged square has a side of 9.
  for (std::int32_t k = -1; k <= rows + 1; ++k)
    for (std::int32_t c = -1; c <= cols + 1; ++c)
      table[static_cast<std::size_t>(k + 1) * stride + (c + 1)] =
          cell_mean(source, rect, centre_x(k, c), k * h, s * 0.9306048591020996);
  parallel_bands({0, 0, rect.height(), rect.width()}, 0, [&](const IRect& band) {
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      const std::uint8_t* in = source.row(rect.top + i) + rect.left;
      std::uint8_t* out = destination.row(i);
      // The nearest lattice row; it and the rows on either side are the candidates, each with up
      // to three centres.
      const auto r_mid = static_cast<std::int32_t>(std::round(i / h));
      for (std::int32_t j = 0; j < rect.width(); ++j) {
        std::int64_t best = -1;
        double best_d = 0;
        for (std::int32_t k = std::max(r_mid - 1, -1); k <= std::min(r_mid + 1, rows + 1); ++k) {
          const double offset = (k & 1) != 0 ? s / 2 : 0.0;
          const auto x0 = static_cast<std::int32_t>(std::round((j - offset) / s));
          // In shifted rows x0 is already -1 at j = 0, so x0 - 1 would fall before the table
          // without this limit.
          for (std::int32_t c = std::max(x0 - 1, -1); c <= std::min(x0 + 1, cols + 1); ++c) {
            const double dx = centre_x(k, c) - j, dy = k * h - i;
            const double d = dx * dx + dy * dy;
            const std::int64_t at = static_cast<std::int64_t>(k + 1) * stride + (c + 1);
            if (best < 0 || d < best_d || (d == best_d && at < best)) {
              best = at;
              best_d = d;
            }
          }
        }
        out[j] = best < 0 ? in[j] : table[static_cast<std::size_t>(best)];
      }
    }
  });
  return true;
}

}  // namespace photodoc::fast
