// Image ▸ Adjustments headless: the dialog frame over a real facade (the
// pixel-layer check, one dialog at a time, previews, Cancel, OK as one
// recorded step, the completion), the records the facade and the recorder
// get, and the rules of the Brightness/Contrast, Hue/Saturation and Curves
// dialogs.
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>


#include "Brenlow/models/adjustments/WexoCurvesFile.h"
#include "Brenlow/models/dialogs/WexoBrightnessContrastDialog.h"
#include "Brenlow/models/dialogs/WexoCurvesDialog.h"
#include "Brenlow/models/dialogs/WexoHueSaturationDialog.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Runs the commands against a real raster model with the user interface replaced by hooks. The
// present hooks keep the dialog they are handed, and a test then works that dialog directly, as a
// user would.
class AdjustCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    // The fill colour matters to later checks: 0x406080 puts 0x60 into the green plane, which the
    // Curves test looks up.
    ASSERT_TRUE(model->files().newDocumentWithWidth(32, 20, 72, 3, 1, 0x406080, &error)) << error;
    photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
    // Replaces the flat red plane with a ramp from 0 to 248, so that a tonal change meets many
    // levels. Column 10 holds 80.
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 32; ++x) layer.planes[0].row(y)[x] = static_cast<std::uint8_t>(x * 8);
    WexoAdjustCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    // Recording is on and nothing is playing, so every applied step should reach recordStep and an
    // empty list means that nothing was recorded.
    hooks.frame.isRecording = [] { return true; };
    hooks.frame.isPlaying = [] { return false; };
    hooks.frame.recordStep = [this](const std::string& tool, const nlohmann::json& args, const std::string& label,
                                    bool capable) {
      recorded.push_back({{"tool", tool}, {"args", args}, {"label", label}, {"dialog", capable}});
    };
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    // Returns false while another dialog is up, before touching the stored members. That way the
    // first dialog keeps its own closed callback.
    hooks.presentBrightnessContrast = [this](std::shared_ptr<WexoBrightnessContrastDialog> d, auto closed) {
      if (open) return false;
      open = true;
      bc = std::move(d);
      onClosed = std::move(closed);
      return true;
    };
    hooks.presentHueSaturation = [this](std::shared_ptr<WexoHueSaturationDialog> d, auto closed) {
      if (open) return false;
      open = true;
      hs = std::move(d);
      onClosed = std::move(closed);
      return true;
    };
    hooks.presentCurves = [this](std::shared_ptr<WexoCurvesDialog> d, auto closed) {
      if (open) return false;
      open = true;
      curves = std::move(d);
      onClosed = std::move(closed);
      return true;
    };
    // Clears the open flag before running the callback, so a nested close returns at the first
    // check and is not counted twice.
    hooks.closeDialog = [this] {
      if (!open) return;
      open = false;
      ++closes;
      if (onClosed) onClosed();
    };
    // Remembers only the latest state; a test reads it after closing to see that the preview
    // indicator went off.
    hooks.previewShown = [this](bool shown) { processing = shown; };
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
    // The hooks capture this fixture, so the commands must not be used after it is gone.
    commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  }
  // Queued work runs here, while the model and the commands still exist; the members are destroyed
  // only after TearDown.
  void TearDown() override { platform::drain_main_queue(); }
  // Copies every plane row by row, taking just the visible columns, so two snapshots are equal
  // exactly when the pixels are.
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out;
    for (const photodoc::Plane8& plane : model->divuzDocument()->background_layer()->planes)
      for (int y = 0; y < plane.rows; ++y) out.insert(out.end(), plane.row(y), plane.row(y) + plane.cols);
    return out;
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoAdjustCommands> commands;
  // Closing does not clear these pointers. A test can therefore look at a dialog after OK, but has
  // to reset the pointer before checking that a new one opened.
  std::shared_ptr<WexoBrightnessContrastDialog> bc;
  std::shared_ptr<WexoHueSaturationDialog> hs;
  std::shared_ptr<WexoCurvesDialog> curves;
  std::function<void()> onClosed;
  std::vector<nlohmann::json> recorded;
  std::vector<std::string> errors;
  bool open = false;
  bool processing = false;
  int closes = 0;
};

TEST_F(AdjustCommandsTest, brightness_contrast_ok_is_one_recorded_step_and_the_completion_hears_it) {
  std::vector<bool> heard;
  // No starting values are passed, so the dialog begins at 0.
  commands->showBrightnessContrast(std::nullopt, [&](bool applied) { heard.push_back(applied); });
  ASSERT_TRUE(bc);
  EXPECT_EQ(bc->configuration().range, 100);
  EXPECT_TRUE(bc->configuration().channelTitles.empty());
  EXPECT_EQ(bc->brightness(), 0);
  // A second opener while the dialog is up brings it forward and opens nothing.
  std::vector<bool> second;
  // The completion is still answered, with false, when its dialog could not open; a caller waiting
  // for it is not left hanging.
  commands->showHueSaturation(std::nullopt, [&](bool applied) { second.push_back(applied); });
  EXPECT_FALSE(hs);
  EXPECT_EQ(second, std::vector<bool>{false});

  // Taken before the first change, so the comparison after both setters covers the previews they
  // cause.
  const std::vector<std::uint8_t> before = bytes();
  const std::int64_t cursor = model->undoCursor();
  bc->setBrightness(10);
  bc->setContrast(-5);
  EXPECT_EQ(bytes(), before) << "a preview never writes";
  bc->ok();
  // Two slider changes and one OK make a single undo step.
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Brightness/Contrast");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["tool"], "bq_adjust");
  EXPECT_EQ(recorded[0]["label"], "Brightness/Contrast");
  EXPECT_EQ(recorded[0]["args"], (nlohmann::json{{"op", "brightness_contrast"}, {"brightness", 10}, {"contrast", -5}}));
  // Marks the step as one that has a dialog; Invert records false here.
  EXPECT_TRUE(recorded[0]["dialog"]);
  EXPECT_EQ(heard, std::vector<bool>{true}) << "told once, after the apply";
  EXPECT_FALSE(open);
  // The armed preview must be gone after OK, or the change would still be shown on top of the
  // pixels that already contain it.
  EXPECT_FALSE(model->tonal().previewArmed());
}

TEST_F(AdjustCommandsTest, cancel_after_previews_leaves_the_document_byte_identical) {
  std::vector<bool> heard;
  commands->showHueSaturation(std::nullopt, [&](bool applied) { heard.push_back(applied); });
  ASSERT_TRUE(hs);
  const std::vector<std::uint8_t> before = bytes();
  const std::int64_t cursor = model->undoCursor();
  // Both changes arm a preview, one with a plain hue shift and one with colorize, so Cancel has
  // something to take back.
  hs->setEditedValue(0, 40);
  hs->setColorize(true);
  hs->cancelOrReset();
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(model->undoCursor(), cursor);
  EXPECT_FALSE(model->tonal().previewArmed());
  EXPECT_FALSE(processing);
  EXPECT_EQ(heard, std::vector<bool>{false});
  EXPECT_TRUE(recorded.empty());
}

TEST_F(AdjustCommandsTest, a_refused_apply_reports_one_composed_line_and_the_completion_hears_false) {
  // Hue/Saturation on Grayscale: the facade's sentence, named once.
  std::string error;
  // Replaces the RGB document in the same model, so the commands meet the Grayscale one through
  // the same hook.
  ASSERT_TRUE(model->files().newDocumentWithWidth(8, 8, 72, 1, 1, 0x808080, &error)) << error;
  std::vector<bool> heard;
  commands->showHueSaturation(std::nullopt, [&](bool applied) { heard.push_back(applied); });
  ASSERT_TRUE(hs);
  // Opening is allowed on Grayscale; the refusal comes only when OK applies the change.
  hs->setEditedValue(0, 30);
  hs->ok();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Hue/Saturation is available for RGB and Indexed documents") << "the name is not doubled";
  EXPECT_EQ(heard, std::vector<bool>{false});
  EXPECT_TRUE(recorded.empty());
  // The dialog closes even though the apply was refused.
  EXPECT_FALSE(open);
}

TEST_F(AdjustCommandsTest, only_pixel_layers_open_a_dialog) {
  std::string error;
  // The new group becomes the active layer, and the active layer is what the check looks at.
  ASSERT_NE(model->layers().newGroup("Group", &error), 0u) << error;
  // Has to exist before the call, or the line it looks for would not be captured.
  korvi::testing::LogCapture log;
  std::vector<bool> heard;
  commands->showCurves([&](bool applied) { heard.push_back(applied); });
  EXPECT_FALSE(curves);
  const std::vector<std::string> lines = log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("Adjust: the active layer is not a pixel layer") != std::string::npos;
  }));
  EXPECT_EQ(heard, std::vector<bool>{false});
}

TEST_F(AdjustCommandsTest, curves_ok_writes_what_the_last_preview_showed) {
  commands->showCurves();
  ASSERT_TRUE(curves);
  EXPECT_EQ(curves->configuration().channelTitles, (std::vector<std::string>{"RGB", "Red", "Green", "Blue"}));
  ASSERT_EQ(curves->configuration().histograms.bands.size(), 4u);
  // The caller takes the undo snapshot before it edits, as the start of a drag would; adding or
  // moving a knot follows it.
  curves->pushUndo();
  curves->addKnot(128, 190);
  // Band 0 is the composite, so band 2 is green in the title order checked above.
  curves->selectBand(2);
  curves->pushUndo();
  curves->moveKnot(0, 0, 60);
  // Copied before OK, so the expected tables come from what was previewed and not from the result.
  const WexoCurvesValues shown = curves->values();
  curves->confirm();
  EXPECT_EQ(model->undoLabel(), "Curves");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["args"]["op"], "curves");
  // Green at full red: the composite table, then green's own.
  const WexoToneTable master = curveTable(shown.bands[0]);
  const WexoToneTable green = curveTable(shown.bands[2]);
  const photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
  // The green plane still holds the flat 0x60, which goes through the composite table first and
  // through green's table second.
  EXPECT_EQ(layer.planes[1].row(3)[3], green[master[0x60]]);
  // Red has no curve of its own here, so the 80 in column 10 passes through the composite table
  // alone.
  EXPECT_EQ(layer.planes[0].row(3)[10], master[80]);

  // Grayscale's one band acts on the gray plane.
  std::string error;
  ASSERT_TRUE(model->files().newDocumentWithWidth(8, 8, 72, 1, 1, 0x808080, &error)) << error;
  // Drops the finished RGB dialog, so the next check can only pass if a new one was presented.
  curves.reset();
  commands->showCurves();
  ASSERT_TRUE(curves);
  ASSERT_EQ(curves->bands().size(), 1u);
  curves->addKnot(128, 40);
  curves->confirm();
  // The fill of 0x808080 gives gray level 128, right on the added knot. The expected table is
  // built from the two end knots plus that one.
  EXPECT_EQ(model->divuzDocument()->background_layer()->planes[0].row(2)[2], curveTable({{0, 0}, {128, 40}, {255, 255}})[128]);
}

TEST_F(AdjustCommandsTest, invert_is_one_recorded_step_and_undo_redo_give_the_same_bytes) {
  const std::vector<std::uint8_t> before = bytes();
  // The answer is true for Invert as well, although dispatch applies it at once and no present
  // hook runs.
  ASSERT_TRUE(WexoAdjustCommands::opensDialog("invert"));
  commands->dispatch("invert");
  const std::vector<std::uint8_t> after = bytes();
  ASSERT_EQ(after.size(), before.size());
  // Every byte of every plane is inverted, so the ramp's 80 becomes 175.
  for (std::size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i], 255 - before[i]) << i;
  EXPECT_EQ(model->undoLabel(), "Invert");
  ASSERT_EQ(recorded.size(), 1u);
  // The arguments hold the operation alone, since Invert has no settings.
  EXPECT_EQ(recorded[0], (nlohmann::json{{"tool", "bq_adjust"}, {"args", {{"op", "invert"}}}, {"label", "Invert"},
                                         {"dialog", false}}));
  ASSERT_TRUE(model->undo());
  // Undo and redo are compared by bytes, because the undo label alone would not show a wrong
  // pixel.
  EXPECT_EQ(bytes(), before);
  ASSERT_TRUE(model->redo());
  EXPECT_EQ(bytes(), after);
  EXPECT_FALSE(open) << "Invert opens nothing";
}

TEST_F(AdjustCommandsTest, invert_of_a_group_reports_the_refusal_once) {
  std::string error;
  ASSERT_NE(model->layers().newGroup("Group", &error), 0u) << error;
  commands->dispatch("invert");
  ASSERT_EQ(errors.size(), 1u);
  // Searching backwards from position 0 tests for a prefix. Only the command's name is pinned; the
  // wording after it may change.
  EXPECT_EQ(errors[0].rfind("Invert: ", 0), 0u) << errors[0];
  EXPECT_TRUE(recorded.empty());
}

TEST(AdjustRecords, action_arguments_and_preview_rectangles) {
  // A channel of -1 means that none was chosen, so the key is left out. Channel 0 is a real choice
  // and must be kept, as the next line checks.
  EXPECT_FALSE(WexoAdjustCommands::brightnessContrastActionArgs({10, -5, 90, -1}).contains("channel"));
  EXPECT_EQ(WexoAdjustCommands::brightnessContrastActionArgs({1, 2, 90, 0})["channel"], 0);
  // Six colour ranges with the same three numbers. The recorded arguments gather them by kind, so
  // range_saturation holds the middle number of each range.
  WexoHueSaturationValues hs{5, 6, 7, false, std::vector<std::vector<std::int64_t>>(6, {1, 2, 3})};
  const nlohmann::json args = WexoAdjustCommands::hueSaturationActionArgs(hs);
  EXPECT_EQ(args["range_saturation"], (nlohmann::json{2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(args["op"], "hue_saturation");
  using R = std::array<double, 4>;
  // An empty rectangle stands for the whole canvas.
  EXPECT_EQ(WexoAdjustCommands::previewRectangle({0, 0, 0, 0}, 100, 50), (R{0, 0, 100, 50}));
  // Edges are widened to whole pixels and then clipped. Across, 10.5 to 30.7 becomes 10 to 31,
  // which is 21 wide; down, -3 to 7 becomes 0 to 7.
  EXPECT_EQ(WexoAdjustCommands::previewRectangle({10.5, -3, 20.2, 10}, 100, 50), (R{10, 0, 21, 7}));
  // Starts at 200 on a canvas 100 wide, so nothing is left after clipping and the whole canvas is
  // used again.
  EXPECT_EQ(WexoAdjustCommands::previewRectangle({200, 0, 20, 10}, 100, 50), (R{0, 0, 100, 50}));
  // Two bands come without a composite, so an identity curve is put in front of them. Each band is
  // flattened to input and output in turn.
  EXPECT_EQ(WexoAdjustCommands::facadeCurveBands({{{0, 0}, {255, 200}}, {{0, 9}, {255, 255}}}, false),
            (std::vector<std::vector<std::int64_t>>{{0, 0, 255, 255}, {0, 0, 255, 200}, {0, 9, 255, 255}}));
  EXPECT_EQ(WexoAdjustCommands::facadeCurveBands({{{0, 0}, {255, 200}}}, false),
            (std::vector<std::vector<std::int64_t>>{{0, 0, 255, 200}}))
      << "Gray's one band is the composite";
  EXPECT_FALSE(WexoAdjustCommands::curvesConfiguration(2, 1)) << "Indexed has no Curves";
  EXPECT_EQ(WexoAdjustCommands::curvesConfiguration(5, 3)->channelTitles.size(), 3u);
}

// ---- The dialogs' own rules ----

struct Calls {
  std::vector<std::string> seen;
};

TEST(BrightnessContrastDialog, previews_presets_and_reset) {
  Calls calls;
  WexoBrightnessContrastConfiguration config;
  // The dialog does not change the mean; it hands it on with every preview, which is why 90 turns
  // up in each line.
  config.mean = 90;
  WexoBrightnessContrastDialog dialog(
      config, {[&](const WexoBrightnessContrastValues& v) {
                 calls.seen.push_back("preview " + std::to_string(v.brightness) + " " + std::to_string(v.contrast) +
                                      " " + std::to_string(v.mean) + " " + std::to_string(v.channel));
               },
               [&] { calls.seen.push_back("reset"); }, [&](const auto&) { calls.seen.push_back("apply"); },
               [&] { calls.seen.push_back("cancel"); }});
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  dialog.appear(defaults);
  EXPECT_TRUE(calls.seen.empty()) << "no preview before the first change";
  dialog.setBrightness(10);
  EXPECT_EQ(calls.seen.back(), "preview 10 0 90 -1");
  // Preset numbers are limited and rounded: 250 becomes 100, and -12.5 becomes -13, with halves
  // going away from zero.
  dialog.applyPreset({{"brightness", 250}, {"contrast", -12.5}});
  EXPECT_EQ(calls.seen.back(), "preview 100 -13 90 -1");
  // A number written as text is accepted, while "many" cannot be read and leaves the brightness at
  // 100.
  dialog.applyPreset({{"contrast", "15"}, {"brightness", "many"}});
  EXPECT_EQ(calls.seen.back(), "preview 100 15 90 -1");
  // A value set directly is not limited as a preset's is; 300 is kept and answered with a message.
  dialog.setBrightness(300);
  EXPECT_EQ(dialog.validationMessage(), "Brightness and Contrast must be whole numbers from -100 to +100.");
  calls.seen.clear();
  // While Option is held, the same button resets instead of cancelling.
  dialog.setOptionHeld(true);
  dialog.cancelOrReset();
  EXPECT_EQ(calls.seen, std::vector<std::string>{"reset"}) << "back at 0 and 0 only the preview ends";
  dialog.setOptionHeld(false);
  // A plain cancel ends the preview first and then cancels, which adds the second reset before the
  // last entry.
  dialog.cancelOrReset();
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"reset", "reset", "cancel"}));
}

TEST(HueSaturationDialog, colorize_ranges_sample_and_presets) {
  Calls calls;
  WexoHueSaturationConfiguration config;
  // A saturation below zero is possible normally but lies outside the 0 to 100 slider used while
  // colorizing.
  config.saturation = -40;
  WexoHueSaturationDialog dialog(config, {[&](const auto&) { calls.seen.push_back("preview"); },
                                          [&] { calls.seen.push_back("reset"); }, nullptr, nullptr});
  dialog.setEditRange(2);
  // Range 0 is the whole circle, so range 2 is stored at index 1. The overall hue must stay at 0.
  dialog.setEditedValue(0, 30);
  EXPECT_EQ(dialog.values().rangeValues[1], (std::vector<std::int64_t>{30, 0, 0}));
  EXPECT_EQ(dialog.values().hue, 0);
  EXPECT_EQ(dialog.rangeHelp(2), "Adjust only the Y hue range");
  // Turning colorize on replaces the -40 with 100 and returns the edit range to 0, because the
  // colour ranges are then unavailable.
  dialog.setColorize(true);
  EXPECT_EQ(dialog.values().saturation, 100);
  EXPECT_EQ(dialog.editRange(), 0);
  EXPECT_FALSE(dialog.rangeEnabled(3));
  EXPECT_EQ(dialog.sliderRange(1), (std::pair<std::int64_t, std::int64_t>{0, 100}));
  EXPECT_EQ(dialog.rangeHelp(3), "Colour ranges are not available while colorizing");
  EXPECT_EQ(dialog.rangeHelp(0), "The whole hue circle");
  // Turning it off sets the saturation to 0; the earlier -40 does not come back.
  dialog.setColorize(false);
  EXPECT_EQ(dialog.values().saturation, 0);
  EXPECT_EQ(dialog.sampleHSB(), (std::array<double, 3>{0.5, 0.5, 0.5}));
  // The hue is limited to 180 and 12.5 rounds to 13. The number in a preset key is the index
  // itself, so "r3.h" fills rangeValues[3].
  dialog.applyPreset({{"hue", 500}, {"r3.h", 12.5}});
  EXPECT_EQ(dialog.values().hue, 180);
  EXPECT_EQ(dialog.values().rangeValues[3][0], 13);
  EXPECT_EQ(dialog.values().rangeValues[1][0], 30) << "a missing key keeps the value";
}

TEST(CurvesDialog, typing_a_number_moves_the_knot_in_one_undo_step) {
  WexoCurvesConfiguration config = *WexoAdjustCommands::curvesConfiguration(3, 3);
  std::vector<WexoCurvesValues> previews;
  WexoCurvesDialog dialog(config, {[&](const WexoCurvesValues& v) { previews.push_back(v); }, nullptr, nullptr, nullptr});
  dialog.pushUndo();
  // The new knot lands between the two end knots, so its index is 1, and it is the one the typed
  // numbers then change.
  ASSERT_EQ(dialog.addKnot(100, 120), 1);
  dialog.commitNumberText(" 150\t", WexoCurvesDialog::Field::input);
  EXPECT_EQ(dialog.currentKnots()[1], (WexoCurvePoint{150, 120}));
  dialog.commitNumberText("150", WexoCurvesDialog::Field::input);  // the same value: no step
  // Text that is no number, and no text at all, change nothing and leave no undo step.
  dialog.commitNumberText("abc", WexoCurvesDialog::Field::output);
  dialog.commitNumberText("", WexoCurvesDialog::Field::output);
  // The sign is accepted and 300 is limited to 255.
  dialog.commitNumberText("+300", WexoCurvesDialog::Field::output);
  EXPECT_EQ(dialog.currentKnots()[1], (WexoCurvePoint{150, 255}));
  // Of the five entries after the knot was added, only two changed it, so two undos lead back to
  // 100 and 120.
  dialog.undo();
  EXPECT_EQ(dialog.currentKnots()[1], (WexoCurvePoint{150, 120})) << "one step for the typed output";
  dialog.undo();
  EXPECT_EQ(dialog.currentKnots()[1], (WexoCurvePoint{100, 120})) << "one step for the typed input";
  dialog.redo();
  EXPECT_EQ(dialog.currentKnots()[1], (WexoCurvePoint{150, 120}));
  // Undo and redo preview as well; otherwise the canvas would still show the curve from before the
  // last step.
  EXPECT_EQ(previews.back().bands[0], dialog.bands()[0]);
}

TEST(CurvesDialog, undo_history_presets_pencil_and_reset) {
  WexoCurvesConfiguration config = *WexoAdjustCommands::curvesConfiguration(3, 3);
  int resets = 0;
  WexoCurvesDialog dialog(config, {nullptr, [&] { ++resets; }, nullptr, nullptr});
  // A click that moves nothing leaves a snapshot equal to the curves.
  dialog.pushUndo();
  // A snapshot equal to the present curves offers nothing to undo, so the command stays disabled.
  EXPECT_FALSE(dialog.canUndo());
  // Makes 65 real changes, one more than the history holds; the oldest snapshot falls out and 64
  // undos remain.
  for (int i = 0; i < 65; ++i) {
    dialog.pushUndo();
    dialog.moveKnot(1, 255, i);
  }
  int undone = 0;
  while (dialog.canUndo()) {
    dialog.undo();
    ++undone;
  }
  EXPECT_EQ(undone, 64);
  // A pencil table needs exactly 256 entries, one for each level, and this one has 255.
  dialog.applyPencil(std::vector<std::uint8_t>(255, 7));
  EXPECT_EQ(dialog.currentKnots().size(), 2u) << "a short pencil table is ignored";
  dialog.applyPencil(std::vector<std::uint8_t>(256, 7));
  // Levels 0, 17, 34 and so on up to 255 make 16 knots.
  ASSERT_EQ(dialog.currentKnots().size(), 16u) << "resampled every 17 levels";
  EXPECT_EQ(dialog.currentKnots()[15], (WexoCurvePoint{255, 7}));
  // Unreadable points are skipped, so "x:5" and "7" vanish from b0. One point is too few for a
  // curve, a number is no curve text, and b9 names a band this dialog lacks.
  dialog.applyPreset({{"b0", "0:0 255:200 x:5 7"}, {"b1", "3:4"}, {"b2", 5}, {"b9", "0:9 255:9"}}, true);
  EXPECT_EQ(dialog.bands()[0], (WexoCurve{{0, 0}, {255, 200}}));
  EXPECT_EQ(dialog.bands()[1], identityCurve());
  EXPECT_EQ(WexoCurvesDialog::presetValues({identityCurve()}).at("b0").text(), "0:0 255:255");
  // Reset restores all bands to the configuration and runs the reset callback once.
  dialog.setOptionHeld(true);
  dialog.cancelOrReset();
  EXPECT_EQ(dialog.bands(), config.bands);
  EXPECT_EQ(resets, 1);
  dialog.undo();
  EXPECT_EQ(dialog.bands()[0], (WexoCurve{{0, 0}, {255, 200}})) << "Reset is one undoable step";
}

TEST(CurvesDialog, loading_uses_the_first_curves_and_a_bad_file_changes_nothing) {
  korvi::testing::TempDir dir;
  WexoCurvesConfiguration config = *WexoAdjustCommands::curvesConfiguration(1, 1);  // Gray: one band
  WexoCurvesDialog dialog(config, {});
  std::string error;
  // The second curve is an inversion, so taking it by mistake would show at once. A dialog with
  // one band uses the first and ignores the rest.
  ASSERT_TRUE(WexoCurvesFile::write(dir.path() / "two.acv", {{{0, 30}, {255, 220}}, {{0, 255}, {255, 0}}}, &error));
  dialog.loadCurves(dir.path() / "two.acv");
  EXPECT_EQ(dialog.bands(), (std::vector<WexoCurve>{{{0, 30}, {255, 220}}}));
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // loaded.
  std::ofstream(dir.path() / "bad.acv") << "not curves";
  dialog.loadCurves(dir.path() / "bad.acv");
  EXPECT_EQ(dialog.validationMessage(), "The file is not a Curves (.acv) file.");
  EXPECT_EQ(dialog.bands(), (std::vector<WexoCurve>{{{0, 30}, {255, 220}}}));
  // One undo returns to the starting curve, which shows that the load was one step and the failed
  // load added none.
  dialog.undo();
  EXPECT_EQ(dialog.bands(), config.bands);
}

}  // namespace
}  // namespace brenlow
