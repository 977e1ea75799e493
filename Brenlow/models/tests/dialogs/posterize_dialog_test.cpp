// The Posterize dialog headless: the count as typed and on the slider, the
// preview on each change and on appearance, presets, Reset and Cancel; and
// Image ▸ Adjust ▸ Posterize over a real facade, OK as one step.
#include "Brenlow/models/dialogs/WexoPosterizeDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/preview_canvas.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Runs the Posterize dialog first on its own and then through the Adjust command on a real
// document. In the first half the dialog's closures write into one list of strings, so a single
// comparison covers which calls came, with what count and in what order. In the second half the
// command's hooks keep the dialog that would have been shown, and the test types into it and
// presses OK; pixels, the armed preview and the undo cursor then tell a preview from an applied
// step.
struct Heard {
  std::vector<std::string> calls;
  // The closures go in the order preview, reset, apply, cancel and hold this object's address, so
  // it must stay in place for as long as the dialog may call them.
  WexoPosterizeDialog::Closures closures() {
    return {[this](const WexoPosterizeValues& v) { calls.push_back("preview " + std::to_string(v.levels)); },
            [this] { calls.push_back("reset"); },
            [this](const WexoPosterizeValues& v) { calls.push_back("apply " + std::to_string(v.levels)); },
            [this] { calls.push_back("cancel"); }};
  }
};

TEST(PosterizeDialog, typed_counts_move_the_slider_only_when_valid_and_ok_checks_the_text) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults(dir / "defaults.json");
  Heard heard;
  WexoPosterizeDialog dialog({4, "Posterize"}, heard.closures());
  dialog.appear(defaults);
  EXPECT_EQ(heard.calls, std::vector<std::string>{"preview 4"}) << "one preview on appearance";

  dialog.setLevelsText("1");
  EXPECT_EQ(dialog.levels(), 4) << "1 is below 2: the slider stays";
  // OK reads the text, not the slider, so the valid count of 4 behind the bad text is not applied.
  // The full list at the end proves it, as it has no "apply 4".
  dialog.ok();
  EXPECT_EQ(dialog.validationMessage(), "Levels must be a whole number from 2 to 255.");
  dialog.setLevelsText("12");
  EXPECT_EQ(dialog.levels(), 12);
  EXPECT_FALSE(dialog.validationMessage().has_value());
  dialog.setLevelsText("08");
  EXPECT_EQ(dialog.levelsText(), "8") << "rewritten as the count";
  // The slider path clamps instead of refusing: -40 becomes 2, and the text follows.
  dialog.setSliderLevels(-40);
  EXPECT_EQ(dialog.levels(), 2);
  EXPECT_EQ(dialog.levelsText(), "2");
  dialog.ok();
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"preview 4", "preview 12", "preview 8", "preview 2", "apply 2"}));
}

TEST(PosterizeDialog, presets_clamp_and_round_and_reset_previews_the_opening_count) {
  Heard heard;
  WexoPosterizeDialog dialog({4, "Posterize"}, heard.closures());
  dialog.applyPreset({{"levels", 1.0}});
  EXPECT_EQ(dialog.levels(), 2);
  // Presets may carry fractions: 3.5 rounds to 4, while 1.0 above was raised to the minimum of 2.
  dialog.applyPreset({{"levels", 3.5}});
  EXPECT_EQ(dialog.levels(), 4);
  heard.calls.clear();
  // Moves away from the opening count first, so that going back to 4 is a visible change.
  dialog.setSliderLevels(30);
  dialog.setOptionHeld(true);
  dialog.cancelOrReset();
  EXPECT_EQ(dialog.levels(), 4);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"preview 30", "preview 4"})) << "Reset calls no reset closure";
  dialog.setPreviewEnabled(false);
  // Cleared after Preview is switched off, so whatever the switch itself reports is not counted
  // against Reset.
  heard.calls.clear();
  dialog.cancelOrReset();
  EXPECT_TRUE(heard.calls.empty()) << "with Preview off Reset calls nothing";
  dialog.setOptionHeld(false);
  dialog.cancelOrReset();
  // Without the option key the same button cancels, and the reset closure comes before the cancel
  // closure.
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"reset", "cancel"}));
}

// Image ▸ Adjust ▸ Posterize over a real facade: a ramp across the first row.
class PosterizeCommand : public ::testing::Test {
 protected:
  // The ramp must be in the layer before any command runs: pixel x holds x * 16, so pixel 5 is 80
  // and pixel 12 is 192. The hooks stand in for the window by keeping the dialog and an open flag,
  // and they capture the fixture, which outlives the commands.
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(16, 8, 72, 3, 1, 0x808080, &error)) << error;
    photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
    for (int x = 0; x < 16; ++x) layer.planes[0].row(0)[x] = static_cast<std::uint8_t>(x * 16);
    model->bindToSkiaView(canvas);
    WexoAdjustCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    hooks.presentPosterize = [this](std::shared_ptr<WexoPosterizeDialog> d, auto) {
      shown = std::move(d);
      open = true;
      return true;
    };
    hooks.closeDialog = [this] { open = false; };
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
    commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  }
  // Runs whatever is still queued while the model, the canvas and the settings exist, since the
  // members are destroyed only after this.
  void TearDown() override { platform::drain_main_queue(); }

  // Declared before the settings, whose path is built from it.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<skiabridge::PreviewCanvas> canvas = std::make_shared<skiabridge::PreviewCanvas>();
  std::shared_ptr<WexoPosterizeDialog> shown;
  bool open = false;
  std::shared_ptr<WexoAdjustCommands> commands;
};

TEST_F(PosterizeCommand, ok_posterizes_the_active_layer_in_one_step_after_previews) {
  const photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
  ASSERT_TRUE(WexoAdjustCommands::opensDialog("posterize"));
  commands->dispatch("posterize");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(model->tonal().previewArmed()) << "the opening count previews";
  EXPECT_EQ(layer.planes[0].row(0)[5], 80) << "a preview never writes";
  // Taken with the dialog already open, so the difference after OK covers the typed preview and
  // the apply together, and must be one step.
  const std::int64_t cursor = model->undoCursor();
  shown->setLevelsText("2");
  shown->ok();
  EXPECT_FALSE(open);
  EXPECT_FALSE(model->tonal().previewArmed());
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Posterize");
  // Two levels leave only 0 and 255, so 80 falls to 0 and 192 rises to 255. The layer is fetched
  // again so the check does not lean on the reference taken before the edit.
  EXPECT_EQ(model->divuzDocument()->background_layer()->planes[0].row(0)[5], 0);
  EXPECT_EQ(model->divuzDocument()->background_layer()->planes[0].row(0)[12], 255);
}

// The Actions player opens Posterize with its recorded count and waits on
// the completion: it hears once, after the apply, whether the step was made.
TEST_F(PosterizeCommand, a_played_back_count_hears_the_result_after_the_apply) {
  std::string error;
  struct Case {
    std::int64_t recorded;
    std::int64_t opens;
    bool pixelLayer;  // else the active layer is no pixel layer when OK comes
  };
  // The recorded count is clamped to 2 to 255 on opening. The row without a pixel layer comes last
  // because the group it makes stays active in the shared model.
  const Case cases[] = {{1, 2, true}, {1000, 255, true}, {6, 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recorded);
    std::vector<std::string> heard;
    std::int64_t cursor = model->undoCursor();
    // The callback reads the cursor variable by reference, so it measures from the value set just
    // before OK. Seeing step 1 inside the callback shows that the edit was already made when it
    // ran.
    commands->showPosterize(c.recorded, [&](bool applied) {
      heard.push_back(std::string(applied ? "applied" : "not applied") + " at step " +
                      std::to_string(model->undoCursor() - cursor));
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->levels(), c.opens);
    EXPECT_TRUE(heard.empty()) << "nothing is heard before OK";
    if (!c.pixelLayer) {
      const std::uint64_t group = model->layers().newGroup("", &error);
      ASSERT_NE(group, 0u) << error;
      ASSERT_TRUE(model->layers().setActiveLayer(group));
    }
    // Taken again because making the group may itself move the undo cursor.
    cursor = model->undoCursor();
    shown->ok();
    const std::vector<std::string> expected = {c.pixelLayer ? "applied at step 1" : "not applied at step 0"};
    EXPECT_EQ(heard, expected);
    // Dropped so that the next round's check for a dialog cannot pass on this one.
    shown.reset();
  }
}

}  // namespace
}  // namespace brenlow
