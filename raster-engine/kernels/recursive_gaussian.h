#pragma once

// Gaussian blur of one 8-bit plane with edges replicated, at a cost that
// does not grow with sigma: Deriche's fourth-order recursive filter run
// forwards and backwards in double precision, rows first into a 16-bit
// intermediate with 8 fractional bits, then columns in strips. Below sigma 2
// the sampled kernel is applied directly. Feathering keeps this blur rather
// than the filters' Gaussian (gaussian_blur.h): from sigma 10 on that one
// is eight box passes, which stray more than a level from a true Gaussian
// across a hard 0/255 edge, and a feathered selection must stay within a
// level of it.

#include <cstdint>
#include <string>

#include "raster-engine/kernels/kernel_views.h"

namespace photodoc::fast {

// How far from a pixel the blur reaches for a visible effect (3 sigma,
// rounded up); 0 when sigma is not above 0.
std::int32_t recursive_gaussian_reach(double sigma);

// Blurs `source` into `destination` of the same size (they may not alias).
// Sigma at or below 0 copies. False with "invalid plane view", "the planes
// differ in size", "the Gaussian sigma must be finite" or "the Gaussian
// blur could not allocate its buffers".
bool recursive_gaussian_blur(const View8& source, const View8& destination, double sigma, std::string* error);

// The filter's coefficients for one sigma: causal numerator n0…n3,
// anticausal numerator m1…m4, shared denominator d1…d4, normalised so that
// a constant passes unchanged.
struct DericheCoefficients {
  double n[4];
  double m[4];
  double d[4];
};
DericheCoefficients deriche_coefficients(double sigma);

// One line of `count` samples, in and out of doubles (may alias); `scratch`
// holds `count` doubles.
void deriche_line(const DericheCoefficients& c, const double* in, double* out, std::int32_t count, double* scratch);

}  // namespace photodoc::fast
