// Filter kernels against outside references: the Gaussian blur against
// OpenCV's GaussianBlur with replicated borders, the eight 3 x 3 filters and
// Custom against cv2.filter2D sums finished with the filters' own integer
// rounding, and Find Edges against libvips.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "raster-engine/kernels/conv3x3.h"
#include "raster-engine/kernels/convolve5x5.h"
#include "raster-engine/kernels/gaussian_blur.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

using photodoc::testing::Plane8T;
using photodoc::testing::PnmImage;

// Our filters run on one synthetic picture and their output is compared with references that
// OpenCV and numpy, or vips, compute from the same PGM file. The fixture makes its references in a
// single Python run during SetUp, one PGM per name, and the tests fetch them by that name, so
// names here and in the script must agree. The integer filters must match exactly, while the
// Gaussian blur and the vips magnitude are allowed small differences. The vips test stands apart
// from the fixture and needs no Python.
constexpr const char* kPython = "/usr/bin/python3";

// Ramps, hard edges, a busy patch and full-scale steps.
Plane8T test_picture() {
  // The conditions are tried in order: the white block first, then the left ramp, which reaches
  // 119 * 2 = 238, then the busy patch below row 90. The remaining gradient wraps at 256, which
  // gives steps between 255 and 0.
  Plane8T p(120, 150);
  p.fill([](int y, int x) {
    if (y >= 30 && y < 70 && x >= 40 && x < 100) return std::uint8_t{255};
    if (x < 20) return static_cast<std::uint8_t>(y * 2);
    if (y > 90) return photodoc::testing::busy_sample(y, x, 3);
    return static_cast<std::uint8_t>((x * 3 + y * 5) % 256);
  });
  return p;
}

// The image takes width before height, so cols comes first.
PnmImage to_pnm(const Plane8T& plane) { return {plane.cols, plane.rows, 1, plane.pixels()}; }

// The Custom kernels of the check: name, 25 weights, scale, offset.
struct CustomCase {
  // Also the name of the reference file that the script writes for this kernel.
  const char* name;
  // Row by row, as the script's reshape(5, 5) reads them; index 12 is the centre.
  int weights[25];
  int scale, offset;
};
// The sum is divided by the size of the scale, rounding halves up, and takes the scale's sign
// before the offset is added. custom_wide has weights adding up to 256, scale -256 and offset 255,
// so it inverts: a flat 100 gives (-25600 + 128) // 256 = -100, and plus 255 that is 155.
constexpr CustomCase kCustom[] = {
    {"custom_box", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 25, 0},
    {"custom_emboss", {0, 0, 0, 0, 0, 0, -2, -1, 0, 0, 0, -1, 1, 1, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0}, 1, 128},
    {"custom_wide", {1, 4, 6, 4, 1, 4, 16, 24, 16, 4, 6, 24, 36, 24, 6, 4, 16, 24, 16, 4, 1, 4, 6, 4, 1}, -256, 255},
    {"custom_odd", {3, 0, -7, 0, 2, 0, 0, 0, 0, 0, -5, 0, 19, 0, 1, 0, 0, 0, 0, 0, 9, 0, -4, 0, 0}, 3, -10},
};
// 9.5 and 10 lie on either side of the change in tolerance. The script's window reaches 4 sigma to
// each side: 7 samples for 0.7 and 401 for 50, which is wider than the picture, so the repeated
// edge samples carry much of the result there.
constexpr double kSigmas[] = {0.7, 2, 5, 9.5, 10, 20, 50};

// argv: input PGM, output folder. Writes one PGM per reference.
constexpr const char* kReference = R"PY(
import sys, numpy as np, cv2
def read(p):
    d = open(p, 'rb').read().split(maxsplit=4)
    w, h = int(d[1]), int(d[2])
    return np.frombuffer(d[4], dtype=np.uint8)[:w*h].reshape(h, w)
def write(name, a):
    a = np.clip(a, 0, 255).astype(np.uint8)
    open(sys.argv[2] + '/' + name + '.pgm', 'wb').write(b'P5\n%d %d\n255\n' % (a.shape[1], a.shape[0]) + a.tobytes())
src = read(sys.argv[1]); f = src.astype(np.float64); c = src.astype(np.int64)
def corr(k):
    s = cv2.filter2D(f, cv2.CV_64F, np.array(k, np.float64), borderType=cv2.BORDER_REPLICATE)
    return np.rint(s).astype(np.int64)
write('blur', (corr([[0,1,0],[1,4,1],[0,1,0]]) + 4) // 8)
B = (corr([[1,2,1],[2,2,2],[1,2,1]]) + 7) // 14
write('blur_more', B)
S = np.clip((corr([[0,-1,0],[-1,8,-1],[0,-1,0]]) + 2) // 4, 0, 255)
write('sharpen', S)
write('sharpen_more', (corr([[-1,-1,-1],[-1,12,-1],[-1,-1,-1]]) + 2) // 4)
gx = corr([[-1,0,1],[-2,0,2],[-1,0,1]]); gy = corr([[1,2,1],[0,0,0],[-1,-2,-1]])
sq = gx * gx + gy * gy
b = np.floor(np.sqrt(sq)).astype(np.int64); b -= (b * b > sq); b += (sq > b * b + b)
M = np.where(sq >= 65281, 255, b)
write('find_edges', M)
W = np.where(M <= 64, 0, ((M - 64) * 255 + 95) // 191)
write('sharpen_edges', (W * S + (255 - W) * c + 127) // 255)
write('despeckle', ((255 - W) * B + W * c + 127) // 255)
p = np.pad(c, 1, mode='edge'); u, d, l, r = p[:-2, 1:-1], p[2:, 1:-1], p[1:-1, :-2], p[1:-1, 2:]
K = 128
write('trace_lower', np.where((c >= K) & ((u < K) | (l < K) | (r < K) | (d < K)), 255, 0))
write('trace_upper', np.where((c <= K) & ((u > K) | (l > K) | (r > K) | (d > K)), 255, 0))
for line in sys.argv[3].split(';'):
    name, rest = line.split(':')
    v = [int(x) for x in rest.split(',')]
    k, scale, offset = np.array(v[:25]).reshape(5, 5), v[25], v[26]
    s = corr(k); a = abs(scale); sign = -1 if scale < 0 else 1
    write(name, (sign * s + a // 2) // a + offset)
for sigma in [float(x) for x in sys.argv[4].split(',')]:
    n = 2 * int(np.ceil(4 * sigma)) + 1
    g = cv2.GaussianBlur(f, (n, n), sigma, sigmaY=sigma, borderType=cv2.BORDER_REPLICATE)
    write('gauss_%g' % sigma, np.floor(g + 0.5))
)PY";

class FilterOutsideCheck : public ::testing::Test {
 protected:
  // Skipping here also skips the test body, so a test that runs can count on its reference files.
  void SetUp() override {
    if (!std::filesystem::exists(kPython) ||
        !korvi::testing::run_program({kPython, "-c", "import cv2, numpy"}))
      GTEST_SKIP() << "Debian's python3 with OpenCV (python3-opencv) is not installed";
    picture = test_picture();
    ASSERT_TRUE(photodoc::testing::write_pnm(dir / "in.pgm", to_pnm(picture)));
    std::string customs, sigmas;
    // Builds "name:25 weights,scale,offset" per kernel, joined by semicolons. The comma after each
    // weight also parts the last weight from the scale, which the script reads as v[25], with the
    // offset as v[26].
    for (const CustomCase& c : kCustom) {
      if (!customs.empty()) customs += ';';
      customs += std::string(c.name) + ':';
      for (int w : c.weights) customs += std::to_string(w) + ',';
      customs += std::to_string(c.scale) + ',' + std::to_string(c.offset);
    }
    for (double s : kSigmas) sigmas += (sigmas.empty() ? "" : ",") + format(s);
    // The script receives the input file, the output folder, the custom kernels and the sigmas as
    // argv[1] to argv[4].
    ASSERT_TRUE(korvi::testing::run_program(
        {kPython, "-c", kReference, (dir / "in.pgm").string(), dir.path().string(), customs, sigmas}));
  }

  // to_chars gives the shortest text, so 2.0 becomes "2" and 0.7 stays "0.7". That equals the
  // script's '%g' for these sigmas, and both sides thus arrive at the same file name, such as
  // gauss_2.pgm.
  static std::string format(double v) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return {text, end};
  }

  std::vector<std::uint8_t> reference(const std::string& name) const {
    return photodoc::testing::read_pnm(dir / (name + ".pgm")).pixels;
  }

  korvi::testing::TempDir dir;
  Plane8T picture{1, 1};
};

TEST_F(FilterOutsideCheck, three_by_three_filters_equal_the_reference_sums_with_their_rounding) {
  struct Case {
    const char* name;
    Conv3x3 kind;
    bool upper;
  } cases[] = {{"blur", Conv3x3::blur, false},
               {"blur_more", Conv3x3::blur_more, false},
               {"sharpen", Conv3x3::sharpen, false},
               {"sharpen_more", Conv3x3::sharpen_more, false},
               {"sharpen_edges", Conv3x3::sharpen_edges, false},
               {"despeckle", Conv3x3::despeckle, false},
               {"find_edges", Conv3x3::find_edges, false},
               {"trace_lower", Conv3x3::trace_contour, false},
               {"trace_upper", Conv3x3::trace_contour, true}};
  // The 128 handed to the kernel is the script's K for the two contours. Find Edges rounds the
  // root to the nearest integer: a squared sum of 20 gives 4 and 21 gives 5. Sharpen Edges and
  // Despeckle turn that magnitude into a weight that is 0 up to 64 and 255 at 255. Sharpen Edges
  // gives this weight to the sharpened sample, Despeckle to the original one.
  for (const Case& c : cases) {
    Plane8T ours(picture.rows, picture.cols);
    ASSERT_TRUE(conv3x3_u8(picture.view(), ours.view(), {0, 0, picture.rows, picture.cols}, c.kind, 128, c.upper, nullptr));
    EXPECT_EQ(ours.pixels(), reference(c.name)) << c.name;
  }
}

TEST_F(FilterOutsideCheck, custom_kernels_equal_the_reference_sums_with_their_rounding) {
  for (const CustomCase& c : kCustom) {
    Conv5x5 k;
    // Both arrays hold 25 weights in the same row order, so a plain copy is enough.
    std::copy(std::begin(c.weights), std::end(c.weights), k.weights);
    k.scale = c.scale;
    k.offset = c.offset;
    Plane8T ours(picture.rows, picture.cols);
    ASSERT_TRUE(convolve5x5_u8(picture.view(), ours.view(), {0, 0, picture.rows, picture.cols}, k, nullptr));
    EXPECT_EQ(ours.pixels(), reference(c.name)) << c.name;
  }
}

TEST_F(FilterOutsideCheck, gaussian_blur_stays_within_a_level_of_opencv_and_two_from_sigma_10) {
  for (double sigma : kSigmas) {
    Plane8T ours(picture.rows, picture.cols);
    ASSERT_TRUE(run_kernel_sigma(picture.view(), ours.view(), {0, 0, picture.rows, picture.cols}, sigma, nullptr));
    const std::vector<std::uint8_t> theirs = reference("gauss_" + format(sigma));
    const std::vector<std::uint8_t> mine = ours.pixels();
    // The sizes must agree before the loop indexes both vectors.
    ASSERT_EQ(theirs.size(), mine.size());
    int worst = 0;
    // Bytes are promoted to int before the subtraction, so the difference can be negative and
    // doesn't wrap.
    for (std::size_t i = 0; i < theirs.size(); ++i) worst = std::max(worst, std::abs(mine[i] - theirs[i]));
    EXPECT_LE(worst, sigma < 10 ? 1 : 2) << "sigma " << sigma;
  }
}

// libvips's `sobel` answers |gx| + |gy|; its Sobel convolutions combined as
// sqrt(gx² + gy²) are the magnitude Find Edges rounds.
TEST(FilterOutsideCheckVips, find_edges_matches_the_euclidean_sobel_of_libvips) {
  if (!korvi::testing::program_on_path("vips")) GTEST_SKIP() << "libvips' vips is not installed";
  korvi::testing::TempDir dir;
  Plane8T picture = test_picture();
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "in.pgm", to_pnm(picture)));
  auto path = [&](const char* name) { return (dir / name).string(); };
  {
    // The first line of a vips matrix file gives width, height, scale and offset. Each unnamed
    // stream closes at the end of its statement, so the file is complete before vips reads it.
    std::ofstream(dir / "gx.mat") << "3 3 1 0\n-1 0 1\n-2 0 2\n-1 0 1\n";
    std::ofstream(dir / "gy.mat") << "3 3 1 0\n1 2 1\n0 0 0\n-1 -2 -1\n";
  }
  // Each step reads files written by earlier ones, so the order matters. The cast to float comes
  // first because the sums can be negative and their squares far exceed a byte. Adding 0.5 before
  // the final cast, which drops the fraction and clips at 255, rounds to nearest: 4.58 becomes
  // 5.08 and then 5.
  const std::vector<std::vector<std::string>> steps = {
      {"vips", "sobel", path("in.pgm"), path("sobel.pgm")},
      {"vips", "cast", path("in.pgm"), path("f.v"), "float"},
      {"vips", "conv", path("f.v"), path("gx.v"), path("gx.mat"), "--precision", "float"},
      {"vips", "conv", path("f.v"), path("gy.v"), path("gy.mat"), "--precision", "float"},
      {"vips", "multiply", path("gx.v"), path("gx.v"), path("gx2.v")},
      {"vips", "multiply", path("gy.v"), path("gy.v"), path("gy2.v")},
      {"vips", "add", path("gx2.v"), path("gy2.v"), path("sum.v")},
      {"vips", "math2_const", path("sum.v"), path("root.v"), "pow", "0.5"},
      {"vips", "linear", path("root.v"), path("rounded.v"), "1", "0.5"},
      {"vips", "cast", path("rounded.v"), path("magnitude.pgm"), "uchar"},
  };
  // Stops at the first step that fails and names its operation.
  for (const auto& step : steps) ASSERT_TRUE(korvi::testing::run_program(step)) << step[1];
  Plane8T ours(picture.rows, picture.cols);
  ASSERT_TRUE(conv3x3_u8(picture.view(), ours.view(), {0, 0, picture.rows, picture.cols}, Conv3x3::find_edges, 0,
                         false, nullptr));
  const std::vector<std::uint8_t> magnitude = photodoc::testing::read_pnm(dir / "magnitude.pgm").pixels;
  const std::vector<std::uint8_t> sobel = photodoc::testing::read_pnm(dir / "sobel.pgm").pixels;
  ASSERT_EQ(magnitude.size(), ours.pixels().size());
  ASSERT_EQ(sobel.size(), magnitude.size());
  const std::vector<std::uint8_t> mine = ours.pixels();
  for (std::size_t i = 0; i < magnitude.size(); ++i) {
    const int m = mine[i];
    ASSERT_LE(std::abs(m - magnitude[i]), 1) << i;
    // sqrt(a² + b²) lies between (|a| + |b|) / sqrt 2 and |a| + |b|.
    ASSERT_LE(m, sobel[i] + 1) << i;
    // A sobel value of 255 may be a clipped sum, so the lower bound is tested only below it. With
    // |gx| = 30 and |gy| = 40 the sum is 70 and the magnitude 50, just above 70 / sqrt 2 = 49.5.
    if (sobel[i] < 255) {
      ASSERT_GE(m + 1, static_cast<int>(sobel[i] / std::sqrt(2.0))) << i;
    }
  }
}

}  // namespace
}  // namespace photodoc::fast
