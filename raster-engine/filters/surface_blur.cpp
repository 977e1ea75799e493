/*
 * Smooths a rectangle of one 8-bit plane while keeping its edges, by one of two routes picked from
 * the radius. Small radii sum weighted samples directly: lookup tables are built once, parallel
 * bands copy their source rows into edge-padded lines, and the sums are divided and rounded chunk
 * by chunk. Larger radii convert the rectangle plus a margin to floats, pass it through a
 * bilateral grid and convert the inner part back. The source is addressed in plane coordinates,
 * whereas row 0, column 0 of the destination is the rectangle's top-left corner.
 */
#include "raster-engine/filters/surface_blur.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <immintrin.h>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/filters/bilateral_grid.h"
#include "raster-engine/filters/float_planes.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// Shared by the dispatch and the halo query, so both switch routes at the same radius. At 15 the
// window is 31 × 31, or 961 taps per output sample.
constexpr int kLargestDirect = 15;
constexpr std::int32_t kChunk = 256;  // output samples accumulated side by side

// The direct path's window over one output row: rows[k] is the padded source
// line of row offset k - r, with column x's own sample at rows[k][x + r].
struct Window {
  const std::uint8_t* const* rows;
  const std::uint8_t* centre;  // the output row's own samples, column 0 first
  const float* spatial;        // (2r + 1)² weights, row-major by dy
  const float* range;          // 511 weights by v - c + 255
  std::int32_t r;
};

// Sums of samples x0 .. x0 + n - 1 over the taps, dy outer and dx inner, as
// single-precision w * v and w additions.
void tap_sums_plain(const Window& t, std::int32_t x0, std::int32_t n, float* __restrict num, float* __restrict den) {
  const std::int32_t side = 2 * t.r + 1;
  std::fill_n(num, n, 0.0f);
  std::fill_n(den, n, 0.0f);
  const std::uint8_t* centre = t.centre + x0;
  for (std::int32_t k = 0; k < side; ++k)
    for (std::int32_t j = 0; j < side; ++j) {
      const std::uint8_t* line = t.rows[k] + x0 + j;
      const float spatial = t.spatial[k * side + j];
      for (std::int32_t x = 0; x < n; ++x) {
        const std::int32_t v = line[x];
        // The difference of two bytes lies in -255..255, so adding 255 gives an index in 0..510,
        // which exactly fits the 511 entries.
        const float w = spatial * t.range[v - centre[x] + 255];
        num[x] += w * static_cast<float>(v);
        den[x] += w;
      }
    }
}

[[gnu::target("default")]] void tap_sums(const Window& t, std::int32_t x0, std::int32_t n, float* __restrict num,
                                         float* __restrict den) {
  tap_sums_plain(t, x0, n, num, den);
}

// The same sums with sixteen samples held in registers through all the taps
// and the range weights gathered; samples past the last block of sixteen go
// the default way.
[[gnu::target("avx2")]] void tap_sums(const Window& t, std::int32_t x0, std::int32_t n, float* __restrict num,
                                      float* __restrict den) {
  const std::int32_t side = 2 * t.r + 1;
  const __m256i offset = _mm256_set1_epi32(255);
  std::int32_t x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m128i c16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.centre + x0 + x));
    const __m256i c0 = _mm256_cvtepu8_epi32(c16), c1 = _mm256_cvtepu8_epi32(_mm_srli_si128(c16, 8));
    __m256 num0 = _mm256_setzero_ps(), num1 = num0, den0 = num0, den1 = num0;
    for (std::int32_t k = 0; k < side; ++k) {
      const std::uint8_t* line = t.rows[k] + x0 + x;
      const float* weights = t.spatial + k * side;
      for (std::int32_t j = 0; j < side; ++j) {
        // Loads sixteen bytes at once, yet stays inside the padded line: a block ends by column w
        // - 1 and j adds at most 2r, which gives w + 2r - 1, the line's last index.
        const __m128i v16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + j));
        const __m256i v0 = _mm256_cvtepu8_epi32(v16), v1 = _mm256_cvtepu8_epi32(_mm_srli_si128(v16, 8));
        const __m256 spatial = _mm256_set1_ps(weights[j]);
        const __m256 w0 = _mm256_mul_ps(spatial, _mm256_i32gather_ps(t.range, _mm256_add_epi32(_mm256_sub_epi32(v0, c0), offset), 4));
        const __m256 w1 = _mm256_mul_ps(spatial, _mm256_i32gather_ps(t.range, _mm256_add_epi32(_mm256_sub_epi32(v1, c1), offset), 4));
        // Multiply and add stay separate and follow the scalar tap order, so blocks and tail
        // samples build their sums in the same way.
        num0 = _mm256_add_ps(num0, _mm256_mul_ps(w0, _mm256_cvtepi32_ps(v0)));
        num1 = _mm256_add_ps(num1, _mm256_mul_ps(w1, _mm256_cvtepi32_ps(v1)));
        den0 = _mm256_add_ps(den0, w0);
        den1 = _mm256_add_ps(den1, w1);
      }
    }
    _mm256_storeu_ps(num + x, num0);
    _mm256_storeu_ps(num + x + 8, num1);
    _mm256_storeu_ps(den + x, den0);
    _mm256_storeu_ps(den + x + 8, den1);
  }
  if (x < n) tap_sums_plain(t, x0 + x, n - x, num + x, den + x);
}

// Turns the two sums into a byte, rounding halves up: num 301 over den 2 gives 150.5, plus 0.5 is
// 151. The centre tap itself weighs 1, because both Gaussians are 1 at zero distance and zero
// difference.
KORVI_VECTOR_CLONES
void finish(const float* num, const float* den, const std::uint8_t* centre, std::int32_t n, std::uint8_t* out) {
  for (std::int32_t x = 0; x < n; ++x) {
    const double q = static_cast<double>(num[x]) / static_cast<double>(den[x]) + 0.5;
    out[x] = den[x] > 0 ? static_cast<std::uint8_t>(std::clamp(std::floor(q), 0.0, 255.0)) : centre[x];
  }
}

// Builds the two weight tables, which the bands then only read, and lets each band allocate its
// own lines and sums so that no scratch is shared.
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
  const double sigma = r * 0.5;
  for (std::int32_t dy = -r; dy <= r; ++dy)
    for (std::int32_t dx = -r; dx <= r; ++dx)
      spatial[static_cast<std::size_t>((dy + r) * side + dx + r)] =
          static_cast<float>(std::exp(-(dy * dy + dx * dx) * 0.5 / (sigma * sigma)));
  // This is the variance, threshold² / 6. With threshold 6 it is 6, so a neighbour 6 levels away
  // gets exp(-0.5 · 36 / 6), about 0.05, while an equal one keeps 1.
  const double l = (threshold / 2.449489742783178) * (threshold / 2.449489742783178);
  for (int k = 0; k < 511; ++k) range[static_cast<std::size_t>(k)] = static_cast<float>(std::exp(-0.5 * (k - 255) * (k - 255) / l));

  const std::int32_t w = rect.width(), length = w + 2 * r;
  std::atomic<bool> ok{true};
  parallel_bands({0, 0, rect.height(), w}, r, [&](const IRect& band) {
    // Source rows band.top - r .. band.bottom + r - 1 (clamped to the plane),
    // each padded to columns rect.left - r .. rect.right + r - 1.
    const std::int32_t count = band.height() + 2 * r;
    std::vector<std::uint8_t> lines;
    std::vector<const std::uint8_t*> rows;
    std::vector<float> num, den;
    try {
      lines.resize(static_cast<std::size_t>(count) * length);
      rows.resize(static_cast<std::size_t>(side));
      num.resize(kChunk);
      den.resize(kChunk);
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    const std::int32_t start = rect.left - r;
    // Splits a padded line into left fill, copied samples and right fill. With rect columns 2..11,
    // r = 5 and 14 source columns, start is -3 and length 20; lead is 3 and body 17, so 3 bytes
    // repeat the first sample, 14 are copied and 3 repeat the last.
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
      // Only pointers move from one output row to the next. The band's last row reaches line
      // height - 1 + 2r, the final one of count.
      for (std::int32_t k = 0; k < side; ++k)
        rows[static_cast<std::size_t>(k)] = lines.data() + static_cast<std::size_t>(i - band.top + k) * length;
      const Window window{rows.data(), rows[static_cast<std::size_t>(r)] + r, spatial.data(), range.data(), r};
      for (std::int32_t x0 = 0; x0 < w; x0 += kChunk) {
        const std::int32_t n = std::min(kChunk, w - x0);
        tap_sums(window, x0, n, num.data(), den.data());
        finish(num.data(), den.data(), window.centre + x0, n, destination.row(i) + x0);
      }
    }
  });
  // One band without memory fails the whole call, although other bands may already have written
  // their rows.
  if (!ok) return refuse(error, "Surface Blur: could not allocate the band scratch");
  return true;
}

// Works on floats scaled to 0..1 and costs extra pixels round the rect, so that the blur there
// sees its real neighbours; the margin is cut off again at the end.
bool through_grid(const View8& source, const View8& destination, const IRect& rect, int radius, int threshold,
                  std::string* error) {
  const double sigma_space = radius * 0.5;
  // Three sigmas plus one pixel: radius 20 has sigma 10 and a margin of 31. surface_blur_halo
  // repeats this formula and must change with it.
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
  // Scans the samples as one run of width × height, which relies on the plane's rows lying without
  // gaps. The extent sets the grid's depth.
  const auto [lo_it, hi_it] = std::minmax_element(first, first + static_cast<std::size_t>(area.width()) * area.height());
  const double lo = *lo_it, hi = *hi_it;
  // The divisor is 255 · sqrt 6, which brings the direct route's threshold / sqrt 6 levels onto
  // the 0..1 scale.
  const double sigma_range = threshold / 624.6198844097104;

  // Grid cells per sigma. Starting at 2, it shrinks by a fifth while the estimated grid is too
  // large, trading accuracy for memory, and stops at 0.25 whatever the estimate says.
  double cells = 2;
  auto estimate = [&](double c) {
    // The lower limits stop small sigmas from inflating the grid: spacing is at least half a
    // pixel, and the range axis has at most 1025 steps before padding. A flat area counts as one
    // step.
    const double ss = std::max(sigma_space / c, 0.5), sr = std::max(sigma_range / c, (hi - lo) / 1024);
    const double e = 2 * std::ceil(3 * c);
    const double k = hi > lo ? std::floor((hi - lo) / sr) + 1 : 1;
    return (e + std::floor((area.width() - 1) / ss) + 3) * (e + std::floor((area.height() - 1) / ss) + 3) * (e + k + 2);
  };
  while (cells > 0.25 && estimate(cells) >= 50331649) cells = std::max(cells * 0.8, 0.25);

  const BilateralOptions options{sigma_space, sigma_range, cells, 0};
  BilateralGrid grid;
  // Build, blur and slice must run in this order on the same grid. The plane is still read by the
  // slice, hence the separate output.
  if (!bilateral_grid_build(plane.plane, plane.plane, options, grid, error, lo, hi)) return false;
  bilateral_grid_blur(grid, options, 0);
  if (!bilateral_grid_slice(grid, plane.plane, plane.plane, output.plane, 0, error)) return false;
  const ConstPlaneF part(output.plane.row(rect.top - area.top) + (rect.left - area.left), rect.width(), rect.height(),
                         output.plane.stride);
  return float_to_u8(part, destination.data, rect.width(), rect.height(), destination.stride, error, 255.0f);
}

}  // namespace

bool surface_blur_u8(const View8& source, const View8& destination, const IRect& rect, int radius, int threshold,
                     std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  // The lower bounds also keep both sigmas above zero, which the weight formulas divide by.
  if (radius < 1 || radius > 100) return refuse(error, "the Surface Blur radius must be 1…100 px");
  if (threshold < 2 || threshold > 255) return refuse(error, "the Surface Blur threshold must be 2…255 levels");
  if (radius <= kLargestDirect) return direct(source, destination, rect, radius, threshold, error);
  return through_grid(source, destination, rect, radius, threshold, error);
}

// Callers can size their source area with this: 15 gives 15, 16 gives ceil(24) + 1 = 25, and 100
// gives 151.
int surface_blur_halo(int radius) {
  const int r = std::clamp(radius, 1, 100);
  if (radius <= kLargestDirect) return r;
  return static_cast<int>(std::ceil(r * 0.5 * 3)) + 1;
}

}  // namespace photodoc::fast
