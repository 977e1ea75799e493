#pragma once

// How a Gaussian blur of standard deviation sigma (pixels) is computed and
// how far it reaches: a sampled half kernel below sigma 10, else eight
// extended box passes sharing the variance (Gwosdek, Grewenig, Bruhn and
// Weickert). Every Gaussian of the engine and every margin derived from one
// starts here.

#include <cstdint>
#include <vector>

namespace photodoc::fast {

struct GaussianPlan {
  bool direct = true;          // sampled kernel; false: extended box passes
  std::int32_t radius = 0;     // last tap of the sampled kernel
  std::vector<float> weights;  // w[0] .. w[radius], w[0] + 2 * (w[1] + ...) = 1
  std::int32_t box_radius = 0;  // n: 2n + 1 inner samples per box pass
  double alpha = 0;             // weight fraction of the samples at +-(n + 1)
  double box_weight = 1;        // 1 / (2n + 1 + 2 alpha)
  std::int32_t support = 0;     // samples of context the whole blur reads per side
};

// Not finite or not above 0: no blur (support 0). Above 1000: 1000.
GaussianPlan gaussian_plan(double sigma);

// The plan's support.
std::int32_t kernel_radius_for(double sigma);

// True for a sampled plan that blurs; `out`, when given, then receives its
// half kernel. The box and no-blur plans answer false and leave `out` alone.
bool gaussian_weights(std::vector<float>* out, double sigma);

}  // namespace photodoc::fast
