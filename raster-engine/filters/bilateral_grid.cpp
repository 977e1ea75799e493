/*
 * Smooths float planes while keeping edges, by working in a coarse grid over x, y and edge value.
 * The build sizes the grid and splats each pixel into up to eight cells, adding to a value sum and
 * a weight sum. The blur runs the same kernels over both sums, and the slice reads them back at
 * each pixel's position and divides one by the other. The three steps must run in that order, with
 * the same options for build and blur, since the padding is sized for the blur's radius. Build and
 * slice share GridFrame, so a pixel is read from where it was splatted.
 */
#include "raster-engine/filters/bilateral_grid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <new>

#include "platform/fma_clones.h"
#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// With two float vectors in the grid, this many cells take 512 MiB.
constexpr std::int64_t kMaxCells = 67108864;

// Blur kernel radius of an axis whose sigma measures `s` cells.
struct AxisKernel {
  // The defaults equal the floor that axis_kernel uses for a very small sigma.
  double sigma = 0.3;
  std::int32_t radius = 1;
};

// Splat and slice each interpolate linearly, which blurs by a variance of 1/6 square cell, so the
// 1/3 they add together is taken off the wanted variance. For s = 2 that leaves 3.667, a sigma of
// 1.915 and a radius of 6. For s = 0.5 the rest is negative and the floor of 0.3 with radius 1
// applies. The limit 0.09 is 0.3 squared, so sigma does not jump there.
AxisKernel axis_kernel(double s) {
  const double t = s * s - 1.0 / 3.0;
  AxisKernel k;
  k.sigma = t > 0.09 ? std::sqrt(t) : 0.3;
  k.radius = std::max(1, static_cast<std::int32_t>(std::ceil(3 * k.sigma)));
  return k;
}

// Must give the radius of axis_kernel plus one, so keep the two formulas in step. The extra cell
// is for the upper neighbour a pixel also touches: the kernel centred there still fits in the
// grid. For s = 2 the pad is 7.
std::int32_t pad_for(double s) {
  const double t = s * s - 1.0 / 3.0;
  const std::int32_t radius = t > 0.09 ? static_cast<std::int32_t>(std::ceil(3 * std::sqrt(t))) : 1;
  return radius + 1;
}

// Samples the Gaussian at whole cells and scales it to a sum of 1, so a line of equal samples
// keeps its level away from the ends.
std::vector<float> kernel_weights(const AxisKernel& k) {
  std::vector<float> w(static_cast<std::size_t>(2 * k.radius + 1));
  double sum = 0;
  for (std::int32_t i = -k.radius; i <= k.radius; ++i) {
    const float v = static_cast<float>(std::exp(-0.5 * i * i / (k.sigma * k.sigma)));
    w[static_cast<std::size_t>(i + k.radius)] = v;
    sum += v;
  }
  const float scale = static_cast<float>(1.0 / sum);
  for (float& v : w) v *= scale;
  return w;
}

// Where a pixel lands along one axis: the lower cell and the fraction.
struct Axis {
  // The fraction is the share that goes to cell + 1; the cell itself gets 1 - fraction.
  std::int64_t cell = 0;
  double fraction = 0;
};

// The grid positions of a plane's columns and rows, computed once (they do
// not depend on the edge value), and the edge axis per pixel.
struct GridFrame {
  // Held by reference, so a frame must not outlive its grid.
  const BilateralGrid& g;
  std::vector<Axis> columns, rows;

  GridFrame(const BilateralGrid& grid, std::int32_t width, std::int32_t height) : g(grid) {
    auto axis = [&](std::int32_t i) {
      // With 4 pixels per cell and a pad of 3, pixel 10 lands at 5.5: cell 5, fraction 0.5. The
      // value is never negative, so the cast rounds down.
      const double v = i / g.spaceCell + g.padSpace;
      const auto cell = static_cast<std::int64_t>(v);
      return Axis{cell, v - static_cast<double>(cell)};
    };
    columns.resize(static_cast<std::size_t>(width));
    rows.resize(static_cast<std::size_t>(height));
    for (std::int32_t x = 0; x < width; ++x) columns[static_cast<std::size_t>(x)] = axis(x);
    for (std::int32_t y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = axis(y);
  }

  Axis edge_axis(float edge) const {
    // The clamp keeps the cell inside the grid even when edge_min and edge_max were given narrower
    // than the plane's real range; values outside share the end positions.
    const double e = std::clamp(static_cast<double>(edge), g.edgeMin, g.edgeMax);
    const double v = (e - g.edgeMin) / g.rangeCell + g.padRange;
    const auto cell = static_cast<std::int64_t>(v);
    return {cell, v - static_cast<double>(cell)};
  }

  // Calls visit(cell index, weight) for the eight corners around the pixel
  // in z-major order, skipping corners with a zero weight factor.
  template <typename Visit>
  [[gnu::always_inline]] void corners(const Axis& x, const Axis& y, const Axis& z, Visit&& visit) const {
    const std::int64_t nx = g.nx, plane = nx * g.ny;
    const std::int64_t base = x.cell + nx * (y.cell + g.ny * z.cell);
    for (int dz = 0; dz < 2; ++dz) {
      const double wz = dz ? z.fraction : 1 - z.fraction;
      // The weights of the visited corners sum to 1. Fractions of 0.5 in x, 0.25 in y and 0 in z
      // give four visits with 0.375, 0.375, 0.125 and 0.125, and the upper z layer is not touched.
      if (wz == 0) continue;
      for (int dy = 0; dy < 2; ++dy) {
        const double wy = dy ? y.fraction : 1 - y.fraction;
        if (wy == 0) continue;
        for (int dx = 0; dx < 2; ++dx) {
          const double wx = dx ? x.fraction : 1 - x.fraction;
          if (wx == 0) continue;
          visit(base + dz * plane + dy * nx + dx, wz * wy * wx);
        }
      }
    }
  }
};

// Splats pixel rows first .. last - 1 in order.
KORVI_FMA_CLONES
void splat_rows(const GridFrame& frame, const ConstPlaneF& input, const ConstPlaneF& edge, std::int32_t first,
                std::int32_t last, float* values, float* weights) {
  for (std::int32_t y = first; y < last; ++y) {
    const float* in = input.row(y);
    const float* e = edge.row(y);
    const Axis& row = frame.rows[static_cast<std::size_t>(y)];
    for (std::int32_t x = 0; x < input.width; ++x) {
      const float v = in[x];
      frame.corners(frame.columns[static_cast<std::size_t>(x)], row, frame.edge_axis(e[x]),
                    [&](std::int64_t cell, double weight) {
                      // The weight is narrowed to float once and used for both sums, so value and
                      // weight stay in proportion.
                      const float wf = static_cast<float>(weight);
                      values[cell] = std::fma(wf, v, values[cell]);
                      weights[cell] += wf;
                    });
    }
  }
}

// Pixel rows are splatted in chunks of whole grid rows: a chunk writes its
// own grid rows and the first of the next chunk, so the even chunks run
// side by side, then the odd ones. A cell on a chunk border may sum its two
// chunks' pixels in the other order than one pass down the rows would: the
// same sums up to float rounding, and the same for any worker count.
void splat(const GridFrame& frame, const ConstPlaneF& input, const ConstPlaneF& edge, int threads, BilateralGrid& g) {
  // A chunk spans about 32 pixel rows or more, to be worth handing to a worker: 8 grid rows at 4
  // pixels per cell, 64 at half a pixel per cell, and 1 when a cell is larger than 32 pixels.
  const std::int64_t per_chunk = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(32 / g.spaceCell)));
  std::vector<std::int32_t> starts;  // the first pixel row of every chunk, then the height
  std::int64_t chunk = -1;
  for (std::int32_t y = 0; y < input.height; ++y) {
    // Chunks are cut on grid rows, not pixel rows. With a pad of 3, 4 pixels per cell and 8 grid
    // rows per chunk, pixel rows 0..19 fall in cells 3..7 and form the first chunk; row 20 reaches
    // cell 8 and starts the next.
    const std::int64_t c = frame.rows[static_cast<std::size_t>(y)].cell / per_chunk;
    if (c != chunk) {
      starts.push_back(y);
      chunk = c;
    }
  }
  starts.push_back(input.height);
  const int chunks = static_cast<int>(starts.size()) - 1;
  for (int parity = 0; parity < 2; ++parity) {
    // Five chunks give three even ones and two odd ones; a single chunk leaves the odd pass empty.
    // The odd pass may start only once the even one has finished, since neighbours add to a shared
    // grid row.
    const int count = (chunks - parity + 1) / 2;
    platform::parallel_bands(count, 1, threads, [&](int begin, int end) {
      for (int i = begin; i < end; ++i) {
        const auto c = static_cast<std::size_t>(2 * i + parity);
        splat_rows(frame, input, edge, starts[c], starts[c + 1], g.values.data(), g.weights.data());
      }
    });
  }
}

// Lines that start at consecutive indices are blurred this many at a time,
// interleaved in the scratch array, so that strided axes are read in runs.
constexpr int kLanes = 16;

KORVI_VECTOR_CLONES
void blur_lanes(const float* in, std::int32_t n, const float* w, std::int32_t radius, float* out) {
  for (std::int32_t j = 0; j < n; ++j) {
    float acc[kLanes] = {};
    // Weights cut off at an end are not made up for. The value and weight grids lose the same
    // share, and the slice divides one by the other.
    const std::int32_t lo = std::max(j - radius, 0), hi = std::min(j + radius, n - 1);
    for (std::int32_t u = lo; u <= hi; ++u) {
      const float wu = w[u - j + radius];
      const float* s = in + static_cast<std::ptrdiff_t>(u) * kLanes;
      for (int c = 0; c < kLanes; ++c) acc[c] += wu * s[c];
    }
    std::copy_n(acc, kLanes, out + static_cast<std::ptrdiff_t>(j) * kLanes);
  }
}

// Convolves every line of one axis: output j = sum over u in j - radius ..
// j + radius inside the line of weight(u - j) * sample u, in float, u
// ascending; the kernel is cut at the line's ends.
// False when a range could not allocate its scratch (the axis is then
// partly blurred).
bool blur_axis(std::vector<float>& grid, std::int32_t length, std::int64_t step, std::int64_t lines,
               const std::function<std::int64_t(std::int64_t)>& first, const std::vector<float>& weights,
               std::int32_t radius, int threads) {
  // Lines of one axis share no cells, so groups can be blurred in place side by side. 35 lines
  // make three groups, the last with 3 lines.
  const std::int64_t groups = (lines + kLanes - 1) / kLanes;
  std::atomic<bool> ok{true};
  platform::parallel_bands(static_cast<int>(groups), 1, threads, [&](int begin, int end) {
    // Scratch belongs to the band, and running out of memory is caught inside the worker and
    // passed on as a flag instead of an exception.
    std::vector<float> line, out;
    try {
      line.resize(static_cast<std::size_t>(length) * kLanes);
      out.resize(line.size());
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (int gi = begin; gi < end; ++gi) {
      const std::int64_t l0 = static_cast<std::int64_t>(gi) * kLanes;
      const int count = static_cast<int>(std::min<std::int64_t>(kLanes, lines - l0));
      std::int64_t starts[kLanes];
      // In a short last group the spare lanes repeat the last line, so that all lanes read valid
      // cells; the write-back below stops at count and ignores them.
      for (int c = 0; c < kLanes; ++c) starts[c] = first(l0 + std::min(c, count - 1));
      for (std::int32_t k = 0; k < length; ++k) {
        float* to = line.data() + static_cast<std::ptrdiff_t>(k) * kLanes;
        for (int c = 0; c < kLanes; ++c) to[c] = grid[static_cast<std::size_t>(starts[c] + k * step)];
      }
      blur_lanes(line.data(), length, weights.data(), radius, out.data());
      for (std::int32_t k = 0; k < length; ++k) {
        const float* from = out.data() + static_cast<std::ptrdiff_t>(k) * kLanes;
        for (int c = 0; c < count; ++c) grid[static_cast<std::size_t>(starts[c] + k * step)] = from[c];
      }
    }
  });
  return ok;
}

// Widened to 64 bits before multiplying, so that large extents do not overflow the comparison with
// the vector sizes.
bool consistent(const BilateralGrid& g) {
  const std::int64_t cells = static_cast<std::int64_t>(g.nx) * g.ny * g.nz;
  return !g.values.empty() && g.nx > 0 && g.ny > 0 && g.nz > 0 &&
         g.values.size() == static_cast<std::size_t>(cells) && g.weights.size() == g.values.size();
}

// The grid's x and y extents reach every pixel of a width x height plane.
bool fits(const BilateralGrid& g, std::int32_t width, std::int32_t height) {
  // The same size formula as in the build: 100 pixels at 4 per cell with a pad of 3 need 24 + 6 +
  // 1 = 31 cells.
  const auto need = [&](std::int32_t n) {
    return static_cast<std::int64_t>(std::floor((n - 1) / g.spaceCell)) + 2 * g.padSpace + 1;
  };
  return g.padSpace >= 1 && g.padRange >= 1 && g.spaceCell > 0 && g.rangeCell > 0 && need(width) <= g.nx &&
         need(height) <= g.ny &&
         static_cast<std::int64_t>(std::floor((g.edgeMax - g.edgeMin) / g.rangeCell)) + 2 * g.padRange + 1 <= g.nz;
}

}  // namespace

bool bilateral_grid_build(const ConstPlaneF& input, const ConstPlaneF& edge, const BilateralOptions& options,
                          BilateralGrid& grid, std::string* error, double edge_min, double edge_max) {
  if (!input.valid() || !edge.valid()) return refuse(error, "bilateral_grid_build: invalid input or edge plane");
  if (input.width != edge.width || input.height != edge.height)
    return refuse(error, "bilateral_grid_build: input and edge must have the same size");
  // Written as a negated test so that NaN is refused along with zero and negative values.
  if (!(options.sigmaSpace > 0) || !(options.sigmaRange > 0))
    return refuse(error, "bilateral_grid_build: sigmaSpace and sigmaRange must be > 0");
  if (!(options.cellsPerSigma > 0)) return refuse(error, "bilateral_grid_build: cellsPerSigma must be > 0");
  const std::int32_t w = input.width, h = input.height;

  // Everything is built in a local grid and moved out at the end, which is how a failure leaves
  // the caller's grid alone.
  BilateralGrid g;
  if (edge_min < edge_max) {
    g.edgeMin = edge_min;
    g.edgeMax = edge_max;
  } else {
    double lo = edge.row(0)[0], hi = lo;
    for (std::int32_t y = 0; y < h; ++y) {
      const float* e = edge.row(y);
      for (std::int32_t x = 0; x < w; ++x) {
        lo = std::min(lo, static_cast<double>(e[x]));
        hi = std::max(hi, static_cast<double>(e[x]));
      }
    }
    g.edgeMin = lo;
    g.edgeMax = hi;
  }
  const double span = g.edgeMax - g.edgeMin;
  // A cell is at least half a pixel wide. A sigma of 8 at 2 cells per sigma gives cells of 4
  // pixels.
  g.spaceCell = std::max(0.5, options.sigmaSpace / options.cellsPerSigma);
  g.rangeCell = options.sigmaRange / options.cellsPerSigma;
  // Limits the edge axis to about 1024 cells plus padding, however small sigmaRange is.
  if (span > 0 && g.rangeCell < span / 1024) g.rangeCell = span / 1024;
  // Catches a quotient that underflowed to 0, which would otherwise be divided by.
  if (!(g.rangeCell > 0)) g.rangeCell = 1.0;
  // The pads use sigma over the final cell size, not cellsPerSigma, because the limits above may
  // have changed the cells; the blur measures its sigmas the same way.
  g.padSpace = pad_for(options.sigmaSpace / g.spaceCell);
  g.padRange = pad_for(options.sigmaRange / g.rangeCell);
  const double nx = std::floor((w - 1) / g.spaceCell) + 2.0 * g.padSpace + 1;
  const double ny = std::floor((h - 1) / g.spaceCell) + 2.0 * g.padSpace + 1;
  const double nz = std::floor(std::max(span, 0.0) / g.rangeCell) + 2.0 * g.padRange + 1;
  // The product is tested in double before the casts, so an oversized grid cannot overflow the
  // 32-bit extents; the negated form also refuses NaN.
  if (!(nx * ny * nz <= static_cast<double>(kMaxCells)))
    return refuse(error,
                  "bilateral_grid_build: the grid would need more than 64M cells — raise sigmaSpace / sigmaRange or "
                  "lower cellsPerSigma");
  g.nx = static_cast<std::int32_t>(nx);
  g.ny = static_cast<std::int32_t>(ny);
  g.nz = static_cast<std::int32_t>(nz);
  const auto cells = static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny) * static_cast<std::size_t>(g.nz);
  try {
    g.values.assign(cells, 0.0f);
    g.weights.assign(cells, 0.0f);
  } catch (const std::bad_alloc&) {
    return refuse(error, "bilateral_grid_build: could not allocate the grid");
  }
  try {
    const GridFrame frame(g, w, h);
    splat(frame, input, edge, options.threads, g);
  } catch (const std::bad_alloc&) {
    return refuse(error, "bilateral_grid_build: could not allocate the grid");
  }
  grid = std::move(g);
  return true;
}

void bilateral_grid_blur(BilateralGrid& grid, const BilateralOptions& options, int threads) {
  if (!consistent(grid)) return;
  // Sigmas are turned into cells with the grid's own cell sizes. Larger sigmas than those of the
  // build would reach past the padding.
  const AxisKernel space = axis_kernel(options.sigmaSpace / grid.spaceCell);
  const AxisKernel range = axis_kernel(options.sigmaRange / grid.rangeCell);
  const std::vector<float> ws = kernel_weights(space), wr = kernel_weights(range);
  const std::int64_t nx = grid.nx, ny = grid.ny, nz = grid.nz;
  const auto along_x = [&](std::int64_t l) { return (l / ny) * nx * ny + (l % ny) * nx; };
  const auto along_y = [&](std::int64_t l) { return (l % nx) + (l / nx) * nx * ny; };
  const auto along_z = [](std::int64_t l) { return l; };
  bool ok = true;
  // Both grids get the same kernel on each axis, or their quotient would lose its meaning. Once
  // one pass fails the rest are skipped.
  for (std::vector<float>* v : {&grid.values, &grid.weights})
    ok = ok && blur_axis(*v, grid.nx, 1, ny * nz, along_x, ws, space.radius, threads);
  for (std::vector<float>* v : {&grid.values, &grid.weights})
    ok = ok && blur_axis(*v, grid.ny, nx, nx * nz, along_y, ws, space.radius, threads);
  for (std::vector<float>* v : {&grid.values, &grid.weights})
    ok = ok && blur_axis(*v, grid.nz, nx * ny, nx * ny, along_z, wr, range.radius, threads);
  // A half-blurred grid must not be sliced: emptied, the slice refuses it.
  if (!ok) grid = {};
}

bool bilateral_grid_slice(const BilateralGrid& grid, const ConstPlaneF& input, const ConstPlaneF& edge,
                          const PlaneF& destination, int threads, std::string* error) {
  if (grid.values.empty()) return refuse(error, "bilateral_grid_slice: empty grid");
  // Besides the planes, the grid's own extents are checked here, because the corner reads below
  // have no bounds checks.
  if (!input.valid() || !edge.valid() || input.width != edge.width || input.height != edge.height ||
      !consistent(grid) || !fits(grid, input.width, input.height))
    return refuse(error, "bilateral_grid_slice: invalid input or edge plane");
  if (!destination.valid() || destination.width != input.width || destination.height != input.height)
    return refuse(error, "bilateral_grid_slice: destination must have the input's size");
  try {
    const GridFrame frame(grid, input.width, input.height);
    const float* values = grid.values.data();
    const float* weights = grid.weights.data();
    // The grid is only read now and each band writes its own rows, so no ordering between bands is
    // needed.
    platform::parallel_bands(input.height, 8, threads, [&](int begin, int end) {
      for (int y = begin; y < end; ++y) {
        const float* in = input.row(y);
        const float* e = edge.row(y);
        float* out = destination.row(y);
        const Axis& row = frame.rows[static_cast<std::size_t>(y)];
        for (std::int32_t x = 0; x < input.width; ++x) {
          double W = 0, V = 0;
          frame.corners(frame.columns[static_cast<std::size_t>(x)], row, frame.edge_axis(e[x]),
                        [&](std::int64_t cell, double weight) {
                          W += weight * weights[cell];
                          V += weight * values[cell];
                        });
          // The quotient cancels the uneven number of pixels behind each cell: a plane of 0.5
          // gives V = 0.5 W and comes back as 0.5. With next to no weight the input pixel is kept,
          // which avoids dividing by zero.
          out[x] = W > 1e-12 ? static_cast<float>(V / W) : in[x];
        }
      }
    });
  } catch (const std::bad_alloc&) {
    return refuse(error, "bilateral_grid_slice: could not allocate the grid positions");
  }
  return true;
}

bool bilateral_filter(const ConstPlaneF& input, const ConstPlaneF& edge, const BilateralOptions& options,
                      const PlaneF& destination, std::string* error) {
  BilateralGrid grid;
  // The equal bounds 0, 0 ask the build to scan the edge plane for its range.
  if (!bilateral_grid_build(input, edge, options, grid, error, 0, 0)) return false;
  bilateral_grid_blur(grid, options, options.threads);
  // The blur returns nothing, so its lack of memory shows up here: the emptied grid makes the
  // slice fail with a message.
  return bilateral_grid_slice(grid, input, edge, destination, options.threads, error);
}

}  // namespace photodoc::fast
