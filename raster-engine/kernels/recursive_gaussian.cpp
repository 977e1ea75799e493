/*
 * Blurs an 8-bit plane in two separable passes that meet in a 16-bit buffer. The blur checks its
 * arguments, picks the sampled kernel or the recursive filter by sigma, and filters the rows in
 * parallel bands. Columns follow in parallel strips, which may start only once all rows are in the
 * buffer, since each column reads every row. Both paths take and return plain lines of doubles, so
 * they share the loading and rounding code. Workers share the coefficients, the kernel and the
 * buffer, own their scratch, and report a failed allocation through one atomic flag.
 */
#include "raster-engine/kernels/recursive_gaussian.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "platform/worker_pool.h"
#include "raster-engine/kernels/kernel_bands.h"

namespace photodoc::fast {

namespace {

// The sampled kernel costs count times reach per line; below this sigma the reach is at most 6
// samples a side.
constexpr double kDirectBelowSigma = 2.0;
constexpr std::int32_t kStrip = 64;
constexpr double kIntermediateScale = 256.0;  // 8 fractional bits

// Adding 0.5 before the truncating cast rounds to nearest. The clamp also catches filter results
// slightly outside 0 to 255, and its top, 255 * 256 = 65280, fits 16 bits.
std::uint16_t to_intermediate(double v) {
  return static_cast<std::uint16_t>(std::clamp(v * kIntermediateScale + 0.5, 0.0, 255.0 * kIntermediateScale));
}

// Undoes the scale and rounds: 51200 / 256 + 0.5 = 200.5 gives 200. Full white gives 255.5, which
// the clamp brings back to 255 before the cast.
std::uint8_t to_byte(double v) {
  return static_cast<std::uint8_t>(std::clamp(v / kIntermediateScale + 0.5, 0.0, 255.0));
}

// Normalised sampled kernel w[0…reach].
std::vector<double> sampled_kernel(double sigma) {
  // Only half the kernel is stored, as it is symmetric. For sigma 1 the reach is 3 and the raw
  // weights are 1, 0.607, 0.135 and 0.011; their two-sided sum is about 2.506, so w[0] ends near
  // 0.399.
  const std::int32_t reach = recursive_gaussian_reach(sigma);
  std::vector<double> w(static_cast<std::size_t>(reach) + 1);
  double sum = 0;
  for (std::int32_t k = 0; k <= reach; ++k) {
    w[static_cast<std::size_t>(k)] = std::exp(-0.5 * k * k / (sigma * sigma));
    // Every weight but the centre is used on both sides, so it counts twice; otherwise a flat area
    // would change level.
    sum += (k == 0 ? 1 : 2) * w[static_cast<std::size_t>(k)];
  }
  for (double& v : w) v /= sum;
  return w;
}

// One line through the sampled kernel with edges replicated.
void direct_line(const std::vector<double>& w, const double* in, double* out, std::int32_t count) {
  // Needs a w of at least one entry, and in and out must not overlap, because later samples still
  // read earlier inputs. Indexes past an end stick to it: with i = 0 and k = 2 the pair read is
  // in[0] and in[2].
  const auto reach = static_cast<std::int32_t>(w.size()) - 1;
  for (std::int32_t i = 0; i < count; ++i) {
    double acc = w[0] * in[i];
    for (std::int32_t k = 1; k <= reach; ++k)
      acc += w[static_cast<std::size_t>(k)] * (in[std::max(i - k, 0)] + in[std::min(i + k, count - 1)]);
    out[i] = acc;
  }
}

// The causal and anticausal passes over L interleaved lines of `count`
// samples (sample i of lane l at [i * L + l]), the lane loop innermost so it
// vectorises; `y` receives their sum. Steady states stand for the
// replicated edges.
template <int L>
void deriche_block(const DericheCoefficients& c, const double* x, double* y, std::int32_t count) {
  // Needs count of at least 1, as the first and last samples seed the state, and x and y must not
  // overlap: the second pass reads x again after y has been written.
  const double n0 = c.n[0], n1 = c.n[1], n2 = c.n[2], n3 = c.n[3];
  const double m1 = c.m[0], m2 = c.m[1], m3 = c.m[2], m4 = c.m[3];
  const double d1 = c.d[0], d2 = c.d[1], d3 = c.d[2], d4 = c.d[3];
  const double denominator = 1 + d1 + d2 + d3 + d4;
  // The output each recursion settles at for a constant input of 1. Seeding the history with the
  // edge sample times this gain acts as if the edge value had gone on forever, so no dark rim
  // forms.
  const double causal_gain = (n0 + n1 + n2 + n3) / denominator;
  const double anticausal_gain = (m1 + m2 + m3 + m4) / denominator;
  alignas(64) double xs[4][L];
  alignas(64) double ys[4][L];
  for (int l = 0; l < L; ++l) {
    for (int k = 0; k < 4; ++k) xs[k][l] = x[l];
    for (int k = 0; k < 4; ++k) ys[k][l] = x[l] * causal_gain;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const double* xi = x + static_cast<std::ptrdiff_t>(i) * L;
    double* yi = y + static_cast<std::ptrdiff_t>(i) * L;
    for (int l = 0; l < L; ++l) {
      const double v = n0 * xi[l] + n1 * xs[0][l] + n2 * xs[1][l] + n3 * xs[2][l] - d1 * ys[0][l] - d2 * ys[1][l] -
                       d3 * ys[2][l] - d4 * ys[3][l];
      yi[l] = v;
      // The history shifts from oldest to newest; in the other order one value would be copied
      // into every slot.
      xs[2][l] = xs[1][l];
      xs[1][l] = xs[0][l];
      xs[0][l] = xi[l];
      ys[3][l] = ys[2][l];
      ys[2][l] = ys[1][l];
      ys[1][l] = ys[0][l];
      ys[0][l] = v;
    }
  }
  // The backward pass starts afresh from the last sample and its own gain, with nothing carried
  // over from the forward pass.
  const double* last = x + static_cast<std::ptrdiff_t>(count - 1) * L;
  for (int l = 0; l < L; ++l) {
    for (int k = 0; k < 4; ++k) xs[k][l] = last[l];
    for (int k = 0; k < 4; ++k) ys[k][l] = last[l] * anticausal_gain;
  }
  for (std::int32_t i = count - 1; i >= 0; --i) {
    const double* xi = x + static_cast<std::ptrdiff_t>(i) * L;
    double* yi = y + static_cast<std::ptrdiff_t>(i) * L;
    for (int l = 0; l < L; ++l) {
      // The current sample enters the history only after v is computed. It is already counted
      // through n0 in the forward pass, so using it here would weigh the centre twice.
      const double v = m1 * xs[0][l] + m2 * xs[1][l] + m3 * xs[2][l] + m4 * xs[3][l] - d1 * ys[0][l] -
                       d2 * ys[1][l] - d3 * ys[2][l] - d4 * ys[3][l];
      xs[3][l] = xs[2][l];
      xs[2][l] = xs[1][l];
      xs[1][l] = xs[0][l];
      xs[0][l] = xi[l];
      ys[3][l] = ys[2][l];
      ys[2][l] = ys[1][l];
      ys[1][l] = ys[0][l];
      ys[0][l] = v;
      yi[l] += v;
    }
  }
}

struct Intermediate {
  std::unique_ptr<std::uint16_t[]> data;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::uint16_t* row(std::int32_t r) { return data.get() + static_cast<std::size_t>(r) * static_cast<std::size_t>(cols); }
};

}  // namespace

std::int32_t recursive_gaussian_reach(double sigma) {
  // Written as a negation so that a NaN sigma also gives 0. The cap of 1000 matches the one in the
  // blur, which holds the reach to 3000.
  if (!(sigma > 0)) return 0;
  return static_cast<std::int32_t>(std::ceil(3.0 * std::min(sigma, 1000.0)));
}

DericheCoefficients deriche_coefficients(double sigma) {
  // Deriche's fit of the Gaussian by two damped cosine pairs.
  const double a0 = 1.68, a1 = 3.735, b0 = 1.783, b1 = 1.723;
  const double w0 = 0.6318, w1 = 1.997, c0 = -0.6803, c1 = -0.2598;
  const double e0 = std::exp(-b0 / sigma), e1 = std::exp(-b1 / sigma);
  const double cw0 = std::cos(w0 / sigma), sw0 = std::sin(w0 / sigma);
  const double cw1 = std::cos(w1 / sigma), sw1 = std::sin(w1 / sigma);
  DericheCoefficients c{};
  c.n[0] = a0 + c0;
  c.n[1] = e1 * (c1 * sw1 - (c0 + 2 * a0) * cw1) + e0 * (a1 * sw0 - (2 * c0 + a0) * cw0);
  c.n[2] = 2 * e0 * e1 * ((a0 + c0) * cw1 * cw0 - a1 * cw1 * sw0 - c1 * cw0 * sw1) + c0 * e0 * e0 + a0 * e1 * e1;
  c.n[3] = e1 * e0 * e0 * (c1 * sw1 - c0 * cw1) + e0 * e1 * e1 * (a1 * sw0 - a0 * cw0);
  c.d[0] = -2 * e1 * cw1 - 2 * e0 * cw0;
  c.d[1] = 4 * cw1 * cw0 * e0 * e1 + e1 * e1 + e0 * e0;
  c.d[2] = -2 * cw0 * e0 * e1 * e1 - 2 * cw1 * e1 * e0 * e0;
  c.d[3] = e0 * e0 * e1 * e1;
  // The backward numerator follows from the forward one so that the two responses mirror each
  // other around the centre sample, which belongs to the forward part alone.
  c.m[0] = c.n[1] - c.d[0] * c.n[0];
  c.m[1] = c.n[2] - c.d[1] * c.n[0];
  c.m[2] = c.n[3] - c.d[2] * c.n[0];
  c.m[3] = -c.d[3] * c.n[0];
  // The sum of both passes' responses to a constant. Only the numerators are divided by it;
  // scaling d would change the decay of the filter, not its level.
  const double gain = (c.n[0] + c.n[1] + c.n[2] + c.n[3] + c.m[0] + c.m[1] + c.m[2] + c.m[3]) /
                      (1 + c.d[0] + c.d[1] + c.d[2] + c.d[3]);
  for (double& v : c.n) v /= gain;
  for (double& v : c.m) v /= gain;
  return c;
}

void deriche_line(const DericheCoefficients& c, const double* in, double* out, std::int32_t count, double* scratch) {
  if (count < 1) return;
  // The copy is what lets in and out be the same line, since the filter needs its input intact for
  // the second pass.
  std::copy_n(in, count, scratch);
  deriche_block<1>(c, scratch, out, count);
}

bool recursive_gaussian_blur(const View8& source, const View8& destination, double sigma, std::string* error) {
  if (!source.valid() || !destination.valid()) {
    set_error(error, "invalid plane view");
    return false;
  }
  if (source.rows != destination.rows || source.cols != destination.cols) {
    set_error(error, "the planes differ in size");
    return false;
  }
  // Has to come before the test for sigma at or below 0, which would otherwise take negative
  // infinity as a plain copy.
  if (!std::isfinite(sigma)) {
    set_error(error, "the Gaussian sigma must be finite");
    return false;
  }
  const std::int32_t rows = source.rows, cols = source.cols;
  if (sigma <= 0) {
    copy_rows(source, destination, rows, cols);
    return true;
  }
  sigma = std::min(sigma, 1000.0);
  const bool direct = sigma < kDirectBelowSigma;
  const DericheCoefficients coefficients = deriche_coefficients(sigma);
  const std::vector<double> kernel = direct ? sampled_kernel(sigma) : std::vector<double>();

  Intermediate mid;
  mid.data.reset(new (std::nothrow) std::uint16_t[static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols)]);
  if (!mid.data) {
    set_error(error, "the Gaussian blur could not allocate its buffers");
    return false;
  }
  mid.rows = rows;
  mid.cols = cols;

  std::atomic<bool> failed{false};
  const IRect all{0, 0, rows, cols};
  parallel_bands(all, 0, [&](const IRect& band) {
    // One allocation per band holds the input line and, right after it, the output line.
    std::unique_ptr<double[]> line(new (std::nothrow) double[static_cast<std::size_t>(cols) * 2]);
    if (!line) {
      failed = true;
      return;
    }
    double* in = line.get();
    double* out = in + cols;
    for (std::int32_t r = band.top; r < band.bottom; ++r) {
      const std::uint8_t* s = source.row(r);
      for (std::int32_t i = 0; i < cols; ++i) in[i] = s[i];
      if (direct) {
        direct_line(kernel, in, out, cols);
      } else {
        deriche_block<1>(coefficients, in, out, cols);
      }
      std::uint16_t* m = mid.row(r);
      for (std::int32_t i = 0; i < cols; ++i) m[i] = to_intermediate(out[i]);
    }
  });

  // Rounds up: 130 columns make 3 strips, the last one 2 columns wide.
  const std::int32_t strips = (cols + kStrip - 1) / kStrip;
  platform::parallel_for(0, strips, [&](int first_strip, int last_strip) {
    // A strip is laid out as rows of kStrip doubles, the interleaving deriche_block expects, so 64
    // columns are filtered in one sweep down the image.
    const std::size_t block = static_cast<std::size_t>(rows) * kStrip;
    std::unique_ptr<double[]> buffers(new (std::nothrow) double[block * 2]);
    std::unique_ptr<double[]> line(direct ? new (std::nothrow) double[static_cast<std::size_t>(rows) * 2] : nullptr);
    // A null line is a failure only on the direct path; the recursive one does not ask for it.
    if (!buffers || (direct && !line)) {
      failed = true;
      return;
    }
    double* x = buffers.get();
    double* y = x + block;
    for (std::int32_t s = first_strip; s < last_strip; ++s) {
      const std::int32_t left = s * kStrip;
      const std::int32_t width = std::min(kStrip, cols - left);
      for (std::int32_t r = 0; r < rows; ++r) {
        const std::uint16_t* m = mid.row(r) + left;
        double* xr = x + static_cast<std::ptrdiff_t>(r) * kStrip;
        for (std::int32_t l = 0; l < width; ++l) xr[l] = m[l];
        // The filter runs all 64 lanes whatever the width, so the spare lanes of a narrow last
        // strip are set to 0 and not written out.
        for (std::int32_t l = width; l < kStrip; ++l) xr[l] = 0;
      }
      if (direct) {
        for (std::int32_t l = 0; l < width; ++l) {
          double* in = line.get();
          double* out = in + rows;
          for (std::int32_t r = 0; r < rows; ++r) in[r] = x[static_cast<std::ptrdiff_t>(r) * kStrip + l];
          direct_line(kernel, in, out, rows);
          for (std::int32_t r = 0; r < rows; ++r) y[static_cast<std::ptrdiff_t>(r) * kStrip + l] = out[r];
        }
      } else {
        deriche_block<kStrip>(coefficients, x, y, rows);
      }
      for (std::int32_t r = 0; r < rows; ++r) {
        std::uint8_t* d = destination.row(r) + left;
        const double* yr = y + static_cast<std::ptrdiff_t>(r) * kStrip;
        for (std::int32_t l = 0; l < width; ++l) d[l] = to_byte(yr[l]);
      }
    }
  });
  // Tested after both passes have joined. On false, parts of the destination may already be
  // written.
  if (failed) {
    set_error(error, "the Gaussian blur could not allocate its buffers");
    return false;
  }
  return true;
}

}  // namespace photodoc::fast
