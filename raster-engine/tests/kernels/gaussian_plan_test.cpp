/*
 * Checks the numbers that gaussian_plan derives from a sigma. Below 10 the plan is a sampled half
 * kernel, from 10 on it is eight passes of a box with fractional ends, and a sigma that cannot
 * blur gives an empty plan. The box formulas are recomputed here from the plan's own fields.
 */
#include "raster-engine/kernels/gaussian_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace photodoc::fast {
namespace {

TEST(GaussianPlan, sigmas_that_blur_nothing_have_no_support) {
  for (double sigma : {0.0, -0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
    const GaussianPlan plan = gaussian_plan(sigma);
    EXPECT_EQ(plan.support, 0) << sigma;
    EXPECT_TRUE(plan.weights.empty());
    // The 1.0 put in beforehand shows that a refused call leaves the caller's vector as it was.
    std::vector<float> out{1.0f};
    EXPECT_FALSE(gaussian_weights(&out, sigma));
    EXPECT_EQ(out, std::vector<float>{1.0f});
  }
}

TEST(GaussianPlan, small_sigmas_sample_a_normalised_half_kernel) {
  struct Case {
    double sigma;
    int radius;
  } cases[] = {{0.1, 2}, {1, 5}, {2, 9}, {9.9, 41}, {9.99, 41}};
  // The listed radii all equal ceil(4 · sigma) + 1: for 9.9 that is 40 + 1 = 41.
  for (const Case& c : cases) {
    const GaussianPlan plan = gaussian_plan(c.sigma);
    EXPECT_TRUE(plan.direct);
    EXPECT_EQ(plan.radius, c.radius) << c.sigma;
    EXPECT_EQ(plan.support, c.radius);
    EXPECT_EQ(kernel_radius_for(c.sigma), c.radius);
    ASSERT_EQ(plan.weights.size(), static_cast<std::size_t>(c.radius) + 1);
    // Only the centre and one side are stored, so every weight but the first counts twice.
    double total = plan.weights[0];
    for (std::size_t i = 1; i < plan.weights.size(); ++i) {
      EXPECT_LE(plan.weights[i], plan.weights[i - 1]);
      total += 2.0 * plan.weights[i];
    }
    EXPECT_NEAR(total, 1.0, 1e-6) << c.sigma;
    std::vector<float> out;
    EXPECT_TRUE(gaussian_weights(&out, c.sigma));
    EXPECT_EQ(out, plan.weights);
  }
}

TEST(GaussianPlan, large_sigmas_split_the_variance_over_eight_extended_boxes) {
  const GaussianPlan ten = gaussian_plan(10);
  EXPECT_FALSE(ten.direct);
  EXPECT_EQ(ten.box_radius, 5);
  // Each pass needs a variance of 100 / 8 = 12.5. Solving (110 + 72 · alpha) / (11 + 2 · alpha) =
  // 12.5 gives 27.5 / 47.
  EXPECT_NEAR(ten.alpha, 27.5 / 47, 1e-12);
  EXPECT_EQ(ten.support, 48);
  // A box plan has no weights to hand out, so the call has to return without using the null
  // pointer.
  EXPECT_FALSE(gaussian_weights(nullptr, 10));

  for (double sigma : {10.0, 13.7, 50.0, 333.0, 1000.0}) {
    const GaussianPlan p = gaussian_plan(sigma);
    // One pass: the inner samples and the two fractional ones, weights summing to one.
    const double n = p.box_radius;
    EXPECT_NEAR(p.box_weight * (2 * n + 1 + 2 * p.alpha), 1.0, 1e-12);
    const double inner = n * (n + 1) * (2 * n + 1) / 3;  // sum of k² for k = -n..n
    // The fractional samples sit at distance n + 1. Variances of repeated passes add up, hence the
    // factor 8 below.
    const double variance = p.box_weight * (inner + 2 * p.alpha * (n + 1) * (n + 1));
    EXPECT_NEAR(8 * variance, sigma * sigma, 1e-6 * sigma * sigma) << sigma;
    EXPECT_GE(p.alpha, 0);
    EXPECT_LE(p.alpha, 1);
    EXPECT_EQ(p.support, 8 * (p.box_radius + 1));
  }
  const GaussianPlan huge = gaussian_plan(5000), cap = gaussian_plan(1000);
  EXPECT_EQ(huge.support, cap.support);
  EXPECT_EQ(huge.alpha, cap.alpha);
}

}  // namespace
}  // namespace photodoc::fast
