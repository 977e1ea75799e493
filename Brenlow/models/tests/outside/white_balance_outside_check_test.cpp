// Image ▸ Adjust ▸ White Balance… on a colour cast ImageMagick made: the
// puck set where the cast's estimate puts it and OK leave one unrecorded
// "White Balance" step whose PNG numpy reads as neutral (median Cb and Cr
// within 0.0015 of 0.5). Skips only when convert or numpy is absent.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "Brenlow/models/adjustments/auto_white_balance.h"
#include "Brenlow/models/dialogs/WexoWhiteBalanceDialog.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// A grey gradient tinted by convert is opened in a model, and this script measures the tinted file
// first, to prove there is a cast to remove. The White Balance command then runs with a hook
// playing the user at the dialog, and the exported PNG goes through the same script. Measuring in
// numpy keeps the verdict independent of the estimate that placed the puck. The command's result
// is read straight after the call, without running the main queue in between.
constexpr const char* kMedianChroma =
    "import sys\n"
    "import numpy as np\n"
    "from PIL import Image\n"
    "a = np.asarray(Image.open(sys.argv[1]).convert('RGB'), dtype=np.float64) / 255.0\n"
    "r, g, b = a[..., 0], a[..., 1], a[..., 2]\n"
    "cb = 0.5 - 0.168736 * r - 0.331264 * g + 0.5 * b\n"
    "cr = 0.5 + 0.5 * r - 0.418688 * g - 0.081312 * b\n"
    "print('%.6f %.6f' % (np.median(cb), np.median(cr)))\n";

// Any grey pixel scores 0.5 on both axes, because the three weights in each formula sum to zero.
// Returns false when Python fails, the output has no space or a number does not parse; cb may
// already be written when cr fails.
bool median_chroma(const std::string& png, double* cb, double* cr) {
  std::string out;
  if (!korvi::testing::run_program_output({"/usr/bin/python3", "-c", kMedianChroma, png}, &out)) return false;
  const std::size_t space = out.find(' ');
  if (space == std::string::npos) return false;
  // print ends its line with a newline, which is stripped so that the parser sees the number
  // alone.
  std::string second = out.substr(space + 1);
  while (!second.empty() && (second.back() == '\n' || second.back() == '\r')) second.pop_back();
  return platform::parse_double(std::string_view(out).substr(0, space), cb) && platform::parse_double(second, cr);
}

TEST(WhiteBalanceOutsideCheck, a_cast_balanced_on_the_wheel_reads_neutral_to_numpy) {
  // The import probe uses the same fixed interpreter path as median_chroma, so a pass here holds
  // for the later runs.
  if (!korvi::testing::program_on_path("convert") ||
      !korvi::testing::run_program({"/usr/bin/python3", "-c", "import numpy, PIL"})) {
    GTEST_SKIP() << "convert or numpy is absent";
  }
  platform::mark_main_thread();
  skiabridge::WexoDivuzModel::initializeClass();
  korvi::testing::TempDir dir;
  const std::string cast = (dir / "cast.png").string();
  // Mid greys with a light tint stay clear of 0 and 255, so no channel clips and the cast can be
  // undone. The tint lifts Cr to about 0.54.
  ASSERT_TRUE(korvi::testing::run_program(
      {"convert", "-size", "96x64", "gradient:gray35-gray70", "-fill", "#ff9040", "-colorize", "18%", cast}));
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  ASSERT_TRUE(model->files().openImageAtPath(cast, &error)) << error;
  double cb0 = 0, cr0 = 0;
  ASSERT_TRUE(median_chroma(cast, &cb0, &cr0));
  ASSERT_GT(std::abs(cr0 - 0.5), 0.01) << "the check can fail: the picture has a cast";

  bool recorded = false;
  WexoAdjustCommands::Hooks hooks;
  hooks.frame.model = [model] { return model; };
  hooks.frame.isRecording = [] { return false; };
  hooks.frame.isPlaying = [] { return false; };
  // Sets a flag instead of recording, so a call made although isRecording is false shows up below.
  hooks.frame.recordStep = [&recorded](const std::string&, const nlohmann::json&, const std::string&, bool) {
    recorded = true;
  };
  // The user's puck: where the cast's own estimate puts the Global wheel.
  hooks.presentWhiteBalance = [model](std::shared_ptr<WexoWhiteBalanceDialog> dialog, std::function<void()>) {
    const auto composite = model->tonal().scopeCompositeRGBA(1024);
    const auto estimate = autoWhiteBalanceEstimate(composite->rgba, composite->width, composite->height);
    // With no estimate, no puck is placed and OK is not pressed, leaving no balanced picture to
    // check.
    if (!estimate) return false;
    // The puck is placed before ok() so that OK acts on it.
    dialog->setPuck(estimate->x, estimate->y);
    dialog->ok();
    return true;
  };
  auto commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  ASSERT_TRUE(WexoAdjustCommands::opensDialog("white-balance"));
  // Read after the file is opened, so that only the adjustment can account for the one step added.
  const std::int64_t cursor = model->undoCursor();
  bool applied = false;
  commands->showWhiteBalance([&applied](bool ok) { applied = ok; });
  EXPECT_TRUE(applied);
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "White Balance");
  EXPECT_FALSE(recorded);
  const std::string balanced = (dir / "balanced.png").string();
  ASSERT_TRUE(model->files().writePNGToURL(balanced, &error)) << error;
  double cb = 0, cr = 0;
  ASSERT_TRUE(median_chroma(balanced, &cb, &cr));
  // The tolerance is tighter than one 8-bit level: a blue median off by one moves Cb by 0.5 / 255,
  // about 0.002, and fails.
  EXPECT_NEAR(cb, 0.5, 0.0015);
  EXPECT_NEAR(cr, 0.5, 0.0015);
  // Runs leftover queued work while the model and the temporary folder still exist.
  platform::drain_main_queue();
}

}  // namespace
}  // namespace brenlow
