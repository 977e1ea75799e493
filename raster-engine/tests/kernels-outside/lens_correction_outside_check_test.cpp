// Lens Correction against liblensfun: a grid of straight soft lines is bent
// by lensfun's own poly3 model (its reverse modifier, sampled exactly from
// the drawn lines) and our correction with the matching coefficient must
// straighten every line back to its place within half a pixel. lensfun's
// poly3 keeps its unit radius fixed (r_d = r_u (1 - k + k r_u^2)), ours
// measures over half the diagonal with a separate scale; lensfun's unit
// radius is read from its own map. Without liblensfun the check is skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "raster-engine/kernels/lens_correction.h"
#include "raster-engine/tests/kernel_test_planes.h"

#ifdef KORVI_HAVE_LENSFUN
#include <lensfun.h>
#endif

namespace photodoc::fast {
namespace {

#ifdef KORVI_HAVE_LENSFUN

constexpr int kRows = 120, kCols = 160, kPitch = 20;
constexpr double kSigma = 1.3;

// Dark soft lines every kPitch px on white, across x (vertical lines) or
// across y, in lensfun's frame (pixel centres on the integers).
double grid_tone(bool vertical, double x, double y) {
  const double t = vertical ? x : y;
  const double nearest = std::round((t - kPitch / 2.0) / kPitch) * kPitch + kPitch / 2.0;
  return 235 - 190 * std::exp(-(t - nearest) * (t - nearest) / (2 * kSigma * kSigma));
}

TEST(LensCorrectionOutsideCheck, a_grid_bent_by_lensfun_poly3_straightens_within_half_a_pixel) {
  for (const float k : {-0.12f, 0.1f}) {
    SCOPED_TRACE(k);
    lfLens lens;
    lens.CropFactor = 1;
    lens.AspectRatio = static_cast<float>(kCols) / kRows;
    lens.AddMount("M");
    lfLensCalibDistortion d{};
    d.Model = LF_DIST_MODEL_POLY3;
    d.Focal = 50;
    d.Terms[0] = k;
    lens.AddCalibDistortion(&d);
    lens.Check();
    lfModifier bend(&lens, 1, kCols, kRows), correct(&lens, 1, kCols, kRows);
    ASSERT_TRUE(bend.Initialize(&lens, LF_PF_U8, 50, 4, 1000, 1, LF_RECTILINEAR, LF_MODIFY_DISTORTION, true) &
                LF_MODIFY_DISTORTION);
    ASSERT_TRUE(correct.Initialize(&lens, LF_PF_U8, 50, 4, 1000, 1, LF_RECTILINEAR, LF_MODIFY_DISTORTION, false) &
                LF_MODIFY_DISTORTION);
    // lensfun's unit radius L from one of its points on the centre row:
    // rho_d = rho (1 - k) + k rho^3 / L^2.
    const double cx = (kCols - 1) / 2.0, cy = (kRows - 1) / 2.0;
    float probe[2];
    ASSERT_TRUE(correct.ApplyGeometryDistortion(kCols - 1, static_cast<float>(cy), 1, 1, probe));
    const double rho = kCols - 1 - cx, rho_d = probe[0] - cx;
    const double L2 = k * rho * rho * rho / (rho_d - rho * (1 - k));
    ASSERT_GT(L2, 0);
    // Ours: rho_d = rho / s + k1 rho^3 / (s^3 D^2), D half the diagonal.
    LensModel model;
    model.scale = static_cast<float>(1 / (1 - k));
    const double D2 = (kCols * kCols + kRows * kRows) / 4.0;
    model.k1 = static_cast<float>(k * std::pow(model.scale, 3) * D2 / L2);
    model.edge = 1;
    model.sampling = 1;
    std::vector<float> map(static_cast<std::size_t>(2 * kRows * kCols));
    ASSERT_TRUE(bend.ApplyGeometryDistortion(0, 0, kCols, kRows, map.data()));
    for (const bool vertical : {true, false}) {
      SCOPED_TRACE(vertical ? "vertical lines" : "horizontal lines");
      testing::Plane8T bent(kRows, kCols), ours(kRows, kCols);
      bent.fill([&](int y, int x) {
        const float* p = &map[static_cast<std::size_t>(2 * (y * kCols + x))];
        return static_cast<std::uint8_t>(std::lround(grid_tone(vertical, p[0], p[1])));
      });
      std::string error;
      ASSERT_TRUE(lens_correct_u8(bent.view(), ours.view(), {0, 0, kRows, kCols}, model, &error)) << error;
      // Each line's centre (the darkness-weighted mean across it) on every
      // row (column) away from the frame's edges, where the bent source ran
      // out; in lensfun's frame its place is the drawn one.
      double worst = 0, bent_worst = 0;
      const int length = vertical ? kRows : kCols, across = vertical ? kCols : kRows;
      for (int line = kPitch / 2; line < across; line += kPitch) {
        if (line < 12 || line > across - 12) continue;
        for (int s = 10; s < length - 10; ++s) {
          const auto centre = [&](const testing::Plane8T& p) {
            double sum = 0, weight = 0;
            for (int t = line - 6; t <= line + 6; ++t) {
              const double w = std::max(0, 235 - (vertical ? p.at(s, t) : p.at(t, s)));
              sum += w * t;
              weight += w;
            }
            return weight > 0 ? sum / weight : 1e9;
          };
          worst = std::max(worst, std::fabs(centre(ours) - line));
          bent_worst = std::max(bent_worst, std::fabs(centre(bent) - line));
        }
      }
      EXPECT_LE(worst, 0.5);
      EXPECT_GT(bent_worst, 1.5) << "lensfun did not bend the grid";
      std::printf("k %.3f: lines bent up to %.2f px, straightened to %.3f px\n", k, bent_worst, worst);
    }
  }
}

#else

TEST(LensCorrectionOutsideCheck, a_grid_bent_by_lensfun_poly3_straightens_within_half_a_pixel) {
  GTEST_SKIP() << "liblensfun is not installed";
}

#endif

}  // namespace
}  // namespace photodoc::fast
