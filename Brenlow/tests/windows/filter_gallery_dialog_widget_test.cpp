// The Filter Gallery on screen over a real renderer with stand-in proxies:
// tiles add effects, rows hide, move and delete them, the editor follows
// the selection, thumbnails and pictures reach the tiles and the preview,
// a failed render shows its sentence, and Alt turns Cancel into Reset.
#include "Brenlow/dialogs/WexoFilterGalleryDialogWidget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <thread>

#include "Brenlow/dialogs/WexoFilterGalleryEffectRow.h"
#include "Brenlow/dialogs/WexoFilterGalleryParamEditorWidget.h"
#include "Brenlow/dialogs/WexoFilterGalleryTile.h"
#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"
#include "Brenlow/models/window-controller/WexoFilterGalleryCommand.h"
#include "Brenlow/tests/qt_test_app.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Runs the Filter Gallery at two levels. The first tests open the dialog on a GalleryFixture,
// whose renderer returns flat pictures after a chosen delay, and follow clicks and model calls
// through to rows, editor, preview and callbacks. The last one uses GalleryWindow, which puts the
// real command over a small document and compares the pixels from the dialog with those from
// replaying its recorded step. Widget updates and renders arrive through the event loop, so the
// tests run events between an action and the checks on the view.
WexoFilterGalleryPicture flat(int width, int height, std::uint8_t alpha) {
  WexoFilterGalleryPicture picture;
  picture.width = width;
  picture.height = height;
  for (int i = 0; i < width * height; ++i) picture.rgba.insert(picture.rgba.end(), {10, 200, 30, alpha});
  return picture;
}

// A renderer whose preview renders an 8 x 6 picture slowly and fails on any
// chain that holds Solarize; thumbnails are 4 x 3.
struct GalleryFixture {
  // The callbacks capture `this`, so a fixture has to stay where it was built. Tests may still
  // change `setup` after construction, but only before open() hands it to the dialog.
  GalleryFixture() {
    ensure_qt_test_application();
    setup.catalog = photodoc::filters::gallery_filters();
    setup.hasAlpha = true;
    setup.renderer = WexoFilterGalleryRenderer::create(
        [this](const nlohmann::json& chain, std::string* error) -> std::optional<WexoFilterGalleryPicture> {
          ++renders;
          // The delay comes before the Solarize check, so a failing render takes as long as a good
          // one. It is read anew on each render, which lets a test change the speed while the
          // dialog is open.
          std::this_thread::sleep_for(renderTime.load());
          for (const auto& entry : chain)
            if (entry["id"] == "solarize") {
              *error = "Solarize broke.";
              return std::nullopt;
            }
          return flat(8, 6, 128);
        },
        [](const nlohmann::json&, std::string*) -> std::optional<WexoFilterGalleryPicture> { return flat(4, 3, 255); });
    // All three ways out of the dialog append to one list under a tag, so a test can check which
    // callback ran, how often and with what chain.
    setup.onOK = [this](const std::vector<WexoFilterGalleryEffect>& chain) { handed.push_back({"ok", chain}); };
    setup.onSmart = [this](const std::vector<WexoFilterGalleryEffect>& chain) { handed.push_back({"smart", chain}); };
    setup.onCancel = [this] { handed.push_back({"cancel", {}}); };
  }

  // `setup` is passed without a move because settle() still needs its renderer afterwards.
  WexoFilterGalleryDialogWidget* open() {
    widget.reset(WexoFilterGalleryDialogWidget::create(setup, defaults));
    widget->show();
    return widget.get();
  }

  // Needs an open widget. Both conditions matter: a render that is only scheduled does not make
  // the renderer busy yet. The extra 20 ms let a finished result reach the view. A timeout is not
  // reported here, so it shows up only in the checks that follow.
  void settle() {
    run_events_until([&] { return !setup.renderer->busy() && !widget->model().renderScheduled(); }, 5000ms);
    run_events_for(20ms);
  }

  // Before the setup: the renderer's queue may still read them as it ends.
  std::atomic<int> renders{0};
  std::atomic<std::chrono::milliseconds> renderTime{30ms};
  korvi::testing::TempDir dir;
  // Built from `dir`, so it must be declared after it; members are destroyed in reverse order,
  // which also ends it before its folder.
  platform::UserDefaults defaults{dir / "defaults.json"};
  WexoFilterGallerySetup setup;
  std::vector<std::pair<std::string, std::vector<WexoFilterGalleryEffect>>> handed;
  // Declared last and so destroyed first, while the setup, the defaults and the list its callbacks
  // write to still exist.
  std::unique_ptr<WexoFilterGalleryDialogWidget> widget;
};

TEST(FilterGalleryDialogWidget, tiles_add_effects_and_rows_hide_move_and_delete_them) {
  GalleryFixture f;
  WexoFilterGalleryDialogWidget* w = f.open();
  ASSERT_EQ(w->tiles().size(), photodoc::filters::gallery_filters().size());
  EXPECT_EQ(w->tiles().at("emboss")->toolTip(), "Add Emboss to the stack");
  // An empty chain has nothing to apply, so both ways of accepting are disabled.
  EXPECT_FALSE(w->okButton()->isEnabled());
  EXPECT_FALSE(w->smartButton()->isEnabled());

  QTest::mouseClick(w->tiles().at("emboss"), Qt::LeftButton);
  QTest::mouseClick(w->tiles().at("vignette"), Qt::LeftButton);
  run_events_for(10ms);
  auto rows = w->effectRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->titleLabel()->text(), "Emboss");
  // The effect added last becomes the selected one, and the editor shows its parameters. The first
  // row cannot move up and the last cannot move down.
  EXPECT_TRUE(rows[1]->selected());
  EXPECT_FALSE(rows[0]->upButton()->isEnabled());
  EXPECT_TRUE(rows[0]->downButton()->isEnabled());
  EXPECT_FALSE(rows[1]->downButton()->isEnabled());
  EXPECT_EQ(w->countLabel()->text(), "2 of 2 on");
  EXPECT_EQ(w->editor()->filterId(), "vignette");

  rows[0]->eyeButton()->click();
  run_events_for(10ms);
  // The rows are fetched again after each change instead of reusing the old pointers, since a
  // change to the chain may rebuild them.
  rows = w->effectRows();
  EXPECT_EQ(w->countLabel()->text(), "1 of 2 on");
  EXPECT_EQ(rows[0]->eyeButton()->toolTip(), "Show this effect");
  EXPECT_TRUE(w->okButton()->isEnabled()) << "one effect is still on";

  QTest::mouseClick(rows[0], Qt::LeftButton, {}, QPoint(rows[0]->width() / 2, rows[0]->height() / 2));
  run_events_for(10ms);
  EXPECT_EQ(w->editor()->filterId(), "emboss") << "a click on the row selects it";
  EXPECT_EQ(w->editor()->findChildren<WexoStdNumberFieldWidget*>().size(), 3u) << "angle, height, amount";

  // Moves Emboss from index 0 to index 1, so Vignette is now first.
  w->effectRows()[0]->downButton()->click();
  run_events_for(10ms);
  rows = w->effectRows();
  EXPECT_EQ(rows[1]->titleLabel()->text(), "Emboss");
  EXPECT_TRUE(rows[1]->selected()) << "the selection follows the moved effect";

  rows[1]->deleteButton()->click();
  run_events_for(10ms);
  ASSERT_EQ(w->effectRows().size(), 1u);
  // Deleting the selected row passes the selection to the effect that is left.
  EXPECT_EQ(w->editor()->filterId(), "vignette");
  w->okButton()->click();
  ASSERT_EQ(f.handed.size(), 1u);
  EXPECT_EQ(f.handed[0].first, "ok");
  // The chain handed over must equal the model's, which by now holds Vignette alone.
  EXPECT_EQ(f.handed[0].second, w->model().chain());
}

TEST(FilterGalleryDialogWidget, thumbnails_and_pictures_reach_the_view_and_a_failed_render_keeps_the_last_picture) {
  GalleryFixture f;
  WexoFilterGalleryDialogWidget* w = f.open();
  EXPECT_TRUE(w->preview()->showsCheckerboard());
  const std::size_t tiles = w->tiles().size();
  ASSERT_TRUE(run_events_until(
      [&] {
        // Each tile with a thumbnail adds 1, so the wait ends when none is missing and the 8 x 6
        // picture has arrived. The preview gets that picture although no effect has been added
        // yet.
        std::size_t shown = 0;
        for (const auto& [id, tile] : w->tiles()) shown += tile->hasThumbnail();
        return shown == tiles && w->preview()->pictureSize() == std::make_pair(8, 6);
      },
      10000ms));
  // Lets the first renders end, so that the busy state seen next belongs to the added effect.
  f.settle();

  // Long enough for the polling below to catch the bar while the render is still running.
  f.renderTime = 300ms;
  w->model().addEffect("emboss");
  EXPECT_TRUE(run_events_until([&] { return w->preview()->busy(); }, 2000ms)) << "the bar runs while rendering";
  f.settle();
  EXPECT_FALSE(w->preview()->busy());
  EXPECT_TRUE(w->messageText().isEmpty());

  f.renderTime = 10ms;
  // The chain is now Emboss and Solarize, and one Solarize entry is enough to make the whole
  // render fail.
  w->model().addEffect("solarize");
  f.settle();
  EXPECT_EQ(w->messageText(), "Solarize broke.");
  EXPECT_EQ(w->preview()->pictureSize(), std::make_pair(8, 6)) << "the last good picture stays";

  // A validation sentence goes before the render's.
  const auto& height = photodoc::filters::find_filter("emboss")->params[1];
  // 1000 lies outside the range of 1 to 100, and the sentence shown names those limits. The failed
  // render's message is still standing when this is set.
  w->model().setCheckedValue(height, 0, 1000);
  run_events_for(10ms);
  EXPECT_EQ(w->messageText(), "Height must be between 1 and 100.");
}

TEST(FilterGalleryDialogWidget, alt_turns_cancel_into_reset_which_empties_the_chain) {
  GalleryFixture f;
  // Set before open(), because the dialog takes its starting chain from the setup.
  f.setup.chain = {WexoFilterGalleryEffect::withDefaults(*photodoc::filters::find_filter("emboss")),
                   WexoFilterGalleryEffect::withDefaults(*photodoc::filters::find_filter("solarize"))};
  WexoFilterGalleryDialogWidget* w = f.open();
  EXPECT_EQ(w->effectRows().size(), 2u);
  EXPECT_EQ(w->editor()->filterId(), "solarize") << "the last effect of a recorded chain is selected";
  EXPECT_EQ(w->secondButton()->text(), "Cancel");

  // Sets the held state on the model directly, so no real key event or keyboard focus is needed.
  w->model().setOptionHeld(true);
  run_events_for(10ms);
  EXPECT_EQ(w->secondButton()->text(), "Reset");
  w->secondButton()->click();
  run_events_for(10ms);
  // Reset works inside the dialog: the chain is emptied, but no callback runs and the dialog is
  // not cancelled.
  EXPECT_TRUE(f.handed.empty());
  EXPECT_TRUE(w->effectRows().empty());
  EXPECT_EQ(w->countLabel()->text(), "0 of 0 on");
  EXPECT_FALSE(w->okButton()->isEnabled());

  w->model().setOptionHeld(false);
  run_events_for(10ms);
  w->secondButton()->click();
  ASSERT_EQ(f.handed.size(), 1u);
  EXPECT_EQ(f.handed[0].first, "cancel");
  // Waits for pending renders before the fixture goes out of scope.
  f.settle();
}

// One window's Filter Gallery command over its own document of a
// patterned RGB layer; what the gallery shows and records is kept.
struct GalleryWindow {
  // Builds the same pixels every time, so two instances start out equal and their results can be
  // compared byte by byte. The hooks report recording as on and playback as off, and capture
  // `this`, so the object must not be moved.
  GalleryWindow() {
    ensure_qt_test_application();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 1, 0x336699, &error)) << error;
    auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
    for (std::size_t c = 0; c < layer->planes.size(); ++c)
      for (std::int32_t y = 0; y < 30; ++y)
        for (std::int32_t x = 0; x < 40; ++x)
          layer->planes[c].row(y)[x] = static_cast<std::uint8_t>((x * 7 + y * 13 + static_cast<int>(c) * 50) % 256);
    WexoFilterGalleryCommand::Hooks hooks;
    hooks.model = [this] { return model; };
    hooks.docState = [] { return WexoFilterRun::DocState{true, 1, false, photodoc::Mode::RGB}; };
    // Keeps the dialog in `widget` for the test to operate. The second argument is ignored here.
    hooks.presentGallery = [this](WexoFilterGallerySetup setup, std::function<void()>) {
      widget.reset(WexoFilterGalleryDialogWidget::create(std::move(setup), defaults));
      widget->show();
      return true;
    };
    hooks.closeDialog = [this] { closed = true; };
    hooks.isRecording = [] { return true; };
    hooks.isPlaying = [] { return false; };
    // Only the tool name and its arguments are kept, which is all that a replay needs.
    hooks.recordStep = [this](const std::string& tool, const nlohmann::json& args, const std::string&, bool) {
      recorded.push_back({{"tool", tool}, {"args", args}});
    };
    command = WexoFilterGalleryCommand::create(std::move(hooks));
  }

  // Joins the active layer's planes one after another, taking `cols` bytes from each row. At 40 x
  // 30 that is 1200 bytes per plane.
  std::vector<std::uint8_t> bytes() {
    auto* layer = static_cast<photodoc::PixelLayer*>(model->activeLayer());
    std::vector<std::uint8_t> out;
    for (const auto& plane : layer->planes)
      for (std::int32_t y = 0; y < plane.rows; ++y) out.insert(out.end(), plane.row(y), plane.row(y) + plane.cols);
    return out;
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoFilterGalleryCommand> command;
  std::unique_ptr<WexoFilterGalleryDialogWidget> widget;
  std::vector<nlohmann::json> recorded;
  bool closed = false;
};

TEST(FilterGalleryDialogWidget, ok_in_the_dialog_and_the_recorded_tool_step_give_the_same_pixels) {
  GalleryWindow dialog;
  // Taken before the gallery opens, to prove later that OK changed the layer.
  const std::vector<std::uint8_t> original = dialog.bytes();
  bool applied = false;
  dialog.command->openFilterGallery({}, [&](bool ok) { applied = ok; });
  ASSERT_TRUE(dialog.widget);
  WexoFilterGalleryDialog& gallery = dialog.widget->model();
  gallery.addEffect("emboss");
  gallery.setCheckedValue(photodoc::filters::find_filter("emboss")->params[1], 0, 2);
  gallery.addEffect("vignette");
  // Index 1 is Vignette, so the chain becomes Emboss on, Vignette off, Solarize on.
  gallery.toggleEffect(1);
  gallery.addEffect("solarize");
  run_events_for(20ms);
  dialog.widget->okButton()->click();
  // No events run between the click and these checks, so the apply, the close and the recording
  // must all happen within the click.
  EXPECT_TRUE(applied);
  EXPECT_TRUE(dialog.closed);
  EXPECT_NE(dialog.bytes(), original);
  ASSERT_EQ(dialog.recorded.size(), 1u);
  EXPECT_EQ(dialog.recorded[0]["tool"], "bq_filter_gallery");
  EXPECT_EQ(dialog.recorded[0]["args"]["chain"].size(), 3u) << "the hidden effect is recorded too";

  // A fresh window with the same starting pixels. Its command gets only the recorded arguments, so
  // matching bytes show that the step carries everything the dialog applied, including the changed
  // height and the hidden state.
  GalleryWindow tool;
  nlohmann::json answer = tool.command->runFilterGalleryTool(dialog.recorded[0]["args"]);
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  EXPECT_EQ(answer["filters"], (nlohmann::json{"emboss", "vignette", "solarize"}));
  EXPECT_EQ(tool.bytes(), dialog.bytes());
}

}  // namespace
}  // namespace brenlow
