// The Filter Gallery against outside tools, on a picture PIL wrote: the
// "bq_filter_gallery" tool's [Gaussian Blur, Solarize] against OpenCV's
// GaussianBlur followed by ImageMagick's -fx 'abs(1-2*u)'; the same chain
// kept as smart filters and exported as PNG against the destructive result;
// and a recorded gallery step read back by jq. A missing tool skips its
// check with the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/actions/WexoActionsStore.h"
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using nlohmann::json;

// Fixed paths rather than a PATH search, so another python3 that comes earlier on PATH without PIL
// and numpy is not picked up by mistake.
constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kJq = "/usr/bin/jq";
// Used twice, as the radius in chain() and as OpenCV's sigma, so that both blurs change together.
constexpr double kSigma = 2.5;

// Writes the test picture for every test and builds windows whose gallery dialog is replaced by a
// stored setup that the test can drive by hand.
class FilterGalleryOutsideCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // A skip raised in SetUp also keeps the test body from running, so the tests can take python3,
    // PIL and numpy for granted.
    if (!std::filesystem::exists(kPython) || !korvi::testing::run_program({kPython, "-c", "import PIL, numpy"}))
      GTEST_SKIP() << "Debian's python3 with PIL and numpy is not installed";
    // Ramps, a bright block and seeded grain, different in each channel.
    const std::string script =
        "import sys, numpy as np\nfrom PIL import Image\n"
        "h, w = 72, 96\ny, x = np.mgrid[0:h, 0:w]\nrng = np.random.default_rng(7)\n"
        "a = np.stack([(x * (3 + k) + y * 2 + rng.integers(0, 23, (h, w))) % 256 for k in range(3)], -1)\n"
        "a[20:40, 30:60] = 250\n"
        "Image.fromarray(a.astype(np.uint8), 'RGB').save(sys.argv[1])\n";
    std::string error;
    // The generator's seed is fixed in the script, so the grain is the same on each run; a fatal
    // failure here likewise stops the body.
    ASSERT_TRUE(korvi::testing::run_program({kPython, "-c", script, (dir / "in.png").string()}, {}, &error)) << error;
  }
  // Runs what the test left on the main queue while the fixture and its folder still exist.
  void TearDown() override { platform::drain_main_queue(); }

  // A window's gallery command over a new model holding the picture.
  struct Window {
    std::shared_ptr<skiabridge::WexoDivuzModel> model;
    std::shared_ptr<WexoFilterGalleryCommand> command;
    // Filled when the command presents its gallery and emptied when it closes the dialog, so a
    // value here means that the gallery is open.
    std::optional<WexoFilterGallerySetup> setup;
    std::vector<std::string> errors;
  };
  std::unique_ptr<Window> open_window(WexoActionsStore* store = nullptr) {
    // On the heap because the hooks below capture the plain address: handing the unique_ptr to the
    // caller moves the pointer, not the Window.
    auto window = std::make_unique<Window>();
    window->model = skiabridge::WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(window->model->files().openImageAtPath((dir / "in.png").string(), &error)) << error;
    WexoFilterGalleryCommand::Hooks hooks;
    Window* w = window.get();
    hooks.model = [w] { return w->model; };
    hooks.docState = [] { return WexoFilterRun::DocState{true, 1, false, photodoc::Mode::RGB}; };
    hooks.presentGallery = [w](WexoFilterGallerySetup setup, std::function<void()>) {
      w->setup = std::move(setup);
      return true;
    };
    hooks.closeDialog = [w] { w->setup.reset(); };
    hooks.reportError = [w](const std::string& text) { w->errors.push_back(text); };
    // Without a store the two recording hooks stay unset. With one, they hold its address, so the
    // store has to outlive the window.
    if (store) {
      hooks.isRecording = [store] { return store->isRecording(); };
      hooks.recordStep = [store](const std::string& tool, const json& args, const std::string& label, bool dialog) {
        store->recordStepTool(tool, args, label, dialog);
      };
    }
    window->command = WexoFilterGalleryCommand::create(std::move(hooks));
    return window;
  }

  static json chain() {
    // Order matters, as solarizing first would give another picture. Solarize takes no arguments
    // here, and the callers add "smart" beside the chain and not inside it.
    return json::array({{{"id", "gaussian_blur"}, {"args", {{"radius", kSigma}}}}, {{"id", "solarize"}}});
  }

  bool export_png(Window& window, const std::string& name) {
    std::string error;
    // Returns the outcome as well as recording a failure, so that a caller can stop before it
    // compares a file that was not written.
    const bool ok = window.model->files().writeFlatImageToURL(dir / name, "public.png", &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  korvi::testing::TempDir dir;
};

TEST_F(FilterGalleryOutsideCheck, the_tool_chain_equals_opencv_blur_then_imagemagick_solarize_on_interiors) {
  if (!korvi::testing::run_program({kPython, "-c", "import cv2"}))
    GTEST_SKIP() << "Debian's python3 with OpenCV (python3-opencv) is not installed";
  if (!std::filesystem::exists(kConvert)) GTEST_SKIP() << "ImageMagick's convert is not installed";
  auto window = open_window();
  const json result = window->command->runFilterGalleryTool({{"chain", chain()}});
  ASSERT_EQ(result["ok"], true) << result.dump();
  ASSERT_TRUE(export_png(*window, "ours.png"));

  std::string error;
  // The kernel reaches four sigmas to each side: for 2.5 that is 2 × 10 + 1 = 21 pixels. The blur
  // runs in floating point and is rounded only once, halves upward, so no second rounding adds to
  // the difference.
  const std::string blur =
      "import sys, numpy as np, cv2\nfrom PIL import Image\n"
      "a = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(np.float64)\n"
      "s = float(sys.argv[3]); n = 2 * int(np.ceil(4 * s)) + 1\n"
      "g = cv2.GaussianBlur(a, (n, n), s, sigmaY=s, borderType=cv2.BORDER_REPLICATE)\n"
      "Image.fromarray(np.clip(np.floor(g + 0.5), 0, 255).astype(np.uint8), 'RGB').save(sys.argv[2])\n";
  ASSERT_TRUE(korvi::testing::run_program(
      {kPython, "-c", blur, (dir / "in.png").string(), (dir / "blur.png").string(), std::to_string(kSigma)}, {},
      &error))
      << error;
  // In -fx, u runs from 0 to 1, so black and white both become white and mid grey becomes black;
  // byte 64 gives |1 - 128/255|, about 127.
  ASSERT_TRUE(korvi::testing::run_program({kConvert, (dir / "blur.png").string(), "-fx", "abs(1-2*u)", "-depth", "8",
                                           "PNG24:" + (dir / "theirs.png").string()},
                                          {}, &error))
      << error;
  // The largest difference inside an 8-pixel frame, printed by the script.
  const std::string compare =
      "import sys, numpy as np\nfrom PIL import Image\n"
      "a = np.asarray(Image.open(sys.argv[1]).convert('RGB')).astype(int)\n"
      "b = np.asarray(Image.open(sys.argv[2]).convert('RGB')).astype(int)\n"
      "assert a.shape == b.shape, (a.shape, b.shape)\n"
      "print(int(np.abs(a - b)[8:-8, 8:-8].max()))\n";
  std::string worst;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {kPython, "-c", compare, (dir / "ours.png").string(), (dir / "theirs.png").string()}, &worst, {}, &error))
      << error;
  // Solarize has a slope of two, so a blur that is off by one step ends up off by two, which is
  // what this limit admits.
  EXPECT_LE(std::atoi(worst.c_str()), 2) << "largest difference " << worst;
}

// Two windows open the same picture separately, so neither result can leak into the other.
TEST_F(FilterGalleryOutsideCheck, the_chain_kept_as_smart_filters_exports_as_the_destructive_result) {
  auto destructive = open_window();
  auto smart = open_window();
  ASSERT_EQ(destructive->command->runFilterGalleryTool({{"chain", chain()}})["ok"], true);
  const json kept = smart->command->runFilterGalleryTool({{"chain", chain()}, {"smart", true}});
  ASSERT_EQ(kept["ok"], true) << kept.dump();
  ASSERT_TRUE(export_png(*destructive, "pixels.png"));
  ASSERT_TRUE(export_png(*smart, "smart.png"));
  // Compares as RGBA, so alpha counts too, and asks for exact equality over the full frame, edges
  // included. When the pictures differ, the text names the size and the largest difference.
  const std::string compare =
      "import sys, numpy as np\nfrom PIL import Image\n"
      "a = np.asarray(Image.open(sys.argv[1]).convert('RGBA')).astype(int)\n"
      "b = np.asarray(Image.open(sys.argv[2]).convert('RGBA')).astype(int)\n"
      "print('same' if a.shape == b.shape and (a == b).all() else 'differ %s %s' % (a.shape, np.abs(a - b).max() if a.shape == b.shape else ''))\n";
  std::string verdict, error;
  ASSERT_TRUE(korvi::testing::run_program_output(
      {kPython, "-c", compare, (dir / "pixels.png").string(), (dir / "smart.png").string()}, &verdict, {}, &error))
      << error;
  EXPECT_EQ(verdict, "same\n");
}

TEST_F(FilterGalleryOutsideCheck, a_recorded_gallery_step_reads_back_through_jq) {
  if (!std::filesystem::exists(kJq)) GTEST_SKIP() << "jq is not installed";
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied into a string because the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  {
    // Declared ahead of the window, whose hooks keep its address. The enclosing block ends the
    // store's life before XDG_DATA_HOME is put back.
    WexoActionsStore store;
    const std::int64_t set = store.addSetNamed("Gallery");
    const std::int64_t action = store.addActionNamed("Blur and solarize", set, 0, false, false, 0);
    // Recording has to be on before the gallery is used, since steps reach the store through the
    // hooks that open_window sets.
    ASSERT_TRUE(store.beginRecordingAt(set, action));
    auto window = open_window(&store);
    window->command->openFilterGallery({});
    ASSERT_TRUE(window->setup);
    // Stands for pressing OK, the path whose step is expected to carry smart = false; the onSmart
    // call further down gives the second step, with smart = true.
    window->setup->onOK(filterGalleryChainFromDictionaries(chain()));
    // The gallery is opened afresh for the second step, and the check after it confirms that a
    // setup is there before it is used.
    window->command->openFilterGallery({});
    ASSERT_TRUE(window->setup);
    window->setup->onSmart(filterGalleryChainFromDictionaries(chain()));
    store.stopRecording();
    ASSERT_TRUE(store.saveSetAt(set, dir / "gallery.json"));
  }
  // A variable that was not set at the start is removed, since setting it to an empty string would
  // not be the same state.
  if (saved) setenv("XDG_DATA_HOME", saved->c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  std::string text;
  std::string error;
  // This pass shows that the file parses as JSON, and its compact text is kept for the message if
  // the query below fails.
  ASSERT_TRUE(korvi::testing::run_program_output({kJq, "-c", ".", (dir / "gallery.json").string()}, &text, {}, &error))
      << error;
  // Every step of the action is a gallery step whose chain names both
  // filters with numeric arguments, the second one the smart path.
  const std::string query =
      "[.. | objects | select(.tool? == \"bq_filter_gallery\")] as $s"
      " | ($s | length) == 2"
      " and ($s[0].label == \"Filter Gallery\") and ($s[1].label == \"Filter Gallery (Smart)\")"
      " and ([$s[] | (if (.args | type) == \"string\" then .args | fromjson else .args end)] as $a"
      "      | ($a | map(.chain | map(.id)) | unique) == [[\"gaussian_blur\", \"solarize\"]]"
      "      and ($a | map(.smart)) == [false, true]"
      "      and ($a[0].chain[0].args.radius | type) == \"number\")";
  // With -e, jq exits with an error status when the result is false or null, so the program's
  // success is the verdict itself.
  EXPECT_TRUE(korvi::testing::run_program({kJq, "-e", query, (dir / "gallery.json").string()}, {}, &error))
      << error << "\n" << text;
}

}  // namespace
}  // namespace brenlow
