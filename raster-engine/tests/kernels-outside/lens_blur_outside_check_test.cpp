// Lens Blur without highlights or grain against OpenCV's filter2D (through
// Debian's python3) with the same iris: each kernel weight is the part of a
// pixel's width that the iris's span covers on that row, over the iris's
// area, and edges repeat their samples. Interiors agree within one level.
// A missing tool skips the check with the reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster-engine/kernels/lens_blur.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

using testing::Plane8T;

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kRows = 90, kCols = 110;

// Writes the samples as they lie in memory with no header, so the reader must already know their
// type and shape. The stream closes on return, before Python opens the file.
template <typename T>
void write_raw(const std::filesystem::path& path, const std::vector<T>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
}

// The iris as a square kernel wide enough for its spans (a curved polygon's
// rows can reach past the radius).
std::vector<float> iris_kernel(const LensBlurOptions& o, int* side) {
  const double rho = quantize_radius(o.radius);
  const int m = static_cast<int>(std::ceil(rho));
  // The half width starts one past the rounded-up radius and grows with the widest span: ends at
  // -9.2 and 10.4 need ceil(10.4) + 1 = 12.
  int M = m + 1;
  for (int r = -m; r <= m; ++r) {
    double l = 0, h = 0;
    if (iris_span(o, r, rho, &l, &h)) M = std::max(M, static_cast<int>(std::ceil(std::max(-l, h))) + 1);
  }
  // The side is odd, so the iris centre falls on the middle sample, where filter2D puts its anchor
  // by default.
  const int n = 2 * M + 1;
  std::vector<float> k(static_cast<std::size_t>(n) * n, 0.0f);
  double area = 0;
  for (int r = -m; r <= m; ++r) {
    double l = 0, h = 0;
    if (!iris_span(o, r, rho, &l, &h)) continue;
    // The span ends are narrowed to float before use, so the area and the weights come from the
    // same values.
    l = static_cast<float>(l);
    h = static_cast<float>(h);
    area += h - l;
    for (int dx = -M; dx <= M; ++dx) {
      // Overlap of the span with the pixel from dx - 0.5 to dx + 0.5. For a span from -2.3 to 2.3,
      // dx 0 gets 1, dx 2 gets 2.3 - 1.5 = 0.8, and dx 3 gets -0.2 and is dropped. The row's
      // weights add up to 4.6, the span's width.
      const double w = std::min(h, dx + 0.5) - std::max(l, dx - 0.5);
      if (w > 0) k[static_cast<std::size_t>((r + M) * n + dx + M)] = static_cast<float>(w);
    }
  }
  // Dividing by the area makes the weights sum to one, so flat parts of the picture keep their
  // level.
  for (float& v : k) v = static_cast<float>(v / area);
  *side = n;
  return k;
}

TEST(LensBlurOutsideCheck, the_iris_mean_equals_opencv_filter2d_with_the_same_kernel) {
  if (!std::filesystem::exists(kPython) ||
      !korvi::testing::run_program({kPython, "-c", "import numpy, cv2"}))
    GTEST_SKIP() << "Debian's python3 with OpenCV is not installed";
  korvi::testing::TempDir dir;
  Plane8T picture(kRows, kCols);
  picture.fill([](int y, int x) {
    // A bright block of 25 rows by 40 columns on a darker ramp gives the blur strong edges inside
    // the compared area.
    if (y >= 20 && y < 45 && x >= 30 && x < 70) return static_cast<std::uint8_t>(230 + testing::busy_sample(y, x) % 20);
    return static_cast<std::uint8_t>((x * 2 + y) / 2 + testing::busy_sample(y, x, 7) % 40);
  });
  write_raw(dir / "in.raw", picture.pixels());
  struct Case {
    double radius;
    int shape;
    double curvature, rotation;
  } cases[] = {{5, 0, 0, 0}, {7.25, 4, 0, 10}, {9.5, 1, 40, 33}, {12, 6, 0, 0}};
  for (const Case& c : cases) {
    LensBlurOptions o;
    o.radius = c.radius;
    o.shape = c.shape;
    o.curvature = c.curvature;
    o.rotation = c.rotation;
    int side = 0;
    write_raw(dir / "k.raw", iris_kernel(o, &side));
    // The picture becomes float32 first, so filter2D returns fractional sums and rounding happens
    // just once, with halves going up: 12.5 becomes 13. filter2D does not flip the kernel, so row
    // r of the iris weighs the samples r rows below the pixel. The side written here must match
    // the kernel file, or reshape fails.
    const std::string program =
        "import sys, numpy as np, cv2\n"
        "a = np.fromfile(sys.argv[1], np.uint8).reshape(" + std::to_string(kRows) + ", " + std::to_string(kCols) +
        ").astype(np.float32)\n"
        "k = np.fromfile(sys.argv[2], np.float32).reshape(" + std::to_string(side) + ", " + std::to_string(side) +
        ")\n"
        "o = cv2.filter2D(a, -1, k, borderType=cv2.BORDER_REPLICATE)\n"
        "np.clip(np.floor(o + 0.5), 0, 255).astype(np.uint8).tofile(sys.argv[3])\n";
    ASSERT_TRUE(korvi::testing::run_program(
        {kPython, "-c", program, (dir / "in.raw").string(), (dir / "k.raw").string(), (dir / "out.raw").string()}));
    std::ifstream in(dir / "out.raw", std::ios::binary);
    const std::string theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(theirs.size(), static_cast<std::size_t>(kRows * kCols));
    Plane8T src = picture, ours(kRows, kCols);
    ASSERT_TRUE(lens_blur_u8(src.view(), ours.view(), {0, 0, kRows, kCols}, o, nullptr, nullptr));
    // Equals the kernel's half width, as 13 / 2 = 6 for a side of 13. Only pixels whose whole
    // kernel lies inside the picture are compared, so edge handling has no influence.
    const int margin = side / 2;
    int worst = 0;
    // The cast to a byte is needed because char may be signed: a sample of 200 would otherwise
    // read as -56.
    for (int y = margin; y < kRows - margin; ++y)
      for (int x = margin; x < kCols - margin; ++x)
        worst = std::max(worst, std::abs(ours.at(y, x) - static_cast<std::uint8_t>(theirs[static_cast<std::size_t>(y * kCols + x)])));
    EXPECT_LE(worst, 1) << "radius " << c.radius << " shape " << c.shape;
  }
}

}  // namespace
}  // namespace photodoc::fast
