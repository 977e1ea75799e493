// Seamless Clone, Skin Smoothing's broad pass and Line Art against OpenCV:
// cv2.seamlessClone in its three modes, cv2.ximgproc.guidedFilter (from the
// contrib module) and an extended difference of Gaussians built from two
// cv2.GaussianBlur with the same soft threshold. Without Debian's python3
// with cv2 (or without ximgproc, for the guided filter) the checks are
// skipped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "raster-engine/filters/apply_filter.h"
#include "raster-engine/filters/guided_filter.h"
#include "raster-engine/filters/retouch_kernels.h"
#include "raster-engine/layers/seamless_clone_layer.h"
#include "raster-engine/tests/filter_scenes.h"
#include "raster-engine/tests/layer_fixtures.h"
#include "raster-engine/tests/pnm_files.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr int kRows = 96, kCols = 128;

bool have_cv2() { return korvi::testing::run_program({kPython, "-c", "import cv2, numpy"}); }
bool have_ximgproc() { return korvi::testing::run_program({kPython, "-c", "import cv2; cv2.ximgproc.guidedFilter"}); }

// A photograph-like plane: shading, a soft blob, an edge and grain.
std::uint8_t photo(int y, int x, int plane) {
  double v = 90 + 50 * std::sin(x * 0.05 + plane) * std::cos(y * 0.04) + 20 * plane;
  if (std::hypot(y - 48.0, x - 70.0) < 22) v += 45 - std::hypot(y - 48.0, x - 70.0);
  if (x > 100) v -= 40;
  v += static_cast<int>((x * 37 + y * 91 + plane * 13) % 9) - 4;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

std::vector<char> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The patch: another picture (stripes and a disc) that Seamless Clone
// brings into the photo inside the rectangle.
std::uint8_t stripes(int y, int x, int plane) {
  double v = 170 + 40 * std::sin(x * 0.3 + plane * 0.7) + 25 * std::cos(y * 0.17);
  if (std::hypot(y - 45.0, x - 60.0) < 12) v = 40 + 30 * plane;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// For mixed gradients: detail where the other picture is flat, across in
// one and down in the other. OpenCV picks the stronger picture by |dx - dy|
// of each, where we pick per direction; the two rules agree where only one
// picture has detail and that detail runs one way. (Where the patch's own
// edge between its detail and its flat part crosses the photo's detail, the
// rules part, and so do the results, by 7 levels on average here.)
std::uint8_t banded_left(int y, int x, int plane) {
  double v = 80 + 10 * plane;
  if (x < 64) v += 60 * std::sin(y * 0.35) + ((y / 8) % 2 == 0 ? 40 : 0);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}
std::uint8_t striped_right(int y, int x, int plane) {
  double v = 150 + 5 * plane;
  if (x >= 64) v += 50 * std::sin(x * 0.4) + ((x / 7) % 2 == 0 ? 30 : 0);
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

using Picture = std::uint8_t (*)(int, int, int);

// The mean difference from cv2.seamlessClone inside the mask, with `below`
// under a patch of `above` that is opaque inside `inside`.
double mean_difference_from_cv2(const korvi::testing::TempDir& dir, Picture below_picture, Picture above_picture,
                                const IRect& inside, int mode) {
  testing::PnmImage photo_file{kCols, kRows, 3, {}}, patch_file{kCols, kRows, 3, {}}, mask_file{kCols, kRows, 1, {}};
  // OpenCV erodes its mask by three pixels before it solves: its mask is
  // ours grown by three.
  constexpr int kGrow = 3;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      for (int p = 0; p < 3; ++p) {
        photo_file.pixels.push_back(below_picture(y, x, p));
        patch_file.pixels.push_back(above_picture(y, x, p));
      }
      const bool grown = y >= inside.top - kGrow && y < inside.bottom + kGrow && x >= inside.left - kGrow &&
                         x < inside.right + kGrow;
      mask_file.pixels.push_back(grown ? 255 : 0);
    }
  EXPECT_TRUE(testing::write_pnm(dir / "photo.ppm", photo_file));
  EXPECT_TRUE(testing::write_pnm(dir / "patch.ppm", patch_file));
  EXPECT_TRUE(testing::write_pnm(dir / "mask.pgm", mask_file));

  auto doc = testing::layered_doc(Mode::RGB, kRows, kCols);
  History history;
  PixelLayer* below = doc->background_layer();
  PixelLayer* patch = testing::add_pixels(*doc, "Patch", {0, 0, kRows, kCols}, {0, 0, 0}, 0);
  for (int p = 0; p < 3; ++p)
    for (int y = 0; y < kRows; ++y)
      for (int x = 0; x < kCols; ++x) {
        below->planes[p].row(y)[x] = below_picture(y, x, p);
        patch->planes[p].row(y)[x] = above_picture(y, x, p);
      }
  patch->alpha->fill_rect(inside, 255);
  doc->active_layer = patch->id;
  std::string error;
  EXPECT_TRUE(layer_ops::seamless_clone(*doc, history, mode, &error)) << error;

  const char* script = R"(
import sys, cv2
src = cv2.imread(sys.argv[1]); dst = cv2.imread(sys.argv[2]); mask = cv2.imread(sys.argv[3], cv2.IMREAD_GRAYSCALE)
x, y, w, h = cv2.boundingRect(mask)
flags = {'0': cv2.NORMAL_CLONE, '1': cv2.MIXED_CLONE, '2': cv2.MONOCHROME_TRANSFER}[sys.argv[5]]
cv2.imwrite(sys.argv[4], cv2.seamlessClone(src, dst, mask, (x + w // 2, y + h // 2), flags))
)";
  const auto out = dir / "cv.ppm";
  EXPECT_TRUE(korvi::testing::run_program({kPython, "-c", script, (dir / "patch.ppm").string(),
                                           (dir / "photo.ppm").string(), (dir / "mask.pgm").string(), out.string(),
                                           std::to_string(mode)}));
  const testing::PnmImage theirs = testing::read_pnm(out);
  if (theirs.pixels.size() != photo_file.pixels.size()) {
    ADD_FAILURE() << "cv2 wrote no picture of the size";
    return 255;
  }
  double sum = 0;
  for (int y = inside.top; y < inside.bottom; ++y)
    for (int x = inside.left; x < inside.right; ++x)
      for (int p = 0; p < 3; ++p)
        sum += std::abs(patch->planes[p].row(y)[x] -
                        theirs.pixels[(static_cast<std::size_t>(y) * kCols + x) * 3 + static_cast<std::size_t>(p)]);
  return sum / (3.0 * inside.height() * inside.width());
}

TEST(OpenCvOutsideCheck, seamless_clone_matches_cv2_seamless_clone_inside_the_mask_in_every_mode) {
  if (!have_cv2()) GTEST_SKIP() << "python3-opencv is not installed";
  korvi::testing::TempDir dir;
  struct Case {
    int mode;
    Picture below, above;
  };
  for (const Case c : {Case{0, photo, stripes}, Case{2, photo, stripes}, Case{1, banded_left, striped_right}})
    EXPECT_LE(mean_difference_from_cv2(dir, c.below, c.above, {24, 30, 72, 100}, c.mode), 3.0) << "mode " << c.mode;
}

TEST(OpenCvOutsideCheck, the_broad_pass_of_skin_smoothing_is_the_guided_filter_of_ximgproc) {
  if (!have_cv2()) GTEST_SKIP() << "python3-opencv is not installed";
  if (!have_ximgproc()) GTEST_SKIP() << "OpenCV's contrib module (ximgproc) is not installed";
  korvi::testing::TempDir dir;
  constexpr int kRadius = 5;
  const double eps = (0.02 + 0.18) * (0.02 + 0.18);  // amount 100 %
  std::vector<std::uint8_t> bytes;
  std::vector<float> plane;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) {
      bytes.push_back(photo(y, x, 0));
      plane.push_back(static_cast<float>(bytes.back() / 255.0));
    }
  ASSERT_TRUE(testing::write_pnm(dir / "in.pgm", {kCols, kRows, 1, bytes}));
  const char* script = R"(
import sys, cv2, numpy as np
p = cv2.imread(sys.argv[1], cv2.IMREAD_GRAYSCALE).astype(np.float32) / np.float32(255)
q = cv2.ximgproc.guidedFilter(p, p, int(sys.argv[3]), float(sys.argv[4]), -1)
q.astype('<f4').tofile(sys.argv[2])
)";
  ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", script, (dir / "in.pgm").string(),
                                           (dir / "out.f32").string(), std::to_string(kRadius),
                                           std::to_string(eps)}));
  const std::vector<char> raw = read_bytes(dir / "out.f32");
  ASSERT_EQ(raw.size(), plane.size() * sizeof(float)) << "cv2 wrote no plane of the size";
  std::vector<float> theirs(plane.size());
  std::memcpy(theirs.data(), raw.data(), raw.size());

  std::vector<float> ours(plane.size());
  const fast::ConstPlaneF in(plane.data(), kCols, kRows, kCols);
  fast::GuidedOptions options;
  options.radius = kRadius;
  options.eps = eps;
  std::string error;
  ASSERT_TRUE(fast::guided_filter(in, in, options, {ours.data(), kCols, kRows, kCols}, &error)) << error;
  // Skin Smoothing at amount 100 and detail 0 is that pass as bytes.
  std::vector<std::uint8_t> smoothed(bytes.size());
  ASSERT_TRUE(fast::skin_smooth_u8(bytes.data(), kCols, smoothed.data(), kCols, kCols, kRows, kRadius, 100, 0, 0,
                                   &error))
      << error;
  // The peers extend the borders their own way: compare where the boxes
  // stay inside the plane.
  const int margin = 2 * kRadius + 1;
  double worst = 0;
  int worst_byte = 0;
  for (int y = margin; y < kRows - margin; ++y)
    for (int x = margin; x < kCols - margin; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kCols + x;
      worst = std::max(worst, static_cast<double>(std::abs(ours[i] - theirs[i])));
      const int byte = static_cast<int>(std::floor(std::clamp(theirs[i], 0.0f, 1.0f) * 255 + 0.5));
      worst_byte = std::max(worst_byte, std::abs(byte - smoothed[i]));
    }
  EXPECT_LE(worst, 1e-4);
  EXPECT_LE(worst_byte, 1);
}

TEST(OpenCvOutsideCheck, line_art_is_the_xdog_of_two_cv2_gaussian_blurs_with_the_soft_threshold) {
  if (!have_cv2()) GTEST_SKIP() << "python3-opencv is not installed";
  korvi::testing::TempDir dir;
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x) bytes.push_back(photo(y, x, 1));
  ASSERT_TRUE(testing::write_pnm(dir / "in.pgm", {kCols, kRows, 1, bytes}));
  struct Case {
    double style, sigma, k, sharpness, threshold, phi;
  };
  // Soft lines, and Line Art's hard threshold, at two scales.
  for (const Case c : {Case{1, 1, 1.6, 20, 0, 10}, Case{1, 2.5, 1.4, 40, -6, 30}, Case{0, 1.5, 2, 10, 3, 10}}) {
    testing::FilterScene run(Mode::Grayscale, 8, kRows, kCols, false);
    for (int y = 0; y < kRows; ++y) std::memcpy(run.layer().planes[0].row(y), bytes.data() + y * kCols, kCols);
    std::string error;
    ASSERT_TRUE(filters::apply_filter(*run.doc, run.history, run.id, "line_art",
                                      testing::args_of({{"style", c.style},
                                                        {"sigma", c.sigma},
                                                        {"k", c.k},
                                                        {"sharpness", c.sharpness},
                                                        {"threshold", c.threshold},
                                                        {"phi", c.phi},
                                                        {"tone", 0}}),
                                      &error))
        << error;
    const char* script = R"(
import sys, math, cv2, numpy as np
style, s, k, p, eps, phi = (float(v) for v in sys.argv[3:9])
lum = cv2.imread(sys.argv[1], cv2.IMREAD_GRAYSCALE).astype(np.float64) / 255
def blur(sigma):
    r = math.ceil(4 * sigma) + 1
    return cv2.GaussianBlur(lum, (2 * r + 1, 2 * r + 1), sigma, borderType=cv2.BORDER_REFLECT)
d = (p + 1) * (blur(s) - blur(s * k))
eps /= 255
if style == 0:
    h = (d >= eps).astype(np.float64)
else:
    h = np.where(d >= eps, 1.0, np.clip(1 + np.tanh((d - eps) * phi), 0, 1))
cv2.imwrite(sys.argv[2], np.clip(np.floor(h * 255 + 0.5), 0, 255).astype(np.uint8))
)";
    const auto out = dir / "xdog.pgm";
    ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", script, (dir / "in.pgm").string(), out.string(),
                                             std::to_string(c.style), std::to_string(c.sigma), std::to_string(c.k),
                                             std::to_string(c.sharpness), std::to_string(c.threshold),
                                             std::to_string(c.phi)}));
    const testing::PnmImage theirs = testing::read_pnm(out);
    ASSERT_EQ(theirs.pixels.size(), bytes.size()) << "cv2 wrote no picture of the size";
    const int margin = static_cast<int>(std::ceil(4 * c.sigma * c.k)) + 3;
    int worst = 0, hard_flips = 0;
    for (int y = margin; y < kRows - margin; ++y)
      for (int x = margin; x < kCols - margin; ++x) {
        const int d = std::abs(run.layer().planes[0].row(y)[x] - theirs.pixels[static_cast<std::size_t>(y) * kCols + x]);
        if (c.style == 0)
          hard_flips += d != 0 ? 1 : 0;  // a value on the threshold may fall either way
        else
          worst = std::max(worst, d);
      }
    EXPECT_LE(worst, 1) << "sigma " << c.sigma;
    EXPECT_LE(hard_flips, 3) << "sigma " << c.sigma;
  }
}

}  // namespace
}  // namespace photodoc
