/*
 * Blurs float planes with a separable Gaussian: gauss_blur_f filters rows into a temporary plane,
 * then columns from there into the destination. Near borders fewer taps count, so each result is
 * divided by the weight sum that taps_inside and gauss_norms give for its position. Both passes go
 * through run_on_bands, and the second reads rows outside its own band, so the first must be
 * complete before it starts. As the second pass reads only the temporary plane, source and
 * destination may be the same.
 */
#include "raster-engine/filters/work_planes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/kernels/kernel_bands.h"
#include "raster-engine/kernels/vector_clones.h"

namespace photodoc::fast {

namespace {

constexpr std::int64_t kMaxWorkSamples = std::int64_t{1} << 30;

}  // namespace

// Taps form the outer loop so that the inner one runs over consecutive samples. `in` must hold n +
// taps - 1 samples, as the last output reads in[n + taps - 2].
KORVI_VECTOR_CLONES
void taps_row(const float* in, const double* w, std::int32_t taps, std::int32_t n, double* out) {
  for (std::int32_t x = 0; x < n; ++x) out[x] = 0;
  for (std::int32_t k = 0; k < taps; ++k) {
    const double wk = w[k];
    const float* src = in + k;
    for (std::int32_t x = 0; x < n; ++x) out[x] += wk * static_cast<double>(src[x]);
  }
}

KORVI_VECTOR_CLONES
void add_scaled_row(const float* in, double w, std::int32_t n, double* acc) {
  for (std::int32_t x = 0; x < n; ++x) acc[x] += w * static_cast<double>(in[x]);
}

// Tap k reads sample i + k - r, and hi is included. For n 10 and r 3, i 1 gives taps 2 to 6, that
// is samples 0 to 4; i 8 gives taps 0 to 4, samples 5 to 9.
TapRange taps_inside(std::int32_t i, std::int32_t n, std::int32_t r) {
  return {std::max(r - i, 0), std::min(n - 1 - i + r, 2 * r)};
}

std::vector<double> gauss_weights(double sigma, std::int32_t radius) {
  const std::int32_t taps = 2 * radius + 1;
  std::vector<double> weight(static_cast<std::size_t>(taps), 1.0);
  if (radius <= 0) return weight;
  double total = 0;
  for (std::int32_t k = 0; k < taps; ++k) {
    const double d = k - radius;
    // An infinite sigma makes the exponent zero, so the three taps of its radius 1 end up at 1/3
    // apiece.
    weight[static_cast<std::size_t>(k)] = std::exp(-(d * d) / (2 * sigma * sigma));
    total += weight[static_cast<std::size_t>(k)];
  }
  for (double& v : weight) v /= total;
  return weight;
}

std::vector<double> gauss_norms(const std::vector<double>& weight, std::int32_t n, std::int32_t r) {
  // Prefix sums give a run of weights by one subtraction, so the cost per position does not grow
  // with the radius.
  std::vector<double> prefix(weight.size() + 1, 0.0);
  for (std::size_t k = 0; k < weight.size(); ++k) prefix[k + 1] = prefix[k] + weight[k];
  std::vector<double> norm(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    const TapRange t = taps_inside(i, n, r);
    const double v = prefix[static_cast<std::size_t>(t.hi) + 1] - prefix[static_cast<std::size_t>(t.lo)];
    // A vanishing sum falls back to 1 so that the later division stays finite.
    norm[static_cast<std::size_t>(i)] = v > 1e-12 ? v : 1.0;
  }
  return norm;
}

int gauss_radius(double sigma) {
  if (!(sigma > 0)) return 0;
  if (std::isinf(sigma)) return 1;
  // Sigma 1.5 gives 6 + 1 = 7; the cap holds the radius to 801 and the cast in range.
  return static_cast<int>(std::ceil(4 * std::min(sigma, 200.0))) + 1;
}

bool make_work_plane(OwnedPlaneF& plane, std::int32_t width, std::int32_t height, std::string* error,
                     const char* name) {
  if (width < 1 || height < 1) return refuse(error, std::string(name) + ": empty plane");
  // Widened before multiplying: 65536 x 65536 would overflow 32 bits.
  if (static_cast<std::int64_t>(width) * height > kMaxWorkSamples)
    return refuse(error, std::string(name) + ": plane too large");
  if (!plane.allocate(width, height)) return refuse(error, std::string(name) + ": out of memory");
  return true;
}

void run_on_bands(const IRect& rect, std::int32_t halo, std::int32_t threads,
                  const std::function<void(const IRect& band)>& body) {
  if (rect.empty()) return;
  if (threads == 1) {
    body(rect);
    return;
  }
  parallel_bands(rect, halo, body);
}

bool gauss_blur_f(const ConstPlaneF& source, double sigma, const PlaneF& destination, std::int32_t threads,
                  std::string* error) {
  if (!source.valid() || !destination.valid() || source.width != destination.width ||
      source.height != destination.height)
    return refuse(error, "gauss_blur_f: mismatched planes");
  const std::int32_t w = source.width, h = source.height;
  if (!(sigma > 0)) {
    // memmove, because the two planes may overlap; with the same data and stride the samples are
    // already in place.
    if (source.data != destination.data || source.stride != destination.stride)
      for (std::int32_t y = 0; y < h; ++y) std::memmove(destination.row(y), source.row(y), sizeof(float) * w);
    return true;
  }
  const std::int32_t r = gauss_radius(sigma);
  const std::int32_t taps = 2 * r + 1;
  const std::vector<double> weight = gauss_weights(sigma, r);

  OwnedPlaneF temp;
  if (!make_work_plane(temp, w, h, error, "gauss_blur_f")) return false;
  const std::vector<double> norm_x = gauss_norms(weight, w, r);
  const PlaneF across = temp.plane;

  // Columns whose every tap lies inside the row.
  const std::int32_t inner_lo = std::min(r, w), inner_hi = std::max(inner_lo, w - r);
  run_on_bands({0, 0, h, w}, 0, threads, [&](const IRect& band) {
    std::vector<double> acc(static_cast<std::size_t>(std::max(inner_hi - inner_lo, 1)));
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      const float* in = source.row(y);
      float* out = across.row(y);
      auto edge = [&](std::int32_t x) {
        const TapRange t = taps_inside(x, w, r);
        double s = 0;
        for (std::int32_t k = t.lo; k <= t.hi; ++k)
          s += weight[static_cast<std::size_t>(k)] * static_cast<double>(in[x + k - r]);
        out[x] = static_cast<float>(s / norm_x[static_cast<std::size_t>(x)]);
      };
      for (std::int32_t x = 0; x < inner_lo; ++x) edge(x);
      if (inner_hi > inner_lo) {
        taps_row(in + inner_lo - r, weight.data(), taps, inner_hi - inner_lo, acc.data());
        for (std::int32_t x = inner_lo; x < inner_hi; ++x)
          out[x] = static_cast<float>(acc[static_cast<std::size_t>(x - inner_lo)] / norm_x[static_cast<std::size_t>(x)]);
      }
      for (std::int32_t x = std::max(inner_lo, inner_hi); x < w; ++x) edge(x);
    }
  });

  const std::vector<double> norm_y = gauss_norms(weight, h, r);
  // The halo is r because a band's column sums reach up to r rows above and below it.
  run_on_bands({0, 0, h, w}, r, threads, [&](const IRect& band) {
    std::vector<double> acc(static_cast<std::size_t>(w));
    for (std::int32_t y = band.top; y < band.bottom; ++y) {
      std::fill(acc.begin(), acc.end(), 0.0);
      const TapRange t = taps_inside(y, h, r);
      for (std::int32_t k = t.lo; k <= t.hi; ++k)
        add_scaled_row(across.row(y + k - r), weight[static_cast<std::size_t>(k)], w, acc.data());
      const double scale = 1.0 / norm_y[static_cast<std::size_t>(y)];
      float* out = destination.row(y);
      for (std::int32_t x = 0; x < w; ++x) out[x] = static_cast<float>(acc[static_cast<std::size_t>(x)] * scale);
    }
  });
  return true;
}

}  // namespace photodoc::fast
