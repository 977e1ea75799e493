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

// The vertical pass reads its columns in runs of kRun (whole cache lines of
// the intermediate) and filters them as strips kStrip wide; the horizontal
// box passes filter kRowLanes rows side by side. Lines of several lanes are
// interleaved: sample k of lane c is at [k * lanes + c].
constexpr std::int32_t kStrip = 16;
constexpr std::int32_t kRun = 4 * kStrip;
constexpr std::int32_t kRowLanes = 8;

// The sampled kernel along one contiguous line of source samples (whole
// numbers, so held exactly as doubles), for the positions radius .. radius +
// count - 1: products and sums in double precision, each result stored as a
// float.
KORVI_VECTOR_CLONES
void sampled_line(const double* line, std::int32_t count, const float* w, std::int32_t radius, float* out) {
  constexpr std::int32_t kBlock = 512;
  double acc[kBlock];
  for (std::int32_t j0 = 0; j0 < count; j0 += kBlock) {
    const std::int32_t n = std::min(kBlock, count - j0);
    const double* centre = line + radius + j0;
    const double w0 = w[0];
    for (std::int32_t j = 0; j < n; ++j) acc[j] = w0 * centre[j];
    for (std::int32_t d = 1; d <= radius; ++d) {
      const double wd = w[d];
      const double* below = centre - d;
      const double* above = centre + d;
      for (std::int32_t j = 0; j < n; ++j) acc[j] += wd * (below[j] + above[j]);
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

// Four lanes as floats (as lines store them, read and written in place)
// and as doubles (as the box passes sum them); each lane computes exactly
// what a scalar loop would.
typedef float Floats4 __attribute__((vector_size(16), aligned(4), may_alias));
typedef double Doubles4 __attribute__((vector_size(32)));
// Built from the four floats: the form the compiler turns into one
// widening load.
#define KORVI_LOAD4(p) (Doubles4{(p)[0], (p)[1], (p)[2], (p)[3]})

// Eight extended box passes over kLanes interleaved lines of `length`
// samples, alternating between x and y so that the result lands back in x.
// Pass p produces the positions p(n + 1) .. length - p(n + 1) - 1 and reads
// only what pass p - 1 produced; after the eighth, support .. length -
// support - 1 are valid. Running sums in double precision, one per lane,
// kept in registers.
template <std::int32_t kLanes>
[[gnu::always_inline]] inline void box_passes(float* x, float* y, std::int32_t length, std::int32_t n, double alpha,
                                              double weight) {
  constexpr std::int32_t kVectors = kLanes / 4;
  float* in = x;
  float* out = y;
  for (std::int32_t p = 1; p <= 8; ++p) {
    const std::int32_t lo = p * (n + 1);
    const std::int32_t hi = length - p * (n + 1);
    Doubles4 s[kVectors] = {};
    for (std::int32_t k = lo - n; k <= lo + n; ++k)
      for (std::int32_t v = 0; v < kVectors; ++v) s[v] += KORVI_LOAD4(in + static_cast<std::ptrdiff_t>(k) * kLanes + 4 * v);
    for (std::int32_t j = lo; j < hi; ++j) {
      const float* far_low = in + static_cast<std::ptrdiff_t>(j - n - 1) * kLanes;
      const float* near_low = in + static_cast<std::ptrdiff_t>(j - n) * kLanes;
      const float* far_high = in + static_cast<std::ptrdiff_t>(j + n + 1) * kLanes;
      float* o = out + static_cast<std::ptrdiff_t>(j) * kLanes;
      for (std::int32_t v = 0; v < kVectors; ++v) {
        const Doubles4 high = KORVI_LOAD4(far_high + 4 * v);
        const Doubles4 edge = KORVI_LOAD4(far_low + 4 * v) + high;
        *reinterpret_cast<Floats4*>(o + 4 * v) = __builtin_convertvector(weight * (s[v] + alpha * edge), Floats4);
        s[v] += high - KORVI_LOAD4(near_low + 4 * v);
      }
    }
    std::swap(in, out);
  }
}

KORVI_VECTOR_CLONES
void box_rows(float* x, float* y, std::int32_t length, std::int32_t n, double alpha, double weight) {
  box_passes<kRowLanes>(x, y, length, n, alpha, weight);
}

KORVI_VECTOR_CLONES
void box_strip(float* x, float* y, std::int32_t length, std::int32_t n, double alpha, double weight) {
  box_passes<kStrip>(x, y, length, n, alpha, weight);
}

#undef KORVI_LOAD4

// Horizontal results, `step` floats apart, into 8.8 fixed point: 0 at or
// below 0, at most `top`.
template <typename Intermediate>
[[gnu::always_inline]] inline void to_fixed(const float* y, std::ptrdiff_t step, std::int32_t n, std::uint32_t top,
                                            Intermediate* out) {
  // floor of a value at or below 0 clamps to 0 just as the value would.
  const double limit = top;
  auto fixed = [limit](float v) {
    return static_cast<Intermediate>(
        static_cast<std::int32_t>(std::min(std::max(std::floor(static_cast<double>(v) * 256.0 + 0.5), 0.0), limit)));
  };
  if (step == 1) {
    for (std::int32_t j = 0; j < n; ++j) out[j] = fixed(y[j]);
  } else {
    for (std::int32_t j = 0; j < n; ++j) out[j] = fixed(y[j * step]);
  }
}

KORVI_VECTOR_CLONES
void fixed_row(const float* y, std::ptrdiff_t step, std::int32_t n, std::uint32_t top, unsigned short* out) {
  to_fixed(y, step, n, top, out);
}

KORVI_VECTOR_CLONES
void fixed_row(const float* y, std::ptrdiff_t step, std::int32_t n, std::uint32_t top, unsigned int* out) {
  to_fixed(y, step, n, top, out);
}

// A run of kRun columns of horizontal results, scaled back to sample units,
// into kRun / kStrip strips of `count` rows each; columns past `width` are 0.
template <typename Intermediate>
[[gnu::always_inline]] inline void load_run(const Intermediate* t, std::ptrdiff_t t_stride, const std::int32_t* rows,
                                            std::int32_t count, std::int32_t width, float* strips) {
  constexpr float kScale = 1.0f / 256;
  const std::ptrdiff_t strip_size = static_cast<std::ptrdiff_t>(count) * kStrip;
  constexpr std::int32_t kAhead = 8;  // rows lie far apart: fetch them early
  for (std::int32_t k = 0; k < count; ++k) {
    const Intermediate* in = t + rows[k] * t_stride;
    if (k + kAhead < count) {
      const Intermediate* next = t + rows[k + kAhead] * t_stride;
      for (std::int32_t c = 0; c < width; c += 64 / static_cast<std::int32_t>(sizeof(Intermediate)))
        __builtin_prefetch(next + c);
    }
    float v[kRun] = {};
    if (width == kRun) {
      for (std::int32_t c = 0; c < kRun; ++c) v[c] = static_cast<float>(in[c]) * kScale;
    } else {
      for (std::int32_t c = 0; c < width; ++c) v[c] = static_cast<float>(in[c]) * kScale;
    }
    for (std::int32_t s = 0; s < kRun / kStrip; ++s)
      std::copy_n(v + s * kStrip, kStrip, strips + s * strip_size + static_cast<std::ptrdiff_t>(k) * kStrip);
  }
}

KORVI_VECTOR_CLONES
void run_in(const unsigned short* t, std::ptrdiff_t t_stride, const std::int32_t* rows, std::int32_t count,
            std::int32_t width, float* strips) {
  load_run(t, t_stride, rows, count, width, strips);
}

KORVI_VECTOR_CLONES
void run_in(const unsigned int* t, std::ptrdiff_t t_stride, const std::int32_t* rows, std::int32_t count,
            std::int32_t width, float* strips) {
  load_run(t, t_stride, rows, count, width, strips);
}

// Strip results rounded into destination rows: 0 at or below -0.5, at most top.
template <typename Sample>
[[gnu::always_inline]] inline void store_strip(const float* z, std::int32_t count, std::int32_t width,
                                               double top, Sample* out, std::ptrdiff_t stride) {
  for (std::int32_t r = 0; r < count; ++r) {
    const float* zr = z + static_cast<std::ptrdiff_t>(r) * kStrip;
    Sample* o = out + r * stride;
    Sample v[kStrip];
    for (std::int32_t c = 0; c < kStrip; ++c)
      v[c] = static_cast<Sample>(
          static_cast<std::int32_t>(std::min(std::max(std::floor(static_cast<double>(zr[c]) + 0.5), 0.0), top)));
    std::copy_n(v, width, o);
  }
}

KORVI_VECTOR_CLONES
void strip_out(const float* z, std::int32_t count, std::int32_t width, std::uint8_t* out, std::ptrdiff_t stride) {
  store_strip(z, count, width, 255.0, out, stride);
}

KORVI_VECTOR_CLONES
void strip_out(const float* z, std::int32_t count, std::int32_t width, std::uint16_t* out, std::ptrdiff_t stride) {
  store_strip(z, count, width, 65535.0, out, stride);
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
  // edges repeated beyond the plane, into `line` at lane `lane` of `lanes`.
  template <typename Value>
  void load_line(std::int32_t row, Value* line, std::int32_t lane, std::int32_t lanes) const {
    const Sample* in = source.row(row);
    const std::int32_t length = width() + 2 * support;
    const std::int32_t start = rect.left - support;
    const std::int32_t first = std::min(std::max(0, -start), length);         // positions before column 0
    const std::int32_t end = std::max(first, std::min(length, source.cols - start));  // positions up to the last column
    Value* out = line + lane;
    const Value left = in[0], right = in[source.cols - 1];
    for (std::int32_t k = 0; k < first; ++k) out[static_cast<std::ptrdiff_t>(k) * lanes] = left;
    const Sample* from = in + start;
    for (std::int32_t k = first; k < end; ++k) out[static_cast<std::ptrdiff_t>(k) * lanes] = from[k];
    for (std::int32_t k = end; k < length; ++k) out[static_cast<std::ptrdiff_t>(k) * lanes] = right;
  }

  void horizontal(const IRect& band) const {
    const std::int32_t w = width();
    const std::int32_t length = w + 2 * support;
    if (plan.direct) {
      std::vector<double> line;
      std::vector<float> out;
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
        fixed_row(out.data(), 1, w, kTop, inter_row(i));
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
      box_rows(x.data(), y.data(), length, plan.box_radius, plan.alpha, plan.box_weight);
      for (std::int32_t lane = 0; lane < rows; ++lane)
        fixed_row(x.data() + static_cast<std::ptrdiff_t>(support) * kRowLanes + lane, kRowLanes, w, kTop,
                  inter_row(i0 + lane));
    }
  }

  // `columns` is a range of destination columns (the band area is transposed).
  void vertical(const IRect& columns) const {
    const std::int32_t h = rect.height();
    const std::int32_t length = h + 2 * support;
    const std::ptrdiff_t strip_size = static_cast<std::ptrdiff_t>(length) * kStrip;
    std::vector<float> strips, other;
    std::vector<std::int32_t> rows;
    try {
      strips.resize(static_cast<std::size_t>(strip_size) * (kRun / kStrip));
      other.resize(plan.direct ? static_cast<std::size_t>(h) * kStrip : static_cast<std::size_t>(strip_size));
      rows.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
      ok.store(false, std::memory_order_relaxed);
      return;
    }
    for (std::int32_t k = 0; k < length; ++k)
      rows[static_cast<std::size_t>(k)] = std::clamp(rect.top - support + k, first_row, last_row - 1) - first_row;
    for (std::int32_t r0 = columns.top; r0 < columns.bottom; r0 += kRun) {
      run_in(inter + r0, width(), rows.data(), length, std::min(kRun, columns.bottom - r0), strips.data());
      for (std::int32_t c0 = r0; c0 < std::min(r0 + kRun, columns.bottom); c0 += kStrip) {
        float* block = strips.data() + (c0 - r0) / kStrip * strip_size;
        const float* result = nullptr;
        if (plan.direct) {
          sampled_strip(block, h, plan.weights.data(), plan.radius, other.data());
          result = other.data();
        } else {
          box_strip(block, other.data(), length, plan.box_radius, plan.alpha, plan.box_weight);
          result = block + static_cast<std::ptrdiff_t>(support) * kStrip;
        }
        strip_out(result, h, std::min(kStrip, columns.bottom - c0), destination.row(0) + c0, destination.stride);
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
