/*
 * Blends one 8-bit plane into another by rebuilding the masked area from the guide's gradients,
 * which means solving a Poisson equation with multigrid. seamless_clone_u8 turns neighbour
 * differences into the right-hand side and passes the target as both starting guess and fixed
 * surroundings. The solver copies these into its finest grid, adds grids of half the size and
 * repeats V-cycles until the residual meets the tolerance or the cycles run out. Within a cycle
 * the order matters: smooth, take the residual, solve for a correction on the coarser grid, add
 * it, smooth again.
 */
#include "raster-engine/filters/seamless_clone.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/float_planes.h"
#include "raster-engine/filters/work_planes.h"

namespace photodoc::fast {

namespace {

// Also the capacity reserved in poisson_body, so references to levels stay valid only while the
// level count keeps to this limit.
constexpr int kMaxLevels = 12;
// The last grid has no coarser one to remove its slow errors, so it gets many extra sweeps
// instead.
constexpr int kCoarsestSweeps = 40;

// One grid, row by row: x is the estimate, b the right-hand side, r the residual and e the
// correction to x. Each free cell must satisfy 4x minus its four neighbours = b. On coarser grids
// x is itself a correction for the next finer grid. Cells on the outer edge are never free, which
// lets the stencils read all four neighbours without bounds checks.
struct PoissonLevel {
  std::int32_t width = 0, height = 0;
  std::vector<float> x, b, r, e;
  std::vector<std::uint8_t> free;  // 1 for a free cell

  void resize(std::int32_t w, std::int32_t h) {
    width = w;
    height = h;
    const auto n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    x.assign(n, 0);
    b.assign(n, 0);
    r.assign(n, 0);
    e.assign(n, 0);
    free.assign(n, 0);
  }
  std::size_t at(std::int32_t y, std::int32_t x_) const { return static_cast<std::size_t>(y) * width + x_; }
  bool any_free() const { return std::find(free.begin(), free.end(), 1) != free.end(); }
};

// Rows 1 .. h - 2 of a level in bands.
void interior_rows(const PoissonLevel& level, std::int32_t threads, const std::function<void(std::int32_t)>& row) {
  // Fewer than three rows leave no interior. The callback may run for several rows at once, so it
  // must write only to its own row or take a lock.
  if (level.height < 3) return;
  run_on_bands({1, 0, level.height - 1, level.width}, 0, threads, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) row(y);
  });
}

// Stores b - (4x - neighbours) in r for the free cells and returns the largest absolute value.
// With b 0, x 1 and neighbours 0, r is -4. Other cells keep the 0 that resize gave them. Each row
// finds its own maximum first, so the lock is taken once a row and not once a cell.
double level_residual(PoissonLevel& level, std::int32_t threads) {
  std::mutex lock;
  double worst = 0;
  const std::int32_t w = level.width;
  interior_rows(level, threads, [&](std::int32_t y) {
    double row_worst = 0;
    const float* x = level.x.data() + level.at(y, 0);
    const float* b = level.b.data() + level.at(y, 0);
    const std::uint8_t* f = level.free.data() + level.at(y, 0);
    float* r = level.r.data() + level.at(y, 0);
    for (std::int32_t c = 1; c < w - 1; ++c) {
      if (!f[c]) continue;
      r[c] = b[c] - (4 * x[c] - x[c - 1] - x[c + 1] - x[c - w] - x[c + w]);
      row_worst = std::max(row_worst, static_cast<double>(std::fabs(r[c])));
    }
    const std::lock_guard<std::mutex> guard(lock);
    worst = std::max(worst, row_worst);
  });
  return worst;
}

// Updates half of the cells in chessboard order: colour 0 takes those where row plus column is
// even, so row 1 starts at column 1 and row 2 at column 2. The four neighbours have the other
// colour, so rows can run in parallel in place and the result does not depend on their order.
void red_black_half(PoissonLevel& level, int colour, std::int32_t threads) {
  const std::int32_t w = level.width;
  interior_rows(level, threads, [&](std::int32_t y) {
    float* x = level.x.data() + level.at(y, 0);
    const float* b = level.b.data() + level.at(y, 0);
    const std::uint8_t* f = level.free.data() + level.at(y, 0);
    for (std::int32_t c = 1 + ((y + 1 + colour) & 1); c < w - 1; c += 2) {
      // The value that makes this cell's own equation exact for the present neighbours.
      if (f[c]) x[c] = (x[c - 1] + x[c + 1] + x[c - w] + x[c + w] + b[c]) * 0.25f;
    }
  });
}

void sweeps(PoissonLevel& level, std::int32_t count, std::int32_t threads) {
  for (std::int32_t k = 0; k < count; ++k) {
    red_black_half(level, 0, threads);
    // Must follow the first half, since it builds on the values just written there.
    red_black_half(level, 1, threads);
  }
}

// Residuals are summed, not averaged: the stencil leaves out the grid spacing, and doubling the
// spacing multiplies the right-hand side by four. Four residuals of 0.1 thus give 0.4. A coarse
// cell is free only when all the fine cells it covers are free and it is off the border, so
// corrections stay inside the mask.
void restrict_into(const PoissonLevel& fine, PoissonLevel& coarse) {
  for (std::int32_t j = 0; j < coarse.height; ++j)
    for (std::int32_t k = 0; k < coarse.width; ++k) {
      float sum = 0;
      bool all_free = true;
      for (std::int32_t dy = 0; dy < 2; ++dy)
        for (std::int32_t dx = 0; dx < 2; ++dx) {
          const std::int32_t y = 2 * j + dy, x = 2 * k + dx;
          // With an odd size the last coarse cell covers fewer fine cells: 5 columns give 3, and
          // the third covers column 4 alone.
          if (y >= fine.height || x >= fine.width) continue;
          if (fine.free[fine.at(y, x)])
            sum += fine.r[fine.at(y, x)];
          else
            all_free = false;
        }
      const bool border = j == 0 || k == 0 || j == coarse.height - 1 || k == coarse.width - 1;
      coarse.b[coarse.at(j, k)] = sum;
      coarse.free[coarse.at(j, k)] = !border && all_free ? 1 : 0;
    }
}

void prolong_into(const PoissonLevel& coarse, PoissonLevel& fine, std::int32_t threads) {
  run_on_bands({0, 0, fine.height, fine.width}, 0, threads, [&](const IRect& band) {
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      // Maps cell centres between the grids. Fine row 3 falls at 1.25 and blends coarse rows 1 and
      // 2 by 0.75 and 0.25. Row 0 falls at -0.25, where the clamps make both rows 0.
      const double fy = (y + 0.5) * 0.5 - 0.5;
      const double gy = std::floor(fy), wy = fy - gy;
      const auto y0 = std::clamp(static_cast<std::int32_t>(gy), 0, coarse.height - 1);
      const auto y1 = std::clamp(static_cast<std::int32_t>(gy) + 1, 0, coarse.height - 1);
      for (std::int32_t x = 0; x < fine.width; ++x) {
        const std::size_t i = fine.at(y, x);
        if (!fine.free[i]) {
          // Needed even though add_correction skips fixed cells, because line_search reads e in
          // the neighbours of free cells.
          fine.e[i] = 0;
          continue;
        }
        const double fx = (x + 0.5) * 0.5 - 0.5;
        const double gx = std::floor(fx), wx = fx - gx;
        const auto x0 = std::clamp(static_cast<std::int32_t>(gx), 0, coarse.width - 1);
        const auto x1 = std::clamp(static_cast<std::int32_t>(gx) + 1, 0, coarse.width - 1);
        const double top = coarse.x[coarse.at(y0, x0)] * (1 - wx) + coarse.x[coarse.at(y0, x1)] * wx;
        const double bottom = coarse.x[coarse.at(y1, x0)] * (1 - wx) + coarse.x[coarse.at(y1, x1)] * wx;
        fine.e[i] = static_cast<float>(top * (1 - wy) + bottom * wy);
      }
    }
  });
}

// The step length along e that best lowers the residual.
double line_search(const PoissonLevel& level) {
  if (level.height < 3) return 0;
  const std::int32_t w = level.width;
  double j = 0, k = 0;
  for (std::int32_t y = 1; y < level.height - 1; ++y)
    for (std::int32_t x = 1; x < w - 1; ++x) {
      const std::size_t i = level.at(y, x);
      if (!level.free[i]) continue;
      // ae is the change in the residual per unit step along e. The sums give the least-squares
      // step j / k, so if r were twice ae in every cell the step would be 2. r must still belong
      // to the present x, which holds as x is not touched between level_residual and this call.
      const double ae = 4.0 * level.e[i] - level.e[i - 1] - level.e[i + 1] - level.e[i - w] - level.e[i + w];
      j += level.r[i] * ae;
      k += ae * ae;
    }
  // A zero correction or a step that would go backwards gives 0, which leaves x as it is.
  return k > 0 ? std::max(j / k, 0.0) : 0;
}

void add_correction(PoissonLevel& level, double scale, std::int32_t threads) {
  run_on_bands({0, 0, level.height, level.width}, 0, threads, [&](const IRect& band) {
    for (std::size_t i = level.at(band.top, 0); i < level.at(band.bottom, 0); ++i)
      if (level.free[i]) level.x[i] = static_cast<float>(level.x[i] + scale * level.e[i]);
  });
}

// Improves x of the level at `depth` in place, calling itself for the coarser grids. The levels
// must all exist beforehand, as references into the vector are held across the recursive call.
void poisson_v_cycle(std::vector<PoissonLevel>& levels, std::size_t depth, const PoissonOptions& o,
                     std::int32_t threads) {
  PoissonLevel& level = levels[depth];
  sweeps(level, o.pre_smooth, threads);
  if (depth + 1 == levels.size()) {
    sweeps(level, kCoarsestSweeps, 1);
    return;
  }
  // Has to come after the smoothing, since both restrict_into and line_search work from this r.
  level_residual(level, threads);
  PoissonLevel& coarse = levels[depth + 1];
  restrict_into(level, coarse);
  // A thin mask may leave no free coarse cell; the cycle then consists of smoothing alone.
  if (coarse.any_free()) {
    // The coarse x still holds the correction of the cycle before, while the new one is measured
    // from zero.
    std::fill(coarse.x.begin(), coarse.x.end(), 0.0f);
    poisson_v_cycle(levels, depth + 1, o, threads);
    prolong_into(coarse, level, threads);
    add_correction(level, line_search(level), threads);
  }
  sweeps(level, o.post_smooth, threads);
}

bool poisson_body(const float* b, std::int64_t b_stride, const float* x0, std::int64_t x0_stride,
                  const std::uint8_t* mask, std::int64_t mask_stride, float* out, std::int64_t out_stride,
                  std::int32_t width, std::int32_t height, const PoissonOptions& o, PoissonStats* stats) {
  std::vector<PoissonLevel> levels;
  levels.reserve(kMaxLevels);  // `top` stays valid while levels are added
  PoissonLevel& top = levels.emplace_back();
  top.resize(width, height);
  bool any = false;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const std::size_t i = top.at(y, x);
      // Strides count elements, not bytes. Fixed cells take their value here and never change
      // again, so they come out equal to x0.
      top.x[i] = x0[y * x0_stride + x];
      top.b[i] = b[y * b_stride + x];
      const bool border = y == 0 || x == 0 || y == height - 1 || x == width - 1;
      // The outer edge is fixed whatever the mask says, so a mask that touches it loses one cell
      // there.
      top.free[i] = !border && mask[y * mask_stride + x] >= 128 ? 1 : 0;
      any = any || top.free[i];
    }
  auto write_out = [&] {
    for (std::int32_t y = 0; y < height; ++y) std::copy_n(top.x.data() + top.at(y, 0), width, out + y * out_stride);
  };
  // With nothing to solve, the output is x0 and counts as converged after 0 cycles.
  if (!any) {
    write_out();
    if (stats) stats->converged = true;
    return true;
  }
  // A limit below 5 is read as 4. Sides halve rounding up, so a 100 x 100 plane gets grids of 100,
  // 50, 25, 13, 7 and 4.
  const std::int32_t min_size = o.min_size < 5 ? 4 : o.min_size;
  while (levels.size() < kMaxLevels) {
    const PoissonLevel& last = levels.back();
    const std::int32_t w = (last.width + 1) / 2, h = (last.height + 1) / 2;
    if (w < min_size || h < min_size) break;
    levels.emplace_back().resize(w, h);
  }
  const std::int32_t most = std::max(o.max_cycles, 1);
  std::int32_t cycles = 0;
  double residual = 0;
  for (;;) {
    // Measured before each cycle, so a good enough start costs none and the last value describes
    // the x that is written out.
    residual = level_residual(levels[0], o.threads);
    if (cycles >= most || residual <= o.tolerance) break;
    poisson_v_cycle(levels, 0, o, o.threads);
    ++cycles;
  }
  write_out();
  // Running out of cycles still returns true; `converged` is the only sign that the tolerance was
  // missed.
  if (stats) *stats = {cycles, residual, residual <= o.tolerance};
  return true;
}

}  // namespace

bool poisson_solve(const float* b, std::int64_t b_stride, const float* x0, std::int64_t x0_stride,
                   const std::uint8_t* mask, std::int64_t mask_stride, float* out, std::int64_t out_stride,
                   std::int32_t width, std::int32_t height, const PoissonOptions& options, PoissonStats* stats,
                   std::string* error) {
  if (b == nullptr || x0 == nullptr || mask == nullptr || out == nullptr || width <= 0 || height <= 0)
    return refuse(error, "poisson_solve: empty buffers");
  // Cleared first, so running out of memory does not leave numbers from an earlier call.
  if (stats) *stats = {};
  try {
    return poisson_body(b, b_stride, x0, x0_stride, mask, mask_stride, out, out_stride, width, height, options, stats);
  } catch (const std::bad_alloc&) {
    return refuse(error, "poisson_solve: out of memory");
  }
}

bool seamless_clone_u8(const std::uint8_t* target, std::int64_t target_stride, const std::uint8_t* source,
                       std::int64_t source_stride, const std::uint8_t* guide, std::int64_t guide_stride,
                       const std::uint8_t* mask, std::int64_t mask_stride, std::uint8_t* out, std::int64_t out_stride,
                       std::int32_t width, std::int32_t height, SeamlessMode mode, const PoissonOptions& options,
                       PoissonStats* stats, std::string* error) {
  if (target == nullptr || source == nullptr || mask == nullptr || out == nullptr || width <= 0 || height <= 0)
    return refuse(error, "seamless_clone_u8: empty buffers");
  // Without a guide the source gives the gradients. With one, the source is only checked for null
  // and its pixels are not read.
  if (guide == nullptr) {
    guide = source;
    guide_stride = source_stride;
  }
  OwnedPlaneF t, g, rhs, solved;
  if (!make_work_plane(t, width, height, error, "seamless_clone_u8") ||
      !make_work_plane(g, width, height, error, "seamless_clone_u8") ||
      !make_work_plane(rhs, width, height, error, "seamless_clone_u8") ||
      !make_work_plane(solved, width, height, error, "seamless_clone_u8"))
    return false;
  if (!u8_to_float(target, width, height, target_stride, t.plane, error, 1.0f / 255) ||
      !u8_to_float(guide, width, height, guide_stride, g.plane, error, 1.0f / 255))
    return false;
  const bool mixed = mode == SeamlessMode::Mixed;
  if (height >= 3) {
    run_on_bands({1, 0, height - 1, width}, 0, options.threads, [&](const IRect& band) {
      for (std::int32_t y = band.top; y < band.bottom; ++y) {
        const std::uint8_t* m = mask + y * mask_stride;
        float* out_row = rhs.plane.row(y);
        for (std::int32_t x = 1; x < width - 1; ++x) {
          // The same threshold and border as for the solver's free cells, and they have to stay
          // alike. The solver uses b in free cells only, so the rest of rhs does not matter.
          if (m[x] < 128) continue;
          const std::int32_t ny[4] = {y, y, y - 1, y + 1}, nx[4] = {x - 1, x + 1, x, x};
          float sum = 0;
          for (int k = 0; k < 4; ++k) {
            // Centre minus neighbour matches the sign of the solver's equation. A guide of 0.5
            // among four neighbours of 0.4 sums to 0.4.
            const float dg = g.plane.row(y)[x] - g.plane.row(ny[k])[nx[k]];
            if (!mixed) {
              sum += dg;
              continue;
            }
            const float dt = t.plane.row(y)[x] - t.plane.row(ny[k])[nx[k]];
            // Mixed mode keeps the stronger difference for each neighbour separately: dt -0.3
            // beats dg 0.2, and a tie goes to the guide.
            sum += std::fabs(dt) > std::fabs(dg) ? dt : dg;
          }
          out_row[x] = sum;
        }
      }
    });
  }
  // The target plane serves as x0, so pixels outside the mask keep the target's values and the
  // pasted area joins them at its edge.
  if (!poisson_solve(rhs.plane.data, rhs.plane.stride, t.plane.data, t.plane.stride, mask, mask_stride,
                     solved.plane.data, solved.plane.stride, width, height, options, stats, error))
    return false;
  return float_to_u8(solved.plane, out, width, height, out_stride, error, 255);
}

}  // namespace photodoc::fast
