// Warps against ImageMagick's -distort with bilinear point sampling: Pin
// Warp with three pins (an exact affine map) against -distort Affine, and
// Perspective Correction (a projective map) against -distort Perspective
// through the images of four corners. Both use the pixel-centre-at-half
// convention. Pin Warp's similarity mode with two pins (an exact rotation,
// scale and shift) against vips similarity, whose pixel centres sit on the
// integers. Skips only when the peer is not installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "raster-engine/filters/fast_kernel_table.h"
#include "raster-engine/kernels/lens_correction.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

constexpr int kRows = 90, kCols = 120;

testing::Plane8T picture() {
  testing::Plane8T p(kRows, kCols);
  p.fill([](int y, int x) {
    return static_cast<std::uint8_t>(
        std::clamp(128 + 100 * std::sin(x * 0.21 + y * 0.07) * std::cos(y * 0.19) + (x % 13 == 0 ? 20 : 0), 0.0, 255.0));
  });
  return p;
}

bool write_pgm(const std::filesystem::path& path, const testing::Plane8T& plane) {
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << plane.cols << " " << plane.rows << "\n255\n";
  for (std::uint8_t v : plane.pixels()) out.put(static_cast<char>(v));
  return static_cast<bool>(out);
}

std::vector<std::uint8_t> read_pgm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return in ? out : std::vector<std::uint8_t>{};
}

std::string number(double v) { return platform::format_fixed(v, 6); }

// convert with bilinear point sampling and repeated edges; the interior's
// largest difference from ours.
int distort_difference(const testing::Plane8T& ours, const testing::Plane8T& source, const std::string& method,
                       const std::string& points, int margin) {
  korvi::testing::TempDir dir;
  EXPECT_TRUE(write_pgm(dir / "in.pgm", source));
  std::string error;
  EXPECT_TRUE(korvi::testing::run_program({"convert", (dir / "in.pgm").string(), "-virtual-pixel", "edge",
                                           "-interpolate", "bilinear", "-filter", "point", "-distort", method, points,
                                           "-depth", "8", (dir / "out.pgm").string()},
                                          {}, &error))
      << error;
  const std::vector<std::uint8_t> theirs = read_pgm(dir / "out.pgm");
  EXPECT_EQ(theirs.size(), static_cast<std::size_t>(kRows * kCols));
  if (theirs.size() != static_cast<std::size_t>(kRows * kCols)) return 255;
  int worst = 0;
  for (int y = margin; y < kRows - margin; ++y)
    for (int x = margin; x < kCols - margin; ++x)
      worst = std::max(worst, std::abs(ours.at(y, x) - theirs[static_cast<std::size_t>(y * kCols + x)]));
  return worst;
}

TEST(WarpOutsideCheck, pin_warp_with_three_pins_matches_distort_affine) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  testing::Plane8T src = picture(), ours(kRows, kCols);
  // Pins in percent of the plane: p -> q.
  const double pins[3][4] = {{20, 20, 24, 17}, {80, 25, 77, 31}, {45, 80, 50, 84}};
  filters::FilterArgs args;
  args.values["mode"] = 2;
  args.values["edge"] = 1;  // Repeat Edge Pixels
  args.values["pin_count"] = 3;
  std::string points;
  for (int i = 0; i < 3; ++i) {
    const std::string stem = "pin" + std::to_string(i) + "_";
    args.values[stem + "px"] = pins[i][0];
    args.values[stem + "py"] = pins[i][1];
    args.values[stem + "qx"] = pins[i][2];
    args.values[stem + "qy"] = pins[i][3];
    points += (i ? " " : "") + number(pins[i][0] / 100 * kCols) + "," + number(pins[i][1] / 100 * kRows) + " " +
              number(pins[i][2] / 100 * kCols) + "," + number(pins[i][3] / 100 * kRows);
  }
  std::string error;
  ASSERT_TRUE(run_fast_kernel("pin_warp", src.view(), ours.view(), {0, 0, kRows, kCols}, args,
                              *filters::find_filter("pin_warp"), &error))
      << error;
  EXPECT_LE(distort_difference(ours, src, "Affine", points, 8), 2);
}

TEST(WarpOutsideCheck, perspective_correction_matches_distort_perspective) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  testing::Plane8T src = picture(), ours(kRows, kCols);
  filters::FilterArgs args;
  args.values["vertical"] = 30;
  args.values["horizontal"] = -20;
  args.values["edge"] = 1;
  args.values["interpolation"] = 0;
  args.values["__channel"] = 0;
  std::string error;
  ASSERT_TRUE(run_fast_kernel("perspective", src.view(), ours.view(), {0, 0, kRows, kCols}, args,
                              *filters::find_filter("perspective"), &error))
      << error;
  // Our map pulls destination points from source points; convert's control
  // pairs read source then destination.
  LensModel model;
  model.perspective_v = 30.0f / 200;
  model.perspective_h = -20.0f / 200;
  std::string points;
  const float corners[4][2] = {{10, 10}, {kCols - 10.0f, 10}, {kCols - 10.0f, kRows - 10.0f}, {10, kRows - 10.0f}};
  for (int k = 0; k < 4; ++k) {
    float sx = 0, sy = 0;
    lens_source_point(model, kCols, kRows, corners[k][0], corners[k][1], &sx, &sy);
    points += (k ? " " : "") + number(sx) + "," + number(sy) + " " + number(corners[k][0]) + "," + number(corners[k][1]);
  }
  EXPECT_LE(distort_difference(ours, src, "Perspective", points, 8), 2);
}


TEST(WarpOutsideCheck, pin_warp_similarity_with_two_pins_matches_vips_similarity) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "vips is not installed";
  testing::Plane8T src = picture(), ours(kRows, kCols);
  // Pins in percent of the plane: p -> q; a turn of about 14 degrees and a
  // growth of about 13 %.
  const double pins[2][4] = {{25, 30, 30, 26}, {75, 65, 74, 78}};
  filters::FilterArgs args;
  args.values["mode"] = 1;
  args.values["edge"] = 1;  // Repeat Edge Pixels
  args.values["pin_count"] = 2;
  double p[2][2], q[2][2];
  for (int i = 0; i < 2; ++i) {
    const std::string stem = "pin" + std::to_string(i) + "_";
    args.values[stem + "px"] = pins[i][0];
    args.values[stem + "py"] = pins[i][1];
    args.values[stem + "qx"] = pins[i][2];
    args.values[stem + "qy"] = pins[i][3];
    p[i][0] = static_cast<float>(pins[i][0] / 100 * kCols);
    p[i][1] = static_cast<float>(pins[i][1] / 100 * kRows);
    q[i][0] = static_cast<float>(pins[i][2] / 100 * kCols);
    q[i][1] = static_cast<float>(pins[i][3] / 100 * kRows);
  }
  std::string error;
  ASSERT_TRUE(run_fast_kernel("pin_warp", src.view(), ours.view(), {0, 0, kRows, kCols}, args,
                              *filters::find_filter("pin_warp"), &error))
      << error;
  // q = s R p + t with y down; vips turns by the same matrix. Its frame sits
  // half a pixel before ours, which moves the shift.
  const double vpx = p[1][0] - p[0][0], vpy = p[1][1] - p[0][1], vqx = q[1][0] - q[0][0], vqy = q[1][1] - q[0][1];
  const double scale = std::hypot(vqx, vqy) / std::hypot(vpx, vpy);
  const double turn = std::atan2(vqy, vqx) - std::atan2(vpy, vpx);
  const double a = scale * std::cos(turn), c = scale * std::sin(turn);
  const double tx = q[0][0] - (a * p[0][0] - c * p[0][1]), ty = q[0][1] - (c * p[0][0] + a * p[0][1]);
  const double odx = tx + 0.5 * (a - c) - 0.5, ody = ty + 0.5 * (c + a) - 0.5;
  korvi::testing::TempDir dir;
  const auto path = [&](const char* name) { return (dir / name).string(); };
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "in.pgm", {kCols, kRows, 1, src.pixels()}));
  ASSERT_TRUE(korvi::testing::run_program({"vips", "similarity", path("in.pgm"), path("out.v"), "--scale",
                                           number(scale), "--angle", number(turn * 180 / std::numbers::pi),
                                           "--odx", number(odx), "--ody", number(ody), "--interpolate", "bilinear"},
                                          {}, &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program({"vips", "ppmsave", path("out.v"), path("out.pgm")}, {}, &error)) << error;
  const photodoc::testing::PnmImage theirs = photodoc::testing::read_pnm(dir / "out.pgm");
  ASSERT_GT(theirs.width, 0);
  // vips's window is the bounding box of the moved plane by its own rule of
  // whole pixels; the placement of our frame in it is the best whole-pixel
  // match (the fraction of the shift is vips's). Whole-pixel shifts of ours
  // are the three-pin check's to catch.
  const int margin = 8;
  const auto worst_at = [&](int ox, int oy, int* compared) {
    int worst = 0;
    *compared = 0;
    for (int y = margin; y < kRows - margin; ++y)
      for (int x = margin; x < kCols - margin; ++x) {
        // Only what the source covered: vips fills the rest with black.
        const double u = x + 0.5 - tx, v = y + 0.5 - ty, det = a * a + c * c;
        const double sx = (a * u + c * v) / det, sy = (-c * u + a * v) / det;
        if (sx < 1.5 || sy < 1.5 || sx > kCols - 1.5 || sy > kRows - 1.5) continue;
        const int X = x + ox, Y = y + oy;
        if (X < 0 || Y < 0 || X >= theirs.width || Y >= theirs.height) continue;
        ++*compared;
        worst = std::max(worst, std::abs(ours.at(y, x) - theirs.pixels[static_cast<std::size_t>(Y) * theirs.width + X]));
      }
    return worst;
  };
  int best = 256, compared = 0;
  for (int oy = 0; oy <= theirs.height - kRows / 2; ++oy)
    for (int ox = 0; ox <= theirs.width - kCols / 2; ++ox) {
      int n = 0;
      const int w = worst_at(ox, oy, &n);
      if (n > kRows * kCols / 3 && w < best) best = w, compared = n;
    }
  EXPECT_GT(compared, 0);
  EXPECT_LE(best, 2);
}

}  // namespace
}  // namespace photodoc::fast
