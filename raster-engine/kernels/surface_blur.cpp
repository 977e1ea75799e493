/*
 * Smooths a plane while keeping edges, by weighting each neighbour both by distance and by
 * difference in level. The entry point validates, then picks one of two routes by radius. Small
 * radii visit every tap of the square window, using padded copies of the source rows and two
 * weight tables. Larger radii convert an enlarged area to floats, then build, blur and slice a
 * bilateral grid and convert the rect back. Both routes derive their sigmas from radius and
 * threshold in the same way, and surface_blur_halo reports how far each one reads.
 */
#include "raster-engine/kernels/surface_blur.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/bilateral_grid.h"
#include "raster-engine/filters/float_planes.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// Selects the route in surface_blur_u8 and the reach in surface_blur_halo; both must use the same
// limit.
constexpr int kLargestDirect = 15;
constexpr std::int32_t kChunk = 256;  // output samples accumulated side by side

// One tap (dy, dx) of the direct path over a chunk: the tap's neighbours
// `line` (aligned with the chunk's samples), their centres, and the two sums.
KORVI_VECTOR_CLONES
void accumulate(const std::uint8_t* line, const std::uint8_t* centre, std::int32_t n, float spatial,
                const float* range, float* num, float* den) {
  for (std::int32_t x = 0; x < n; ++x) {
    const std::int32_t v = line[x];
    // The level difference lies in -255..255, so adding 255 indexes the 511-entry table from 0 to
    // 510, with equal levels at 255.
    const float w = spatial * range[v - centre[x] + 255];
    num[x] += w * static_cast<float>(v);
    den[x] += w;
  }
}

// Divides the sums, rounds and limits. The direct path's centre tap weighs 1 * 1, so den is at
// least 1 there; the centre sample is the fallback for a zero sum.
KORVI_VECTOR_CLONES
void finish(const float* num, const float* den, const std::uint8_t* centre, std::int32_t n, std::uint8_t* out) {
  for (std::int32_t x = 0; x < n; ++x) {
    const double q = static_cast<double>(num[x]) / static_cast<double>(den[x]) + 0.5;
    out[x] = den[x] > 0 ? static_cast<std::uint8_t>(std::clamp(std::floor(q), 0.0, 255.0)) : centre[x];
  }
}

bool direct(const View8& source, const View8& destination, const IRect& rect, int r, int threshold,
            std::string* error) {
  const std::int32_t side = 2 * r + 1;
  std::vector<float> spatial, range;
  try {
    spatial.resize(static_cast<std::size_t>(side) * side);
    range.resize(511);
  } catch (const std::bad_alloc&) {
    return refuse(error, "Surface Blur: could not allocate the weight tables");
  }
  // Half the radius as sigma gives a tap r pixels along an axis the weight exp(-2), about 0.14,
  // and a corner tap exp(-4), about 0.02.
  const double sigma = r * 0.5;
  for (std::int32_t dy = -r; dy <= r; ++dy)
    for (std::int32_t dx = -r; dx <= r; ++dx)
      spatial[static_cast<std::size_t>((dy + r) * side + dx + r)] =
          static_cast<float>(std::exp(-(dy * dy + dx * dx) * 0.5 / (sigma * sigma)));
  // This is threshold squared over 6, so a neighbour that differs by exactly the threshold gets
  // exp(-3), about 0.05, whatever the threshold. The minimum threshold of 2 keeps the divisor
  // above zero.
  const double l = (threshold / 2.449489742783178) * (threshold / 2.449489742783178);
  for (int k = 0; k < 511; ++k) range[static_cast<std::size_t>(k)] = static_cast<float>(std::exp(-0.5 * (k - 255) * (k - 255) / l));

  const std::int32_t w = rect.width(), length = w + 2 * r;
  std::atomic<bool> ok{true};
  parallel_bands({0, 0, rect.height(), w}, r, [&](const IRect& band) {
    // Source rows band.top - r .. band.bottom + r - 1 (clamped to the plane),
    // each padded to columns rect.left - r .. rect.right + r - 1.
    const std::int32_t count = band.height() + 2 * r;
    std::vector<std::uint8_t> lines;
    std::vector<float> num, den;
    try {
      lines.resize(static_cast<std::size_t>(count) * length);
      num.resize(kChunk);
      den.resize(kChunk);
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    // Splits a padded line into left repeats up to `lead`, real samples up to `body`, and right
    // repeats after it. For 10 columns, a rect of columns 2..9 and r 5, the length is 18, start
    // -3, lead 3 and body 13: 3 repeats, 10 samples, 5 repeats.
    const std::int32_t start = rect.left - r;
    const std::int32_t lead = std::min(std::max(0, -start), length);
    const std::int32_t body = std::max(lead, std::min(length, source.cols - start));
    for (std::int32_t k = 0; k < count; ++k) {
      const std::uint8_t* in = source.row(std::clamp(rect.top + band.top - r + k, 0, source.rows - 1));
      std::uint8_t* line = lines.data() + static_cast<std::size_t>(k) * length;
      std::fill_n(line, lead, in[0]);
      std::memcpy(line + lead, in + start + lead, static_cast<std::size_t>(body - lead));
      std::fill(line + body, line + length, in[source.cols - 1]);
    }
    for (std::int32_t i = band.top; i < band.bottom; ++i) {
      // Line r of the scratch is the band's first output row and column r its first output column,
      // so taps up to r away in any direction stay inside the buffer without clamping.
      const std::uint8_t* centre_line = lines.data() + static_cast<std::size_t>(i - band.top + r) * length + r;
      for (std::int32_t x0 = 0; x0 < w; x0 += kChunk) {
        const std::int32_t n = std::min(kChunk, w - x0);
        std::fill_n(num.data(), n, 0.0f);
        std::fill_n(den.data(), n, 0.0f);
        // The tap loops sit outside the pixel loop, so each accumulate call applies one spatial
        // weight to a whole chunk. The sums must be cleared before each chunk and divided only
        // after its last tap.
        for (std::int32_t dy = -r; dy <= r; ++dy) {
          const std::uint8_t* line = lines.data() + static_cast<std::size_t>(i - band.top + r + dy) * length + r + x0;
          const float* weights = spatial.data() + static_cast<std::size_t>(dy + r) * side + r;
          for (std::int32_t dx = -r; dx <= r; ++dx)
            accumulate(line + dx, centre_line + x0, n, weights[dx], range.data(), num.data(), den.data());
        }
        finish(num.data(), den.data(), centre_line + x0, n, destination.row(i) + x0);
      }
    }
  });
  // Other bands may already have written their rows, so a refusal here can leave the destination
  // partly filled.
  if (!ok) return refuse(error, "Surface Blur: could not allocate the band scratch");
  return true;
}

bool through_grid(const View8& source, const View8& destination, const IRect& rect, int radius, int threshold,
                  std::string* error) {
  const double sigma_space = radius * 0.5;
  // Reaches three sigmas plus one pixel: radius 20 gives sigma 10 and margin 31. surface_blur_halo
  // repeats this formula, so change both together.
  const auto margin = static_cast<std::int32_t>(std::ceil(sigma_space * 3)) + 1;
  const IRect area = clip_to({rect.top - margin, rect.left - margin, rect.bottom + margin, rect.right + margin},
                             source.rows, source.cols);
  OwnedPlaneF plane, output;
  if (!plane.allocate(area.width(), area.height()) || !output.allocate(area.width(), area.height()))
    return refuse(error, "Surface Blur: could not allocate the float scratch planes");
  if (!u8_to_float(source.row(area.top) + area.left, area.width(), area.height(), source.stride, plane.plane, error,
                   0.003921569f))
    return false;
  const float* first = plane.samples.get();
  const auto [lo_it, hi_it] = std::minmax_element(first, first + static_cast<std::size_t>(area.width()) * area.height());
  const double lo = *lo_it, hi = *hi_it;
  // The direct path's range sigma divided by a further 255, since the samples here are scaled to
  // 0..1.
  const double sigma_range = threshold / 624.6198844097104;

  // Cells per sigma. The loop below coarsens the grid by a fifth at a time until the estimated
  // cell count falls under the limit or 0.25 is reached. For a side of 1000 pixels, sigma 10 and 2
  // cells, the spacing is 5 and the estimate 12 + 199 + 3 = 214 cells.
  double cells = 2;
  auto estimate = [&](double c) {
    const double ss = std::max(sigma_space / c, 0.5), sr = std::max(sigma_range / c, (hi - lo) / 1024);
    const double e = 2 * std::ceil(3 * c);
    // A flat area has no level range to divide up and counts as one level.
    const double k = hi > lo ? std::floor((hi - lo) / sr) + 1 : 1;
    return (e + std::floor((area.width() - 1) / ss) + 3) * (e + std::floor((area.height() - 1) / ss) + 3) * (e + k + 2);
  };
  while (cells > 0.25 && estimate(cells) >= 50331649) cells = std::max(cells * 0.8, 0.25);

  const BilateralOptions options{sigma_space, sigma_range, cells, 0};
  BilateralGrid grid;
  if (!bilateral_grid_build(plane.plane, plane.plane, options, grid, error, lo, hi)) return false;
  // Blurs the grid in place, so it has to come after the build and before the slice that reads it.
  bilateral_grid_blur(grid, options, 0);
  if (!bilateral_grid_slice(grid, plane.plane, plane.plane, output.plane, 0, error)) return false;
  // The output covers the enlarged area; this view cuts the rect out of it. The destination is
  // written only by the conversion below, so the earlier refusals leave it unchanged.
  const ConstPlaneF part(output.plane.row(rect.top - area.top) + (rect.left - area.left), rect.width(), rect.height(),
                         output.plane.stride);
  return float_to_u8(part, destination.data, rect.width(), rect.height(), destination.stride, error, 255.0f);
}

}  // namespace

bool surface_blur_u8(const View8& source, const View8& destination, const IRect& rect, int radius, int threshold,
                     std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (radius < 1 || radius > 100) return refuse(error, "the Surface Blur radius must be 1…100 px");
  if (threshold < 2 || threshold > 255) return refuse(error, "the Surface Blur threshold must be 2…255 levels");
  if (radius <= kLargestDirect) return direct(source, destination, rect, radius, threshold, error);
  return through_grid(source, destination, rect, radius, threshold, error);
}

// Tells how many pixels beyond the rect the blur reads on each side. Out-of-range radii are
// limited rather than refused. The reach jumps where the route changes: 15 gives 15, while 16
// gives 24 + 1 = 25.
int surface_blur_halo(int radius) {
  const int r = std::clamp(radius, 1, 100);
  if (radius <= kLargestDirect) return r;
  return static_cast<int>(std::ceil(r * 0.5 * 3)) + 1;
}

}  // namespace photodoc::fast
