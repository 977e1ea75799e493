/*
 * Chooses between two ways of blurring by the size of sigma and works out the numbers each needs.
 * The support and half-kernel queries build the same plan and read from it, so margins and weights
 * cannot disagree with the blur itself.
 */
#include "raster-engine/kernels/gaussian_plan.h"

#include <cmath>

namespace photodoc::fast {

GaussianPlan gaussian_plan(double sigma) {
  GaussianPlan plan;
  if (!std::isfinite(sigma) || !(sigma > 0)) return plan;
  if (sigma > 1000) sigma = 1000;
  if (sigma < 10) {
    // Four sigmas and one more sample: sigma 2 gives r = 9, so ten weights.
    const auto r = static_cast<std::int32_t>(std::ceil(4 * sigma)) + 1;
    std::vector<double> w(static_cast<std::size_t>(r) + 1);
    double total = 0;
    for (std::int32_t i = 0; i <= r; ++i) {
      w[static_cast<std::size_t>(i)] = std::exp(-static_cast<double>(i) * i / (2 * sigma * sigma));
      total += i == 0 ? 0 : w[static_cast<std::size_t>(i)];
    }
    total = w[0] + 2 * total;
    plan.radius = r;
    plan.weights.reserve(w.size());
    for (const double v : w) plan.weights.push_back(static_cast<float>(v / total));
    plan.support = r;
    return plan;
  }
  // Variances add up over passes, so each of the eight takes an eighth: sigma 10 gives s = 12.5, n
  // = 5, alpha about 0.585 and a support of 48.
  const double s = sigma * sigma / 8;
  auto n = static_cast<std::int32_t>(std::floor((std::sqrt(12 * s + 1) - 1) / 2));
  if (n < 0) n = 0;
  while (n > 0 && n * (n + 1.0) / 3 > s) --n;
  while ((n + 1.0) * (n + 2.0) / 3 <= s) ++n;
  const double gap = (n + 1.0) * (n + 1.0) - s;
  double alpha = gap > 0 ? (2.0 * n + 1) * (s - n * (n + 1.0) / 3) / (2 * gap) : 0;
  alpha = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
  plan.direct = false;
  plan.box_radius = n;
  plan.alpha = alpha;
  plan.box_weight = 1 / (2.0 * n + 1 + 2 * alpha);
  plan.support = 8 * (n + 1);
  return plan;
}

std::int32_t kernel_radius_for(double sigma) { return gaussian_plan(sigma).support; }

bool gaussian_weights(std::vector<float>* out, double sigma) {
  GaussianPlan plan = gaussian_plan(sigma);
  if (!plan.direct || plan.support <= 0) return false;
  if (out != nullptr) *out = std::move(plan.weights);
  return true;
}

}  // namespace photodoc::fast
