// The optics measurements against outside tools: horizons turned with
// ImageMagick's -rotate are found to a tenth of a degree and agree with its
// -deskew; shifts made with -roll are found exactly, as OpenCV's
// phaseCorrelate and scikit-image's phase_cross_correlation find them; a
// stack of a photograph blurred in alternate halves fuses as sharp as
// enfuse's contrast-weighted fusion. A missing tool skips its check; an
// installed one that fails is a failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "raster-engine/filters/optics_kernels.h"
#include "testing/photo_source.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::fast {
namespace {

// Each test builds its input in a fresh temporary folder, lets command-line programs transform it,
// reads the result back with read_pgm and hands GrayPicture views to a kernel. The kernel's answer
// is then held against the known transform and against the other tools' answers. Pictures travel
// between processes as 8-bit PGM files and live here as floats from 0 to 1. A test must write a
// file before the command that reads it, and commands run one after another because later ones
// take the files of earlier ones.
constexpr const char* kOpticsPython = "/usr/bin/python3";

// Owns its samples, packed row after row without padding, so the stride equals the width. view()
// only points into them: a view is valid until samples is resized or the picture goes away.
struct GrayPicture {
  int width = 0, height = 0;
  std::vector<float> samples;  // 0..1
  ConstPlaneF view() const { return {samples.data(), width, height, width}; }
};

// An 8-bit binary PGM as ImageMagick writes it.
bool read_pgm(const std::filesystem::path& path, GrayPicture& out) {
  // The whole file is read first, so a missing file gives an empty string, which fails the check
  // of the magic. On failure out may already hold a changed width and height; samples is replaced
  // only on success.
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream header(bytes);
  std::string magic;
  int maxval = 0;
  header >> magic >> out.width >> out.height >> maxval;
  if (magic != "P5" || maxval != 255 || out.width < 1 || out.height < 1) return false;
  // Reading maxval stops right after its digits, and exactly one whitespace byte separates it from
  // the samples. Skipping more whitespace would eat samples that happen to have the value of a
  // space or a newline.
  const auto start = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t n = static_cast<std::size_t>(out.width) * out.height;
  if (bytes.size() < start + n) return false;
  out.samples.resize(n);
  // The cast to unsigned char matters where char is signed: a sample of 200 would otherwise be
  // read as -56.
  for (std::size_t i = 0; i < n; ++i) out.samples[i] = static_cast<unsigned char>(bytes[start + i]) / 255.0f;
  return true;
}

// The caller must pass w * h bytes, as the header is written from w and h alone. The single
// newline after 255 ends the header, and the samples follow at once.
bool write_pgm(const std::filesystem::path& path, int w, int h, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << "P5 " << w << " " << h << " 255\n";
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// GoogleTest constructs a new fixture for each test, so the tests have separate folders and may
// reuse file names such as photo.pgm.
class OpticsOutsideCheck : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir.path() / name).string(); }
  korvi::testing::TempDir dir;
};

TEST_F(OpticsOutsideCheck, rotated_horizons_are_found_as_deskew_finds_them) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  // Bright sky fading down to a horizon, textured ground below, with grain.
  const int w = 800, h = 600;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(w) * h);
  std::uint32_t s = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A linear congruential generator that relies on unsigned wrap-around; with its fixed seed
      // the picture is the same in each run. The grain comes from the top four bits, which vary
      // better than the low ones, and runs from -8 to 7.
      s = s * 1664525u + 1013904223u;
      const int grain = static_cast<int>(s >> 28) - 8;
      // The sky falls from 200 to 171 and the ground stays within 60 to 79, so even with grain
      // there are at least 77 levels between them (163 against 86).
      const int v = y < 300 ? 200 - y / 10 : 60 + (x * 7 + y * 3) % 20;
      bytes[static_cast<std::size_t>(y) * w + x] = static_cast<unsigned char>(std::clamp(v + grain, 0, 255));
    }
  ASSERT_TRUE(write_pgm(path("level.pgm"), w, h, bytes));
  for (double degrees : {0.5, -0.5, 2.0, -2.0, 7.0, -7.0}) {
    std::string error;
    const std::string turned = path("turned.pgm");
    // Rotating leaves filled corners whose slanted edges could pass for a horizon, so the centre
    // is cut out. At 7 degrees the 560x400 crop needs about 302 by 233 pixels from the centre,
    // within the 400 by 300 the level picture has.
    ASSERT_TRUE(korvi::testing::run_program({"convert", path("level.pgm"), "-rotate", std::to_string(degrees),
                                             "-gravity", "center", "-crop", "560x400+0+0", "+repage", "-depth", "8",
                                             turned},
                                            {}, &error))
        << error;
    GrayPicture picture;
    ASSERT_TRUE(read_pgm(turned, picture));
    HorizonResult result;
    ASSERT_TRUE(estimate_horizon_angle(picture.view(), {}, result, &error)) << error;
    ASSERT_EQ(result.found, 1) << degrees;
    EXPECT_NEAR(result.angleDeg, degrees, 0.1) << degrees;
    EXPECT_EQ(result.vertical, 0);
    std::string deskew;
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"convert", turned, "-deskew", "40%", "-format", "%[deskew:angle]", "info:"}, &deskew, {}, &error))
        << error;
    // Deskew reports the correcting turn.
    EXPECT_NEAR(result.angleDeg, -korvi::testing::leading_number(deskew), 0.15) << degrees << " deskew " << deskew;
  }
}

TEST_F(OpticsOutsideCheck, rolled_photographs_are_found_exactly_as_opencv_and_scikit_image_find_them) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  ASSERT_TRUE(korvi::testing::write_photo_ppm(path("photo.ppm"), 256, 192));
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", path("photo.ppm"), "-colorspace", "gray", "-depth", "8", path("photo.pgm")}, {}, &error))
      << error;
  GrayPicture reference;
  ASSERT_TRUE(read_pgm(path("photo.pgm"), reference));
  const bool python = std::filesystem::exists(kOpticsPython) &&
                      korvi::testing::run_program({kOpticsPython, "-c", "import cv2, skimage.registration, numpy"});
  // The shifts cover one axis alone, both axes and both signs. They stay below half of the 256x192
  // picture, because in a circular shift a move of 200 to the right is the same as one of 56 to
  // the left.
  struct Shift {
    int dx, dy;
  } shifts[] = {{5, 0}, {-12, 7}, {0, -30}, {41, 23}, {-3, -3}};
  for (const Shift& shift : shifts) {
    char geometry[32];
    // The plus flag writes a sign before both numbers, as the -roll geometry needs: {-12, 7}
    // becomes "-12+7". Rolling wraps the pixels that leave one side round to the other, so no
    // content is lost.
    std::snprintf(geometry, sizeof geometry, "%+d%+d", shift.dx, shift.dy);
    ASSERT_TRUE(korvi::testing::run_program({"convert", path("photo.pgm"), "-roll", geometry, path("rolled.pgm")},
                                            {}, &error))
        << error;
    GrayPicture rolled;
    ASSERT_TRUE(read_pgm(path("rolled.pgm"), rolled));
    PhaseCorrResult result;
    ASSERT_TRUE(estimate_shift(reference.view(), rolled.view(), {1, 1, 0.5, 0}, result, &error, 1.5)) << error;
    // The result is the move that brings the rolled picture back, so a roll of +41+23 must give
    // -41 and -23. This is checked even where Python or its modules are missing.
    EXPECT_EQ(result.found, 1) << geometry;
    EXPECT_EQ(result.dx, -shift.dx) << geometry;
    EXPECT_EQ(result.dy, -shift.dy) << geometry;
    if (!python) continue;
    // OpenCV gives the move of the second picture, scikit-image the move that
    // registers it: the opposite sign, and ours.
    const std::string script =
        "import sys, cv2, numpy\n"
        "from skimage.registration import phase_cross_correlation\n"
        "a = cv2.imread(sys.argv[1], cv2.IMREAD_GRAYSCALE).astype(numpy.float64)\n"
        "b = cv2.imread(sys.argv[2], cv2.IMREAD_GRAYSCALE).astype(numpy.float64)\n"
        "win = cv2.createHanningWindow(a.shape[::-1], cv2.CV_64F)\n"
        "(cx, cy), _ = cv2.phaseCorrelate(a, b, win)\n"
        "s = phase_cross_correlation(a, b)[0]\n"
        "print(round(cx), round(cy), int(round(s[1])), int(round(s[0])))\n";
    std::string output;
    ASSERT_TRUE(korvi::testing::run_program_output({kOpticsPython, "-c", script, path("photo.pgm"),
                                                    path("rolled.pgm")},
                                                   &output, {}, &error))
        << error;
    std::istringstream numbers(output);
    // scikit-image returns its shift as row, then column; the script prints it swapped, so that sx
    // and sy line up with dx and dy.
    int cx = 0, cy = 0, sx = 0, sy = 0;
    ASSERT_TRUE(numbers >> cx >> cy >> sx >> sy) << output;
    EXPECT_EQ(result.dx, -cx) << geometry << " OpenCV " << output;
    EXPECT_EQ(result.dy, -cy) << geometry << " OpenCV " << output;
    EXPECT_EQ(result.dx, sx) << geometry << " scikit-image " << output;
    EXPECT_EQ(result.dy, sy) << geometry << " scikit-image " << output;
  }
}

// Variance of the 4-neighbour Laplacian over the inner samples.
double laplacian_variance(const GrayPicture& p) {
  // The variance is the mean of the squares less the square of the mean. Flat areas and even ramps
  // give a Laplacian of 0, so only detail raises it, and blurring lowers it. The picture must be
  // at least 5 samples wide and high, or n stays 0 and the division gives NaN.
  double sum = 0, squares = 0;
  std::size_t n = 0;
  for (int y = 2; y + 2 < p.height; ++y)
    for (int x = 2; x + 2 < p.width; ++x) {
      const float* r = p.samples.data() + static_cast<std::size_t>(y) * p.width + x;
      const double l = 4.0 * r[0] - r[-1] - r[1] - r[-p.width] - r[p.width];
      sum += l;
      squares += l * l;
      ++n;
    }
  const double mean = sum / static_cast<double>(n);
  return squares / static_cast<double>(n) - mean * mean;
}

TEST_F(OpticsOutsideCheck, half_blurred_frames_fuse_as_sharp_as_enfuse_fuses_them) {
  if (!korvi::testing::program_on_path("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  if (!korvi::testing::program_on_path("enfuse")) GTEST_SKIP() << "enfuse is not installed";
  ASSERT_TRUE(korvi::testing::write_photo_ppm(path("photo.ppm"), 320, 240));
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", path("photo.ppm"), "-colorspace", "gray", "-depth", "8", path("photo.pgm")}, {}, &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program({"convert", path("photo.pgm"), "-blur", "0x2.5", path("blurred.pgm")},
                                          {}, &error))
      << error;
  GrayPicture sharp, blurred;
  ASSERT_TRUE(read_pgm(path("photo.pgm"), sharp));
  ASSERT_TRUE(read_pgm(path("blurred.pgm"), blurred));
  ASSERT_EQ(sharp.samples.size(), blurred.samples.size());
  // Frame 0 is sharp on the left, frame 1 on the right.
  const int w = sharp.width, h = sharp.height;
  GrayPicture frames[2];
  // Only contrast is given weight, and the hard mask picks the better frame instead of averaging.
  // The frames' names are appended in the loop below, after the options.
  std::vector<std::string> enfuse = {"enfuse", "--exposure-weight=0", "--saturation-weight=0",
                                     "--contrast-weight=1", "--hard-mask", "-o", path("fused.tif")};
  for (int f = 0; f < 2; ++f) {
    frames[f] = sharp;
    std::vector<unsigned char> bytes(sharp.samples.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * w + x;
        // A sample is blurred when its half is not the frame's sharp one. At x = 10 frame 0 has
        // true != true and stays sharp, while frame 1 has true != false and takes the blurred
        // sample.
        if ((x < w / 2) != (f == 0)) frames[f].samples[i] = blurred.samples[i];
        bytes[i] = static_cast<unsigned char>(std::lround(frames[f].samples[i] * 255.0f));
      }
    const std::string name = "frame" + std::to_string(f);
    ASSERT_TRUE(write_pgm(path(name + ".pgm"), w, h, bytes));
    ASSERT_TRUE(korvi::testing::run_program({"convert", path(name + ".pgm"), path(name + ".tif")}, {}, &error))
        << error;
    enfuse.push_back(path(name + ".tif"));
  }
  ASSERT_TRUE(korvi::testing::run_program(enfuse, {}, &error)) << error;
  // Dropping alpha and forcing 8-bit gray gives the one-plane file with a maximum of 255 that
  // read_pgm accepts.
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", path("fused.tif"), "-alpha", "off", "-colorspace", "gray", "-depth", "8", path("fused.pgm")}, {},
      &error))
      << error;
  GrayPicture theirs;
  ASSERT_TRUE(read_pgm(path("fused.pgm"), theirs));
  ASSERT_EQ(theirs.width, w);
  ASSERT_EQ(theirs.height, h);

  // The copy only supplies a buffer of the right size; focus_stack_gray writes its result over it.
  GrayPicture ours = sharp;
  const std::vector<ConstPlaneF> sources = {frames[0].view(), frames[1].view()};
  ASSERT_TRUE(focus_stack_gray(sources, {}, {ours.samples.data(), w, h, w}, &error)) << error;
  // Our result is measured as the 8-bit picture a document would hold.
  for (float& v : ours.samples) v = std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f;
  const double ourSharpness = laplacian_variance(ours), theirSharpness = laplacian_variance(theirs);
  EXPECT_NEAR(ourSharpness, theirSharpness, 0.05 * theirSharpness);
  // Returning either input unchanged would fail here, since the fused picture has to be sharper
  // than both half-blurred frames.
  for (const GrayPicture& frame : frames) EXPECT_GT(ourSharpness, laplacian_variance(frame));
}

}  // namespace
}  // namespace photodoc::fast
