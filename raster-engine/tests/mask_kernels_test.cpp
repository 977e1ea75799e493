/*
 * Checks the recursive Gaussian line filter and the mask operations for feathering and fringes.
 * The filter is held against a directly computed Gaussian first, then feathering is tested on
 * whole planes through symmetry, a closed-form centre value and flat input. The margin helpers and
 * the refusal of empty planes are covered alongside.
 */
#include "raster-engine/kernels/mask_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster-engine/kernels/recursive_gaussian.h"

namespace photodoc::fast {
namespace {

// The recursive filter's impulse response against the sampled Gaussian, and
// a constant line passing unchanged, over the sigmas feathering uses.
TEST(RecursiveGaussian, follows_the_sampled_gaussian_at_every_sigma) {
  for (double sigma : {2.0, 5.0, 30.0, 250.0, 1000.0}) {
    // About eight sigmas on either side of the impulse, so the cut-off tails are negligible: sigma
    // 2 gives 73 samples with the impulse at index 36.
    const auto n = static_cast<std::int32_t>(sigma * 16) + 41;
    std::vector<double> in(static_cast<std::size_t>(n), 0.0), out(in.size()), scratch(in.size());
    in[static_cast<std::size_t>(n / 2)] = 1;
    deriche_line(deriche_coefficients(sigma), in.data(), out.data(), n, scratch.data());
    double norm = 0;
    for (std::int32_t i = 0; i < n; ++i) norm += std::exp(-0.5 * (i - n / 2) * (i - n / 2) / (sigma * sigma));
    double worst = 0;
    for (std::int32_t i = 0; i < n; ++i) {
      const double g = std::exp(-0.5 * (i - n / 2) * (i - n / 2) / (sigma * sigma)) / norm;
      // The reference peaks at 1 / norm, so multiplying by norm turns the error into a fraction of
      // the peak and lets one limit serve both small and large sigmas.
      worst = std::max(worst, std::fabs(out[static_cast<std::size_t>(i)] - g) * norm);
    }
    EXPECT_LT(worst, 1e-3) << sigma;  // relative to the peak
    std::vector<double> flat(in.size(), 77.0);
    deriche_line(deriche_coefficients(sigma), flat.data(), out.data(), n, scratch.data());
    // The ends are where a filter that took the outside as zero would sag below 77.
    EXPECT_NEAR(out.front(), 77.0, 1e-3) << sigma;
    EXPECT_NEAR(out.back(), 77.0, 1e-3) << sigma;
  }
}

TEST(FeatherCoverage, blurs_symmetrically_and_keeps_flat_planes) {
  Plane8 plane = Plane8::allocate(41, 41, 0);
  // An 11-pixel square centred on (20, 20), so rows and columns 15 and 25 mirror each other.
  plane.fill_rect({15, 15, 26, 26}, 255);
  ASSERT_TRUE(feather_coverage(plane, 4.0, nullptr));
  EXPECT_EQ(plane.row(20)[15], plane.row(20)[25]);
  EXPECT_EQ(plane.row(15)[20], plane.row(25)[20]);
  EXPECT_NEAR(plane.row(20)[20], 177, 1);  // 255·(2Φ(5.5 / 4) − 1)²
  EXPECT_EQ(plane.row(0)[0], 0);
  for (double radius : {0.5, 1.5, 12.0}) {
    // Nine rows are fewer than the largest radius, so that blur reaches past both edges and must
    // still keep the value.
    Plane8 flat = Plane8::allocate(9, 70, 201);
    ASSERT_TRUE(feather_coverage(flat, radius, nullptr));
    EXPECT_EQ(flat.row(4)[69], 201) << radius;
    EXPECT_EQ(flat.row(0)[0], 201) << radius;
  }
  Plane8 empty;
  std::string error;
  EXPECT_FALSE(feather_coverage(empty, 2, &error));
  EXPECT_EQ(error, "feather: empty coverage plane");
  EXPECT_EQ(feather_margin(0), 0);
  // Three times the radius, capped: 5000 would give 15000 but stays at 3000.
  EXPECT_EQ(feather_margin(10), 30);
  EXPECT_EQ(feather_margin(5000), 3000);
}

TEST(FringeMargin, follows_the_width_rounded_up_to_even) {
  // The margin is the even width plus one: 9 rounds up to 10 and gives 11, as 10 does. Zero and
  // negative widths need none.
  const std::pair<std::int32_t, std::int32_t> cases[] = {{0, 0}, {-1, 0}, {10, 11}, {9, 11}, {1, 3}, {255, 257}};
  for (const auto& [width, margin] : cases) EXPECT_EQ(fringe_margin(width), margin) << width;
  Plane8 coverage;
  Plane8 out;
  std::string error;
  EXPECT_FALSE(fringe_plane(coverage, 3, out, &error));
  EXPECT_EQ(error, "fringe: bad arguments");
}

}  // namespace
}  // namespace photodoc::fast
