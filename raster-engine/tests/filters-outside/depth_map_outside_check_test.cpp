// The depth pipeline against numpy and OpenCV: without refinement the plane
// is numpy's percentile clamp scaled by cv2.resize (bilinear, pixel
// centres); refined, it is cv2.ximgproc.guidedFilter over that plane with
// the picture's luma as guide. Without Debian's python3 with numpy and cv2
// (ximgproc for the refined check) the checks are skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/numbers.h"
#include "raster-engine/filters/depth_map.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::depth {
namespace {

// Holds the depth pipeline to outside references on a small computed scene. theirs() writes the
// scene as raw floats into a temporary folder, runs the embedded Python script over it and reads
// the resulting plane back, while the test hands the same scene to depth_pipeline. Both planes are
// then turned into bytes with to_plane8 and judged by their worst pixel. Each test asks have() for
// its modules first, so that a missing one skips the test instead of failing it.
constexpr const char* kPython = "/usr/bin/python3";
// The picture is four times the map in both directions, 24 to 96 and 32 to 128. The disc in
// scene_guide() is placed by that factor, so new sizes mean moving it too.
constexpr int kMapRows = 24, kMapCols = 32, kRows = 96, kCols = 128;

// The text is pasted after "import ", so a caller can go on with a statement: "cv2;
// cv2.ximgproc.guidedFilter" also fails where cv2 loads but lacks that attribute.
bool have(const char* modules) {
  return korvi::testing::run_program({kPython, "-c", std::string("import ") + modules});
}

bool write_floats(const std::filesystem::path& path, const std::vector<float>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
  return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty vector, which the size check in the tests catches
// before a pixel is indexed.
std::vector<float> read_floats(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<float> values(raw.size() / sizeof(float));
  std::memcpy(values.data(), raw.data(), values.size() * sizeof(float));
  return values;
}

// A metric depth map: a near disc before a receding floor, a few holes.
DepthMapData scene_depth() {
  DepthMapData m;
  m.rows = kMapRows;
  m.cols = kMapCols;
  m.isDisparity = false;
  for (int y = 0; y < kMapRows; ++y)
    for (int x = 0; x < kMapCols; ++x) {
      float v = 4.0f - 0.1f * static_cast<float>(y) + 0.01f * static_cast<float>(x * x % 7);
      // Inside the disc x runs from 9 to 19, so its depth lies between 1.38 and 1.58, nearer than
      // the floor, which comes down to 1.7 at the last row.
      if (std::hypot(y - 12.0, x - 14.0) < 6) v = 1.2f + 0.02f * static_cast<float>(x);
      // Set last, so that a hole overrides floor and disc alike; the corner (0, 0) is one.
      if ((x * 31 + y * 17) % 97 == 0) v = std::numeric_limits<float>::quiet_NaN();
      m.samples.push_back(v);
    }
  return m;
}

// The picture's luma: the disc a little larger than in the map, an edge and grain.
std::vector<float> scene_guide() {
  std::vector<float> g;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      double v = 0.3 + 0.002 * y + ((x * 13 + y * 7) % 5) * 0.004;
      // By pixel centres the map's disc centre lands on row (12 + 0.5) * 4 - 0.5 = 49.5 and column
      // 57.5, and its radius of 6 becomes 24. With 25 here the guide's edge runs just outside the
      // depth's.
      if (std::hypot(y - 49.0, x - 57.0) < 25) v = 0.8;
      g.push_back(static_cast<float>(v));
    }
  return g;
}

// The depths are metric, so the scaled value is inverted: lo becomes 1 and hi becomes 0. Holes are
// zeroed only after that, because a zero set earlier would come out as 1, the nearest value. Under
// -c sys.argv[0] is "-c" itself, so the paths start at argv[1], in the order theirs() passes them.
const char* kScript = R"(
import sys, cv2, numpy as np
m = np.fromfile(sys.argv[1], '<f4').reshape(int(sys.argv[4]), int(sys.argv[5]))
lo, hi = np.percentile(m[np.isfinite(m)], [float(sys.argv[6]), float(sys.argv[7])])
t = np.clip((m.astype(np.float64) - lo) / (hi - lo), 0, 1)
t = 1 - t
t[~np.isfinite(m)] = 0
rows, cols = int(sys.argv[8]), int(sys.argv[9])
up = cv2.resize(t.astype(np.float32), (cols, rows), interpolation=cv2.INTER_LINEAR)
if sys.argv[3] == '-':
    out = np.clip(up, 0, 1)
else:
    g = np.fromfile(sys.argv[3], '<f4').reshape(rows, cols)
    out = np.clip(cv2.ximgproc.guidedFilter(g, up, int(sys.argv[10]), float(sys.argv[11]), -1), 0, 1)
out.astype('<f4').tofile(sys.argv[2])
)";

std::vector<float> theirs(const korvi::testing::TempDir& dir, bool refined, int radius) {
  // EXPECT and not ASSERT, which gtest allows only in functions returning void. A failed step is
  // recorded and the run goes on.
  EXPECT_TRUE(write_floats(dir / "map.f32", scene_depth().samples));
  EXPECT_TRUE(write_floats(dir / "guide.f32", scene_guide()));
  const std::string guide = refined ? (dir / "guide.f32").string() : "-";
  // The tests leave the clamp and the filter's strength at the PipelineOptions defaults, so the
  // percentiles 1 and 99 and the 0.001 here have to agree with those.
  EXPECT_TRUE(korvi::testing::run_program(
      {kPython, "-c", kScript, (dir / "map.f32").string(), (dir / "out.f32").string(), guide,
       std::to_string(kMapRows), std::to_string(kMapCols), "1", "99", std::to_string(kRows),
       std::to_string(kCols), std::to_string(radius), platform::format_shortest(0.001)}));
  return read_floats(dir / "out.f32");
}

TEST(DepthMapOutsideCheck, without_refinement_the_plane_is_numpys_percentile_clamp_scaled_by_cv2_resize) {
  if (!have("numpy, cv2")) GTEST_SKIP() << "python3-numpy and python3-opencv are not installed";
  korvi::testing::TempDir dir;
  // Without a guide the script gets "-" in its place and does not read the radius, so 0 is only a
  // filler.
  const std::vector<float> reference = theirs(dir, false, 0);
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kRows * kCols)) << "numpy wrote no plane of the size";
  DepthMapData map = scene_depth();
  std::vector<float> ours;
  std::string error;
  ASSERT_TRUE(depth_pipeline(map, kRows, kCols, nullptr, PipelineOptions{}, ours, &error)) << error;
  Plane8 ours8, theirs8;
  ASSERT_TRUE(to_plane8(ours.data(), kRows, kCols, ours8));
  ASSERT_TRUE(to_plane8(reference.data(), kRows, kCols, theirs8));
  double worst = 0;
  int worst_byte = 0;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kCols + x;
      worst = std::max(worst, static_cast<double>(std::abs(ours[i] - reference[i])));
      worst_byte = std::max(worst_byte, std::abs(ours8.row(y)[x] - theirs8.row(y)[x]));
    }
  EXPECT_LE(worst, 1e-5);
  // One level is allowed although the floats agree to 1e-5, since even so small a difference can
  // tip a value over a rounding border.
  EXPECT_LE(worst_byte, 1);
}

TEST(DepthMapOutsideCheck, refined_the_plane_is_within_two_levels_of_ximgproc_guided_filter) {
  if (!have("numpy, cv2")) GTEST_SKIP() << "python3-numpy and python3-opencv are not installed";
  if (!have("cv2; cv2.ximgproc.guidedFilter")) GTEST_SKIP() << "OpenCV's contrib module (ximgproc) is not installed";
  korvi::testing::TempDir dir;
  // The options below name no radius, so cv2 is given the one this function derives from the same
  // four sizes.
  const int radius = default_upsample_radius(kMapRows, kMapCols, kRows, kCols);
  const std::vector<float> reference = theirs(dir, true, radius);
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kRows * kCols)) << "cv2 wrote no plane of the size";
  DepthMapData map = scene_depth();
  const std::vector<float> guide = scene_guide();
  const fast::ConstPlaneF g(guide.data(), kCols, kRows, kCols);
  PipelineOptions options;
  options.refineEdges = true;
  std::vector<float> ours;
  std::string error;
  ASSERT_TRUE(depth_pipeline(map, kRows, kCols, &g, options, ours, &error)) << error;
  Plane8 ours8, theirs8;
  ASSERT_TRUE(to_plane8(ours.data(), kRows, kCols, ours8));
  ASSERT_TRUE(to_plane8(reference.data(), kRows, kCols, theirs8));
  // The peers extend the borders their own way: compare where the boxes stay inside.
  const int margin = 2 * radius + 1;
  int worst_byte = 0;
  for (int y = margin; y < kRows - margin; ++y)
    for (int x = margin; x < kCols - margin; ++x)
      worst_byte = std::max(worst_byte, std::abs(ours8.row(y)[x] - theirs8.row(y)[x]));
  EXPECT_LE(worst_byte, 2);
}

}  // namespace
}  // namespace photodoc::depth
