// The Arbitrary Map dialog, its pencil editor and Image ▸ Arbitrary Map:
// the order of the opener's closures, Smooth and Reset, map files, the
// gestures, and over a real facade the live preview against what OK writes.
#include "Brenlow/models/dialogs/WexoArbitraryMapDialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "Brenlow/models/adjustments/adjustment_validation.h"
#include "Brenlow/models/adjustments/arbitrary_map_operations.h"
#include "Brenlow/models/dialogs/WexoArbitraryMapEditor.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "raster-engine/adjustments/edit_scope.h"
#include "raster-engine/document/layer.h"
#include "raster-engine/document/layer_mask.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include <cairo.h>

#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/preview_canvas.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Expected state of a dialog opened on a fresh document; a command test below compares the real
// one with it. Canvas y runs downward, level = 255 - y, so the point (0, 255) is the bottom left
// corner, entry 0 at level 0.
WexoArbitraryMapConfiguration opening(bool colour = true) {
  WexoArbitraryMapConfiguration c;
  c.maps = WexoAdjArbitraryMaps::identity();
  c.showsColorBands = colour;
  c.previousCanvasPoint = {0, 255};
  c.title = "Arbitrary Map";
  return c;
}

// `seen` keeps the order of the calls and `maps` the tables that came with them. Reset and cancel
// add no tables, so the two lists do not share indexes; the tests read `maps.back()`.
struct Calls {
  std::vector<std::string> seen;
  std::vector<WexoAdjArbitraryMaps> maps;
  WexoArbitraryMapDialog::Closures closures() {
    return {[this](const WexoArbitraryMapValues& v) {
              seen.push_back("preview");
              maps.push_back(v.maps);
            },
            [this] { seen.push_back("reset"); },
            [this](const WexoArbitraryMapValues& v) {
              seen.push_back("apply");
              maps.push_back(v.maps);
            },
            [this] { seen.push_back("cancel"); }};
  }
};

using Seen = std::vector<std::string>;

TEST(ArbitraryMapDialog, closures_run_in_order_for_each_action) {
  Calls calls;
  WexoArbitraryMapDialog dialog(opening(), calls.closures());
  EXPECT_TRUE(calls.seen.empty()) << "nothing is previewed at opening";
  EXPECT_EQ(dialog.channelTitles(), (std::vector<std::string>{"Master", "Red", "Green", "Blue"}));
  dialog.updateLevels(ArbitraryMapPoint{3, 4});
  EXPECT_EQ(dialog.current().xLevel, 3);
  EXPECT_TRUE(calls.seen.empty()) << "the readout never previews";
  // A segment of no length still writes its entry. Canvas y 0 is the top edge, so entry 10 becomes
  // 255.
  dialog.drawCanvasLine({10, 0}, {10, 0});
  EXPECT_EQ(calls.seen, Seen{"preview"});
  EXPECT_EQ(calls.maps.back().master[10], 255);
  dialog.setPreviewEnabled(false);
  // The edit is kept although nothing is shown: entry 11 turns up in the maps that OK sends
  // further down.
  dialog.drawCanvasLine({11, 0}, {11, 0});
  EXPECT_EQ(calls.seen, (Seen{"preview", "reset"})) << "edits with Preview off show nothing";
  dialog.setPreviewEnabled(true);
  EXPECT_EQ(calls.seen.back(), "preview");
  dialog.apply();
  EXPECT_EQ(calls.seen.back(), "apply") << "OK never resets the preview itself";
  EXPECT_EQ(calls.maps.back().master[11], 255);
  calls.seen.clear();
  // Without Option the preview is taken down first and the dialog is cancelled after it.
  dialog.cancelOrReset();
  EXPECT_EQ(calls.seen, (Seen{"reset", "cancel"}));

  // Alt-Reset: back to the opening maps, band and readout; identity shows no preview.
  calls.seen.clear();
  dialog.selectBandIndex(2);
  dialog.drawCanvasLine({0, 0}, {5, 0});
  dialog.setOptionHeld(true);
  // Drops the preview of the line just drawn, so that the comparison covers Reset's own calls.
  calls.seen.clear();
  dialog.cancelOrReset();
  EXPECT_EQ(calls.seen, Seen{"reset"});
  EXPECT_EQ(dialog.current(), dialog.configuration());
  // From a non-identity opening Reset previews the opening maps again.
  WexoArbitraryMapConfiguration drawn = opening();
  // One band away from the identity is enough for the opening maps to need a preview.
  drawn.maps.blue.assign(256, 9);
  Calls again;
  WexoArbitraryMapDialog reopened(drawn, again.closures());
  reopened.setOptionHeld(true);
  reopened.cancelOrReset();
  EXPECT_EQ(again.seen, (Seen{"reset", "preview"}));
}

TEST(ArbitraryMapDialog, smooth_counts_and_what_brings_them_back) {
  Calls calls;
  WexoArbitraryMapDialog dialog(opening(), calls.closures());
  // Twelve presses show the cap: the count follows the presses up to 10 and stays there for the
  // last two.
  for (int i = 1; i <= 12; ++i) {
    dialog.smoothSelectedBand();
    EXPECT_EQ(dialog.current().smoothCount, std::min(i, 10));
  }
  // Three actions that must end a run of smoothing. They share one dialog, and the second leaves
  // the red band selected for the checks that follow.
  const std::function<void()> resets[] = {[&] { dialog.drawCanvasLine({1, 1}, {1, 1}); },
                                          [&] { dialog.selectBandIndex(1); },
                                          [&] { dialog.resetSelectedBand(); }};
  for (const auto& reset : resets) {
    // Two presses make the count nonzero before the action, otherwise a count of 0 afterwards
    // would prove nothing.
    dialog.smoothSelectedBand();
    dialog.smoothSelectedBand();
    reset();
    EXPECT_EQ(dialog.current().smoothCount, 0);
  }
  dialog.selectBandIndex(7);
  EXPECT_EQ(dialog.current().selectedBand, ArbitraryMapPanelBand::red) << "unknown indexes are ignored";
  // The band's Reset touches that band only.
  dialog.drawCanvasLine({50, 0}, {50, 0});
  dialog.selectBandIndex(0);
  dialog.drawCanvasLine({60, 0}, {60, 0});
  dialog.selectBandIndex(1);
  dialog.resetSelectedBand();
  EXPECT_EQ(dialog.current().maps.red, WexoAdjArbitraryMaps::identity().red);
  EXPECT_EQ(dialog.current().maps.master[60], 255);
  EXPECT_EQ(WexoArbitraryMapDialog::footerButtons(), (std::vector<std::string>{"Load...", "Save...", "Reset", "Smooth"}));
}

TEST(ArbitraryMapDialog, map_files_load_save_and_refusals) {
  korvi::testing::TempDir dir;
  Calls calls;
  WexoArbitraryMapDialog dialog(opening(), calls.closures());
  dialog.selectBandIndex(1);
  // This line is the identity itself: at column x the canvas y is 255 - x, which is level x. The
  // next call then puts entry 40 at 0, so the saved red map differs from the identity in that
  // entry alone.
  dialog.drawCanvasLine({0, 255}, {255, 0});
  dialog.drawCanvasLine({40, 255}, {40, 255});
  dialog.saveMapFile(dir / "red.amp");
  EXPECT_FALSE(dialog.validationMessage());
  std::vector<std::uint8_t> saved;
  ASSERT_TRUE(platform::read_file(dir / "red.amp", &saved));
  EXPECT_EQ(saved.size(), 768u) << "only the red map was edited";

  // The content is the same byte throughout, so a refusal can come only from the length.
  const auto write = [&](const char* name, std::size_t size) {
    const std::filesystem::path path = dir / name;
    std::ofstream(path, std::ios::binary) << std::string(size, '\x07');
    return path;
  };
  Calls other;
  // A reader without colour bands has one map to edit, so a file with three maps has to be folded
  // into it.
  WexoArbitraryMapDialog reader(opening(false), other.closures());
  // Raises the smooth count first, so that the 0 after loading shows that a load clears it.
  reader.smoothSelectedBand();
  other.seen.clear();
  reader.loadMapFile(dir / "red.amp");
  EXPECT_FALSE(reader.validationMessage());
  EXPECT_EQ(reader.current().smoothCount, 0);
  EXPECT_EQ(reader.current().maps.red, WexoAdjArbitraryMaps::identity().red) << "folded into the master";
  // Red entry 40 was saved as 0 while green and blue still hold 40; the master takes the grey of
  // that triple.
  EXPECT_EQ(reader.current().maps.master[40], skiabridge::tone_gray_red(0, 40, 40));
  EXPECT_EQ(other.seen, Seen{"preview"});

  // Taken before the refusals: a failed load must leave the maps as they were, whatever the
  // reason.
  const WexoAdjArbitraryMaps kept = reader.current().maps;
  struct Case {
    std::filesystem::path path;
    std::string sentence;
  };
  ::mkfifo((dir / "pipe.amp").c_str(), 0600);
  // Two kinds of refusal. At 100 and 1025 bytes the file is read and its length rejected, 1024
  // being the longest valid form; at 2000 bytes it is reported as unreadable. The pipe has no
  // writer, so a plain blocking open for reading would hang the test instead of failing.
  const Case refused[] = {
      {write("short.amp", 100), std::string(description(ArbitraryMapDialogError::invalidMapData))},
      {write("one-more.amp", 1025), std::string(description(ArbitraryMapDialogError::invalidMapData))},
      {write("big.amp", 2000), "\u201cbig.amp\u201d could not be read."},
      {dir / "missing.amp", "\u201cmissing.amp\u201d could not be read."},
      {dir / "pipe.amp", "\u201cpipe.amp\u201d could not be read."},
      {dir.path(), "\u201c" + dir.path().filename().string() + "\u201d could not be read."},
  };
  for (const Case& c : refused) {
    reader.loadMapFile(c.path);
    EXPECT_EQ(reader.validationMessage(), c.sentence) << c.path;
    EXPECT_EQ(reader.current().maps, kept);
  }
  // The parent folder does not exist, so the save fails and leaves a sentence for the next save to
  // clear.
  reader.saveMapFile(dir / "no-such-folder" / "x.amp");
  EXPECT_TRUE(reader.validationMessage());
  reader.saveMapFile(dir / "grey.amp");
  EXPECT_FALSE(reader.validationMessage()) << "a good save clears the sentence";
  ASSERT_TRUE(platform::read_file(dir / "grey.amp", &saved));
  // After the fold only the master differs from the identity, so the short form of one map is
  // written.
  EXPECT_EQ(saved.size(), 256u);
}

TEST(ArbitraryMapEditor, strokes_shift_lines_margins_and_the_cursor) {
  std::vector<std::pair<ArbitraryMapCanvasPoint, ArbitraryMapCanvasPoint>> segments;
  std::vector<std::optional<ArbitraryMapPoint>> levels;
  std::vector<bool> cursor;
  // Plays the part of the dialog's last canvas point: the segment closure moves it, and the editor
  // asks for it when a Shift stroke begins.
  ArbitraryMapCanvasPoint last{0, 255};
  // Held by pointer so that the test can destroy the editor midway and watch the cursor. The
  // closures refer to the locals above, which therefore have to be declared before it.
  auto editor = std::make_unique<WexoArbitraryMapEditor>(WexoArbitraryMapEditor::Owner{
      [&](std::optional<ArbitraryMapPoint> p) { levels.push_back(p); },
      [&](ArbitraryMapCanvasPoint a, ArbitraryMapCanvasPoint b) {
        segments.push_back({a, b});
        last = b;
      },
      [&] { return last; }, [&](bool on) { cursor.push_back(on); }});
  // The 326-point view: the square is 312 points from (7, 7).
  const auto at = [](double level) { return 7 + level / 255.0 * 312; };
  using P = ArbitraryMapCanvasPoint;
  // at(100) is 7 + 100 / 255 * 312, about 129.4 points, which the editor turns back into canvas
  // 100. The canvas y of 155 reads as level 100, since 255 - 155 = 100.
  editor->dragChanged(at(100), at(155), 326, 326, false);
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_EQ(segments[0], (std::pair<P, P>{{100, 155}, {100, 155}})) << "a click draws one entry";
  EXPECT_EQ(levels.back(), (ArbitraryMapPoint{100, 100}));
  editor->dragChanged(at(120), at(135), 326, 326, true);
  EXPECT_EQ(segments[1], (std::pair<P, P>{{100, 155}, {120, 135}})) << "Shift counts for the first sample only";
  // Canvas x 300 is past the margin round the square, so the editor sends no segment and an empty
  // readout.
  editor->dragChanged(at(300), at(135), 326, 326, false);
  EXPECT_EQ(segments.size(), 2u) << "beyond the margin the stroke breaks";
  EXPECT_FALSE(levels.back());
  // Column 257 is outside the map but still within the margin, so drawing resumes there. The
  // segment starts at its own point, not at (120, 135), or a line would join the two strokes.
  editor->dragChanged(at(257), at(135), 326, 326, false);
  EXPECT_EQ(segments[2], (std::pair<P, P>{{257, 135}, {257, 135}})) << "coming back starts a new stroke";
  editor->dragEnded();
  EXPECT_FALSE(editor->strokeCanvasPoint());
  // The stroke before this one has ended, so its start comes from the owner's last point, which
  // may lie off the map as 257 does here.
  editor->dragChanged(at(30), at(30), 326, 326, true);
  EXPECT_EQ(segments[3], (std::pair<P, P>{{257, 135}, {30, 30}})) << "a Shift stroke starts where the last ended";
  editor->dragEnded();

  // Two moves inside push the cursor once, leaving pops it and returning pushes it again. Pushes
  // and pops must stay paired, or a cursor would be left on the stack.
  editor->hoverChanged(at(10), at(10), 326, 326);
  editor->hoverChanged(at(20), at(20), 326, 326);
  editor->hoverChanged(-20, -20, 326, 326);
  editor->hoverChanged(at(20), at(20), 326, 326);
  EXPECT_EQ(cursor, (std::vector<bool>{true, false, true}));
  // The cursor is still pushed at this point, so destroying the editor has to pop it.
  editor.reset();
  EXPECT_EQ(cursor.back(), false) << "going away pops a pushed cursor";
  // The margin takes 7 points from each side, which would make a 10-point view negative; the side
  // stops at 1 so that later divisions hold.
  EXPECT_EQ(WexoArbitraryMapEditor::squareSide(10, 40), 1.0);
  // With the side held at 1, position 8 is 1 point into the square, 1 / 1 of the way across, hence
  // 255.
  EXPECT_EQ(WexoArbitraryMapEditor::canvasPoint(8, 8, 10, 10), (P{255, 255}));
}

// Runs the Arbitrary Map command against a real model and canvas with the window replaced by
// hooks. The hook that would present the dialog hands it to the test, which then draws and presses
// OK through it.
class ArbitraryMapCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(24, 16, 72, 3, 1, 0x64C8FF, &error)) << error;
    // Replaces the flat fill of the first plane by a ramp from 0 to 230, so that a map shows its
    // effect at many levels at once.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) layer().planes[0].row(y)[x] = static_cast<std::uint8_t>(x * 10);
    model->bindToSkiaView(canvas);
    WexoAdjustCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    // Recording is on and playback off, so that an applied edit reaches recordStep and can be
    // inspected.
    hooks.frame.isRecording = [] { return true; };
    hooks.frame.isPlaying = [] { return false; };
    hooks.frame.recordStep = [this](const std::string&, const nlohmann::json& args, const std::string& label,
                                    bool capable) { recorded.push_back({{"args", args}, {"label", label}, {"dialog", capable}}); };
    // Keeps the dialog instead of showing it; the tests hold it through the fixture's `dialog`
    // member.
    hooks.presentArbitraryMap = [this](std::shared_ptr<WexoArbitraryMapDialog> d, auto) {
      dialog = std::move(d);
      return true;
    };
    hooks.closeDialog = [this] { ++closes; };
    commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  }
  // Blocks still queued may refer to the fixture or its model, so they are run while both exist.
  void TearDown() override { platform::drain_main_queue(); }
  photodoc::PixelLayer& layer() { return *model->divuzDocument()->background_layer(); }
  // The test occupies the main thread, so queued work runs only when it is drained here. It gives
  // up after 400 rounds of 5 ms, about two seconds, and returns the final state of the condition.
  bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) {
      platform::drain_main_queue();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  // Flattens with the canvas's own compositor, so an armed preview is part of the result.
  std::vector<std::uint8_t> shown() {
    photodoc::RgbaBitmap flat = photodoc::view_flatten_with_previews(canvas->compositor, *model->divuzDocument());
    return flat.pixels;
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<skiabridge::PreviewCanvas> canvas = std::make_shared<skiabridge::PreviewCanvas>();
  std::shared_ptr<WexoAdjustCommands> commands;
  // Empty until a command presents a dialog. Tests that open several reset it in between, so that
  // an old one cannot pass for a new one.
  std::shared_ptr<WexoArbitraryMapDialog> dialog;
  std::vector<nlohmann::json> recorded;
  int closes = 0;
};

TEST_F(ArbitraryMapCommandTest, the_preview_frame_equals_what_ok_leaves) {
  ASSERT_TRUE(WexoAdjustCommands::opensDialog("arbitrary"));
  commands->dispatch("arbitrary");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->current(), opening(true));
  const std::vector<std::uint8_t> before = shown();
  // A red map drawn as a falling line, then the master brightened.
  dialog->selectBandIndex(1);
  // From the top left to the bottom right, high levels go to low ones: input 55 has canvas y 55
  // and so becomes 200.
  dialog->drawCanvasLine({0, 0}, {255, 255});
  dialog->selectBandIndex(0);
  dialog->drawCanvasLine({0, 128}, {255, 0});
  // The preview may arrive through the main queue, so the test waits first for it to be armed and
  // then for the pixels to differ.
  ASSERT_TRUE(wait_for([&] { return model->tonal().previewArmed(); }));
  ASSERT_TRUE(wait_for([&] { return shown() != before; }));
  const std::vector<std::uint8_t> previewed = shown();
  // Read before OK, to show that the whole edit becomes a single undo step however many lines were
  // drawn.
  const std::int64_t cursor = model->undoCursor();
  dialog->apply();
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Arbitrary Map");
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(model->tonal().previewArmed());
  // The preview is no longer armed, so these pixels come from the document itself; equality with
  // the earlier frame is the promise the dialog makes.
  EXPECT_EQ(photodoc::view_flatten_with_previews(canvas->compositor, *model->divuzDocument()).pixels, previewed);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["label"], "Arbitrary Map");
  EXPECT_EQ(recorded[0]["dialog"], false);
  EXPECT_EQ(recorded[0]["args"]["op"], "arbitrary_map");
  // The recorded step holds all four maps of 256 bytes, including the green and blue ones that
  // were not drawn on.
  EXPECT_EQ(recorded[0]["args"]["maps"].size(), 1024u);
}

TEST_F(ArbitraryMapCommandTest, colour_bands_follow_the_mode_and_the_target) {
  struct Case {
    int mode;
    bool colour;
  };
  // Of these modes only 3 offers the colour bands; the others leave the master as the one map to
  // edit.
  for (const Case& c : {Case{3, true}, Case{1, false}, Case{5, false}}) {
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(8, 8, 72, c.mode, 1, 0x808080, &error)) << error;
    dialog.reset();
    commands->showArbitraryMap();
    ASSERT_TRUE(dialog) << c.mode;
    EXPECT_EQ(dialog->configuration().showsColorBands, c.colour) << c.mode;
  }
  std::string error;
  // Back to mode 3, which did show the bands, so the alpha channel chosen next is the sole reason
  // for them to vanish.
  ASSERT_TRUE(model->files().newDocumentWithWidth(8, 8, 72, 3, 1, 0x808080, &error)) << error;
  ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("Alpha 1", &error)) << error;
  model->channelsAndMasks().setActiveChannel(4);
  ASSERT_EQ(model->channelsAndMasks().activePaintTarget(), 2);
  dialog.reset();
  commands->showArbitraryMap();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->configuration().showsColorBands) << "a channel is one plane";
  // Writes entry 0 as 255, and the new channel is black, so that one entry is enough to turn its
  // pixels white.
  dialog->drawCanvasLine({0, 0}, {0, 0});
  dialog->apply();
  EXPECT_EQ(model->undoLabel(), "Arbitrary Map");
  EXPECT_EQ(model->divuzDocument()->alpha_channels[0].plane.row(0)[0], 255) << "black became white";
}

}  // namespace
}  // namespace brenlow

namespace brenlow {
namespace {

TEST_F(ArbitraryMapCommandTest, a_targeted_mask_previews_what_ok_writes) {
  std::string error;
  const std::uint64_t id = model->layers().newLayer("", "normal", 255, &error);
  ASSERT_NE(id, 0u) << error;
  photodoc::PixelLayer* top = photodoc::pixel_ops::resolve_pixel_layer(*model->divuzDocument(), id);
  ASSERT_TRUE(top);
  // Gives the new layer opaque pixels over the whole 24 by 16 image. On an empty layer a change of
  // the mask would not be visible.
  ASSERT_TRUE(top->allocate_planes({0, 0, 16, 24}, 3, false, 200, 255));
  ASSERT_TRUE(model->channelsAndMasks().addMask(id, 0, &error)) << error;
  // Adding the mask also targets it, so the command below must edit the mask and not the layer's
  // pixels.
  ASSERT_EQ(model->channelsAndMasks().activePaintTarget(), 1);
  // Part of the image selected: the mask changes inside it only.
  ASSERT_TRUE(model->selection().selectRect({0, 0, 10, 8}, 0, 0, false, &error)) << error;
  const std::vector<std::uint8_t> before = shown();
  commands->showArbitraryMap();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(dialog->configuration().showsColorBands);
  dialog->drawCanvasLine({0, 0}, {255, 255});
  // Checked without waiting: for a mask the preview has to be in place as soon as the line is
  // drawn.
  ASSERT_TRUE(model->tonal().previewArmed()) << "a mask target previews";
  const std::vector<std::uint8_t> previewed = shown();
  EXPECT_NE(previewed, before);
  dialog->apply();
  EXPECT_EQ(model->undoLabel(), "Arbitrary Map");
  EXPECT_FALSE(model->tonal().previewArmed());
  EXPECT_EQ(shown(), previewed);
  const photodoc::LayerMask& mask = *model->divuzDocument()->layers.find(id)->mask;
  // The mask starts at 255 and the falling line sends 255 to 0, which hides the layer there.
  EXPECT_EQ(mask.value_at(2, 2), 0) << "inside the selection: inverted";
  EXPECT_EQ(mask.value_at(12, 20), 255) << "outside: kept";
}

}  // namespace
}  // namespace brenlow

namespace brenlow {
namespace {

TEST_F(ArbitraryMapCommandTest, a_shown_alpha_channel_previews_what_ok_writes) {
  std::string error;
  ASSERT_TRUE(model->channelsAndMasks().newAlphaChannel("Alpha 1", &error)) << error;
  photodoc::Plane8& alpha = model->divuzDocument()->alpha_channels[0].plane;
  // The same ramp as on the layer, ten levels a column, so that the results below can be worked
  // out from x.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) alpha.row(y)[x] = static_cast<std::uint8_t>(x * 10);
  model->channelsAndMasks().setActiveChannel(model->channelsAndMasks().channels().back().row);
  ASSERT_EQ(model->channelsAndMasks().activePaintTarget(), 2);
  // The 0 is an index into alpha_channels, not a row of the channel list as used by
  // setActiveChannel.
  ASSERT_EQ(canvas->compositor.shown_alpha_channel(), 0) << "the targeted channel is on screen";
  ASSERT_TRUE(model->selection().selectRect({0, 0, 12, 16}, 0, 0, false, &error)) << error;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 24, 16);
  // Draws as the canvas would, with the alpha channel on screen, and returns a copy, because the
  // next frame reuses the same surface. Cairo wants a flush before its pixels are read directly.
  const auto frame = [&] {
    cairo_t* cr = cairo_create(surface);
    canvas->compositor.draw(cr, *model->divuzDocument(), photodoc::CompositeOptions{});
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const auto* data = cairo_image_surface_get_data(surface);
    return std::vector<std::uint8_t>(data, data + cairo_image_surface_get_stride(surface) * 16);
  };
  const std::vector<std::uint8_t> before = frame();
  commands->showArbitraryMap();
  ASSERT_TRUE(dialog);
  dialog->drawCanvasLine({0, 0}, {255, 255});
  ASSERT_TRUE(model->tonal().previewArmed()) << "a shown channel previews";
  const std::vector<std::uint8_t> previewed = frame();
  EXPECT_NE(previewed, before);
  dialog->apply();
  EXPECT_EQ(model->undoLabel(), "Arbitrary Map");
  EXPECT_FALSE(model->tonal().previewArmed());
  EXPECT_EQ(frame(), previewed);
  // Column 2 held 20 and the falling line maps it to 235; column 20 lies outside the selection and
  // keeps its 200.
  EXPECT_EQ(alpha.row(3)[2], 255 - 20) << "inside the selection: inverted";
  EXPECT_EQ(alpha.row(3)[20], 200) << "outside: kept";
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace brenlow
