#pragma once

// What the painterly kernels share for their intermediate float planes: the
// sizing of a work plane, the band runner their passes go through, and a
// separable Gaussian whose borders are neither clamped nor mirrored but cut
// off and renormalised, so that a constant plane stays constant up to its
// edges.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/filters/plane_f.h"

namespace photodoc::fast {

// Half-width of gauss_blur_f for a sigma: 0 when sigma is not above 0 (NaN
// too), else ceil(4 min(sigma, 200)) + 1, an infinite sigma giving 1.
int gauss_radius(double sigma);

// Sizes `plane` to width x height zeros. The message starts with `name`:
// ": empty plane" for a side below 1, ": plane too large" beyond 2^30
// samples, ": out of memory" when the samples cannot be had.
bool make_work_plane(OwnedPlaneF& plane, std::int32_t width, std::int32_t height, std::string* error,
                     const char* name);

// threads 1: body runs once on the calling thread over the whole rect;
// any other value: the rect's full-width bands go to the kernel pool
// (parallel_bands with `halo`). An empty rect runs nothing.
void run_on_bands(const IRect& rect, std::int32_t halo, std::int32_t threads,
                  const std::function<void(const IRect& band)>& body);

// Blurs source into destination (the same plane is allowed). Taps outside
// the plane are dropped and the rest renormalised; sums in double. A sigma
// not above 0 copies. threads as run_on_bands.
bool gauss_blur_f(const ConstPlaneF& source, double sigma, const PlaneF& destination, std::int32_t threads,
                  std::string* error);

// The pieces of gauss_blur_f, for kernels that blur a stripe at a time and
// must give the same values.
// The 2 radius + 1 weights for sigma, summing to 1.
std::vector<double> gauss_weights(double sigma, std::int32_t radius);
// Taps k of position i of a line of n samples that stay inside it.
struct TapRange {
  std::int32_t lo, hi;
};
TapRange taps_inside(std::int32_t i, std::int32_t n, std::int32_t r);
// The sum of the inside taps' weights of each position of a line of n.
std::vector<double> gauss_norms(const std::vector<double>& weight, std::int32_t n, std::int32_t r);
// out[x] = sum over k = 0 .. taps - 1 of w[k] * in[x + k], k ascending, in
// double, for x in [0, n).
void taps_row(const float* in, const double* w, std::int32_t taps, std::int32_t n, double* out);
// acc[x] += w * in[x] for x in [0, n).
void add_scaled_row(const float* in, double w, std::int32_t n, double* acc);

}  // namespace photodoc::fast
