// The Edit menu's clipboard headless: the edit-command ids, the runner's
// trace lines and refusals, and the paste modes with the visible rectangle.
#include "Brenlow/models/window-controller/WexoEditCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"

namespace brenlow {
namespace {

// Runs the edit commands on a 40 by 30 document with no window. Hooks for the fills, the clear and
// clipboard artwork only note that they were called, while copy, cut and paste work on the real
// model.
class EditCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // The clipboard image is static and shared by all tests in the process, so it is emptied here
    // and again in TearDown.
    skiabridge::SelectionJob::clearClipboardImage();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0xFFFFFF, &error)) << error;
    WexoEditCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    hooks.backgroundRGB = [] { return 0x000000u; };
    hooks.visibleImageRect = [this] { return visible; };
    // The answer decides what follows: true means the artwork was placed and the paste is done,
    // false lets the pixel paste go on.
    hooks.placeClipboardArtwork = [this](skiabridge::RasterSession&, int mode) {
      artwork_modes.push_back(mode);
      return place_artwork;
    };
    hooks.clearToBackground = [this] { ++clears; };
    hooks.fillWithColor = [this](int kind, bool preserve) { fills.emplace_back(kind, preserve); };
    commands = std::make_unique<WexoEditCommands>(std::move(hooks));
    // Drain first, then clear. A log line still waiting in the queue would otherwise arrive after
    // the clear and upset the line counts.
    platform::drain_main_queue();
    utilities::WexoDebugLog::shared().clear();
  }
  void TearDown() override {
    platform::drain_main_queue();
    skiabridge::SelectionJob::clearClipboardImage();
  }
  // Log lines arrive through the main queue, so it is drained before they are copied out.
  std::vector<std::string> lines() {
    platform::drain_main_queue();
    const auto& all = utilities::WexoDebugLog::shared().lines();
    return {all.begin(), all.end()};
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::unique_ptr<WexoEditCommands> commands;
  std::vector<std::string> errors;
  std::vector<int> artwork_modes;
  std::vector<std::pair<int, bool>> fills;
  int clears = 0;
  bool place_artwork = false;
  skiabridge::WexoDivuzRect visible;
};

// "Handled" means the id is known, not that something happened: "copy" is handled even while it is
// not offered. A bare "fill" is no known id.
TEST_F(EditCommandsTest, ids_are_handled_and_offered_as_the_document_allows) {
  struct Row {
    const char* id;
    bool handled;
    bool offered_without_selection;
  };
  for (const Row& row : {Row{"copy", true, false}, {"cut", true, false}, {"paste", true, false},
                         {"delete", true, false}, {"fill-foreground", true, true}, {"fill-background-preserve", true, true},
                         {"fill", false, false}}) {
    EXPECT_EQ(commands->canPerformEditCommand(row.id), row.offered_without_selection) << row.id;
    EXPECT_EQ(commands->performEditCommand(row.id), row.handled) << row.id;
  }
  // Without a selection Copy and Cut do nothing, and Paste of an empty
  // clipboard is refused with the facade's sentence.
  EXPECT_FALSE(model->canUndo());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find("Paste"), 0u) << errors[0];
  ASSERT_TRUE(model->selection().selectAll(nullptr));
  EXPECT_TRUE(commands->canPerformEditCommand("copy"));
  EXPECT_TRUE(commands->canPerformEditCommand("delete"));
  // Kind 0 is the foreground and 1 the background; the flag is true for the "-preserve" id.
  EXPECT_EQ(fills, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));
  commands->performEditCommand("delete");
  // "delete" was performed twice, but the first time, without a selection, it did not reach the
  // hook.
  EXPECT_EQ(clears, 1);
}

TEST_F(EditCommandsTest, copy_cut_and_paste_trace_their_layer_mode_and_count) {
  ASSERT_TRUE(model->selection().selectAll(nullptr));
  commands->performEditCommand("copy");
  EXPECT_TRUE(commands->canPerformEditCommand("paste"));
  commands->copyMerged();
  commands->performEditCommand("cut");
  visible = {4, 4, 10, 10};
  commands->paste(1);
  // The artwork hook is asked even for pixels. It answered false, so the paste went on and added
  // the layer that the last trace line counts.
  EXPECT_EQ(artwork_modes, std::vector<int>{1});
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  const std::vector<std::string> all = lines();
  ASSERT_EQ(all.size(), 4u) << ::testing::PrintToString(all);
  EXPECT_NE(all[0].find("Copy \u2014 Background (RGB, 1 layers)"), std::string::npos) << all[0];
  EXPECT_NE(all[1].find("Copy Merged \u2014 Background (RGB, 1 layers)"), std::string::npos) << all[1];
  EXPECT_NE(all[2].find("Cut \u2014 Background (RGB, 1 layers)"), std::string::npos) << all[2];
  // Mode 1 is traced as "Paste Into" and names the new layer, with the count taken after the
  // paste. The three lines before it name the source layer.
  EXPECT_NE(all[3].find("Paste Into \u2014 Layer 1 (2 layers)"), std::string::npos) << all[3];
}

// The clipboard is empty, yet no error appears, because placed artwork ends the paste before the
// pixels are looked at. The unknown mode 7 reaches the hook as 0.
TEST_F(EditCommandsTest, clipboard_artwork_takes_the_paste_first) {
  place_artwork = true;
  commands->paste(2);
  commands->paste(7);
  EXPECT_EQ(artwork_modes, (std::vector<int>{2, 0}));
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(model->canUndo());
}

}  // namespace
}  // namespace brenlow
