/*
 * Builds blur kernels and applies them to float planes whose edge samples repeat outwards. A
 * kernel from make_psf goes to F24Conv::prepare, which picks one of three roads for a fixed plane
 * size: two one-dimensional passes, a sum over the nonzero weights, or a product of spectra. Only
 * after prepare succeeds may run be called, with planes of that size. Though const, run writes to
 * buffers the object owns on the first and last roads, so calls on one object must not overlap.
 * gaussian_blur_f24 does the whole sequence and takes a separate path for large sigmas.
 */
#include "raster-engine/kernels/psf_convolution.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/fft_planes.h"
#include "raster-engine/kernels/gaussian_plan.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

constexpr const char* kTooLarge = "the area to deconvolve is too large — select a smaller region";
// At this limit the float grid takes about 320 MB, and each of the two half spectra about as much
// again.
constexpr std::size_t kMaxCells = 80000000;

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, which keeps the motion line symmetric about
// its centre.
std::int32_t round_away(double v) { return static_cast<std::int32_t>(std::round(v)); }

void rows_in_bands(std::int32_t rows, std::int32_t cols, int halo, const std::function<void(std::int32_t, std::int32_t)>& body) {
  if (rows <= 0 || cols <= 0) return;
  parallel_bands({0, 0, rows, cols}, halo, [&](const IRect& band) { body(band.top, band.bottom); });
}

// Sums are kept in double and narrowed once per pixel by to_floats, so rounding does not build up
// over hundreds of taps.
KORVI_VECTOR_CLONES
void accumulate(double* acc, const float* in, std::int32_t n, double w) {
  for (std::int32_t x = 0; x < n; ++x) acc[x] = std::fma(w, static_cast<double>(in[x]), acc[x]);
}

KORVI_VECTOR_CLONES
void to_floats(const double* acc, std::int32_t n, float* out) {
  for (std::int32_t x = 0; x < n; ++x) out[x] = static_cast<float>(acc[x]);
}

// A row of `cols` values with r edge samples repeated on both sides.
void padded_line(const float* row, std::int32_t cols, std::int32_t r, float* line) {
  // Needs cols of at least 1 and room for cols + 2r values: with r = 2 the row 5, 7 becomes 5, 5,
  // 5, 7, 7, 7.
  for (std::int32_t i = 0; i < r; ++i) line[i] = row[0];
  std::memcpy(line + r, row, sizeof(float) * static_cast<std::size_t>(cols));
  for (std::int32_t i = 0; i < r; ++i) line[r + cols + i] = row[cols - 1];
}

// The plain formula, without the recovery of infinities that std::complex multiplication may
// perform.
inline std::complex<float> product(std::complex<float> a, std::complex<float> b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// A line blurred by the Gaussian plan: the sampled kernel, or eight
// extended box passes; the line's ends repeat.
void plan_line(const GaussianPlan& plan, std::vector<float>& line, std::vector<float>& other) {
  // Both vectors must have the same length. Each pass writes to `other` and swaps, so the result
  // ends up in `line`.
  const auto n = static_cast<std::int32_t>(line.size());
  auto at = [&](const std::vector<float>& v, std::int32_t i) { return v[static_cast<std::size_t>(std::clamp(i, 0, n - 1))]; };
  if (plan.direct) {
    const std::int32_t r = plan.radius;
    for (std::int32_t x = 0; x < n; ++x) {
      // The weights are one-sided: weights[0] is the centre, and weights[i] serves both neighbours
      // at distance i.
      double sum = plan.weights[0] * static_cast<double>(line[static_cast<std::size_t>(x)]);
      for (std::int32_t i = 1; i <= r; ++i) sum += plan.weights[static_cast<std::size_t>(i)] * (static_cast<double>(at(line, x - i)) + at(line, x + i));
      other[static_cast<std::size_t>(x)] = static_cast<float>(sum);
    }
    line.swap(other);
    return;
  }
  const std::int32_t r = plan.box_radius;
  for (int pass = 0; pass < 8; ++pass) {
    // The window sum is rebuilt for each pass and then slides, so the cost per sample does not
    // grow with the radius. The two samples just outside the window count by alpha, which allows
    // widths between whole radii.
    double sum = 0;
    for (std::int32_t i = -r; i <= r; ++i) sum += at(line, i);
    for (std::int32_t x = 0; x < n; ++x) {
      other[static_cast<std::size_t>(x)] =
          static_cast<float>(plan.box_weight * (sum + plan.alpha * (static_cast<double>(at(line, x - r - 1)) + at(line, x + r + 1))));
      // With r = 1 the sum at x = 5 covers 4 to 6; adding sample 7 and dropping sample 4 makes it
      // right for x = 6.
      sum += static_cast<double>(at(line, x + r + 1)) - at(line, x - r);
    }
    line.swap(other);
  }
}

}  // namespace

// The result is reset first, so a refusal leaves a default Psf. Sizes too small to blur, and
// unknown kinds, also leave it at the default but return true; callers must therefore test
// identity() as well as the return value.
bool make_psf(int kind, Psf& psf, std::string* error, double size, double angle) {
  psf = Psf{};
  if (!std::isfinite(size) || size < 0 || size > 64) return refuse(error, "the deconvolution radius must be 0 … 64");
  if (kind == kPsfGaussian) {
    if (size < 0.33) return true;
    const auto t = static_cast<std::int32_t>(std::ceil(4 * size));
    // One sample more than t on each side: size 1 gives t = 4 and 11 samples, with the centre at
    // index 5.
    const std::int32_t n = 2 * t + 3;
    std::vector<double> w(static_cast<std::size_t>(n));
    double sum = 0;
    for (std::int32_t i = 0; i < n; ++i) {
      const double x = i - (t + 1);
      w[static_cast<std::size_t>(i)] = std::exp(-x * x / (2 * size * size));
      sum += w[static_cast<std::size_t>(i)];
    }
    psf.kernel1d.resize(static_cast<std::size_t>(n));
    // Dividing by the sum keeps flat areas at their level.
    for (std::int32_t i = 0; i < n; ++i) psf.kernel1d[static_cast<std::size_t>(i)] = static_cast<float>(w[static_cast<std::size_t>(i)] / sum);
    psf.height = psf.width = n;
    // The square kernel is needed besides the 1-D one, because the taps and the spectrum are both
    // made from it.
    psf.kernel.resize(static_cast<std::size_t>(n) * n);
    for (std::int32_t i = 0; i < n; ++i)
      for (std::int32_t j = 0; j < n; ++j)
        psf.kernel[static_cast<std::size_t>(i) * n + j] = psf.kernel1d[static_cast<std::size_t>(i)] * psf.kernel1d[static_cast<std::size_t>(j)];
    psf.separable = true;
    return true;
  }
  if (kind == kPsfLens) {
    if (size < 0.5) return true;
    const auto R = static_cast<std::int32_t>(std::ceil(size));
    const std::int32_t n = 2 * R + 1;
    std::vector<float> k(static_cast<std::size_t>(n) * n);
    static constexpr double kOffsets[4] = {0.125, 0.375, 0.625, 0.875};
    double sum = 0;
    for (std::int32_t i = -R; i <= R; ++i) {
      for (std::int32_t j = -R; j <= R; ++j) {
        int inside = 0;
        for (double u : kOffsets)
          for (double v : kOffsets) {
            // Pixel centres lie at whole numbers, and 16 samples per pixel soften the rim. For
            // size 1 the centre pixel scores 1, its side neighbours 0.5 and the corners 0.0625, so
            // the sum is 3.25 and the centre weighs about 0.31.
            const double y = i - 0.5 + u, x = j - 0.5 + v;
            if (x * x + y * y <= size * size) ++inside;
          }
        k[static_cast<std::size_t>(i + R) * n + (j + R)] = static_cast<float>(inside / 16.0);
        sum += inside / 16.0;
      }
    }
    if (sum > 0)
      for (float& v : k) v = static_cast<float>(v / sum);
    psf.height = psf.width = n;
    psf.kernel = std::move(k);
    psf.separable = false;
    psf.kernel1d.clear();
  } else if (kind == kPsfMotion) {
    if (size < 1) return true;
    if (!std::isfinite(angle) || std::fabs(angle) > 3600) return refuse(error, "the motion angle is out of range");
    const std::int32_t L = std::clamp(round_away(size), 1, 999);
    const double theta = angle * M_PI / 180;
    const double c = std::cos(theta), s = std::sin(theta);
    // The line advances one pixel at a time along its longer axis and rounds the other coordinate,
    // so it has no gaps and no pixel occurs twice.
    const bool along_columns = std::fabs(c) >= std::fabs(s);
    double d = along_columns ? std::tan(theta) : c / s;
    // The slope cannot exceed 1 along the longer axis except by rounding, which the clamp removes.
    d = std::isfinite(d) ? std::clamp(d, -1.0, 1.0) : 0.0;
    // Size 10 at 30 degrees gives half = round(4.33) = 4: nine points of weight 1/9 in a kernel 9
    // wide and 5 high. If half is 0 only the centre would remain, which is no blur.
    const std::int32_t half = round_away(std::fabs(along_columns ? c : s) * L * 0.5);
    if (half < 1) return true;
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    std::int32_t max_row = 0, max_col = 0;
    for (std::int32_t k = -half; k <= half; ++k) {
      const std::int32_t row = along_columns ? round_away(d * k) : k;
      const std::int32_t col = along_columns ? k : round_away(d * k);
      points.emplace_back(row, col);
      max_row = std::max(max_row, std::abs(row));
      max_col = std::max(max_col, std::abs(col));
    }
    psf.height = 2 * max_row + 1;
    psf.width = 2 * max_col + 1;
    psf.kernel.assign(static_cast<std::size_t>(psf.height) * psf.width, 0.0f);
    const float share = 1.0f / static_cast<float>(points.size());
    for (const auto& [row, col] : points)
      psf.kernel[static_cast<std::size_t>(row + max_row) * psf.width + (col + max_col)] += share;
    psf.separable = false;
    psf.kernel1d.clear();
  } else {
    return true;
  }
  if (!psf.identity()) {
    // A kernel with a single weight that matters changes nothing, so it becomes the identity. A
    // lens of size 0.5, for instance, has samples in its centre pixel only.
    int strong = 0;
    for (float v : psf.kernel) strong += v > 0.0001f ? 1 : 0;
    if (strong <= 1) psf = Psf{};
  }
  return true;
}

// Twice the kernel's reach plus a few pixels, at most 160. A Gaussian of size 2 gives (8 + 1) * 2
// + 4 = 22, where the added 1 matches the extra sample in make_psf; a lens of size 3 gives 10.
// Kinds other than Gaussian and lens are measured as motion.
std::int32_t psf_margin(int kind, double size) {
  if (!std::isfinite(size) || !(size > 0)) return 0;
  double c = 0;
  if (kind == kPsfGaussian) c = std::ceil(4 * size);
  else if (kind == kPsfLens) c = std::ceil(size);
  else c = std::ceil(size / 2);
  const double m = kind == kPsfLens ? c * 2 + 4 : (c + 1) * 2 + 4;
  return static_cast<std::int32_t>(std::clamp(m, 0.0, 160.0));
}

// A tap is the offset to read from, relative to the output pixel. Mirrored taps convolve: for a
// one-row kernel a, b, c the weight a reads the pixel to the right. Unmirrored taps correlate. The
// row-major order keeps taps of one source row together, which run_taps relies on to reuse its
// padded line.
std::vector<F24Tap> f24_taps(const Psf& psf, bool mirrored) {
  std::vector<F24Tap> taps;
  const std::int32_t ch = psf.height / 2, cw = psf.width / 2;
  for (std::int32_t i = 0; i < psf.height; ++i)
    for (std::int32_t j = 0; j < psf.width; ++j) {
      const float v = psf.kernel[static_cast<std::size_t>(i) * psf.width + j];
      if (v == 0.0f) continue;
      taps.push_back(mirrored ? F24Tap{ch - i, cw - j, v} : F24Tap{i - ch, j - cw, v});
    }
  return taps;
}

bool F24Conv::prepare(const Psf& psf, std::int32_t rows, std::int32_t cols, bool spectral, std::string* error) {
  // The object is marked unprepared until everything has succeeded, so run refuses after a failed
  // prepare instead of using stale buffers.
  road_ = -1;
  spectrum_.clear();
  if (!psf.valid()) return refuse(error, "invalid point-spread function");
  if (rows < 1 || cols < 1) return refuse(error, "empty working image");
  rows_ = rows;
  cols_ = cols;
  psf_ = psf;
  convolution_taps_ = f24_taps(psf, true);
  correlation_taps_ = f24_taps(psf, false);
  try {
    // The longest kernel taken here has 129 samples, which is a Gaussian of size 15.75; larger
    // ones go on to the spectral road.
    if (psf.separable && !spectral && psf.kernel1d.size() < 130) {
      scratch_.assign(static_cast<std::size_t>(rows) * cols, 0.0f);
      road_ = 0;
      return true;
    }
    // Motion kernels have at most 65 points at the largest size, so they stay on this road unless
    // the caller asks for the spectral one.
    if (!spectral && correlation_taps_.size() <= 96) {
      road_ = 1;
      return true;
    }
    // The grid is sized for image plus kernel so that the padding is wider than the kernel's reach
    // on both sides together; otherwise one edge of the image would bleed into the opposite one.
    frows_ = fft_good_size(static_cast<std::size_t>(psf.height) + rows);
    fcols_ = fft_good_size(static_cast<std::size_t>(psf.width) + cols);
    if (frows_ * fcols_ > kMaxCells) return refuse(error, kTooLarge);
    // The input is real, so its spectrum is conjugate symmetric and just over half the columns
    // suffice.
    const std::size_t half = fcols_ / 2 + 1;
    work_.assign(frows_ * fcols_, 0.0f);
    for (const F24Tap& t : correlation_taps_) {
      // The kernel's centre must sit at cell (0, 0), or the result would be shifted by half the
      // kernel. Negative offsets wrap: dy = -1 lands in the last grid row.
      std::int64_t r = t.dy % static_cast<std::int64_t>(frows_), c = t.dx % static_cast<std::int64_t>(fcols_);
      if (r < 0) r += static_cast<std::int64_t>(frows_);
      if (c < 0) c += static_cast<std::int64_t>(fcols_);
      work_[static_cast<std::size_t>(r) * fcols_ + static_cast<std::size_t>(c)] += t.w;
    }
    spectrum_.resize(frows_ * half);
    work_spectrum_.resize(frows_ * half);
  } catch (const std::bad_alloc&) {
    spectrum_.clear();
    return refuse(error, kTooLarge);
  }
  if (!fft2d_r2c(work_.data(), frows_, fcols_, spectrum_.data(), error)) {
    spectrum_.clear();
    return false;
  }
  road_ = 2;
  return true;
}

bool F24Conv::run(const float* in, float* out, F24Op op, std::string* error, double nsr) const {
  if (road_ < 0) return refuse(error, "invalid point-spread function");
  // Wiener needs the kernel's spectrum whatever the road, so a small kernel has to be prepared
  // with `spectral` set or the call is refused.
  if (road_ == 2 || op == F24Op::wiener) {
    if (spectrum_.empty()) return refuse(error, "the spectral path was not prepared");
    return run_spectral(in, out, op, nsr, error);
  }
  if (road_ == 0) {
    // The operation is not passed on: the 1-D kernel is symmetric, so convolving and correlating
    // give the same result.
    run_separable(in, out);
  } else {
    run_taps(in, out, op == F24Op::convolve ? convolution_taps_ : correlation_taps_);
  }
  return true;
}

bool F24Conv::run_spectral(const float* in, float* out, F24Op op, double nsr, std::string* error) const {
  const std::size_t R = frows_, C = fcols_, half = C / 2 + 1;
  const std::size_t rows = static_cast<std::size_t>(rows_), cols = static_cast<std::size_t>(cols_);
  // Smooth across the periodic wrap: the padding blends the last row and
  // column back into the first.
  rows_in_bands(static_cast<std::int32_t>(R), static_cast<std::int32_t>(C), 0, [&](std::int32_t y0, std::int32_t y1) {
    for (std::size_t y = static_cast<std::size_t>(y0); y < static_cast<std::size_t>(y1); ++y) {
      float* row = work_.data() + y * C;
      const float* a = in + std::min(y, rows - 1) * cols;
      const float* b = in;
      // With 4 image rows in a grid of 7, the padding rows take 0.25, 0.5 and 0.75 of the first
      // row and the rest from the last one. Columns blend likewise, from the already blended row
      // ends, so the corners are smooth too.
      const double m = y < rows ? 0.0 : static_cast<double>(y - rows + 1) / static_cast<double>(R - rows + 1);
      for (std::size_t x = 0; x < cols; ++x) row[x] = static_cast<float>((1 - m) * a[x] + m * b[x]);
      const double last = (1 - m) * a[cols - 1] + m * b[cols - 1];
      const double first = (1 - m) * a[0] + m * b[0];
      for (std::size_t x = cols; x < C; ++x) {
        const double D = static_cast<double>(x - cols + 1) / static_cast<double>(C - cols + 1);
        row[x] = static_cast<float>((1 - D) * last + D * first);
      }
    }
  });
  if (!fft2d_r2c(work_.data(), R, C, work_spectrum_.data(), error)) return false;
  const float eps = static_cast<float>(nsr);
  rows_in_bands(static_cast<std::int32_t>(R), static_cast<std::int32_t>(half), 0, [&](std::int32_t y0, std::int32_t y1) {
    for (std::size_t i = static_cast<std::size_t>(y0) * half; i < static_cast<std::size_t>(y1) * half; ++i) {
      const std::complex<float> x = work_spectrum_[i], k = spectrum_[i];
      if (op == F24Op::convolve) {
        work_spectrum_[i] = product(x, k);
      } else {
        // Multiplying by the conjugate mirrors the kernel, which turns convolution into
        // correlation.
        const std::complex<float> p = product(x, std::conj(k));
        if (op == F24Op::correlate) {
          work_spectrum_[i] = p;
        } else {
          // The added term limits the gain where the kernel's spectrum is weak: with 0.01, a
          // response of 1 is scaled by 0.99, and one of 0.1 by 5 instead of 10. With a zero term,
          // a zero in the spectrum would divide by zero.
          const float d = k.real() * k.real() + k.imag() * k.imag() + eps;
          work_spectrum_[i] = {p.real() / d, p.imag() / d};
        }
      }
    }
  });
  // The inverse may overwrite its input, which is why only work_spectrum_ goes in. The kernel's
  // spectrum_ stays intact, so one prepare serves many runs.
  if (!fft2d_c2r_consuming(work_spectrum_.data(), R, C, work_.data(), true, error)) return false;
  rows_in_bands(rows_, cols_, 0, [&](std::int32_t y0, std::int32_t y1) {
    for (std::size_t y = static_cast<std::size_t>(y0); y < static_cast<std::size_t>(y1); ++y)
      std::memcpy(out + y * cols, work_.data() + y * C, sizeof(float) * cols);
  });
  return true;
}

void F24Conv::run_separable(const float* in, float* out) const {
  const std::vector<float>& k = psf_.kernel1d;
  const auto r = static_cast<std::int32_t>(k.size() / 2);
  const std::int32_t rows = rows_, cols = cols_;
  float* tmp = scratch_.data();
  // The row pass must be complete before the column pass starts, since a column sum reads scratch
  // rows filled by other bands.
  rows_in_bands(rows, cols, 0, [&](std::int32_t y0, std::int32_t y1) {
    std::vector<float> line(static_cast<std::size_t>(cols + 2 * r));
    std::vector<double> acc(static_cast<std::size_t>(cols));
    for (std::int32_t y = y0; y < y1; ++y) {
      padded_line(in + static_cast<std::size_t>(y) * cols, cols, r, line.data());
      std::fill(acc.begin(), acc.end(), 0.0);
      for (std::size_t t = 0; t < k.size(); ++t) accumulate(acc.data(), line.data() + t, cols, k[t]);
      to_floats(acc.data(), cols, tmp + static_cast<std::size_t>(y) * cols);
    }
  });
  rows_in_bands(rows, cols, r, [&](std::int32_t y0, std::int32_t y1) {
    std::vector<double> acc(static_cast<std::size_t>(cols));
    for (std::int32_t y = y0; y < y1; ++y) {
      std::fill(acc.begin(), acc.end(), 0.0);
      for (std::size_t t = 0; t < k.size(); ++t) {
        // Rows beyond the plane repeat the edge row: at y = 0 with r = 5, the first six weights
        // all read row 0.
        const std::int32_t sy = std::clamp(y - r + static_cast<std::int32_t>(t), 0, rows - 1);
        accumulate(acc.data(), tmp + static_cast<std::size_t>(sy) * cols, cols, k[t]);
      }
      to_floats(acc.data(), cols, out + static_cast<std::size_t>(y) * cols);
    }
  });
}

// `in` and `out` must not overlap: finished rows are written while later rows still read their
// neighbours from `in`.
void F24Conv::run_taps(const float* in, float* out, const std::vector<F24Tap>& taps) const {
  const std::int32_t rows = rows_, cols = cols_;
  std::int32_t reach = 0;
  // One reach covers both axes. Only dx needs the padding, so a tall, narrow kernel merely pads
  // more than it uses.
  for (const F24Tap& t : taps) reach = std::max({reach, std::abs(t.dx), std::abs(t.dy)});
  rows_in_bands(rows, cols, 0, [&](std::int32_t y0, std::int32_t y1) {
    std::vector<float> line(static_cast<std::size_t>(cols + 2 * reach));
    std::vector<double> acc(static_cast<std::size_t>(cols));
    for (std::int32_t y = y0; y < y1; ++y) {
      std::fill(acc.begin(), acc.end(), 0.0);
      std::int32_t loaded = -1;
      for (const F24Tap& t : taps) {
        const std::int32_t sy = std::clamp(y + t.dy, 0, rows - 1);
        // The padded line is rebuilt only when the source row changes; near the top and bottom,
        // clamped taps from several kernel rows share it.
        if (sy != loaded) {
          padded_line(in + static_cast<std::size_t>(sy) * cols, cols, reach, line.data());
          loaded = sy;
        }
        accumulate(acc.data(), line.data() + reach + t.dx, cols, t.w);
      }
      to_floats(acc.data(), cols, out + static_cast<std::size_t>(y) * cols);
    }
  });
}

// The output is packed without row gaps and scaled by about 1/255, so 255 becomes roughly 1. The
// rect must lie inside the view, since nothing is clamped here.
void f24_read_plane(const View8& view, const IRect& rect, std::vector<float>& out) {
  const std::int32_t w = rect.width(), h = rect.height();
  out.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(std::max(h, 0)));
  rows_in_bands(h, w, 0, [&](std::int32_t y0, std::int32_t y1) {
    for (std::int32_t y = y0; y < y1; ++y) {
      const std::uint8_t* in = view.row(rect.top + y) + rect.left;
      float* o = out.data() + static_cast<std::size_t>(y) * w;
      for (std::int32_t x = 0; x < w; ++x) o[x] = static_cast<float>(in[x]) * 0.003921569f;
    }
  });
}

// `src` must not point into `out`, which is resized before `src` is read. A sigma that is not
// finite skips the large path and is refused by make_psf.
bool gaussian_blur_f24(const float* src, std::int32_t rows, std::int32_t cols, std::vector<float>& out,
                       std::string* error, double sigma) {
  try {
    out.resize(static_cast<std::size_t>(rows) * cols);
  } catch (const std::bad_alloc&) {
    return refuse(error, kTooLarge);
  }
  if (std::isfinite(sigma) && sigma > 64) {
    // Beyond the PSF builder's range: the engine's Gaussian plan, rows then columns.
    const GaussianPlan plan = gaussian_plan(sigma);
    rows_in_bands(rows, cols, 0, [&](std::int32_t y0, std::int32_t y1) {
      std::vector<float> line(static_cast<std::size_t>(cols)), other(line.size());
      for (std::int32_t y = y0; y < y1; ++y) {
        std::memcpy(line.data(), src + static_cast<std::size_t>(y) * cols, sizeof(float) * static_cast<std::size_t>(cols));
        plan_line(plan, line, other);
        std::memcpy(out.data() + static_cast<std::size_t>(y) * cols, line.data(), sizeof(float) * static_cast<std::size_t>(cols));
      }
    });
    // The arguments are swapped on purpose: the bands run over columns. Each column is copied out,
    // blurred and written back, so the pass can work in place on `out`.
    rows_in_bands(cols, rows, 0, [&](std::int32_t x0, std::int32_t x1) {
      std::vector<float> line(static_cast<std::size_t>(rows)), other(line.size());
      for (std::int32_t x = x0; x < x1; ++x) {
        for (std::int32_t y = 0; y < rows; ++y) line[static_cast<std::size_t>(y)] = out[static_cast<std::size_t>(y) * cols + x];
        plan_line(plan, line, other);
        for (std::int32_t y = 0; y < rows; ++y) out[static_cast<std::size_t>(y) * cols + x] = line[static_cast<std::size_t>(y)];
      }
    });
    return true;
  }
  Psf psf;
  if (!make_psf(kPsfGaussian, psf, error, sigma, 0)) return false;
  // Sigmas below 0.33 give no kernel, so the plane is copied unchanged.
  if (psf.identity()) {
    std::memcpy(out.data(), src, sizeof(float) * out.size());
    return true;
  }
  F24Conv engine;
  if (!engine.prepare(psf, rows, cols, false, error)) return false;
  return engine.run(src, out.data(), F24Op::convolve, error);
}

}  // namespace photodoc::fast
