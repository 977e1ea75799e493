#include "raster-engine/kernels/gaussian_blur.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/gaussian_plan.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/sample_traits.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

// The vertical pass walks its columns in strips this wide; the horizontal
// box passes filter this many rows side by side. Lines of several lanes are
// interleaved: sample k of lane c is at [k * lanes + c].
constexpr std::int32_t kStrip = 64;
constexpr std::int32_t kRowLanes = 8;

// The sampled kernel along one contiguous line, for the positions
// radius .. radius + count - 1: products and sums in double precision, each
// result stored as a float.
KORVI_VECTOR_CLONES
void sampled_line(const float* line, std::int32_t count, const float* w, std::int32_t radius, float* out) {
  constexpr std::int32_t kBlock = 512;
  double acc[kBlock];
  for (std::int32_t j0 = 0; j0 < count; j0 += kBlock) {
    const std::int32_t n = std::min(kBlock, count - j0);
    const float* centre = line + radius + j0;
    const double w0 = w[0];
    for (std::int32_t j = 0; j < n; ++j) acc[j] = w0 * static_cast<double>(centre[j]);
    for (std::int32_t d = 1; d <= radius; ++d) {
      const double wd = w[d];
      const float* below = centre - d;
      const float* above = centre + d;
      for (std::int32_t j = 0; j < n; ++j)
        acc[j] += wd * (static_cast<double>(below[j]) + static_cast<double>(above[j]));
    }
    for (std::int32_t j = 0; j < n; ++j) out[j0 + j] = static_cast<float>(acc[j]);
  }
}

// The sampled kernel down kStrip interleaved lanes for the positions
// radius .. radius + count - 1, in single precision with fused
// multiply-adds; results are written lane-interleaved to out.
KORVI_VECTOR_CLONES
void sampled_strip(const float* block, std::int32_t count, const float* w, std::int32_t radius, float* out) {
  for (std::int32_t r = 0; r < count; ++r) {
    const float* centre = block + static_cast<std::ptrdiff_t>(r + radius) * kStrip;
    float z[kStrip];
    for (std::int32_t c = 0; c < kStrip; ++c) z[c] = w[0] * centre[c];
    for (std::int32_t d = 1; d <= radius; ++d) {
      const float* below = centre - static_cast<std::ptrdiff_t>(d) * kStrip;
      const float* above = centre + static_cast<std::ptrdiff_t>(d) * kStrip;
      const float wd = w[d];
      for (std::int32_t c = 0; c < kStrip; ++c) z[c] = std::fma(wd, below[c] + above[c], z[c]);
    }
    std::copy_n(z, kStrip, out + static_cast<std::ptrdiff_t>(r) * kStrip);
  }
}

// Eight extended box passes over `kLanes` (at most kStrip) interleaved lines of `length`
// samples, alternating between x and y so that the result lands back in x.
// Pass p produces the positions p(n + 1) .. length - p(n + 1) - 1 and reads
// only what pass p - 1 produced; after the eighth, support .. length -
// support - 1 are valid. Running sums in double precision, one per lane.
KORVI_VECTOR_CLONES
void box_passes(float* x, float* y, std::int32_t kLanes, std::int32_t length, std::int32_t n, double alpha,
                double weight) {
  float* in = x;
  float* out = y;
  for (std::int32_t p = 1; p <= 8; ++p) {
    const std::int32_t lo = p * (n + 1);
    const std::int32_t hi = length - p * (n + 1);
    double s[kStrip];
    for (std::int32_t c = 0; c < kLanes; ++c) s[c] = 0;
    for (std::int32_t k = lo - n; k <= lo + n; ++k) {
      const float* v = in + static_cast<std::ptrdiff_t>(k) * kLanes;
      for (std::int32_t c = 0; c < kLanes; ++c) s[c] += static_cast<double>(v[c]);
    }
    for (std::int32_t j = lo; j < hi; ++j) {
      const float* far_low = in + static_cast<std::ptrdiff_t>(j - n - 1) * kLanes;
      const float* near_low = in + static_cast<std::ptrdiff_t>(j - n) * kLanes;
      const float* far_high = in + static_cast<std::ptrdiff_t>(j + n + 1) * kLanes;
      float* o = out + static_cast<std::ptrdiff_t>(j) * kLanes;
      for (std::int32_t c = 0; c < kLanes; ++c) {
        const double edge = static_cast<double>(far_low[c]) + static_cast<double>(far_high[c]);
        o[c] = static_cast<float>(weight * (s[c] + alpha * edge));
        s[c] += static_cast<double>(far_high[c]) - static_cast<double>(near_low[c]);
      }
    }
    std::swap(in, out);
  }
}

// Horizontal results in 8.8 fixed point: 0 at or below 0, at most `top`.
template <typename Intermediate>
Intermediate to_fixed(float y, std::uint32_t top) {
  const double v = static_cast<double>(y) * 256.0 + 0.5;
  if (v <= 0) return 0;
  return static_cast<Intermediate>(std::min(std::floor(v), static_cast<double>(top)));
}

template <typename Sample>
Sample to_sample(float z, double top) {
  const double v = static_cast<double>(z) + 0.5;
  if (v <= 0) return 0;
  return static_cast<Sample>(std::min(std::floor(v), top));
}

template <typename View, typename Intermediate>
struct Blur {
  using Sample = typename SampleTraits<View>::Sample;
  static constexpr std::uint32_t kTop = static_cast<std::uint32_t>(SampleTraits<View>::kFull) * 256;

  const View& source;
  const View& destination;
  const IRect& rect;
  const GaussianPlan& plan;
  std::int32_t support;
  std::int32_t first_row;  // source row of intermediate row 0
  std::int32_t last_row;   // one past the source row of the last intermediate row
  Intermediate* inter;     // width x (last_row - first_row)
  std::atomic<bool>& ok;

  std::int32_t width() const { return rect.width(); }
  Intermediate* inter_row(std::int32_t i) const { return inter + static_cast<std::ptrdiff_t>(i) * width(); }

  // Source row `row` over columns rect.left - support .. rect.right + support - 1,
  // clamped to the plane, into `line` at lane `lane` of `lanes`.
  void load_line(std::int32_t row, float* line, std::int32_t lane, std::int32_t lanes) const {
    const Sample* in = source.row(row);
    const std::int32_t length = width() + 2 * support;
    const std::int32_t start = rect.left - support;
    const std::int32_t last = source.cols - 1;
    for (std::int32_t k = 0; k < length; ++k) {
      const std::int32_t col = std::clamp(start + k, 0, last);
      line[static_cast<std::ptrdiff_t>(k) * lanes + lane] = static_cast<float>(in[col]);
    }
  }

  void horizontal(const IRect& band) const {
    const std::int32_t w = width();
    const std::int32_t length = w + 2 * support;
    if (plan.direct) {
      std::vector<float> line, out;
      try {
        line.resize(static_cast<std::size_t>(length));
        out.resize(static_cast<std::size_t>(w));
      } catch (const std::bad_alloc&) {
        ok.store(false, std::memory_order_relaxed);
        return;
      }
      for (std::int32_t i = band.top; i < band.bottom; ++i) {
        load_line(first_row + i, line.data(), 0, 1);
        sampled_line(line.data(), w, plan.weights.data(), plan.radius, out.data());
        Intermediate* t = inter_row(i);
        for (std::int32_t j = 0; j < w; ++j) t[j] = to_fixed<Intermediate>(out[static_cast<std::size_t>(j)], kTop);
      }
      return;
    }
    std::vector<float> x, y;
    try {
      x.resize(static_cast<std::size_t>(length) * kRowLanes);
      y.resize(x.size());
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t i0 = band.top; i0 < band.bottom; i0 += kRowLanes) {
      const std::int32_t rows = std::min(kRowLanes, band.bottom - i0);
      // Spare lanes repeat the group's last row; their results are dropped.
      for (std::int32_t lane = 0; lane < kRowLanes; ++lane)
        load_line(first_row + i0 + std::min(lane, rows - 1), x.data(), lane, kRowLanes);
      box_passes(x.data(), y.data(), kRowLanes, length, plan.box_radius, plan.alpha, plan.box_weight);
      for (std::int32_t lane = 0; lane < rows; ++lane) {
        Intermediate* t = inter_row(i0 + lane);
        const float* v = x.data() + static_cast<std::ptrdiff_t>(support) * kRowLanes + lane;
        for (std::int32_t j = 0; j < w; ++j) t[j] = to_fixed<Intermediate>(v[static_cast<std::ptrdiff_t>(j) * kRowLanes], kTop);
      }
    }
  }

  // `columns` is a range of destination columns (the band area is transposed).
  void vertical(const IRect& columns) const {
    const std::int32_t h = rect.height();
    const std::int32_t length = h + 2 * support;
    std::vector<float> block, other;
    try {
      block.resize(static_cast<std::size_t>(length) * kStrip);
      other.resize(plan.direct ? static_cast<std::size_t>(h) * kStrip : block.size());
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    constexpr float kScale = 1.0f / 256;
    constexpr double kMax = static_cast<double>(SampleTraits<View>::kFull);
    for (std::int32_t c0 = columns.top; c0 < columns.bottom; c0 += kStrip) {
      const std::int32_t strip = std::min(kStrip, columns.bottom - c0);
      for (std::int32_t k = 0; k < length; ++k) {
        const std::int32_t row = std::clamp(rect.top - support + k, first_row, last_row - 1) - first_row;
        const Intermediate* t = inter_row(row) + c0;
        float* b = block.data() + static_cast<std::ptrdiff_t>(k) * kStrip;
        for (std::int32_t c = 0; c < strip; ++c) b[c] = static_cast<float>(t[c]) * kScale;
        std::fill(b + strip, b + kStrip, 0.0f);
      }
      const float* result = nullptr;
      if (plan.direct) {
        sampled_strip(block.data(), h, plan.weights.data(), plan.radius, other.data());
        result = other.data();
      } else {
        box_passes(block.data(), other.data(), kStrip, length, plan.box_radius, plan.alpha, plan.box_weight);
        result = block.data() + static_cast<std::ptrdiff_t>(support) * kStrip;
      }
      for (std::int32_t r = 0; r < h; ++r) {
        Sample* out = destination.row(r) + c0;
        const float* z = result + static_cast<std::ptrdiff_t>(r) * kStrip;
        for (std::int32_t c = 0; c < strip; ++c) out[c] = to_sample<Sample>(z[c], kMax);
      }
    }
  }
};

}  // namespace

template <typename View, typename Intermediate>
bool gaussian_blur_impl(const View& source, const View& destination, const IRect& rect, double sigma,
                        std::string* error) {
  if (!check_views(source, destination, rect, error)) return false;
  if (!(sigma == 0 || (std::isfinite(sigma) && sigma > 0))) {
    set_error(error, "the Gaussian radius must be 0…1000 px");
    return false;
  }
  const GaussianPlan plan = gaussian_plan(sigma);
  const std::int32_t support = plan.support;
  if (support < 1) {
    const View from{source.row(rect.top) + rect.left, rect.width(), rect.height(), source.stride};
    copy_rows(from, destination, rect.height(), rect.width());
    return true;
  }
  const std::int32_t first_row = std::max(0, rect.top - support);
  const std::int32_t last_row = std::min(source.rows, rect.bottom + support);
  const std::int32_t rows = std::max(1, last_row - first_row);
  std::unique_ptr<Intermediate[]> inter(
      new (std::nothrow) Intermediate[static_cast<std::size_t>(rows) * static_cast<std::size_t>(rect.width())]);
  if (!inter) {
    set_error(error, "could not allocate the Gaussian scratch buffer");
    return false;
  }
  std::atomic<bool> ok{true};
  const Blur<View, Intermediate> blur{source, destination, rect, plan, support, first_row, last_row, inter.get(), ok};
  parallel_bands({0, 0, rows, rect.width()}, 0, [&](const IRect& band) { blur.horizontal(band); });
  if (ok) parallel_bands({0, 0, rect.width(), rect.height()}, 0, [&](const IRect& band) { blur.vertical(band); });
  if (!ok) {
    set_error(error, "could not allocate the Gaussian scratch buffers");
    return false;
  }
  return true;
}

template bool gaussian_blur_impl<View8, unsigned short>(const View8&, const View8&, const IRect&, double,
                                                       std::string*);
template bool gaussian_blur_impl<View16, unsigned int>(const View16&, const View16&, const IRect&, double,
                                                      std::string*);

bool run_kernel_sigma(const View8& source, const View8& destination, const IRect& rect, double sigma,
                      std::string* error) {
  return gaussian_blur_impl<View8, unsigned short>(source, destination, rect, sigma, error);
}

bool run_kernel_sigma(const View16& source, const View16& destination, const IRect& rect, double sigma,
                      std::string* error) {
  return gaussian_blur_impl<View16, unsigned int>(source, destination, rect, sigma, error);
}

}  // namespace photodoc::fast
