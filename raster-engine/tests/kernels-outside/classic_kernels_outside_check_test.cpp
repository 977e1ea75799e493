// Median, Dust & Scratches, Maximum, Minimum, Mosaic and Offset against
// outside references on the same picture: libvips' rank filter, ImageMagick's
// -statistic, -roll and libvips' wrap, and through Debian's python3 OpenCV's
// dilate and erode, scikit-image's disc median and octagon, and numpy's
// block means. Windows that cross the plane's edge are compared only where
// the references clip as we do; elsewhere the interiors are compared.
// A missing tool skips its check with the reason.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster-engine/kernels/min_max_filter.h"
#include "raster-engine/kernels/mosaic.h"
#include "raster-engine/kernels/offset.h"
#include "raster-engine/kernels/rank_filter.h"
#include "raster-engine/tests/kernel_test_planes.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

using testing::Plane16T;
using testing::Plane8T;
using testing::TestPlane;

// Each check runs one of our kernels in this process and an outside program on the same samples,
// then compares the two results sample by sample. The fixture writes the picture to a temporary
// folder as headerless raw files, so the programs have to be told its size. The vips and Python
// helpers of the fixture run their programs and hand back sample vectors, while the ImageMagick
// checks run convert themselves and read its raw output. Everything ends in same_interior, whose
// margin leaves out the rim where two references may treat the plane's edge differently.
constexpr const char* kPython = "/usr/bin/python3";
// Neither side is a multiple of the mosaic cells 7, 16 and 64, so those grids end in cut cells: 90
// = 12 * 7 + 6 and 110 = 15 * 7 + 5.
constexpr int kRows = 90, kCols = 110;

// Gradients, a bright block, thin lines and grain: medians and extremes
// that differ from sample to sample.
Plane8T test_picture() {
  Plane8T p(kRows, kCols);
  p.fill([](int y, int x) {
    // The grain keeps the block within 230..249, so its samples stay below the 255 of the thin
    // lines.
    if (y >= 20 && y < 45 && x >= 30 && x < 70) return static_cast<std::uint8_t>(230 + testing::busy_sample(y, x) % 20);
    // The lines stand at columns 3, 20, 37, 54, 71, 88 and 105. The block is tested first, so
    // columns 37 and 54 are interrupted in rows 20..44.
    if (x % 17 == 3) return std::uint8_t{255};
    // The largest value is (109 * 2 + 89) / 2 + 39 = 192, so the gradient fits a byte without
    // wrapping.
    return static_cast<std::uint8_t>((x * 2 + y) / 2 + testing::busy_sample(y, x, 7) % 40);
  });
  return p;
}

// The 8-bit picture becomes the high byte and separate grain the low byte, so samples that tie at
// 8 bits can still be ordered at 16. The largest possible value, 255 * 256 + 255 = 65535, just
// fits.
Plane16T test_picture16() {
  const Plane8T high = test_picture();
  Plane16T p(kRows, kCols);
  p.fill([&](int y, int x) { return static_cast<std::uint16_t>(high.at(y, x) * 256 + testing::busy_sample(x, y, 3)); });
  return p;
}

// Samples go out in the machine's own byte order with no header, so a reader must already know
// width, height and depth. A file that can't be opened gives false.
template <typename Sample>
bool write_raw(const std::filesystem::path& path, const std::vector<Sample>& samples) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(Sample)));
  return static_cast<bool>(out);
}

// A file that can't be opened gives an empty vector, which same_interior then reports as a
// difference in size. Bytes that don't fill a whole sample are dropped: 5 bytes read as 16-bit
// samples give 2.
template <typename Sample>
std::vector<Sample> read_raw(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Sample> out(bytes.size() / sizeof(Sample));
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(out.size() * sizeof(Sample)),
            reinterpret_cast<char*>(out.data()));
  return out;
}

// Equal in every sample at least `margin` from each edge of the plane;
// otherwise how many differ and the first of them.
template <typename Sample>
::testing::AssertionResult same_interior(const std::vector<Sample>& ours, const std::vector<Sample>& theirs,
                                         int margin) {
  // Sizes are compared first because the loop indexes both vectors with the same position. It also
  // catches the empty result of a program that wrote no file.
  if (ours.size() != theirs.size())
    return ::testing::AssertionFailure() << "sizes " << ours.size() << " and " << theirs.size();
  int count = 0;
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  // With the window's radius as margin, the compared windows lie wholly inside the plane. The
  // margin must stay below kRows / 2 = 45, or there is nothing left to compare; the largest used
  // here is 12.
  for (int y = margin; y < kRows - margin; ++y)
    for (int x = margin; x < kCols - margin; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kCols + x);
      // The counter is raised only where the samples differ, and its old value 0 picks out the
      // first difference for the message. The unary plus turns a byte into an int, so it prints as
      // a number and not as a character.
      if (ours[i] != theirs[i] && count++ == 0)
        failure << "first at " << y << "," << x << ": ours " << +ours[i] << ", theirs " << +theirs[i];
    }
  if (count == 0) return ::testing::AssertionSuccess();
  return failure << "; " << count << " samples differ";
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and
// freshly written inputs. Within one test the fixed output names, such as im.raw and py0.raw, are
// overwritten from one radius to the next, so a result has to be read before the next run.
class ClassicKernelsOutsideCheck : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so no program is started on an input
  // that could not be written.
  void SetUp() override {
    picture = test_picture();
    picture16 = test_picture16();
    ASSERT_TRUE(write_raw(dir / "in8.raw", picture.pixels()));
    ASSERT_TRUE(write_raw(dir / "in16.raw", picture16.pixels()));
  }

  static bool has_vips() { return korvi::testing::program_on_path("vips"); }
  // The modules are given as in an import statement, separated by commas. One that is missing
  // fails the whole import, and the check is then skipped.
  static bool has_python(const char* modules) {
    return std::filesystem::exists(kPython) &&
           korvi::testing::run_program({kPython, "-c", std::string("import ") + modules});
  }

  std::string path(const std::string& name) const { return (dir / name).string(); }

  // `vips rank` of the 8-bit (16-bit) picture with a size x size window,
  // the index-th smallest sample. libvips 8.14 ranks bytes through a
  // rolling histogram that drops a column for windows above 3 x 3 (fixed in
  // 8.17), so bytes are ranked as 16-bit samples, through its sorting road.
  template <typename Sample>
  std::vector<Sample> vips_rank(int size, int index) const {
    const bool deep = sizeof(Sample) == 2;
    const std::string in = deep ? "in16" : "in8";
    // Depth, size and index are part of the name, so results of different calls in one test lie
    // side by side.
    const std::string name = in + "_rank_" + std::to_string(size) + "_" + std::to_string(index);
    std::vector<std::string> load = {
        "vips", "rawload", path(in + ".raw"), path(in + ".v"), std::to_string(kCols), std::to_string(kRows), "1"};
    // rawload takes samples as bytes unless told otherwise, so only the 16-bit file needs its
    // format named.
    if (deep) load.insert(load.end(), {"--format", "ushort"});
    EXPECT_TRUE(korvi::testing::run_program(load));
    // Widening keeps both the values and their order, so the ranked sample is the one the bytes
    // would give.
    if (!deep) {
      EXPECT_TRUE(korvi::testing::run_program({"vips", "cast", path(in + ".v"), path("wide.v"), "ushort"}));
    }
    // The index counts from 0 in ascending order: for a 3 x 3 window 0 is the minimum, 4 the
    // median and 8 the maximum.
    EXPECT_TRUE(korvi::testing::run_program({"vips", "rank", path(deep ? in + ".v" : "wide.v"), path(name + ".v"),
                                             std::to_string(size), std::to_string(size), std::to_string(index)}));
    // The ranked samples came from bytes, so they fit a byte again, and the raw file has one byte
    // per sample as read_raw expects.
    if (!deep) {
      EXPECT_TRUE(korvi::testing::run_program({"vips", "cast", path(name + ".v"), path(name + "8.v"), "uchar"}));
    }
    EXPECT_TRUE(
        korvi::testing::run_program({"vips", "rawsave", path(deep ? name + ".v" : name + "8.v"), path(name + ".raw")}));
    return read_raw<Sample>(dir / (name + ".raw"));
  }

  // Runs the numpy program `body` with `a` the 8-bit picture (rows x cols,
  // uint8); it leaves its results as a list `outs` of uint8 arrays.
  std::vector<std::vector<std::uint8_t>> python(const std::string& body) const {
    // The wrapper passes the input as argv[1] and the prefix "py" as argv[2], so the results land
    // in py0.raw, py1.raw and so on. The conversion to uint8 lets a body leave wider integers in
    // `outs`, as the Dust & Scratches rule does. The count printed last tells this side how many
    // files to read.
    const std::string program = "import sys, numpy as np\na = np.fromfile(sys.argv[1], np.uint8).reshape(" +
                                std::to_string(kRows) + ", " + std::to_string(kCols) + ")\n" + body +
                                "\nfor i, o in enumerate(outs):\n"
                                "    np.ascontiguousarray(o, np.uint8).tofile(sys.argv[2] + str(i) + '.raw')\n"
                                "print(len(outs))\n";
    std::string count;
    // If the program stops before printing, the count is empty, atoi gives 0 and the list stays
    // empty. The callers therefore assert the number of results before they index them.
    EXPECT_TRUE(korvi::testing::run_program_output({kPython, "-c", program, path("in8.raw"), path("py")}, &count));
    std::vector<std::vector<std::uint8_t>> outs;
    for (int i = 0; i < std::atoi(count.c_str()); ++i)
      outs.push_back(read_raw<std::uint8_t>(dir / ("py" + std::to_string(i) + ".raw")));
    return outs;
  }

  // Filters the whole plane, rim included; the caller decides with its margin how much of it
  // counts.
  template <typename Sample>
  std::vector<Sample> ours_rank(const TestPlane<Sample>& src, int radius, RankShape shape, RankStat stat) const {
    TestPlane<Sample> copy = src, out(kRows, kCols);
    bool ok;
    // The two depths have separate kernels. The branch is chosen at compile time, since a call
    // with the other depth's views must not be compiled for this sample type.
    if constexpr (sizeof(Sample) == 1)
      ok = rank_filter_u8(copy.view(), out.view(), {0, 0, kRows, kCols}, radius, shape, stat, nullptr);
    else
      ok = rank_filter_u16(copy.view(), out.view(), {0, 0, kRows, kCols}, radius, shape, stat, nullptr);
    EXPECT_TRUE(ok);
    return out.pixels();
  }

  // Runs one kernel for both extremes, with `maximum` choosing the direction. The result covers
  // the whole plane, so it can be compared with margin 0 where the reference treats the edge
  // alike.
  std::vector<std::uint8_t> ours_min_max(int radius, bool maximum, MinMaxShape shape) const {
    Plane8T copy = picture, out(kRows, kCols);
    EXPECT_TRUE(min_or_max_vhgw_impl(copy.view(), out.view(), {0, 0, kRows, kCols}, radius, maximum, shape, nullptr));
    return out.pixels();
  }

  korvi::testing::TempDir dir;
  // The planes are 1 x 1 only until SetUp assigns the real pictures.
  Plane8T picture{1, 1};
  Plane16T picture16{1, 1};
};

// A window of odd side holds an odd number of samples, so the median is a single sample and needs
// no averaging. Radius 2 gives 5 x 5 = 25 samples and index 25 / 2 = 12, the 13th smallest.
TEST_F(ClassicKernelsOutsideCheck, square_median_equals_vips_rank_at_both_depths) {
  if (!has_vips()) GTEST_SKIP() << "libvips-tools (vips) is not installed";
  for (int radius : {1, 2, 5, 12}) {
    const int size = 2 * radius + 1;
    EXPECT_TRUE(same_interior(ours_rank(picture, radius, RankShape::square, RankStat::median),
                              vips_rank<std::uint8_t>(size, size * size / 2), radius))
        << "8-bit radius " << radius;
    EXPECT_TRUE(same_interior(ours_rank(picture16, radius, RankShape::square, RankStat::median),
                              vips_rank<std::uint16_t>(size, size * size / 2), radius))
        << "16-bit radius " << radius;
  }
}

TEST_F(ClassicKernelsOutsideCheck, square_median_equals_imagemagick_statistic_median) {
  if (!std::filesystem::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  for (int radius : {1, 3, 8}) {
    const std::string size = std::to_string(2 * radius + 1);
    // A gray: file has no header, so size and depth stand before the input. The second -depth sets
    // the depth of the output, which is read back as bytes.
    ASSERT_TRUE(
        korvi::testing::run_program({"/usr/bin/convert", "-size", std::to_string(kCols) + "x" + std::to_string(kRows),
                                     "-depth", "8", "gray:" + path("in8.raw"), "-statistic", "Median",
                                     size + "x" + size, "-depth", "8", "gray:" + path("im.raw")}));
    EXPECT_TRUE(same_interior(ours_rank(picture, radius, RankShape::square, RankStat::median),
                              read_raw<std::uint8_t>(dir / "im.raw"), radius))
        << "radius " << radius;
  }
}

TEST_F(ClassicKernelsOutsideCheck, round_median_equals_scikit_image_disk_median) {
  if (!has_python("numpy, skimage")) GTEST_SKIP() << "Debian's python3 with scikit-image is not installed";
  // The same radii are written out in the Python text below, and results are matched by position,
  // so both lists must change together.
  const int radii[] = {1, 2, 4, 9};
  const auto theirs = python(
      "from skimage.filters.rank import median\nfrom skimage.morphology import disk\n"
      "outs = [median(a, disk(r)) for r in (1, 2, 4, 9)]");
  ASSERT_EQ(theirs.size(), std::size(radii));
  // disk(r) holds the offsets with dx² + dy² <= r², which is 5 samples for radius 1 and 13 for
  // radius 2. By symmetry the count is odd, so this median too is a single sample.
  for (std::size_t i = 0; i < theirs.size(); ++i)
    EXPECT_TRUE(same_interior(ours_rank(picture, radii[i], RankShape::round, RankStat::median), theirs[i], radii[i]))
        << "radius " << radii[i];
}

// A sample stays when it is within the threshold of the median and becomes the median otherwise.
// With threshold 12, a sample of 100 stays under a median of 112 but turns into 113 under a median
// of 113. Threshold 0 gives the plain median.
TEST_F(ClassicKernelsOutsideCheck, dust_and_scratches_is_the_threshold_rule_over_the_vips_median) {
  if (!has_vips() || !has_python("numpy")) GTEST_SKIP() << "vips or Debian's python3 with numpy is not installed";
  const int thresholds[] = {0, 12, 60};
  for (int radius : {1, 3}) {
    const int size = 2 * radius + 1;
    // The median goes through a file so that numpy applies the rule to the vips result and not to
    // ours. The script widens both arrays to int first, because a uint8 difference would wrap: 10
    // - 20 would give 246.
    ASSERT_TRUE(write_raw(dir / "median.raw", vips_rank<std::uint8_t>(size, size * size / 2)));
    const auto theirs = python("m = np.fromfile('" + path("median.raw") +
                               "', np.uint8).reshape(a.shape).astype(int)\n"
                               "outs = [np.where(np.abs(m - a.astype(int)) <= t, a, m) for t in (0, 12, 60)]");
    ASSERT_EQ(theirs.size(), std::size(thresholds));
    for (std::size_t i = 0; i < theirs.size(); ++i) {
      Plane8T copy = picture, ours(kRows, kCols);
      ASSERT_TRUE(dust_and_scratches_u8(copy.view(), ours.view(), {0, 0, kRows, kCols}, radius, thresholds[i],
                                        RankShape::square, nullptr));
      EXPECT_TRUE(same_interior(ours.pixels(), theirs[i], radius))
          << "radius " << radius << " threshold " << thresholds[i];
    }
  }
}

TEST_F(ClassicKernelsOutsideCheck, square_maximum_and_minimum_equal_vips_rank_and_opencv) {
  const bool vips = has_vips(), cv = has_python("numpy, cv2");
  if (!vips && !cv) GTEST_SKIP() << "neither vips nor Debian's python3 with OpenCV is installed";
  // These radii are repeated in the Python text below and must stay in the same order.
  const int radii[] = {1, 4, 11};
  // OpenCV leaves out what lies beyond the plane, as repeating edge samples
  // does: the whole plane compares.
  const auto opencv = cv ? python(
                               "import cv2\nouts = []\nfor r in (1, 4, 11):\n"
                               "    k = np.ones((2 * r + 1, 2 * r + 1), np.uint8)\n"
                               "    outs += [cv2.dilate(a, k), cv2.erode(a, k)]")
                         : std::vector<std::vector<std::uint8_t>>{};
  if (cv) {
    ASSERT_EQ(opencv.size(), 2 * std::size(radii));
  }
  for (std::size_t i = 0; i < std::size(radii); ++i) {
    const int radius = radii[i], size = 2 * radius + 1;
    for (bool maximum : {true, false}) {
      const std::vector<std::uint8_t> ours = ours_min_max(radius, maximum, MinMaxShape::square);
      if (vips) {
        // The last index picks the largest sample and index 0 the smallest: radius 4 has 9 x 9 =
        // 81 samples, so the maximum is index 80.
        EXPECT_TRUE(same_interior(ours, vips_rank<std::uint8_t>(size, maximum ? size * size - 1 : 0), radius))
            << (maximum ? "maximum" : "minimum") << " radius " << radius;
      }
      if (cv) {
        // The script appends a dilate and an erode for each radius, so the erode of the second
        // radius is opencv[2 * 1 + 1].
        EXPECT_TRUE(same_interior(ours, opencv[2 * i + (maximum ? 0 : 1)], 0))
            << (maximum ? "dilate" : "erode") << " radius " << radius;
      }
    }
  }
}

TEST_F(ClassicKernelsOutsideCheck, round_maximum_and_minimum_equal_the_scikit_image_octagon) {
  if (!has_python("numpy, cv2, skimage"))
    GTEST_SKIP() << "Debian's python3 with OpenCV and scikit-image is not installed";
  // Radius r splits into a square of side 2q + 1 and diagonals of 2m
  // samples: skimage's octagon(2q + 1, 2m).
  const int radii[] = {3, 5, 10, 24};
  std::string sides;
  for (int r : radii) {
    const MinMaxSplit s = min_max_split(r, MinMaxShape::round);
    // The sides come from the kernel's own split, so the octagons follow it. Radius 10 is expected
    // to give square 4 and diagonal 3, hence octagon(9, 6) with a full side of 9 + 2 * 6 = 21 = 2
    // * 10 + 1. The trailing comma is legal in a Python list.
    sides += "(" + std::to_string(2 * s.square + 1) + ", " + std::to_string(2 * s.diagonal) + "), ";
  }
  const auto theirs = python(
      "import cv2\nfrom skimage.morphology import octagon\n"
      "dot = np.zeros((31, 31), np.uint8)\ndot[5:26, 5:26] = octagon(9, 6) * 255\n"
      "outs = [dot]\nfor m, n in [" +
      sides +
      "]:\n"
      "    outs += [cv2.dilate(a, octagon(m, n)), cv2.erode(a, octagon(m, n))]");
  ASSERT_EQ(theirs.size(), 1 + 2 * std::size(radii));
  // One dot first: its growth by radius 10 is the octagon itself.
  Plane8T dot(31, 31, 0), grown(31, 31);
  // From the centre at 15 a growth by 10 reaches rows and columns 5..25, the slice 5:26 that the
  // script fills.
  dot.at(15, 15) = 255;
  ASSERT_TRUE(min_or_max_vhgw_impl(dot.view(), grown.view(), {0, 0, 31, 31}, 10, true, MinMaxShape::round, nullptr));
  EXPECT_EQ(grown.pixels(), theirs[0]) << "octagon(9, 6)";
  // Result 0 is the dot, so the pairs start at 1: the minimum for radius 10, at i = 2, is theirs[1
  // + 4 + 1].
  for (std::size_t i = 0; i < std::size(radii); ++i)
    for (bool maximum : {true, false})
      EXPECT_TRUE(
          same_interior(ours_min_max(radii[i], maximum, MinMaxShape::round), theirs[1 + 2 * i + (maximum ? 0 : 1)], 0))
          << (maximum ? "maximum" : "minimum") << " radius " << radii[i];
}

TEST_F(ClassicKernelsOutsideCheck, mosaic_equals_numpy_block_means_rounded_half_up) {
  if (!has_python("numpy")) GTEST_SKIP() << "Debian's python3 with numpy is not installed";
  // Cell 64 leaves cut cells of 46 columns and 26 rows at the far edges. The script divides each
  // block by its own number of samples, so a cut cell must not be averaged as if it were full.
  const int cells[] = {2, 7, 16, 64};
  const auto theirs = python(
      "outs = []\nfor c in (2, 7, 16, 64):\n"
      "    out = np.empty_like(a)\n"
      "    for i in range(0, a.shape[0], c):\n"
      "        for j in range(0, a.shape[1], c):\n"
      "            b = a[i:i+c, j:j+c].astype(np.int64)\n"
      "            out[i:i+c, j:j+c] = (b.sum() + b.size // 2) // b.size\n"
      "    outs.append(out)");
  ASSERT_EQ(theirs.size(), std::size(cells));
  for (std::size_t i = 0; i < std::size(cells); ++i) {
    Plane8T copy = picture, ours(kRows, kCols);
    // The extra parentheses keep the comma of the template arguments from splitting the macro's
    // argument.
    ASSERT_TRUE(
        (mosaic_impl<View8, unsigned short>(copy.view(), ours.view(), {0, 0, kRows, kCols}, cells[i], nullptr)));
    // Adding half the sample count before dividing rounds halves up: four samples with sum 10 give
    // (10 + 2) / 4 = 3, and sum 9 gives 2.
    EXPECT_TRUE(same_interior(ours.pixels(), theirs[i], 0)) << "cell " << cells[i];
  }
}

TEST_F(ClassicKernelsOutsideCheck, offset_with_wrap_equals_vips_wrap_and_imagemagick_roll) {
  const bool vips = has_vips(), magick = std::filesystem::exists("/usr/bin/convert");
  if (!vips && !magick) GTEST_SKIP() << "neither vips nor ImageMagick's convert is installed";
  if (vips) {
    ASSERT_TRUE(korvi::testing::run_program(
        {"vips", "rawload", path("in8.raw"), path("in8.v"), std::to_string(kCols), std::to_string(kRows), "1"}));
  }
  // Positive values move the picture down and right. Shifts beyond the plane's size must wrap more
  // than once: 95 down equals 5 in 90 rows, and -300 right equals 30 in 110 columns. The pair of
  // zeros must leave the picture as it is.
  const std::pair<int, int> shifts[] = {{7, 31}, {-40, 5}, {95, -300}, {0, 0}};
  for (const auto& [down, right] : shifts) {
    const std::string what = "down " + std::to_string(down) + " right " + std::to_string(right);
    Plane8T copy = picture, ours(kRows, kCols);
    ASSERT_TRUE(offset_impl(copy.view(), ours.view(), {0, 0, kRows, kCols}, down, right, OffsetEdge::wrap,
                            std::uint8_t{0}, nullptr));
    if (vips) {
      ASSERT_TRUE(korvi::testing::run_program(
          {"vips", "wrap", path("in8.v"), path("wrap.v"), "--x", std::to_string(right), "--y", std::to_string(down)}));
      ASSERT_TRUE(korvi::testing::run_program({"vips", "rawsave", path("wrap.v"), path("wrap.raw")}));
      EXPECT_TRUE(same_interior(ours.pixels(), read_raw<std::uint8_t>(dir / "wrap.raw"), 0)) << what + " (vips)";
    }
    if (magick) {
      // The roll geometry needs a sign before both numbers and takes the horizontal one first, so
      // down -40 and right 5 become "+5-40". Zero is written as "+0".
      auto sign = [](int v) { return (v < 0 ? "-" : "+") + std::to_string(std::abs(v)); };
      ASSERT_TRUE(korvi::testing::run_program(
          {"/usr/bin/convert", "-size", std::to_string(kCols) + "x" + std::to_string(kRows), "-depth", "8",
           "gray:" + path("in8.raw"), "-roll", sign(right) + sign(down), "-depth", "8", "gray:" + path("roll.raw")}));
      EXPECT_TRUE(same_interior(ours.pixels(), read_raw<std::uint8_t>(dir / "roll.raw"), 0)) << what + " (ImageMagick)";
    }
  }
}

}  // namespace
}  // namespace photodoc::fast
