// Trap against OpenCV: on cyan, magenta and yellow, wherever black is below
// 128, the result equals cv2.erode with a (2w + 1)² rectangle.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "raster-engine/geometry/trap.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

using photodoc::testing::PnmImage;

// Runs the trap kernel on three seeded random ink plates under a generated black plate, then has a
// Python script compute the same result from files of the same samples. The kernel works in memory
// on copies, while the script reads the untouched plates as PGM, so neither side sees the other's
// output. Each plate must match exactly, both where black selects the eroded value and where the
// plate passes through.
constexpr const char* kPython = "/usr/bin/python3";

// argv: input plate, black, output, width.
constexpr const char* kErode = R"PY(
import sys, cv2, numpy as np
plate = cv2.imread(sys.argv[1], cv2.IMREAD_UNCHANGED)
black = cv2.imread(sys.argv[2], cv2.IMREAD_UNCHANGED)
w = int(sys.argv[4])
eroded = cv2.erode(plate, np.ones((2 * w + 1, 2 * w + 1), np.uint8))
cv2.imwrite(sys.argv[3], np.where(black < 128, eroded, plate))
)PY";

TEST(TrapOutsideCheck, equals_opencv_erode_under_heavy_black) {
  if (!std::filesystem::exists(kPython)) GTEST_SKIP() << "Debian's python3 with OpenCV is not installed";
  const int rows = 140, cols = 210;
  std::mt19937 rng(5);
  std::vector<std::vector<std::uint8_t>> ink(3, std::vector<std::uint8_t>(rows * cols));
  for (auto& plate : ink)
    for (auto& v : plate) v = static_cast<std::uint8_t>(rng() % 5 == 0 ? rng() : 255);
  std::vector<std::uint8_t> black(rows * cols);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x)
      black[static_cast<std::size_t>(y * cols + x)] =
          static_cast<std::uint8_t>((x - 100) * (x - 100) + (y - 70) * (y - 70) < 2500 ? rng() % 128 : 128 + rng() % 128);
  korvi::testing::TempDir dir;
  ASSERT_TRUE(photodoc::testing::write_pnm(dir / "k.pgm", PnmImage{cols, rows, 1, black}));
  for (int width : {1, 10}) {
    // The kernel writes through the views into these buffers, so each width starts from a fresh
    // copy and ink stays intact as the script's input.
    auto plates = ink;
    fast::GeoPlane<std::uint8_t> views[3];
    for (int p = 0; p < 3; ++p) views[p] = {plates[p].data(), cols, rows, cols};
    ASSERT_TRUE(fast::trap_cmy_under_black_u8(views, {black.data(), cols, rows, cols}, width, nullptr));
    for (int p = 0; p < 3; ++p) {
      const auto in = dir / ("p" + std::to_string(p) + ".pgm"), out = dir / "out.pgm";
      // The output name is reused for each plate and width; removing it keeps an earlier result
      // from being compared if the script writes nothing.
      std::filesystem::remove(out);
      ASSERT_TRUE(photodoc::testing::write_pnm(in, PnmImage{cols, rows, 1, ink[p]}));
      ASSERT_TRUE(korvi::testing::run_program(
          {kPython, "-c", kErode, in.string(), (dir / "k.pgm").string(), out.string(), std::to_string(width)}))
          << "OpenCV failed (python3-opencv missing?)";
      EXPECT_EQ(plates[p], photodoc::testing::read_pnm(out).pixels) << "width " << width << " plate " << p;
    }
  }
}

}  // namespace
}  // namespace photodoc
