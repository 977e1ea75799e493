// The magic wand, min/max morphology and the distance transform against
// OpenCV on the same planes: cv2.floodFill (4-connected, fixed range),
// cv2.dilate / cv2.erode with the same octagon footprint and replicated
// borders, and cv2.distanceTransform (L2, precise mask). Without Debian's
// python3 with cv2 the checks are skipped.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster-engine/kernels/alternating_min_max.h"
#include "raster-engine/kernels/distance_transform.h"
#include "raster-engine/kernels/magic_wand.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
// Unequal sides, so that swapped rows and columns would show up.
constexpr int kRows = 150, kCols = 210;

bool have_cv2() {
  // Importing numpy as well covers the scripts below that use it directly; a failed import makes
  // the tests skip rather than fail.
  return korvi::testing::run_program({kPython, "-c", "import cv2, numpy"});
}

// Smooth hills with plateaus, so fills meet both gentle and sharp edges.
std::vector<std::uint8_t> hills() {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kRows) * kCols);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      // The sum stays within 128 ± 100, and rounding to multiples of 8 makes the plateaus: 131 / 8
      // = 16.4 becomes 16, stored as 128. The clamp therefore does not alter values here.
      const double v = 128 + 60 * std::sin(x / 13.0) * std::cos(y / 9.0) + 40 * std::sin((x + 2 * y) / 31.0);
      out[static_cast<std::size_t>(y) * kCols + x] = static_cast<std::uint8_t>(std::clamp(std::lround(v / 8) * 8, 0L, 255L));
    }
  return out;
}

Plane8 plane_of(const std::vector<std::uint8_t>& pixels) {
  Plane8 plane = Plane8::allocate(kRows, kCols, 0);
  // Copied row by row because the plane has its own stride, which need not equal the packed width
  // of the vector.
  for (int y = 0; y < kRows; ++y) std::memcpy(plane.row(y), pixels.data() + static_cast<std::size_t>(y) * kCols, kCols);
  return plane;
}

std::vector<char> read_bytes(const std::filesystem::path& path) {
  // Binary mode and stream buffer iterators keep the bytes as they are; formatted reading would
  // drop those that look like white space. A file that cannot be opened yields an empty vector,
  // which the caller's size check catches.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MagicWandOutsideCheck, the_aliased_wand_equals_cv2_flood_fill_with_a_fixed_range) {
  if (!have_cv2()) GTEST_SKIP() << "python3-opencv is not installed";
  korvi::testing::TempDir dir;
  const std::vector<std::uint8_t> pixels = hills();
  ASSERT_TRUE(testing::write_pnm(dir / "in.pgm", {kCols, kRows, 1, pixels}));
  Plane8 plane = plane_of(pixels);
  WandSource grey;
  // The source holds pointers into the plane rather than pixels of its own, so the plane must
  // outlive both wand sources.
  grey.planes = {plane.data, nullptr, nullptr};
  grey.strides = {plane.stride, 0, 0};
  grey.count = 1;
  grey.width = kCols;
  grey.height = kRows;
  // The same grey as three equal planes selects the same pixels.
  WandSource rgb = grey;
  rgb.planes = {plane.data, plane.data, plane.data};
  rgb.strides = {plane.stride, plane.stride, plane.stride};
  rgb.count = 3;
  // OpenCV wants a mask one pixel larger on each side, and the slice cuts that frame off again.
  // The fixed range compares pixels with the seed, not with their neighbours, so a gentle slope
  // cannot creep beyond the tolerance. The value 255 in the upper flag bits makes the reference 0
  // or 255, directly comparable with the wand's mask.
  const char* script = R"(
import sys, cv2, numpy as np
img = cv2.imread(sys.argv[1], cv2.IMREAD_UNCHANGED)
x, y, tol = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
mask = np.zeros((img.shape[0] + 2, img.shape[1] + 2), np.uint8)
cv2.floodFill(img, mask, (x, y), 0, tol, tol, 4 | cv2.FLOODFILL_FIXED_RANGE | cv2.FLOODFILL_MASK_ONLY | (255 << 8))
cv2.imwrite(sys.argv[2], mask[1:-1, 1:-1])
)";
  struct Seed {
    int row, col, tolerance;
  };
  // Levels lie 8 apart, so tolerance 0 stays on one plateau, 16 reaches two steps either way and
  // 60 reaches seven, since 56 fits and 64 does not. The last seed sits in the top right corner,
  // where the fill has neighbours on two sides only.
  const Seed seeds[] = {{75, 100, 0}, {10, 20, 16}, {140, 200, 32}, {0, kCols - 1, 60}};
  for (const Seed& seed : seeds) {
    const auto out = dir / "flood.pgm";
    // Seeds are stored row first, but OpenCV points are (x, y), so the column is passed before the
    // row.
    ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", script, (dir / "in.pgm").string(), out.string(),
                                             std::to_string(seed.col), std::to_string(seed.row),
                                             std::to_string(seed.tolerance)}));
    const testing::PnmImage reference = testing::read_pnm(out);
    ASSERT_EQ(reference.pixels.size(), pixels.size());
    for (const WandSource* source : {&grey, &rgb}) {
      WandRange range;
      // A half-open rectangle of one pixel: the range is then that pixel's own value, and the same
      // rectangle serves as the starting point of the selection.
      const IRect at{seed.row, seed.col, seed.row + 1, seed.col + 1};
      ASSERT_TRUE(wand_range(*source, nullptr, 0, at, 0, range));
      Plane8 mask;
      IRect bounds;
      ASSERT_TRUE(wand_select(*source, range, {seed.tolerance, false, true}, nullptr, 0, at, mask, bounds, nullptr));
      // Counting mismatches instead of stopping at the first shows whether a failure is a stray
      // pixel or a whole region.
      int differing = 0;
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x)
          differing += mask.row(y)[x] != reference.pixels[static_cast<std::size_t>(y) * kCols + x];
      EXPECT_EQ(differing, 0) << seed.row << "," << seed.col << " planes " << source->count;
    }
  }
}

TEST(MinMaxOutsideCheck, dilation_and_erosion_equal_cv2_with_the_octagon_footprint) {
  if (!have_cv2()) GTEST_SKIP() << "python3-opencv is not installed";
  korvi::testing::TempDir dir;
  const std::vector<std::uint8_t> pixels = hills();
  ASSERT_TRUE(testing::write_pnm(dir / "in.pgm", {kCols, kRows, 1, pixels}));
  // The footprint built from its parts: square of half-side h, both
  // diagonals of half-length d, and the cross when bit 1 of r is set.
  const char* script = R"(
import sys, cv2, numpy as np
img = cv2.imread(sys.argv[1], cv2.IMREAD_UNCHANGED)
r = int(sys.argv[3]); h = (r + 1) // 2; d = r // 4 if r >= 4 else 0
n = 2 * r + 1
fp = np.zeros((n, n), np.uint8); fp[r, r] = 1
parts = [np.ones((2 * h + 1, 2 * h + 1), np.uint8)]
if d: parts += [np.eye(2 * d + 1, dtype=np.uint8), np.fliplr(np.eye(2 * d + 1, dtype=np.uint8)).copy()]
if r & 2: parts.append(cv2.getStructuringElement(cv2.MORPH_CROSS, (3, 3)))
for k in parts: fp = cv2.dilate(fp, k, borderType=cv2.BORDER_CONSTANT, borderValue=0)
op = cv2.dilate if sys.argv[4] == 'max' else cv2.erode
cv2.imwrite(sys.argv[2], op(img, fp, borderType=cv2.BORDER_REPLICATE))
)";
  const Plane8 plane = plane_of(pixels);
  // Dilating by several parts adds their reaches, and these radii go through the combinations: 1
  // uses the square alone, 2 and 3 add the cross, 4 adds the diagonals, 7 and 11 use all of them.
  // For 7, h = 4 and d = 1, so the reach is 4 + 1 + 1 for the square and two diagonals, plus 1 for
  // the cross.
  for (int radius : {1, 2, 3, 4, 7, 11})
    for (bool maximum : {true, false}) {
      const auto out = dir / "morph.pgm";
      ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", script, (dir / "in.pgm").string(), out.string(),
                                               std::to_string(radius), maximum ? "max" : "min"}));
      const testing::PnmImage reference = testing::read_pnm(out);
      ASSERT_EQ(reference.pixels.size(), pixels.size());
      Plane8 dst;
      // Maximum and minimum share the footprint, which is symmetric, so dilation needs no mirrored
      // copy of it.
      ASSERT_TRUE(alternating_min_max(plane, radius, maximum, dst, nullptr));
      int differing = 0;
      for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kCols; ++x)
          differing += dst.row(y)[x] != reference.pixels[static_cast<std::size_t>(y) * kCols + x];
      EXPECT_EQ(differing, 0) << radius << (maximum ? " max" : " min");
    }
}

TEST(DistanceTransformOutsideCheck, distances_equal_cv2_precise_l2) {
  if (!have_cv2()) GTEST_SKIP() << "python3-opencv is not installed";
  korvi::testing::TempDir dir;
  // A shape of hills above 150; distances are measured to the pixels below.
  std::vector<std::uint8_t> pixels = hills();
  // Samples are multiples of 8, so the cut falls between 144 and 152. Zero becomes the background
  // that OpenCV measures distances to.
  for (auto& v : pixels) v = v > 150 ? 255 : 0;
  ASSERT_TRUE(testing::write_pnm(dir / "in.pgm", {kCols, kRows, 1, pixels}));
  // Distances are fractional, so they travel as raw little-endian 32-bit floats rather than
  // through an 8-bit image, which would round them.
  const char* script = R"(
import sys, cv2
img = cv2.imread(sys.argv[1], cv2.IMREAD_UNCHANGED)
cv2.distanceTransform(img, cv2.DIST_L2, cv2.DIST_MASK_PRECISE).astype('<f4').tofile(sys.argv[2])
)";
  const auto out = dir / "distance.f32";
  ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", script, (dir / "in.pgm").string(), out.string()}));
  const std::vector<char> bytes = read_bytes(out);
  // The size has to match before the copy below, which would otherwise read past a short file or
  // write past the vector.
  ASSERT_EQ(bytes.size(), pixels.size() * sizeof(float));
  std::vector<float> reference(pixels.size());
  // Copying the bytes gives properly aligned floats. It relies on the host storing floats in the
  // file's byte order.
  std::memcpy(reference.data(), bytes.data(), bytes.size());
  std::vector<float> distances(pixels.size());
  // With samples of 0 and 255 only, the threshold of 128 splits the plane into the same two sets
  // that OpenCV sees.
  ASSERT_TRUE(distance_transform_rows(pixels.data(), kCols, kRows, kCols, 128, true, distances.data(), nullptr));
  double worst = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i) worst = std::max(worst, std::fabs(static_cast<double>(distances[i] - reference[i])));
  // Distances such as the square root of 2 have no exact float form, so the two results are
  // compared with a small tolerance instead of for equality.
  EXPECT_LT(worst, 1e-3);
}

}  // namespace
}  // namespace photodoc::fast
