// The float-plane core and the Voronoi labels against outside references:
// the guided filter (grey and colour guides) against OpenCV's contrib
// cv2.ximgproc.guidedFilter and a double-precision numpy solution, the
// pyramid steps against cv2.pyrDown and
// cv2.pyrUp, both on interiors (OpenCV reflects at the borders where these
// kernels clamp or clip), and the nearest-seed labels against
// scipy.spatial.cKDTree, except at ties.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "raster-engine/filters/guided_filter.h"
#include "raster-engine/filters/pyramid.h"
#include "raster-engine/kernels/voronoi.h"
#include "raster-engine/tests/float_test_planes.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

using testing::FloatPlane;

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kWidth = 203, kHeight = 151;

template <typename T>
bool write_raw(const std::filesystem::path& path, const std::vector<T>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
  return static_cast<bool>(out);
}

template <typename T>
std::vector<T> read_raw(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  const auto size = static_cast<std::size_t>(in.tellg());
  std::vector<T> values(size / sizeof(T));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(T)));
  return values;
}

// Rows without padding, as the script reads them.
std::vector<float> packed(const FloatPlane& p) {
  std::vector<float> out;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) out.push_back(p.at(y, x));
  return out;
}

FloatPlane channel(int salt) {
  FloatPlane p(kWidth, kHeight);
  p.fill([salt](int y, int x) {
    float v = 0.45f + 0.3f * std::sin(0.05f * x * (salt + 1) + salt) * std::cos(0.07f * y);
    if (x > 80 && x < 150 && y > 40 && y < 100) v += 0.3f - 0.1f * salt;
    return v + 0.02f * static_cast<float>((x * 31 + y * 17 + salt * 7) % 11) / 11.0f;
  });
  return p;
}

class GuidedAndPyramidOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kPython) ||
        !korvi::testing::run_program({kPython, "-c", "import cv2, numpy; cv2.ximgproc.guidedFilter"}))
      GTEST_SKIP() << "Debian's python3 with OpenCV and its contrib modules (python3-opencv) is not installed";
  }
  korvi::testing::TempDir dir;
};

// argv: folder, width, height, radius, eps. Reads r.f32, g.f32, b.f32
// (guide channels) and p.f32 (input); writes grey.f32 (guided by r) and
// colour.f32 (guided by r, g, b) from OpenCV, and exact.f32: the colour
// filter solved in double precision by numpy.
constexpr const char* kGuided = R"PY(
import sys, numpy as np, cv2
d, w, h, r, eps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
load = lambda n: np.fromfile(d + '/' + n + '.f32', dtype=np.float32).reshape(h, w)
R, G, B, P = load('r'), load('g'), load('b'), load('p')
cv2.ximgproc.guidedFilter(R, P, r, eps).astype(np.float32).tofile(d + '/grey.f32')
cv2.ximgproc.guidedFilter(np.dstack([R, G, B]), P, r, eps).astype(np.float32).tofile(d + '/colour.f32')
box = lambda a: cv2.boxFilter(a, cv2.CV_64F, (2 * r + 1, 2 * r + 1), borderType=cv2.BORDER_REFLECT)
I = [c.astype(np.float64) for c in (R, G, B)]; p = P.astype(np.float64)
mI = [box(c) for c in I]; mp = box(p)
S = np.empty((h, w, 3, 3)); c = np.empty((h, w, 3))
for i in range(3):
    for j in range(3):
        S[:, :, i, j] = box(I[i] * I[j]) - mI[i] * mI[j] + (eps if i == j else 0)
    c[:, :, i] = box(I[i] * p) - mI[i] * mp
a = np.linalg.solve(S, c[..., None])[..., 0]
b = mp - sum(a[:, :, k] * mI[k] for k in range(3))
q = sum(box(a[:, :, k]) * I[k] for k in range(3)) + box(b)
q.astype(np.float32).tofile(d + '/exact.f32')
)PY";

// OpenCV's colour road drifts from the exact solution for small eps (by
// 0.06 on average at eps 0.001 on this picture, where its grey road and
// the exact colour solution agree with these kernels): there the colour
// filter is held to the double-precision solution instead.
TEST_F(GuidedAndPyramidOutsideCheck, guided_filters_are_within_1e4_of_opencv_on_interiors) {
  FloatPlane r = channel(0), g = channel(1), b = channel(2), p = channel(3);
  for (const auto& [name, plane] : {std::pair{"r", &r}, std::pair{"g", &g}, std::pair{"b", &b}, std::pair{"p", &p}})
    ASSERT_TRUE(write_raw(dir / (std::string(name) + ".f32"), packed(*plane)));
  struct Case {
    int radius;
    double eps;
    const char* colour_reference;
  } cases[] = {{4, 0.01, "colour.f32"}, {8, 0.01, "colour.f32"}, {8, 0.001, "exact.f32"}, {3, 0.0005, "exact.f32"}};
  for (const Case& c : cases) {
    std::string why;
    ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", kGuided, dir.path().string(), std::to_string(kWidth),
                                             std::to_string(kHeight), std::to_string(c.radius), std::to_string(c.eps)},
                                            {}, &why))
        << why;
    FloatPlane grey(kWidth, kHeight), colour(kWidth, kHeight);
    ASSERT_TRUE(guided_filter(r.view(), p.view(), {c.radius, c.eps, 1, 0}, grey.view(), nullptr));
    const ConstPlaneF guides[3] = {r.view(), g.view(), b.view()};
    ASSERT_TRUE(guided_filter_color(guides, p.view(), {c.radius, c.eps, 1, 0}, colour.view(), nullptr));
    for (const auto& [file, ours] : {std::pair{"grey.f32", &grey}, std::pair{c.colour_reference, &colour}}) {
      const std::vector<float> theirs = read_raw<float>(dir / file);
      ASSERT_EQ(theirs.size(), static_cast<std::size_t>(kWidth * kHeight));
      double worst = 0;
      for (int y = 2 * c.radius; y < kHeight - 2 * c.radius; ++y)
        for (int x = 2 * c.radius; x < kWidth - 2 * c.radius; ++x)
          worst = std::max(worst, std::abs(static_cast<double>(ours->at(y, x)) - theirs[static_cast<std::size_t>(y * kWidth + x)]));
      EXPECT_LE(worst, 1e-4) << file << " radius " << c.radius << " eps " << c.eps;
    }
  }
}

// argv: folder, width, height. Reads p.f32; writes down.f32 (pyrDown) and
// up.f32 (pyrUp of that to twice its size).
constexpr const char* kPyramid = R"PY(
import sys, numpy as np, cv2
d, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
P = np.fromfile(d + '/p.f32', dtype=np.float32).reshape(h, w)
D = cv2.pyrDown(P)
D.tofile(d + '/down.f32')
cv2.pyrUp(D, dstsize=(2 * D.shape[1], 2 * D.shape[0])).tofile(d + '/up.f32')
)PY";

TEST_F(GuidedAndPyramidOutsideCheck, pyramid_steps_match_opencv_on_interiors) {
  FloatPlane p = channel(4);
  ASSERT_TRUE(write_raw(dir / "p.f32", packed(p)));
  ASSERT_TRUE(korvi::testing::run_program(
      {kPython, "-c", kPyramid, dir.path().string(), std::to_string(kWidth), std::to_string(kHeight)}));
  const int dw = (kWidth + 1) / 2, dh = (kHeight + 1) / 2;
  const std::vector<float> their_down = read_raw<float>(dir / "down.f32"), their_up = read_raw<float>(dir / "up.f32");
  ASSERT_EQ(their_down.size(), static_cast<std::size_t>(dw * dh));
  // Each step from the same input: the expansion starts from OpenCV's
  // reduction, whose border rows differ from ours.
  FloatPlane down(dw, dh), reduced(dw, dh), up(2 * dw, 2 * dh);
  reduced.fill([&](int y, int x) { return their_down[static_cast<std::size_t>(y * dw + x)]; });
  ASSERT_TRUE(pyramid_down(p.view(), down.view(), 0, nullptr));
  ASSERT_TRUE(pyramid_up(reduced.view(), up.view(), 0, nullptr));
  ASSERT_EQ(their_up.size(), static_cast<std::size_t>(4 * dw * dh));
  double worst_down = 0, worst_up = 0;
  for (int y = 2; y < dh - 2; ++y)
    for (int x = 2; x < dw - 2; ++x)
      worst_down = std::max(worst_down, std::abs(static_cast<double>(down.at(y, x)) - their_down[static_cast<std::size_t>(y * dw + x)]));
  for (int y = 2; y < 2 * dh - 2; ++y)
    for (int x = 2; x < 2 * dw - 2; ++x)
      worst_up = std::max(worst_up, std::abs(static_cast<double>(up.at(y, x)) - their_up[static_cast<std::size_t>(y * 2 * dw + x)]));
  EXPECT_LE(worst_down, 1e-6);
  EXPECT_LE(worst_up, 1e-6);
}

// argv: folder, width, height. Reads seeds.f32 (x, y pairs); writes
// labels.i32 (the nearest seed by cKDTree) and ties.u8 (1 where the two
// nearest seeds are equally far).
constexpr const char* kVoronoi = R"PY(
import sys, numpy as np
from scipy.spatial import cKDTree
d, w, h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
S = np.fromfile(d + '/seeds.f32', dtype=np.float32).reshape(-1, 2).astype(np.float64)
ys, xs = np.mgrid[0:h, 0:w]
pts = np.stack([xs.ravel(), ys.ravel()], axis=1).astype(np.float64)
_, idx = cKDTree(S).query(pts, k=2)
d0 = ((pts - S[idx[:, 0]]) ** 2).sum(axis=1); d1 = ((pts - S[idx[:, 1]]) ** 2).sum(axis=1)
idx[:, 0].astype(np.int32).tofile(d + '/labels.i32')
(d0 == d1).astype(np.uint8).tofile(d + '/ties.u8')
)PY";

TEST(VoronoiOutsideCheck, labels_equal_the_kd_tree_nearest_seed_except_at_ties) {
  if (!std::filesystem::exists(kPython) ||
      !korvi::testing::run_program({kPython, "-c", "import numpy, scipy.spatial"}))
    GTEST_SKIP() << "Debian's python3 with SciPy (python3-scipy) is not installed";
  korvi::testing::TempDir dir;
  const int w = 320, h = 240;
  std::vector<VoronoiSeed> seeds;
  std::vector<float> xy;
  std::uint32_t v = 2024;
  auto next = [&v](int range) {
    v = v * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int>(v >> 8) % (range * 16)) / 16.0f;
  };
  for (int i = 0; i < 500; ++i) {
    const float x = next(w + 40) - 20, y = next(h + 40) - 20;  // some lie outside the grid
    seeds.push_back({x, y, 0});
    xy.push_back(x);
    xy.push_back(y);
  }
  ASSERT_TRUE(write_raw(dir / "seeds.f32", xy));
  ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", kVoronoi, dir.path().string(), std::to_string(w), std::to_string(h)}));
  std::vector<std::int32_t> labels(static_cast<std::size_t>(w * h));
  ASSERT_TRUE(voronoi_labels(w, h, seeds.data(), seeds.size(), labels.data(), nullptr, nullptr));
  const std::vector<std::int32_t> theirs = read_raw<std::int32_t>(dir / "labels.i32");
  const std::vector<std::uint8_t> ties = read_raw<std::uint8_t>(dir / "ties.u8");
  ASSERT_EQ(theirs.size(), labels.size());
  std::size_t compared = 0, differ = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (ties[i]) continue;
    ++compared;
    differ += labels[i] != theirs[i];
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_GT(compared, labels.size() * 9 / 10);
}

}  // namespace
}  // namespace photodoc::fast
