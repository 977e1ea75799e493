// The window's Image ▸ Mode road, headless: the flatten prompt, the
// Grayscale discard prompt, refusals with their alert, recording.
#include "Brenlow/models/window-controller/WexoModeCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// The hooks stand in for the window. Prompts and dialogs are logged and answered at once according
// to answer, while blocks handed to post wait in posted until run_posted plays the next turn of
// the event loop. That lets a test look at the document between a flatten and the conversion that
// follows it.
class ModeCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(30, 20, 72, 3, 1, 0xFFFFFF, &error)) << error;
    WexoModeCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    hooks.frame.isRecording = [] { return true; };
    hooks.frame.isPlaying = [] { return false; };
    hooks.frame.recordStep = [this](const std::string& tool, const nlohmann::json& args, const std::string& label,
                                    bool) { recorded.push_back({{"tool", tool}, {"args", args}, {"label", label}}); };
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    // The question is logged whatever the reply, and true is returned in both cases. Declining
    // therefore means only that confirmed is not called.
    hooks.ask = [this](const WexoModePrompt& prompt, std::function<void()> confirmed) {
      questions.push_back(prompt.title + ": " + prompt.text());
      if (answer) confirmed();
      return true;
    };
    hooks.alert = [this](const std::string& message, const std::string& informative) {
      alerts.push_back(message + " | " + informative);
    };
    hooks.post = [this](std::function<void()> block) { posted.push_back(std::move(block)); };
    // The dialogs answer OK with the values they open with.
    hooks.bitmapDialog = [this](double dpi, bool hasPattern,
                                std::function<void(const WexoBitmapConversionValues&)> apply) {
      dialogs.push_back("Bitmap");
      // The real dialog class is used with its opening values. It lives only for this call, so
      // ok() has to deliver the values before the hook returns.
      WexoBitmapConversionDialog dialog(dpi, hasPattern, std::move(apply), nullptr);
      if (answer) dialog.ok();
      return true;
    };
    hooks.bitmapToGrayDialog = [this](std::int64_t maximum, std::function<void(std::int64_t)> apply) {
      dialogs.push_back("Bitmap to Gray Scale " + std::to_string(maximum));
      // No dialog is built here: ratio is the number the user would have entered, and the maximum
      // offered is kept in the log text.
      if (answer) apply(ratio);
      return true;
    };
    hooks.indexedDialog = [this](std::int64_t count, std::int64_t depth,
                                 std::function<void(const WexoIndexedColorValues&)> apply) {
      dialogs.push_back("Indexed Color " + std::to_string(count) + " " + std::to_string(depth));
      WexoIndexedColorDialog dialog(count, depth, std::move(apply), nullptr);
      if (answer) dialog.ok();
      return true;
    };
    // Counts how often the window is told that the document has changed; commands that do nothing
    // must leave it alone.
    hooks.documentConverted = [this] { ++refreshes; };
    commands = WexoModeCommands::create(std::move(hooks));
  }

  // The waiting blocks are moved out before any of them runs. A block that posts another one adds
  // it to the emptied list, where it waits for the next call, and the loop does not walk a vector
  // that is growing.
  void run_posted() {
    auto blocks = std::move(posted);
    posted.clear();
    for (auto& block : blocks) block();
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoModeCommands> commands;
  // One reply serves the prompts and all three dialogs; a test changes it between commands.
  bool answer = true;
  std::int64_t ratio = 1;
  std::vector<std::string> questions, alerts, errors, dialogs;
  std::vector<nlohmann::json> recorded;
  std::vector<std::function<void()>> posted;
  int refreshes = 0;
};

TEST_F(ModeCommandsTest, indexed_of_a_layered_image_flattens_first_then_converts_on_the_next_turn) {
  std::string error;
  // A second layer makes flattening necessary, and the alpha channel adds the sentence about
  // discarded channels to the prompt.
  ASSERT_NE(model->layers().newLayer("", "normal", 255, &error), 0u) << error;
  ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("Spot", &error)) << error;
  // The declined round comes first and must leave the image in RGB.
  answer = false;
  commands->setModeRow("indexed-color");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0],
            "Flatten Image: Changing the mode to Indexed Color requires a single flattened layer. This document has 2 "
            "layers. Alpha channels will be discarded. Undo (Ctrl+Z) restores the layers.");
  EXPECT_EQ(model->modeName(), "RGB");

  answer = true;
  // After consent only the flatten happens in this turn, so the undo label is the flatten's and
  // the mode is still RGB. The conversion follows when the posted block runs, which gives two undo
  // steps.
  commands->setModeRow("indexed-color");
  EXPECT_EQ(model->undoLabel(), "Flatten Image");
  EXPECT_EQ(model->modeName(), "RGB");
  run_posted();
  EXPECT_EQ(model->modeName(), "Indexed");
  // The dialog appears once: the declined round stopped at the flatten prompt, before reaching it.
  EXPECT_EQ(dialogs, std::vector<std::string>{"Indexed Color 2 3"});
  EXPECT_EQ(model->undoLabel(), "Convert Mode");
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0]["tool"], "bq_layers");
  EXPECT_EQ(recorded[1]["tool"], "bq_mode");
  EXPECT_EQ(recorded[1]["label"], "Convert Mode");
  // A white image fits an exact palette: 3 bits, exact.
  EXPECT_EQ(recorded[1]["args"], (nlohmann::json{{"target", "indexed"}, {"bits", 3}, {"palette", "exact"},
                                                  {"dither", "diffusion"}}));
  // One refresh follows the flatten and one the conversion.
  EXPECT_EQ(refreshes, 2);
  EXPECT_TRUE(errors.empty());
  // Blocks still on the main queue are run while the fixture exists, as this class has no TearDown
  // to do it.
  platform::drain_main_queue();
}

// The document has a single layer, so no flatten prompt comes up and the only question is about
// losing colour. Declining posts nothing; consenting posts the conversion for the next turn.
TEST_F(ModeCommandsTest, grayscale_asks_before_discarding_colour_and_cmyk_converts_at_once) {
  answer = false;
  commands->setModeRow("gray-scale");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "Grayscale: Changing the mode to Grayscale discards the color information of RGB. Undo "
                          "(Ctrl+Z) restores it.");
  EXPECT_TRUE(posted.empty());
  answer = true;
  commands->setModeRow("gray-scale");
  EXPECT_EQ(model->modeName(), "RGB");
  run_posted();
  EXPECT_EQ(model->modeName(), "Grayscale");

  // Going from Grayscale to CMYK needs no question and no posted block, so the mode has changed as
  // soon as the call returns.
  commands->setModeRow("cmyk-color");
  EXPECT_EQ(model->modeName(), "CMYK");
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(recorded.back()["args"], (nlohmann::json{{"target", "cmyk"}}));
  // An unknown row and the mode the document already has are both ignored, so the record keeps
  // just the Grayscale and CMYK steps.
  commands->setModeRow("no-such-mode");
  commands->setModeRow("cmyk-color");
  EXPECT_EQ(recorded.size(), 2u);
  platform::drain_main_queue();
}

// RGB to Bitmap is not supported, and the same reason goes to two places with different wording
// around it. Nothing is recorded and the mode stays as it was.
TEST_F(ModeCommandsTest, refusals_show_the_reason_in_the_errors_window_and_an_alert) {
  commands->setModeRow("bitmap");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Mode \u25b8 Bitmap: RGB \u2192 Bitmap is not a supported conversion");
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "Mode \u25b8 Bitmap | The document could not be converted: RGB \u2192 Bitmap is not a "
                       "supported conversion");
  EXPECT_TRUE(recorded.empty());
  EXPECT_EQ(model->modeName(), "RGB");
}

TEST_F(ModeCommandsTest, a_pair_that_never_converts_is_refused_before_anything_is_flattened) {
  // The document becomes CMYK while it still has one layer, so this conversion needs no flatten.
  // The layer added next would call for one, which makes the order of the two checks visible.
  commands->setModeRow("cmyk-color");
  std::string error;
  ASSERT_NE(model->layers().newLayer("", "normal", 255, &error), 0u) << error;
  const std::int64_t layers = model->layerCount();
  commands->setModeRow("bitmap");
  // The pair is tested before the layers are. In the other order the user would agree to lose the
  // layers and then be refused.
  EXPECT_TRUE(questions.empty()) << "no flatten prompt for a refused pair";
  EXPECT_EQ(model->layerCount(), layers);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "Mode \u25b8 Bitmap | The document could not be converted: CMYK \u2192 Bitmap is not a "
                       "supported conversion");
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(ModeCommandsTest, bitmap_asks_its_dialog_and_bitmap_to_gray_asks_the_size_ratio) {
  answer = true;
  // Grayscale has to come first, because Bitmap is refused from RGB.
  commands->setModeRow("gray-scale");
  run_posted();
  ASSERT_EQ(model->modeName(), "Grayscale");
  commands->setModeRow("bitmap");
  EXPECT_EQ(dialogs, std::vector<std::string>{"Bitmap"});
  EXPECT_EQ(model->modeName(), "Bitmap");
  // These are the values the dialog opens with; the 72 is the resolution the document was created
  // with.
  EXPECT_EQ(recorded.back()["args"], (nlohmann::json{{"target", "bitmap"}, {"method", "threshold50"}, {"output_dpi", 72.0}}));

  // A ratio of 2 halves the size, so the 30 columns become 15 below. The 16 in the dialog's log
  // entry is the largest ratio offered.
  ratio = 2;
  commands->setModeRow("gray-scale");
  EXPECT_EQ(dialogs.back(), "Bitmap to Gray Scale 16");
  EXPECT_EQ(model->modeName(), "Bitmap") << "the conversion runs on the next turn";
  run_posted();
  EXPECT_EQ(model->modeName(), "Grayscale");
  EXPECT_EQ(model->cols(), 15);
  EXPECT_EQ(recorded.back()["args"], (nlohmann::json{{"target", "grayscale"}, {"size_ratio", 2}}));
  platform::drain_main_queue();
}

// Recording is on in this fixture, so the empty record at the end shows that depth changes are
// left out of it. Asking for 16 bits twice refreshes the window once.
TEST_F(ModeCommandsTest, bit_depth_is_one_unrecorded_step_and_the_same_depth_does_nothing) {
  commands->setDepthRow("depth-16");
  EXPECT_EQ(model->files().bitDepth(), 16);
  EXPECT_EQ(model->undoLabel(), "Convert to 16 Bits/Channel");
  EXPECT_EQ(refreshes, 1);
  commands->setDepthRow("depth-16");
  EXPECT_EQ(refreshes, 1);
  commands->setDepthRow("depth-8");
  EXPECT_EQ(model->files().bitDepth(), 8);
  EXPECT_TRUE(recorded.empty());
  EXPECT_TRUE(errors.empty());
}

TEST(ModeCommands, recorded_arguments_name_only_what_the_target_reads) {
  // Two sets of options are shared by the cases: one a regular halftone, the other with a method
  // and palette number that have no name to record.
  skiabridge::WexoDivuzConvertOptions halftone;
  halftone.bitmapMethod = 3;
  halftone.bitmapOutputDpi = 300;
  skiabridge::WexoDivuzConvertOptions odd;
  odd.bitmapMethod = 9;
  odd.sizeRatio = 4;
  odd.indexedPalette = 7;
  struct Case {
    std::int64_t mode;
    // A reference, so the options must outlive the table; both are locals declared above it.
    const skiabridge::WexoDivuzConvertOptions& options;
    nlohmann::json expected;
  };
  const Case cases[] = {
      {0, halftone,
       {{"target", "bitmap"}, {"method", "halftone"}, {"output_dpi", 300.0}, {"frequency", 53.0}, {"angle", 45.0},
        {"shape", "round"}}},
      {0, odd, {{"target", "bitmap"}}},
      {1, odd, {{"target", "grayscale"}, {"size_ratio", 4}}},
      {2, odd, {{"target", "indexed"}, {"bits", 8}, {"dither", "diffusion"}}},
      {5, halftone, {{"target", "lab"}}},
      {9, halftone, {{"target", "rgb"}}},
  };
  // Frequency 53, angle 45 and the round shape are expected though the halftone case sets only
  // method and resolution. Method 9 and palette 7 are left out instead of being recorded under a
  // made-up name. Each target drops the options it does not use: the ratio of 4 appears for
  // grayscale but not for indexed.
  for (const Case& c : cases) EXPECT_EQ(WexoModeCommands::modeConversionArgs(c.mode, c.options), c.expected) << c.mode;
  // A number that is no mode falls back to the RGB title.
  EXPECT_EQ(WexoModeCommands::modeTitle(-1), "RGB Color");
  // With one layer the text says "1 layer" in the singular, and the false argument leaves out the
  // sentence about alpha channels.
  EXPECT_EQ(WexoModeCommands::flattenPromptText(6, 1, false),
            "Changing the mode to Multichannel requires a single flattened layer. This document has 1 layer. Undo "
            "(Ctrl+Z) restores the layers.");
}

}  // namespace

}  // namespace brenlow
