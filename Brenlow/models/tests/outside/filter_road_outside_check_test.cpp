// The filter road against outside tools, from the menu row to the history
// step: Custom with a kernel file that printf wrote, loaded through the
// dialog's Load…, against ImageMagick's -morphology Convolve with the same
// scale and bias; Gaussian Blur confirmed in its dialog against OpenCV's
// GaussianBlur (Debian's python3). A missing tool skips its check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoFilterRun.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Drives a filter from its command through a captured dialog to the undo step, then lets an
// outside program compute the same result from the same pixels. The fixture builds a repeatable
// picture and gives the filter run hooks that answer from its own members, so no window is needed.
// A check writes the untouched picture to in.ppm first, since confirming the dialog changes the
// document in place. The outside program reads in.ppm, and its output is compared sample by sample
// with the document's Background.
constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kPython = "/usr/bin/python3";
constexpr int kWidth = 96, kHeight = 72;

class FilterRoadOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  // TearDown runs before the members are destroyed, so work still queued here finds the model, the
  // defaults and the temporary directory alive.
  void TearDown() override { platform::drain_main_queue(); }

  // A new window road over a new document with the test picture.
  void start() {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(kWidth, kHeight, 72, 3, 1, 0xFFFFFF, &error)) << error;
    // Ramps, a bright block and grain, different in each channel.
    auto* background = static_cast<photodoc::PixelLayer*>(model->document()->layers.roots.front().get());
    for (int k = 0; k < 3; ++k) {
      for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = background->planes[k].row(y);
        for (int x = 0; x < kWidth; ++x) {
          const bool block = y >= 20 && y < 40 && x >= 30 && x < 60;
          // The remainder applies to the grain term alone, which adds 0 to 22; the mask then wraps
          // the sum. At x = 1, y = 0 the three channels get 3 + 7, 4 + 8 and 5 + 9, that is 10, 12
          // and 14, so swapped channels would show. Further right the ramp passes 255 and drops
          // back, which adds hard edges.
          row[x] = block ? 250 : static_cast<std::uint8_t>((x * (3 + k) + y * 2 + (x * 7919 + y * 104729 + k) % 23) & 255);
        }
      }
    }
    WexoFilterRun::Hooks hooks;
    // The hooks read the members when they are called, so they follow whatever start() has put
    // there last.
    hooks.model = [this] { return model; };
    hooks.docState = [] { return WexoFilterRun::DocState{true, 1, false, photodoc::Mode::RGB}; };
    // The written return type matters: without it the lambda would return a copy, and the run
    // would not share the fixture's store.
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
    // Stands in for the window: the dialog is kept in `shown` and reported as presented, so the
    // test can fill it in and confirm it.
    hooks.presentDialog = [this](std::shared_ptr<WexoFilterParamDialog> dialog, const std::string&,
                                 std::function<void()>) {
      shown = std::move(dialog);
      return true;
    };
    hooks.closeDialog = [this] { shown.reset(); };
    hooks.reportError = [this](const std::string& text) { errors.push_back(text); };
    run = WexoFilterRun::create(std::move(hooks));
  }

  // The Background as a binary PPM, or its pixels interleaved.
  std::vector<std::uint8_t> pixels() const {
    const auto* background = static_cast<photodoc::PixelLayer*>(model->document()->layers.roots.front().get());
    std::vector<std::uint8_t> out;
    // Row by row with the three channels together, so a sample sits at (y * kWidth + x) * 3 + k,
    // the index the comparisons count on. The whole picture is 96 * 72 * 3 = 20736 bytes.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        for (int k = 0; k < 3; ++k) out.push_back(background->planes[k].row(y)[x]);
    return out;
  }
  bool write_ppm(const std::filesystem::path& path) const {
    std::vector<std::uint8_t> rgb = pixels();
    std::string text = "P6\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n255\n";
    text.append(rgb.begin(), rgb.end());
    return platform::write_file_atomically(path, text);
  }
  static std::vector<std::uint8_t> read_ppm(const std::filesystem::path& path) {
    std::string bytes;
    if (!platform::read_file(path, &bytes)) return {};
    // The header is not parsed: the last 20736 bytes are taken as the pixels, whatever length of
    // header the tool wrote. This holds only for a picture of the fixture's size with 8-bit
    // samples. A missing or shorter file gives an empty vector, which the callers' size assertion
    // turns into a failure.
    const std::size_t size = static_cast<std::size_t>(kWidth) * kHeight * 3;
    if (bytes.size() < size) return {};
    return {bytes.end() - static_cast<std::ptrdiff_t>(size), bytes.end()};
  }

  // Must stay above `defaults`, whose initializer builds its path from it; members are initialized
  // in the order of declaration.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoFilterRun> run;
  std::shared_ptr<WexoFilterParamDialog> shown;
  std::vector<std::string> errors;
};

TEST_F(FilterRoadOutsideCheck, custom_from_a_printf_kernel_file_equals_imagemagick_convolve_on_interiors) {
  if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  if (!korvi::testing::program_on_path("printf")) GTEST_SKIP() << "printf is not installed";
  // Weights whose sums the scale divides exactly: ImageMagick truncates a
  // quotient where we round it, and the check is about the road, not that.
  struct Case {
    const char* name;
    const char* format;  // printf's format: the file as a user would type it
    // The same grid as in `format`, top row first, used to build ImageMagick's kernel. In the
    // first case the weights sum to 4 and the scale is 4, so a flat area of 100 becomes 100 + 10 =
    // 110, and the block's 250 is clipped from 260 to 255.
    int weights[25];
    int scale, offset;
  };
  const Case cases[] = {
      {"sharpen with bias",
       "0\t0\t0\t0\t0\n0\t0\t-4\t0\t0\n0\t-4\t20\t-4\t0\n0\t0\t-4\t0\t0\n0\t0\t0\t0\t0\nscale\t4\noffset\t10",
       {0, 0, 0, 0, 0, 0, 0, -4, 0, 0, 0, -4, 20, -4, 0, 0, 0, -4, 0, 0, 0, 0, 0, 0, 0}, 4, 10},
      {"lopsided emboss, commas and CR LF",
       "2,0,0,0,0\r\n0,-1,0,0,0\r\n0,0,1,0,0\r\n0,0,0,0,0\r\n0,0,0,0,-1\r\nscale 1\r\noffset -20\r\n",
       {2, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1}, 1, -20},
  };
  for (const Case& c : cases) {
    // A fresh document for each case, or the second kernel would run over the first one's result.
    start();
    ASSERT_TRUE(write_ppm(dir / "in.ppm"));
    const std::vector<std::uint8_t> before = pixels();
    std::string file_text, error;
    // The compiler has already turned the escapes into tabs and line ends, and the format holds no
    // percent sign, so printf passes the text on as it stands.
    ASSERT_TRUE(korvi::testing::run_program_output({"printf", c.format}, &file_text, {}, &error)) << error;
    ASSERT_TRUE(platform::write_file_atomically(dir / "kernel.txt", file_text));

    run->runFilter("custom");
    ASSERT_TRUE(shown) << c.name;
    shown->loadKernelFile(dir / "kernel.txt");
    shown->confirm();
    // The message is evaluated only when the assertion fails, so front() is never called on an
    // empty list.
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(model->undoLabel(), "Custom");
    // Rules out a match in which the filter did nothing.
    ASSERT_NE(pixels(), before) << c.name;

    // -morphology Convolve turns its kernel half round: hand it ours turned.
    std::string kernel = "5x5:";
    // Commas part the weights and a space ends each row but the last. The lopsided case becomes
    // "-1,0,0,0,0 0,0,0,0,0 0,0,1,0,0 0,0,0,-1,0 0,0,0,0,2". The sharpening kernel is symmetric
    // and would match unturned too, so the lopsided one is what proves the direction.
    for (int i = 24; i >= 0; --i) kernel += std::to_string(c.weights[i]) + (i % 5 == 0 ? (i ? " " : "") : ",");
    const std::string scale = "convolve:scale=" + std::to_string(1.0 / c.scale);
    // 257 is 65535 / 255, the step from 8-bit to 16-bit levels: an offset of 10 becomes 2570 and
    // -20 becomes -5140.
    const std::string bias = std::to_string(c.offset * 257);  // in the 16-bit quantum of this build
    ASSERT_TRUE(korvi::testing::run_program({kConvert, (dir / "in.ppm").string(), "-define", scale, "-bias", bias,
                                             "-morphology", "Convolve", kernel, "-depth", "8",
                                             (dir / "magick.ppm").string()},
                                            {}, &error))
        << error;
    const std::vector<std::uint8_t> theirs = read_ppm(dir / "magick.ppm");
    const std::vector<std::uint8_t> ours = pixels();
    ASSERT_EQ(theirs.size(), ours.size()) << c.name;
    int differing = 0;
    // A 5 by 5 kernel reaches two pixels out, so a border of two is left out and the programs'
    // edge handling plays no part.
    for (int y = 2; y < kHeight - 2; ++y)
      for (int x = 2; x < kWidth - 2; ++x)
        for (int k = 0; k < 3; ++k) {
          const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3 + k;
          differing += ours[i] != theirs[i];
        }
    EXPECT_EQ(differing, 0) << c.name;
  }
}

TEST_F(FilterRoadOutsideCheck, gaussian_blur_through_its_dialog_stays_within_the_drivers_tolerance_of_opencv) {
  // Importing the modules, rather than looking for python3 alone, also skips the check where
  // OpenCV or numpy is absent.
  if (!std::filesystem::exists(kPython) || !korvi::testing::run_program({kPython, "-c", "import cv2, numpy"}))
    GTEST_SKIP() << "Debian's python3 with OpenCV (python3-opencv) is not installed";
  for (double radius : {2.5, 12.0}) {
    start();
    ASSERT_TRUE(write_ppm(dir / "in.ppm"));
    const auto* spec = skiabridge::FiltersJob::filterSpec("gaussian_blur");
    run->runFilter("gaussian_blur");
    ASSERT_TRUE(shown);
    shown->setNumber(radius, spec->params.front());
    shown->confirm();
    ASSERT_EQ(model->undoLabel(), "Gaussian Blur");

    // The blur runs in float64 and rounds once, at the end. The kernel reaches four sigmas each
    // way: 21 taps for 2.5 and 97 for 12, more than the picture's 72 rows, so the replicated
    // border affects the larger radius everywhere in a column. With -c, sys.argv[1] is the first
    // argument after the script.
    const std::string script =
        "import sys, numpy as np, cv2\n"
        "d = open(sys.argv[1], 'rb').read()\n"
        "w, h = " + std::to_string(kWidth) + ", " + std::to_string(kHeight) + "\n"
        "a = np.frombuffer(d[-w * h * 3:], np.uint8).reshape(h, w, 3).astype(np.float64)\n"
        "s = float(sys.argv[3]); n = 2 * int(np.ceil(4 * s)) + 1\n"
        "g = cv2.GaussianBlur(a, (n, n), s, sigmaY=s, borderType=cv2.BORDER_REPLICATE)\n"
        "g = np.clip(np.floor(g + 0.5), 0, 255).astype(np.uint8)\n"
        "open(sys.argv[2], 'wb').write(b'P6\\n%d %d\\n255\\n' % (w, h) + g.tobytes())\n";
    std::string error;
    ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", script, (dir / "in.ppm").string(),
                                             (dir / "cv.ppm").string(), std::to_string(radius)},
                                            {}, &error))
        << error;
    const std::vector<std::uint8_t> theirs = read_ppm(dir / "cv.ppm");
    const std::vector<std::uint8_t> ours = pixels();
    ASSERT_EQ(theirs.size(), ours.size());
    int worst = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(ours[i] - theirs[i]));
    // The larger radius is allowed two levels of difference in its worst sample, the smaller one
    // only one.
    EXPECT_LE(worst, radius < 10 ? 1 : 2) << "radius " << radius;
  }
}

}  // namespace
}  // namespace brenlow
