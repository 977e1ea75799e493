// A Filter Gallery chain of Gaussian Blur then Solarize against the same
// steps in other programs: OpenCV's GaussianBlur with replicated borders,
// then ImageMagick's -fx 'abs(1-2*u)', on a photograph-like picture PIL
// wrote as PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "raster-engine/filters/filter_chain.h"
#include "raster-engine/tests/filter_scenes.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace photodoc::filters {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kConvert = "/usr/bin/convert";
// The picture script writes these sizes as literal numbers, so a change here must be made there
// too; the size check on the raw bytes, 120 * 160 * 3 = 57600, fails if the two part.
constexpr int kRows = 120, kCols = 160;
constexpr double kSigma = 2.0;

constexpr const char* kMakePicture = R"(
import sys, numpy as np
from PIL import Image
folder = sys.argv[1]
y, x = np.mgrid[0:120, 0:160]
rng = np.random.default_rng(7)
rgb = np.stack([128 + 90 * np.sin(x / 11.0 + c) * np.cos(y / 17.0) for c in range(3)], axis=-1)
rgb = np.clip(rgb + rng.normal(0, 12, rgb.shape), 0, 255).astype(np.uint8)
Image.fromarray(rgb, 'RGB').save(folder + '/picture.png')
)";

// Besides blurring, this saves the decoded picture as raw bytes, so the engine starts from the
// same samples OpenCV reads. The kernel size (0, 0) makes OpenCV derive it from sigma, and the
// blur is rounded to 8 bits before it reaches ImageMagick.
constexpr const char* kBlur = R"(
import sys, cv2, numpy as np
from PIL import Image
folder, sigma = sys.argv[1], float(sys.argv[2])
rgb = np.asarray(Image.open(folder + '/picture.png').convert('RGB'))
rgb.tofile(folder + '/picture.raw')
blurred = cv2.GaussianBlur(rgb, (0, 0), sigma, borderType=cv2.BORDER_REPLICATE)
Image.fromarray(blurred, 'RGB').save(folder + '/blurred.png')
)";

constexpr const char* kDump = R"(
import sys, numpy as np
from PIL import Image
np.asarray(Image.open(sys.argv[1] + '/solarized.png').convert('RGB')).tofile(sys.argv[1] + '/solarized.raw')
)";

// A file that cannot be opened gives an empty vector and no error, so callers must check the size.
std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FilterChainOutsideCheck, gaussian_then_solarize_matches_opencv_then_imagemagick_on_interiors) {
  if (!korvi::testing::run_program({kPython, "-c", "import cv2, numpy, PIL"}))
    GTEST_SKIP() << "Debian's python3 with OpenCV, numpy and PIL (python3-opencv) is not installed";
  if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  korvi::testing::TempDir dir;
  const std::string folder = dir.path().string();
  std::string error;
  ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", kMakePicture, folder}, {}, &error)) << error;
  // The text "2.0" must stay equal to kSigma, which sets the radius of the engine's own blur.
  ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", kBlur, folder, "2.0"}, {}, &error)) << error;
  // In -fx, u runs from 0 to 1, so a byte v becomes |255 - 2v|: 64 gives 127 and 200 gives 145.
  ASSERT_TRUE(korvi::testing::run_program(
      {kConvert, (dir / "blurred.png").string(), "-fx", "abs(1-2*u)", "-depth", "8", (dir / "solarized.png").string()},
      {}, &error))
      << error;
  ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", kDump, folder}, {}, &error)) << error;
  const std::vector<std::uint8_t> input = read_file(dir / "picture.raw"), want = read_file(dir / "solarized.raw");
  ASSERT_EQ(input.size(), static_cast<std::size_t>(kRows * kCols * 3));
  ASSERT_EQ(want.size(), input.size());

  testing::FilterScene scene(Mode::RGB, 8, kRows, kCols, false);
  PixelLayer& layer = scene.layer();
  // The raw file interleaves R, G and B, while the layer keeps a plane for each.
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kCols; ++x)
      for (int c = 0; c < 3; ++c) layer.planes[static_cast<std::size_t>(c)].row(y)[x] = input[(y * kCols + x) * 3 + c];
  const std::vector<FilterEffect> chain{testing::filter_effect("gaussian_blur", {{"radius", kSigma}}),
                                        testing::filter_effect("solarize")};
  ASSERT_TRUE(apply_filter_chain(*scene.doc, scene.history, scene.id, chain, "", &error)) << error;

  // With sigma 2 this is 7 pixels, which leaves rows 7 to 112 and columns 7 to 152 to compare.
  const int margin = static_cast<int>(3 * kSigma) + 1;
  int worst = 0;
  for (int y = margin; y < kRows - margin; ++y)
    for (int x = margin; x < kCols - margin; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(layer.planes[static_cast<std::size_t>(c)].row(y)[x] -
                                         want[(y * kCols + x) * 3 + c]));
  // Solarize has a slope of 2, so a blur that differs by a single level from rounding ends up two
  // levels off.
  EXPECT_LE(worst, 2);
  RecordProperty("worst_difference", worst);
}

}  // namespace
}  // namespace photodoc::filters
