// An action recorded from the Image commands on one photo and played by
// the actions player, through the raster tools, on a copy: the copy's PNG
// equals the hand-made one, byte for byte and to ImageMagick's compare.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "Brenlow/models/actions/WexoActionsPlayer.h"
#include "Brenlow/models/mcp/mcp_adjust_tools.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Each call makes a new document from the same arguments, so edits to one never reach another.
// EXPECT is used because gtest's ASSERT macros need a function that returns void.
std::shared_ptr<skiabridge::WexoDivuzModel> photo() {
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  EXPECT_TRUE(model->files().newDocumentWithWidth(48, 32, 72, 3, 1, 0xB07A4C, &error)) << error;
  return model;
}

TEST(ActionsPlaybackOutsideCheck, APlayedActionEqualsTheHandMadeResult) {
  platform::mark_main_thread();
  skiabridge::WexoDivuzModel::initializeClass();
  korvi::testing::TempDir dir;
  const char* old = std::getenv("XDG_DATA_HOME");
  // The value is copied, since setenv may invalidate the pointer that getenv returned.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  {
    // The inner block ends before the variable is restored, so the store, the player and the
    // models live wholly under the temporary data folder.
    WexoActionsStore store;
    store.addSetNamed("S");
    store.addActionNamed("Grade", 0, 0, false, false, 0);
    // Recording has to be on before the commands run: they ask the store through isRecording and
    // hand their steps over through recordStep.
    store.beginRecordingAt(0, 0);

    auto handMade = photo();
    WexoAdjustCommands::Hooks hooks;
    hooks.frame.model = [handMade] { return handMade; };
    hooks.frame.isRecording = [&store] { return store.isRecording(); };
    hooks.frame.isPlaying = [] { return false; };
    hooks.frame.recordStep = [&store](const std::string& tool, const nlohmann::json& args, const std::string& label,
                                      bool dialogCapable) { store.recordStepTool(tool, args, label, dialogCapable); };
    auto commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
    WexoColorBalanceValues balance;
    balance.levels = {{10, 0, -20}, {0, 15, 0}, {-5, 0, 30}};
    balance.preserveLuminosity = true;
    ASSERT_TRUE(commands->applyColorBalance(balance));
    ASSERT_TRUE(commands->invertImage());
    store.stopRecording();
    // One step for each command; a missing or doubled step stops the test before playback.
    ASSERT_EQ(store.stepsAt(0, 0).size(), 2u);

    auto copy = photo();
    WexoActionsPlayer player(store);
    WexoActionsPlayer::Hooks ph;
    ph.activeWindow = [copy]() -> WexoActionsWindow { return copy; };
    // The window handle has lost its type, so the hooks cast it back. That holds because
    // activeWindow hands out nothing but a WexoDivuzModel.
    ph.hasRasterDocument = [](const WexoActionsWindow& w) {
      return static_cast<skiabridge::WexoDivuzModel*>(w.get())->hasDocument();
    };
    ph.runActionStep = [](const WexoActionsWindow& w, const std::string& tool, const nlohmann::json& args,
                          std::function<void(const nlohmann::json&)> reply) {
      auto& model = *static_cast<skiabridge::WexoDivuzModel*>(w.get());
      // The reply is called before the hook returns. A tool other than bq_adjust gets a failed
      // reply, so a step recorded under another name cannot pass unnoticed.
      reply(tool == "bq_adjust" ? mcp_adjust_tool(model, args, WexoMCPWindow{})
                                : nlohmann::json{{"ok", false}, {"error", "not in this check"}});
    };
    ph.reportError = [](const std::string& message) { ADD_FAILURE() << message; };
    player.setHooks(ph);
    std::optional<WexoActionsPlayer::Outcome> outcome;
    player.start(0, 0, [&outcome](const WexoActionsPlayer::Outcome& o) { outcome = o; });
    // Runs queued main-thread work until the completion callback fills `outcome`, for at most five
    // seconds. The wait also ends on a timeout, hence the has_value check before it is read.
    platform::run_main_queue_until([&] { return outcome.has_value(); }, std::chrono::milliseconds(5000));
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->completed);
    EXPECT_EQ(outcome->played, 2);

    std::string error;
    ASSERT_TRUE(handMade->files().writePNGToURL(dir / "hand.png", &error)) << error;
    ASSERT_TRUE(copy->files().writePNGToURL(dir / "played.png", &error)) << error;
    // An untouched photo as the counterexample: compare must find that it differs from the graded
    // one.
    ASSERT_TRUE(photo()->files().writePNGToURL(dir / "plain.png", &error)) << error;
    std::string hand, played;
    ASSERT_TRUE(platform::read_file(dir / "hand.png", &hand));
    ASSERT_TRUE(platform::read_file(dir / "played.png", &played));
    EXPECT_EQ(hand, played);
    if (korvi::testing::program_on_path("compare")) {
      // The paths reach the shell as $0 and $1, so they need no quoting inside the command text.
      // Equal pictures give exactly "0".
      const auto differing = [&](const char* a, const char* b) {
        std::string out;
        // AE prints the count of differing pixels on standard error.
        korvi::testing::run_program_output(
            {"sh", "-c", "compare -metric AE \"$0\" \"$1\" null: 2>&1", (dir / a).string(), (dir / b).string()}, &out);
        return out;
      };
      EXPECT_EQ(differing("hand.png", "played.png"), "0");
      EXPECT_NE(differing("hand.png", "plain.png"), "0") << "the check can fail";
    }
  }
  if (saved) setenv("XDG_DATA_HOME", saved->c_str(), 1);
  // Runs what is still queued, so that no callback is left over for a later test in the same
  // process.
  platform::drain_main_queue();
}

}  // namespace
}  // namespace brenlow
