// The Curves eyedroppers, headless over a fake picker and through the
// command on a real facade's canvas; and Curves on a targeted mask or
// channel, which edits one curve of its own in every mode.
#include <gtest/gtest.h>

#include "Brenlow/models/dialogs/WexoCurvesDialog.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/preview_canvas.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// The channel count follows the list, so {30, 40, 50} reads as a three-channel pixel and {60} as a
// one-channel pixel.
skiabridge::WexoDivuzSample pixel(std::vector<std::uint8_t> channels) {
  skiabridge::WexoDivuzSample s;
  s.valid = 1;
  s.channelCount = static_cast<std::int32_t>(channels.size());
  for (std::size_t i = 0; i < channels.size(); ++i) s.channels[i] = channels[i];
  return s;
}

// The result is dereferenced at once, so pass only modes for which curvesConfiguration returns a
// value.
WexoCurvesConfiguration configuration(int mode) {
  return *WexoAdjustCommands::curvesConfiguration(mode, 2);
}

TEST(CurvesEyedroppers, a_pick_adds_a_knot_to_each_colour_band) {
  struct Case {
    const char* name;
    int mode;
    // With a master row, band 0 is the composite curve and channel i goes to band i + 1. Without
    // one, channel i goes to band i.
    bool master;
    LevelsEyedropper dropper;
    std::vector<std::uint8_t> channels;
    std::vector<WexoCurve> bands;
  };
  const WexoCurve id = identityCurve();
  // The picked level becomes the input of a new knot and the eyedropper sets its output: 0 for
  // black, 255 for white, and the mean of the channels for gray. For 100, 120 and 141 the mean is
  // 361 / 3, taken as 120.
  const Case cases[] = {
      {"RGB black", 3, true, LevelsEyedropper::black, {30, 40, 50},
       {id, {{0, 0}, {30, 0}, {255, 255}}, {{0, 0}, {40, 0}, {255, 255}}, {{0, 0}, {50, 0}, {255, 255}}}},
      {"RGB white", 3, true, LevelsEyedropper::white, {200, 210, 220},
       {id, {{0, 0}, {200, 255}, {255, 255}}, {{0, 0}, {210, 255}, {255, 255}}, {{0, 0}, {220, 255}, {255, 255}}}},
      {"RGB gray to the mean", 3, true, LevelsEyedropper::gray, {100, 120, 141},
       {id, {{0, 0}, {100, 120}, {255, 255}}, {{0, 0}, {120, 120}, {255, 255}}, {{0, 0}, {141, 120}, {255, 255}}}},
      {"Grayscale's one band", 1, false, LevelsEyedropper::black, {60}, {{{0, 0}, {60, 0}, {255, 255}}}},
      {"Lab: each channel", 5, false, LevelsEyedropper::white, {90, 128, 140},
       {{{0, 0}, {90, 255}, {255, 255}}, {{0, 0}, {128, 255}, {255, 255}}, {{0, 0}, {140, 255}, {255, 255}}}},
  };
  for (const Case& c : cases) {
    std::vector<WexoCurvesValues> previews;
    int beeps = 0;
    WexoLevelsCanvasPicker picker;
    // The fake picker ignores the position, so the point passed to pick below has no bearing on
    // the result.
    picker.sample = [&](std::int64_t, std::int64_t) { return pixel(c.channels); };
    picker.hasMasterRow = c.master;
    picker.beep = [&] { ++beeps; };
    // Only the preview closure is set, so a pick has to work without the other three.
    WexoCurvesDialog dialog(configuration(c.mode), {[&](const WexoCurvesValues& v) { previews.push_back(v); }, nullptr,
                                                    nullptr, nullptr},
                            picker);
    int told = 0;
    dialog.setPickObserver([&] { ++told; });
    ASSERT_TRUE(dialog.pick(c.dropper, 1, 1)) << c.name;
    EXPECT_EQ(dialog.bands(), c.bands) << c.name;
    // An RGB pick changes three bands but counts as one edit, hence one preview, one call to the
    // observer and one undo step.
    EXPECT_EQ(previews.size(), 1u) << c.name;
    EXPECT_EQ(told, 1) << c.name;
    EXPECT_EQ(beeps, 0) << c.name;
    ASSERT_TRUE(dialog.canUndo());
    dialog.undo();
    EXPECT_EQ(dialog.bands(), configuration(c.mode).bands) << c.name << ": one undoable edit";
  }
  // Nothing under the pointer: the alert, no change.
  int beeps = 0;
  WexoLevelsCanvasPicker empty;
  // An empty optional means there is no pixel under the pointer. The pick then returns false and
  // beeps once, leaving the bands as they were.
  empty.sample = [](std::int64_t, std::int64_t) { return std::optional<skiabridge::WexoDivuzSample>(); };
  empty.beep = [&] { ++beeps; };
  WexoCurvesDialog dialog(configuration(3), {}, empty);
  EXPECT_FALSE(dialog.pick(LevelsEyedropper::black, 0, 0));
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(dialog.bands(), configuration(3).bands);
  // Without a picker an eyedropper cannot be armed, so selecting one leaves armedEyedropper empty.
  WexoCurvesDialog without(configuration(3), {});
  EXPECT_FALSE(without.hasCanvasPicker());
  without.selectEyedropper(LevelsEyedropper::gray);
  EXPECT_FALSE(without.armedEyedropper());
}

// Stands in for the canvas and keeps the point handler it is given. A test calls the handler to
// act as a click, and an empty handler means the canvas is disarmed.
struct PickingCanvas : skiabridge::PreviewCanvas {
  std::function<void(std::int64_t, std::int64_t, std::uint64_t)> handler;
  bool divuzSetPointPickHandler(std::function<void(std::int64_t, std::int64_t, std::uint64_t)> h) override {
    handler = std::move(h);
    return true;
  }
};

// Runs the real command and model, with the fixture in the place of the window: the hooks store
// the dialog and its closing closure, count previews and supply defaults from a temporary
// directory.
class CurvesCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model->bindToSkiaView(canvas);
    WexoAdjustCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    // The fixture shares ownership of the dialog, so a test can still commit a field after the
    // window has closed. Returning true reports the dialog as presented.
    hooks.presentCurves = [this](std::shared_ptr<WexoCurvesDialog> d, std::function<void()> c) {
      dialog = std::move(d);
      closed = std::move(c);
      return true;
    };
    hooks.closeDialog = [this] {
      // Calling an empty std::function throws, so the closure is checked before use.
      if (closed) closed();
    };
    // Counts each call whatever its flag says, so tests compare the number before and after a step
    // and do not rely on its absolute value.
    hooks.previewShown = [this](bool) { ++previews; };
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
    commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  }
  // Queued work runs while the fixture still exists, since the hooks capture this.
  void TearDown() override { platform::drain_main_queue(); }
  void open(int mode, std::uint32_t fill) {
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(8, 8, 72, mode, 1, fill, &error)) << error;
    model->bindToSkiaView(canvas);
    // Drops the dialog of an earlier pass, so a later check for a dialog proves that showCurves
    // presented a new one.
    dialog.reset();
  }

  // Must stay above defaults, whose path is built from it: members are initialized in the order
  // they are declared.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model = skiabridge::WexoDivuzModel::create();
  std::shared_ptr<PickingCanvas> canvas = std::make_shared<PickingCanvas>();
  std::shared_ptr<WexoAdjustCommands> commands;
  std::shared_ptr<WexoCurvesDialog> dialog;
  std::function<void()> closed;
  int previews = 0;
};

// The focused field commits once more as the window closes: after OK or
// Cancel that commit must not lay the preview over the canvas again.
TEST_F(CurvesCommandTest, a_field_committed_as_the_window_closes_previews_nothing) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    open(3, 0x1E2832);
    commands->showCurves();
    ASSERT_TRUE(dialog);
    // Typed numbers go to the selected knot, so one is selected before the commit.
    dialog->select(0);
    const int before = previews;
    dialog->commitNumberText("120", WexoCurvesDialog::Field::output);
    ASSERT_GT(previews, before) << "the edit is previewed";
    // OK adds one undo step and Cancel adds none. The expected cursor is worked out before closing
    // and must still hold after the late commit.
    const std::int64_t applied = model->undoCursor() + (ok ? 1 : 0);
    if (ok) {
      dialog->confirm();
    } else {
      dialog->cancelOrReset();
    }
    ASSERT_EQ(model->undoCursor(), applied);
    const int closing = previews;
    // Types 90 where the earlier commit left 120, so the commit carries a real change and would
    // preview if the closed dialog still listened.
    dialog->commitNumberText("90", WexoCurvesDialog::Field::output);
    EXPECT_EQ(previews, closing);
    EXPECT_FALSE(model->tonal().previewArmed());
    EXPECT_EQ(model->undoCursor(), applied);
  }
}

TEST_F(CurvesCommandTest, the_eyedroppers_arm_the_canvas_and_closing_disarms_it) {
  // The fill is red 0x1E, green 0x28 and blue 0x32 across the whole document, so the clicked point
  // does not matter.
  open(3, 0x1E2832);
  commands->showCurves();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(dialog->hasCanvasPicker());
  dialog->selectEyedropper(LevelsEyedropper::black);
  ASSERT_TRUE(canvas->handler);
  canvas->handler(2, 5, 0);
  // Band 0 is the composite, so red goes to band 1 and blue to band 3.
  EXPECT_EQ(dialog->bands()[1], (WexoCurve{{0, 0}, {0x1E, 0}, {255, 255}}));
  EXPECT_EQ(dialog->bands()[3], (WexoCurve{{0, 0}, {0x32, 0}, {255, 255}}));
  EXPECT_TRUE(model->tonal().previewArmed());
  // Runs the command's closing closure directly, as a window closed with neither OK nor Cancel
  // would.
  closed();
  EXPECT_FALSE(canvas->handler) << "closing the window disarms the canvas";
}

TEST_F(CurvesCommandTest, a_targeted_channel_takes_its_own_curve_in_every_mode) {
  for (int mode : {3, 1, 5, 6}) {
    open(mode, 0x808080);
    std::string error;
    ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("Alpha 1", &error)) << error;
    // This reference is read again after OK, so it has to stay valid while the command applies the
    // curve.
    photodoc::Plane8& alpha = model->divuzDocument()->alpha_channels[0].plane;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) alpha.row(y)[x] = 64;
    const auto rows = model->channelsAndMasks().channels();
    // The new alpha channel is the last row listed. Making it active turns the paint target into
    // 2, and the command then edits that channel instead of the layer.
    model->channelsAndMasks().setActiveChannel(rows.back().row);
    ASSERT_EQ(model->channelsAndMasks().activePaintTarget(), 2) << mode;
    // Copies the row before the command runs. A reference would show the plane as it is afterwards
    // and could not prove that it kept its values.
    const std::vector<std::uint8_t> colour = [&] {
      const photodoc::Plane8& p = model->divuzDocument()->background_layer()->planes[0];
      return std::vector<std::uint8_t>(p.row(0), p.row(0) + 8);
    }();
    commands->showCurves();
    ASSERT_TRUE(dialog) << mode;
    EXPECT_EQ(dialog->configuration().channelTitles, std::vector<std::string>{"Alpha 1"}) << mode;
    EXPECT_FALSE(dialog->configuration().showsColorBands);
    EXPECT_FALSE(dialog->hasCanvasPicker());
    // All 8 * 8 = 64 pixels of the channel hold level 64, so the count and the level happen to be
    // the same number.
    EXPECT_EQ(dialog->configuration().histograms.bands[0][64], 64u) << "the channel's own counts";
    // The knot sends 64 to 200, which turns every pixel of the uniform channel into 200.
    dialog->addKnot(64, 200);
    dialog->confirm();
    EXPECT_EQ(model->undoLabel(), "Curves") << mode;
    EXPECT_EQ(alpha.row(3)[3], 200) << mode;
    const photodoc::Plane8& p = model->divuzDocument()->background_layer()->planes[0];
    EXPECT_EQ(std::vector<std::uint8_t>(p.row(0), p.row(0) + 8), colour) << mode << ": the layer is untouched";
  }
}

// Auto sets the shown band from its own counts (0.1 % clipped at each end
// of a band this small is no pixel), previews at once, is one undoable step
// and applies like any other curve.
TEST_F(CurvesCommandTest, auto_stretches_the_shown_band_from_its_histogram) {
  open(3, 0x808080);
  photodoc::Plane8& red = model->divuzDocument()->background_layer()->planes[0];
  // Each row runs 40, 60 and so on up to 40 + 20 * 7 = 180. The ramp is painted before the dialog
  // opens, so the histogram counts it.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) red.row(y)[x] = static_cast<std::uint8_t>(40 + 20 * x);
  commands->showCurves();
  ASSERT_TRUE(dialog);
  ASSERT_GE(dialog->configuration().histograms.bands.size(), 2u);
  dialog->selectBand(1);
  dialog->autoCurve();
  // The lowest and highest filled levels of the red band become the ends, 40 to 0 and 180 to 255.
  EXPECT_EQ(dialog->bands()[1], (WexoCurve{{40, 0}, {180, 255}}));
  EXPECT_EQ(dialog->bands()[2], identityCurve()) << "only the shown band";
  EXPECT_TRUE(model->tonal().previewArmed());
  ASSERT_TRUE(dialog->canUndo());
  dialog->undo();
  EXPECT_EQ(dialog->bands()[1], identityCurve());
  // The undo above went back to the identity curve, so without this redo OK would have no stretch
  // to apply.
  dialog->redo();
  dialog->confirm();
  EXPECT_EQ(model->undoLabel(), "Curves");
  // Column 0 held 40 and column 7 held 180, the two ends of the automatic curve.
  EXPECT_EQ(red.row(4)[0], 0);
  EXPECT_EQ(red.row(4)[7], 255);
}

}  // namespace
}  // namespace brenlow
