// The subject mask kernels against outside references: dilation against
// SciPy's exact Euclidean distance transform (distance_transform_edt of the
// unset pixels, within the radius), the patch feather within 1 of the same
// distances scaled by (d − 0.5) / r, and the edge refinement within 1 of
// OpenCV's guided filter (cv2.ximgproc.guidedFilter) inside the uncertain
// band. Masks are cut from a textured picture so that edges are ragged.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raster-engine/filters/subject_masks.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

// The tests cut a ragged mask from a computed picture, write it as raw bytes into the fixture's
// folder and let a Python script compute the reference files there. The same mask then goes
// through the kernels in this process, and the two results are compared byte by byte. Raw files
// carry no size, so the width and height travel as script arguments and must match the ones used
// to build the mask. The script has to run before its results are read.
constexpr const char* kPython = "/usr/bin/python3";
constexpr int kW = 211, kH = 157;

// Takes x before y. The waves and the grain keep the value between 0.2 and 0.9, so the clamp does
// not flatten the texture.
std::uint8_t picture(int x, int y) {
  const double v = 0.5 + 0.3 * std::sin(0.11 * x + 0.04 * y) * std::cos(0.09 * y - 0.03 * x) +
                   0.1 * ((x * 37 + y * 91) % 13) / 13.0;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// A ragged subject: where the picture is bright inside a disc.
std::vector<std::uint8_t> subject_mask() {
  std::vector<std::uint8_t> m(std::size_t(kW) * kH, 0);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double r = std::hypot(x - 100.0, y - 80.0);
      // Within 30 pixels of the centre the mask is solid; from there to 55 the brightness decides,
      // which frays the edge. The disc stays clear of the borders, so a dilation by 20 fits inside
      // the picture, while one by 50 runs over the bottom edge.
      if (r < 55 && (picture(x, y) > 110 || r < 30)) m[std::size_t(y) * kW + x] = 255;
    }
  return m;
}

bool write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector, so a script that wrote nothing shows up in
// the comparison or size check that follows.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SubjectMasksOutsideCheck : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so both tests need SciPy, even the one that
  // compares with OpenCV.
  void SetUp() override {
    if (!std::filesystem::exists(kPython) ||
        !korvi::testing::run_program({kPython, "-c", "import scipy.ndimage, numpy"}))
      GTEST_SKIP() << "Debian's python3 with SciPy (python3-scipy) is not installed";
  }
  // With -c, Python puts "-c" itself in sys.argv[0], so the folder is sys.argv[1] and the first of
  // args is sys.argv[2].
  bool run(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {kPython, "-c", script, dir.path().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return korvi::testing::run_program(argv);
  }
  korvi::testing::TempDir dir;
};

TEST_F(SubjectMasksOutsideCheck, dilation_and_feather_follow_scipy_distances) {
  const std::vector<std::uint8_t> mask = subject_mask();
  ASSERT_TRUE(write_bytes(dir / "mask.u8", mask));
  const char* script = R"(
import sys, numpy as np
from scipy.ndimage import distance_transform_edt
d, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
m = np.fromfile(d + '/mask.u8', np.uint8).reshape(h, w)
for r in (1, 7, 20, 50):
    grown = np.where(distance_transform_edt(m < 128) <= r + 1e-4, 255, m).astype(np.uint8)
    grown.tofile(d + '/dilate%d.u8' % r)
for r in (1, 4, 20):
    dist = distance_transform_edt(m != 0)
    f = np.clip((dist - 0.5) / r, 0, 1)
    out = np.where(m > 0, np.rint(f * m), 0).astype(np.uint8)
    out.tofile(d + '/feather%d.u8' % r)
)";
  ASSERT_TRUE(run(script, {std::to_string(kW), std::to_string(kH)}));
  for (int r : {1, 7, 20, 50}) {
    std::vector<std::uint8_t> ours(mask.size());
    std::string error;
    ASSERT_TRUE(dilate_mask(mask.data(), kW, kH, kW, r, ours.data(), kW, &error)) << error;
    // Dilation must match exactly. At radius 1 the four direct neighbours join the mask and the
    // diagonal ones, at 1.414, do not; the script's extra 1e-4 keeps rounding from dropping pixels
    // that lie right on the radius.
    EXPECT_EQ(ours, read_bytes(dir / ("dilate" + std::to_string(r) + ".u8"))) << "radius " << r;
  }
  for (int r : {1, 4, 20}) {
    std::vector<std::uint8_t> rgba(mask.size() * 4);
    // The mask goes into the colours and the alpha alike. The feather works in place on this
    // buffer, and only its alpha is compared below.
    for (std::size_t i = 0; i < mask.size(); ++i)
      for (int k = 0; k < 4; ++k) rgba[i * 4 + k] = mask[i];
    std::string error;
    ASSERT_TRUE(feather_patch_rgba(rgba.data(), kW, kH, kW * 4, r, &error)) << error;
    const std::vector<std::uint8_t> theirs = read_bytes(dir / ("feather" + std::to_string(r) + ".u8"));
    ASSERT_EQ(theirs.size(), mask.size());
    int worst = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) worst = std::max(worst, std::abs(int(rgba[i * 4 + 3]) - int(theirs[i])));
    // At radius 4 a pixel at distance 1 from the outside gets 0.5 / 4 of 255, which is 31.875 and
    // rounds to 32. At radius 1 the same pixel lands on 127.5, where the way a half is rounded
    // decides, so one level of difference is allowed.
    EXPECT_LE(worst, 1) << "radius " << r;
  }
}

TEST_F(SubjectMasksOutsideCheck, refinement_follows_opencv_guided_filter_in_the_band) {
  if (!korvi::testing::run_program({kPython, "-c", "import cv2; cv2.ximgproc.guidedFilter"}))
    GTEST_SKIP() << "OpenCV's contrib modules (python3-opencv) are not installed";
  const std::vector<std::uint8_t> mask = subject_mask();
  std::vector<std::uint8_t> guide(mask.size());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) guide[std::size_t(y) * kW + x] = picture(x, y);
  ASSERT_TRUE(write_bytes(dir / "mask.u8", mask));
  ASSERT_TRUE(write_bytes(dir / "guide.u8", guide));
  // One iteration at a radius below 8 (no subsampling); the band is the
  // box mean of radius 2r, the kept pixels the source's.
  const char* script = R"(
import sys, numpy as np, cv2
d, w, h, r = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
m = np.fromfile(d + '/mask.u8', np.uint8).reshape(h, w).astype(np.float32) / 255
g = np.fromfile(d + '/guide.u8', np.uint8).reshape(h, w).astype(np.float32) / 255
q = cv2.ximgproc.guidedFilter(g, m, r, 0.0004)
band = cv2.blur(m, (4 * r + 1, 4 * r + 1), borderType=cv2.BORDER_CONSTANT)
count = cv2.blur(np.ones_like(m), (4 * r + 1, 4 * r + 1), borderType=cv2.BORDER_CONSTANT)
band = band / count
out = np.where((band <= 1 / 512) | (band >= 511 / 512), m * 255, np.clip(np.rint(q * 255), 0, 255))
out.astype(np.uint8).tofile(d + '/refined.u8')
)";
  const int radius = 4;
  ASSERT_TRUE(run(script, {std::to_string(kW), std::to_string(kH), std::to_string(radius)}));
  const std::vector<std::uint8_t> theirs = read_bytes(dir / "refined.u8");
  ASSERT_EQ(theirs.size(), mask.size());
  // The guide is a single gray plane that g only points to, so the guide vector must live until
  // refine_mask returns.
  MaskGuide g;
  g.planes[0] = guide.data();
  g.count = 1;
  g.stride = kW;
  RefineParams params;
  params.radius = radius;
  params.iterations = 1;
  std::vector<std::uint8_t> ours(mask.size());
  std::string error;
  ASSERT_TRUE(refine_mask(g, kW, kH, mask.data(), kW, ours.data(), kW, params, &error)) << error;
  // Two box passes of radius 4 reach 8 pixels, as does the band's 17 by 17 window, so the margin
  // of 12 keeps both inside the picture. One differing pixel among those 289 is enough to put a
  // pixel in the band, as 1/289 is more than 1/512.
  int worst = 0, changed = 0;
  // OpenCV reflects at the borders where the kernels clip: compare inside.
  for (int y = 3 * radius; y < kH - 3 * radius; ++y)
    for (int x = 3 * radius; x < kW - 3 * radius; ++x) {
      const std::size_t i = std::size_t(y) * kW + x;
      worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
      // Counts where our result differs from the input mask. Without it the test would also pass
      // if both sides handed the mask back unrefined.
      changed += ours[i] != mask[i];
    }
  EXPECT_LE(worst, 1);
  EXPECT_GT(changed, 100);  // the band was really refined
}

}  // namespace
}  // namespace photodoc::fast
