// New Adjustment Layer and Layer Content Options… headless over a real
// facade: the dialog roads (preview, Cancel, OK as one step, reopening a
// layer on its stored parameters), Invert at once, which kinds a mode
// offers, and the parameter text the layers store and read back.
#include "Brenlow/models/window-controller/WexoAdjustmentLayerCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/adjustments/adjustment_layer_params.h"
#include "Brenlow/models/dialogs/WexoBrightnessContrastDialog.h"
#include "Brenlow/models/dialogs/WexoColorBalanceDialog.h"
#include "Brenlow/models/dialogs/WexoCurvesDialog.h"
#include "Brenlow/models/dialogs/WexoHueSaturationDialog.h"
#include "Brenlow/models/dialogs/WexoLevelsDialog.h"
#include "Brenlow/models/dialogs/WexoSelectiveColorDialog.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/preview_canvas.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Compares by value instead of by text: two JSON objects are equal whatever the order of their
// keys, so these checks leave the spacing and key order of the stored text open.
nlohmann::json parsed(const std::vector<std::uint8_t>& bytes) { return adjustmentParamsObject(bytes); }

// The present hooks below stand in for windows: each keeps the dialog it is handed, and the test
// then drives that dialog directly. A dialog pointer outlives the closing of its dialog, so a test
// that reopens a layer resets the pointer first.
class AdjustmentLayerCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    skiabridge::WexoDivuzModel::initializeClass();
    model = skiabridge::WexoDivuzModel::create();
    openDocument(3);
    WexoAdjustmentLayerCommands::Hooks hooks;
    // The hook reads the member at each call, so the commands work on whatever document the model
    // holds at that moment. This is what lets a test call openDocument again and go on with the
    // same commands.
    hooks.frame.model = [this] { return model; };
    hooks.frame.isRecording = [] { return false; };
    hooks.frame.isPlaying = [] { return false; };
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    // Returning true means the dialog was taken. The six present hooks share one open flag, so
    // while a dialog of one kind is up a dialog of another kind is refused too, and a test must
    // confirm or cancel before it asks for the next.
    hooks.presentLevels = [this](std::shared_ptr<WexoLevelsDialog> d, auto) {
      if (open) return false;
      open = true;
      levels = std::move(d);
      return true;
    };
    hooks.presentCurves = [this](std::shared_ptr<WexoCurvesDialog> d, auto) {
      if (open) return false;
      open = true;
      curves = std::move(d);
      return true;
    };
    hooks.presentHueSaturation = [this](std::shared_ptr<WexoHueSaturationDialog> d, auto) {
      if (open) return false;
      open = true;
      hs = std::move(d);
      return true;
    };
    hooks.presentBrightnessContrast = [this](std::shared_ptr<WexoBrightnessContrastDialog> d, auto) {
      if (open) return false;
      open = true;
      bc = std::move(d);
      return true;
    };
    hooks.presentColorBalance = [this](std::shared_ptr<WexoColorBalanceDialog> d, auto) {
      if (open) return false;
      open = true;
      cb = std::move(d);
      return true;
    };
    hooks.presentSelectiveColor = [this](std::shared_ptr<WexoSelectiveColorDialog> d, auto) {
      if (open) return false;
      open = true;
      sc = std::move(d);
      return true;
    };
    // Counts only a close that finds a dialog open, so closes stays at 1 even if the hook were
    // called again for the same dialog.
    hooks.closeDialog = [this] {
      if (open) ++closes;
      open = false;
    };
    hooks.previewShown = [this](bool shown) { processing = shown; };
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
    commands = std::make_shared<WexoAdjustmentLayerCommands>(std::move(hooks));
  }
  // Runs what is still queued while the model, the dialogs and the hooks exist. gtest calls
  // TearDown before it destroys the fixture, so no queued block is left to reach for members that
  // are gone.
  void TearDown() override { platform::drain_main_queue(); }
  // Mode 3 is RGB, 1 Grayscale and 4 CMYK in these tests. ASSERT_TRUE needs a function that
  // returns void and leaves only this helper, so a failure here is recorded but does not by itself
  // end the calling test.
  void openDocument(int mode) {
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(24, 16, 72, mode, 1, 0x406080, &error)) << error;
    photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
    // Plane 0 gets a ramp from left to right, 0 in the first column to 230 in the last, which
    // still fits a byte. Each of its 24 values occurs 16 times, so its histogram has many filled
    // bins instead of a single spike.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) layer.planes[0].row(y)[x] = static_cast<std::uint8_t>(x * 10);
    model->bindToSkiaView(canvas);
  }
  // The last root is the top of the stack, where a newly added layer lands. Read the id right
  // after adding; later lookups go by that id, since another new layer takes over the top place.
  std::uint64_t topLayer() const { return model->divuzDocument()->layers.roots.back()->id; }
  // value() counts on the layer having parameters, so pass only the id of an adjustment layer.
  std::vector<std::uint8_t> stored(std::uint64_t id) { return model->adjustments().adjustmentLayerParams(id).value(); }

  // Must stay declared before defaults: members are built in the order of declaration, and
  // defaults takes its path from dir. They are destroyed in reverse, so the folder also outlasts
  // the settings that point into it.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<skiabridge::PreviewCanvas> canvas = std::make_shared<skiabridge::PreviewCanvas>();
  std::shared_ptr<WexoAdjustmentLayerCommands> commands;
  std::shared_ptr<WexoLevelsDialog> levels;
  std::shared_ptr<WexoCurvesDialog> curves;
  std::shared_ptr<WexoHueSaturationDialog> hs;
  std::shared_ptr<WexoBrightnessContrastDialog> bc;
  std::shared_ptr<WexoColorBalanceDialog> cb;
  std::shared_ptr<WexoSelectiveColorDialog> sc;
  std::vector<std::string> errors;
  bool open = false;
  // Holds the last value passed to previewShown, so it tells whether the commands currently report
  // a preview.
  bool processing = false;
  int closes = 0;
};

TEST_F(AdjustmentLayerCommandsTest, levels_layer_previews_adds_one_step_and_reopens_on_its_bands) {
  // Taken before the dialog opens, so the later cursor + 1 covers the whole visit: neither the
  // preview nor the typed edit may leave a step of its own.
  const std::int64_t cursor = model->undoCursor();
  commands->newAdjustmentLayer("adj-levels");
  ASSERT_TRUE(levels);
  EXPECT_EQ(levels->configuration().title, "New Levels Layer");
  // Field 0 is the black input, stored as number 0 of its band row; field 2, used after reopening,
  // is the white input and lands in number 2. No band was chosen, so both edits go to band 0, the
  // composite.
  levels->commitField(0, "30");
  EXPECT_TRUE(model->tonal().previewArmed()) << "the edit previews as a new layer";
  EXPECT_TRUE(processing);
  EXPECT_EQ(model->divuzDocument()->layers.roots.size(), 1u) << "a preview adds no layer";
  levels->confirm();
  EXPECT_FALSE(open);
  EXPECT_FALSE(model->tonal().previewArmed());
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "New Adjustment Layer");
  const std::uint64_t id = topLayer();
  EXPECT_EQ(model->adjustments().adjustmentLayerKind(id), "levels");
  EXPECT_EQ(model->divuzDocument()->layers.find(id)->name, "Levels 1");
  // Kept until the end of the test as the state that undoing the second edit must restore.
  const nlohmann::json params = parsed(stored(id));
  EXPECT_EQ(params["kind"], "levels");
  EXPECT_EQ(params["mode"], 3);
  // RGB stores four rows: the composite first, then one for each colour channel.
  ASSERT_EQ(params["bands"].size(), 4u);
  EXPECT_EQ(params["bands"][0][0], 30);

  // Reopened: the stored composite band, the existing layer's title, an update step.
  levels.reset();
  // The pointer was cleared just before, so the check after this call can pass only if the
  // commands present a dialog again.
  ASSERT_TRUE(commands->editAdjustmentLayer(id));
  ASSERT_TRUE(levels);
  EXPECT_EQ(levels->configuration().title, "Levels");
  EXPECT_EQ(levels->bands()[0].blackLevel, 30);
  levels->commitField(2, "200");
  levels->confirm();
  EXPECT_EQ(model->undoLabel(), "Levels Layer");
  EXPECT_EQ(parsed(stored(id))["bands"][0][2], 200);
  EXPECT_TRUE(errors.empty());
  // Takes back the update step alone. The layer itself stays, which is why its parameters can
  // still be read by the same id.
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(parsed(stored(id)), params) << "undo brings the first parameters back";
}

TEST_F(AdjustmentLayerCommandsTest, reopened_levels_and_curves_layers_show_the_histograms_of_the_layers_beneath) {
  // The layer itself has no pixels: its dialogs count the flattened
  // document, band 0 the composite and then one band per colour channel.
  const std::vector<std::int64_t> channels{-1, 0, 1, 2};
  // Counts afresh on each call, so it describes the document as it is at that moment. The 256 bins
  // are copied into vectors so that whole bands can be compared with ==.
  auto expected = [&] {
    std::vector<std::vector<std::uint32_t>> bands;
    for (std::int64_t channel : channels) {
      auto histogram = model->tonal().compositeHistogramForChannel(channel, false);
      EXPECT_TRUE(histogram);
      bands.emplace_back(histogram->bins, histogram->bins + 256);
    }
    return bands;
  };
  auto counted = [](const std::vector<std::uint32_t>& bins) {
    std::uint64_t total = 0;
    for (std::uint32_t v : bins) total += v;
    return total;
  };
  commands->newAdjustmentLayer("adj-levels");
  ASSERT_TRUE(levels);
  // Confirming an untouched dialog still adds the layer, with neutral values; the curves dialog
  // below does the same.
  levels->confirm();
  const std::uint64_t levelsId = topLayer();
  ASSERT_EQ(model->layers().activeLayerId(), levelsId) << "the new layer is the active one";
  commands->newAdjustmentLayer("adj-curves");
  ASSERT_TRUE(curves);
  curves->confirm();
  const std::uint64_t curvesId = topLayer();
  ASSERT_NE(curvesId, levelsId);

  levels.reset();
  // The layer is found by its id, not by its place: the curves layer lies above it by now.
  ASSERT_TRUE(commands->editAdjustmentLayer(levelsId));
  ASSERT_TRUE(levels);
  const std::vector<std::uint32_t> shown = levels->selectedHistogram();
  // The document is 24 by 16, so a full count is 384. A count of the layer's own pixels would fall
  // short, since it has none.
  EXPECT_EQ(counted(shown), 24u * 16u) << "every pixel of the document is counted";
  EXPECT_EQ(shown, expected()[0]);
  // Needed before the curves layer is reopened: while this dialog is up, presentCurves would turn
  // the next one away.
  levels->cancelOrReset();

  curves.reset();
  ASSERT_TRUE(commands->editAdjustmentLayer(curvesId));
  ASSERT_TRUE(curves);
  EXPECT_EQ(curves->configuration().histograms.bands, expected());
  // Band 1 is the first colour channel. Its bins also add up to 384, because each pixel has one
  // value in every channel.
  EXPECT_EQ(counted(curves->configuration().histograms.bands[1]), 24u * 16u);
}

TEST_F(AdjustmentLayerCommandsTest, cancel_after_a_preview_adds_nothing_and_closes) {
  const std::int64_t cursor = model->undoCursor();
  commands->newAdjustmentLayer("adj-hue-saturation");
  ASSERT_TRUE(hs);
  EXPECT_EQ(hs->configuration().title, "New Hue/Saturation Layer");
  // A value away from neutral is set so that there is a live preview for Cancel to take down;
  // without it the checks after Cancel would prove little.
  hs->setEditedValue(0, 40);
  EXPECT_TRUE(model->tonal().previewArmed());
  // In this state the call cancels. It has to end the preview, clear the preview flag and close
  // the dialog, and leave both the undo cursor and the layer list as they were.
  hs->cancelOrReset();
  EXPECT_FALSE(model->tonal().previewArmed());
  EXPECT_FALSE(processing);
  EXPECT_FALSE(open);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(model->undoCursor(), cursor);
  EXPECT_EQ(model->divuzDocument()->layers.roots.size(), 1u);
}

TEST_F(AdjustmentLayerCommandsTest, curves_and_brightness_contrast_layers_store_what_their_dialogs_hold) {
  commands->newAdjustmentLayer("adj-curves");
  ASSERT_TRUE(curves);
  EXPECT_EQ(curves->configuration().title, "New Curves Layer");
  curves->confirm();
  const std::uint64_t curvesId = topLayer();
  const nlohmann::json curvesParams = parsed(stored(curvesId));
  EXPECT_EQ(curvesParams["bands"].size(), 4u) << "RGB stores its composite and three channels, no extra row";

  // Can open only because confirming the curves dialog closed it and cleared the shared open flag.
  commands->newAdjustmentLayer("adj-brightness-contrast");
  ASSERT_TRUE(bc);
  bc->setBrightness(15);
  bc->ok();
  const std::uint64_t bcId = topLayer();
  ASSERT_NE(bcId, curvesId);
  const nlohmann::json bcParams = parsed(stored(bcId));
  EXPECT_EQ(bcParams["brightness"], 15);
  // Channel -1 stands for the composite, the same number the histogram test passes for it.
  EXPECT_EQ(bcParams["channel"], -1);
  EXPECT_EQ(model->divuzDocument()->layers.find(bcId)->name, "Brightness/Contrast 1");

  bc.reset();
  ASSERT_TRUE(commands->editAdjustmentLayer(bcId));
  ASSERT_TRUE(bc);
  EXPECT_EQ(bc->brightness(), 15);
  EXPECT_EQ(bc->configuration().title, "Brightness/Contrast");
}

TEST_F(AdjustmentLayerCommandsTest, color_balance_and_selective_color_layers_round_trip_through_their_dialogs) {
  const std::int64_t cursor = model->undoCursor();
  commands->newAdjustmentLayer("adj-color-balance");
  ASSERT_TRUE(cb);
  EXPECT_EQ(cb->configuration().title, "New Color Balance Layer");
  EXPECT_FALSE(cb->preserveLuminosity()) << "a new layer opens with Preserve Luminosity off";
  // The nine levels are stored flat, three rows of three, and the dialog opens on the second row.
  // Slider 0 is therefore stored at 1 * 3 + 0 = 3, and slider 2, moved further down, at 1 * 3 + 2
  // = 5.
  cb->setSliderLevel(0, 35);
  EXPECT_TRUE(model->tonal().previewArmed());
  EXPECT_EQ(model->divuzDocument()->layers.roots.size(), 1u) << "a preview adds no layer";
  // Switched on after the preview is already armed, so the stored flag must come from what the
  // dialog holds at OK, not from when it opened.
  cb->setPreserveLuminosity(true);
  cb->ok();
  EXPECT_FALSE(open);
  EXPECT_FALSE(model->tonal().previewArmed());
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "New Adjustment Layer");
  const std::uint64_t cbId = topLayer();
  const nlohmann::json cbParams = parsed(stored(cbId));
  EXPECT_EQ(cbParams["levels"], (nlohmann::json{0, 0, 0, 35, 0, 0, 0, 0, 0}));
  EXPECT_EQ(cbParams["preserve"], true);

  cb.reset();
  ASSERT_TRUE(commands->editAdjustmentLayer(cbId));
  ASSERT_TRUE(cb);
  EXPECT_EQ(cb->configuration().title, "Color Balance");
  EXPECT_EQ(cb->level(0), 35);
  EXPECT_TRUE(cb->preserveLuminosity());
  cb->setSliderLevel(2, -20);
  cb->ok();
  EXPECT_EQ(model->undoLabel(), "Color Balance Layer");
  const nlohmann::json edited = parsed(stored(cbId));
  EXPECT_EQ(edited["levels"][5], -20);
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(parsed(stored(cbId)), cbParams);
  ASSERT_TRUE(model->redo());
  // Compares raw bytes, unlike the parsed checks around it. The expected text is built with the
  // same writer from the edited levels, so redo has to restore the parameters exactly and not
  // merely with equal meaning.
  EXPECT_EQ(stored(cbId), adjustmentArgsJSON("color-balance", 3, {{"levels", edited["levels"]}, {"preserve", true}}))
      << "redo brings back the same bytes";

  commands->newAdjustmentLayer("adj-selective-color");
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->title(), "New Selective Color Layer");
  // Cell 1 of the row the dialog opens on. It is stored at place 1 of the flat list of 36 numbers
  // and comes back as row 0, cell 1.
  sc->setCell(1, -30);
  // False is the telling value here: parameters without this entry read as relative, so a flag
  // that was lost on the way would come back as true and fail the check after reopening.
  sc->setRelative(false);
  EXPECT_TRUE(model->tonal().previewArmed());
  sc->ok();
  const std::uint64_t scId = topLayer();
  ASSERT_NE(scId, cbId);
  const nlohmann::json scParams = parsed(stored(scId));
  ASSERT_EQ(scParams["adjust"].size(), 36u);
  EXPECT_EQ(scParams["adjust"][1], -30);
  EXPECT_EQ(scParams["relative"], false);
  sc.reset();
  ASSERT_TRUE(commands->editAdjustmentLayer(scId));
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->title(), "Selective Color");
  EXPECT_EQ(sc->adjust()[0][1], -30);
  EXPECT_FALSE(sc->relative());
  sc->cancelOrReset();
  EXPECT_FALSE(open);
  EXPECT_EQ(parsed(stored(scId)), scParams) << "Cancel leaves the layer";
  EXPECT_TRUE(errors.empty());
}

TEST_F(AdjustmentLayerCommandsTest, invert_is_added_at_once_and_has_nothing_to_edit) {
  const std::int64_t cursor = model->undoCursor();
  commands->newAdjustmentLayer("adj-invert");
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  const std::uint64_t id = topLayer();
  EXPECT_EQ(parsed(stored(id)), (nlohmann::json{{"kind", "invert"}, {"mode", 3}}));
  // True says that the id names an adjustment layer, not that a dialog came up. Invert has no
  // values to edit, so nothing opens; the pixel layer below gives false.
  EXPECT_TRUE(commands->editAdjustmentLayer(id));
  EXPECT_FALSE(open);
  // A pixel layer is not an adjustment layer.
  EXPECT_FALSE(commands->editAdjustmentLayer(model->divuzDocument()->layers.roots[0]->id));
}

TEST_F(AdjustmentLayerCommandsTest, a_mode_offers_only_kinds_whose_layers_it_draws) {
  struct Case {
    const char* kind;
    int mode;
    bool offered;
  };
  // Kinds are accepted with and without the adj- prefix, as the plain levels and selective-color
  // rows show. A kind is listed in several modes where the answer changes: Color Balance is
  // offered in 3 and 4 but not in 1, Hue/Saturation in 3 only among the modes tried.
  const Case cases[] = {
      {"adj-levels", 3, true},           {"levels", 1, true},           {"adj-curves", 1, true},
      {"adj-invert", 3, true},           {"adj-brightness-contrast", 1, true},
      {"adj-hue-saturation", 3, true},   {"adj-hue-saturation", 1, false},
      {"adj-color-balance", 3, true},    {"adj-color-balance", 1, false},  {"adj-color-balance", 4, true},
      {"adj-selective-color", 3, true},  {"selective-color", 1, false},
      {"adj-levels", 0, false},          {"adj-levels", 2, false},
      // CMYK, Lab and Multichannel draw them on their own channels.
      {"adj-levels", 4, true},           {"adj-curves", 5, true},       {"adj-invert", 6, true},
      {"adj-brightness-contrast", 4, true}, {"adj-hue-saturation", 4, false}, {"adj-hue-saturation", 5, false},
      // Dialogs or palettes still to come.
      {"adj-hsl-curves", 3, false},      {"adj-color-wheels", 3, false},    {"adj-vibrance", 3, false},
      {"adj-color-lookup", 3, true},     {"adj-color-lookup", 1, false},  {"adj-color-lookup", 4, false},
  };
  // offersKind is static and takes the mode as a number, so the table needs no document of each
  // mode.
  for (const Case& c : cases)
    EXPECT_EQ(WexoAdjustmentLayerCommands::offersKind(c.kind, c.mode), c.offered) << c.kind << " in " << c.mode;
  // CMYK's Invert layer is made at once and draws.
  openDocument(4);
  // The document was replaced but the commands were not; they ask the model for its mode anew,
  // which is why the stored mode is now 4.
  commands->newAdjustmentLayer("adj-invert");
  EXPECT_EQ(parsed(stored(topLayer())), (nlohmann::json{{"kind", "invert"}, {"mode", 4}}));
  std::string error;
  // Flattening has to draw the Invert layer into the pixels, so success shows that the stored
  // parameters can be used in CMYK and not just written.
  EXPECT_TRUE(model->layers().flatten(&error)) << error;
  // Grayscale has no Hue/Saturation road: the row does nothing.
  openDocument(1);
  // No dialog was presented earlier in this test, so hs is still null and stays so only if the
  // request is dropped.
  commands->newAdjustmentLayer("adj-hue-saturation");
  EXPECT_FALSE(hs);
}

TEST(AdjustmentLayerParams, writers_give_the_kind_the_mode_and_every_band_of_the_mode) {
  EXPECT_EQ(parsed(adjustmentArgsJSON("invert", 3, nlohmann::json::object())),
            (nlohmann::json{{"kind", "invert"}, {"mode", 3}}));
  // Fields given by the caller are applied over the kind and mode the writer puts in: mode 3 is
  // passed, the extra field says 5, and 5 is what gets stored.
  EXPECT_EQ(parsed(adjustmentArgsJSON("levels", 3, {{"mode", 5}}))["mode"], 5);

  WexoLevelsValues gray;
  gray.bands = {{10, 128, 240, 0, 255, 100}};
  // One band goes in and four rows come out. The gray band is row 0, and the rest are filled with
  // the neutral 0, 128, 255, 0, 255, 100, so a gray layer has as many rows as an RGB one.
  const nlohmann::json grayRows = parsed(levelsBandRows(gray, 1, 1))["bands"];
  EXPECT_EQ(grayRows, (nlohmann::json{{10, 128, 240, 0, 255, 100},
                                      {0, 128, 255, 0, 255, 100},
                                      {0, 128, 255, 0, 255, 100},
                                      {0, 128, 255, 0, 255, 100}}));
  // CMYK keeps its Black band, and it reads back.
  WexoLevelsValues cmyk;
  cmyk.bands.assign(5, WexoAdjLevelsBandValue{});
  cmyk.bands[4] = {20, 128, 230, 5, 250, 120};
  const nlohmann::json cmykParams = parsed(levelsBandRows(cmyk, 4, 5));
  EXPECT_EQ(cmykParams["bands"].size(), 5u);
  // The reader must be given the band count the writer used. With 5 it reaches the last row, where
  // Black is kept.
  EXPECT_EQ(levelsBandValues(cmykParams, 5)[4], (WexoAdjLevelsBandValue{20, 128, 230, 5, 250, 120}));

  WexoCurvesValues grayCurve;
  grayCurve.bands = {{{0, 10}, {255, 240}}};
  const nlohmann::json curveParams = parsed(curvesParamsJSON(grayCurve, false, 1));
  EXPECT_EQ(curveParams["bands"], (nlohmann::json{{0, 0, 255, 255}, {0, 10, 255, 240}}));
  EXPECT_EQ(curveBands(curveParams, false, 1)[0], (std::vector<WexoCurvePoint>{{0, 10}, {255, 240}}));
  EXPECT_EQ(parsed(brightnessContrastParamsJSON(5, 6, 120, 3))["channel"], -1);
}

TEST(AdjustmentLayerParams, readers_fall_back_to_a_new_layers_values) {
  // A skipped row leaves no gap: the row of five is dropped, the next row moves up to band 0, and
  // band 1, with nothing left to read, gets the default values.
  const nlohmann::json levels = {{"bands", {{1, 2, 3, 4, 5}, {10, 128, 240, 0, 255, 100}}}};
  EXPECT_EQ(levelsBandValues(levels, 2)[0], (WexoAdjLevelsBandValue{10, 128, 240, 0, 255, 100}))
      << "a row of five numbers is skipped";
  EXPECT_EQ(levelsBandValues(levels, 2)[1], WexoAdjLevelsBandValue{});

  const nlohmann::json curves = {{"bands", {{10, 20, 300}, {-5, 400, 128, 128}, {7}}}};
  // Numbers are read in pairs. The first row yields (10, 20) and drops the lone 300; in the
  // second, -5 and 400 are clamped to 0 and 255. The row {7} has no full pair, and the fourth row
  // does not exist, so both become the straight line.
  const auto knots = curveBands(curves, true, 4);
  EXPECT_EQ(knots[0], (std::vector<WexoCurvePoint>{{10, 20}}));
  EXPECT_EQ(knots[1], (std::vector<WexoCurvePoint>{{0, 255}, {128, 128}}));
  EXPECT_EQ(knots[2], (std::vector<WexoCurvePoint>{{0, 0}, {255, 255}}));
  EXPECT_EQ(knots[3], (std::vector<WexoCurvePoint>{{0, 0}, {255, 255}}));

  // Eight levels instead of nine are not padded. The whole record falls back, so the preserve flag
  // is read as false although the JSON says true.
  const WexoColorBalanceConfiguration balance =
      colorBalanceConfiguration({{"levels", {1, 2, 3, 4, 5, 6, 7, 8}}, {"preserve", true}});
  EXPECT_EQ(balance.levels, (std::vector<std::vector<std::int64_t>>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
  EXPECT_FALSE(balance.preserveLuminosity);
  EXPECT_TRUE(selectiveColorRelative({{"adjust", nlohmann::json::array()}}));

  // The stored list holds one hue for each range, so its second number lands in rangeValues[1][0].
  // The list ends after two, and the third range reads 0.
  const WexoHueSaturationConfiguration hue =
      hueSaturationConfiguration({{"rangeHue", {10, 20}}, {"hue", 12.5}, {"lightness", 7}});
  EXPECT_EQ(hue.rangeValues[1][0], 20);
  EXPECT_EQ(hue.rangeValues[2][0], 0);
  EXPECT_EQ(hue.hue, 0) << "a fraction counts as missing";
  EXPECT_EQ(hue.lightness, 7);
}

// Color Lookup: the row asks for a LUT file in an open panel; its table
// becomes a layer named by the table's title, one step; Layer Content
// Options… asks again and replaces the table; a cancelled panel adds
// nothing; a file that is no LUT reaches the Errors window.
TEST_F(AdjustmentLayerCommandsTest, color_lookup_layers_take_the_table_of_the_chosen_file) {
  std::vector<std::string> messages;
  // Read by reference when the panel is asked, so setting it between calls picks the next reply;
  // left empty, it is a cancelled panel. The reply comes before the call returns, so results can
  // be checked straight away.
  std::optional<std::filesystem::path> answer;
  WexoAdjustmentLayerCommands::Hooks hooks;
  hooks.frame.model = [this] { return model; };
  hooks.frame.isRecording = [] { return false; };
  hooks.frame.isPlaying = [] { return false; };
  hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
  auto lookup = std::make_shared<WexoAdjustmentLayerCommands>(
      std::move(hooks), [&](const std::string& message, std::function<void(std::optional<std::filesystem::path>)> chosen) {
        messages.push_back(message);
        chosen(answer);
      });
  const auto write = [&](const char* name, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is handed out and the file is read.
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  };
  // The identity table with two steps a side: 2 * 2 * 2 = 8 rows, red changing fastest, each
  // corner mapped to itself.
  const std::string cube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n";
  const std::int64_t cursor = model->undoCursor();
  lookup->newAdjustmentLayer("adj-color-lookup");
  EXPECT_EQ(model->undoCursor(), cursor) << "a cancelled panel adds nothing";
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Choose a 3D LUT file (.cube or .3dl) for the Color Lookup layer");

  answer = write("Warm.cube", "TITLE \"Warm Film\"\n" + cube);
  lookup->newAdjustmentLayer("adj-color-lookup");
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "New Adjustment Layer");
  const std::uint64_t id = topLayer();
  EXPECT_EQ(model->adjustments().adjustmentLayerKind(id), "color-lookup");
  EXPECT_EQ(model->divuzDocument()->layers.find(id)->name, "Warm Film");
  const std::vector<std::uint8_t> first = stored(id);
  std::string error;
  EXPECT_TRUE(model->layers().flatten(&error)) << error;
  // The newest step is the flatten, so this undo brings the layers back. Without it the id would
  // no longer name a layer to edit below.
  ASSERT_TRUE(model->undo());

  // Reopened, another table replaces the layer's own.
  const std::string inverse = "LUT_3D_SIZE 2\n1 1 1\n0 1 1\n1 0 1\n0 0 1\n1 1 0\n0 1 0\n1 0 0\n0 0 0\n";
  // Each row is 1 minus the row of the identity table, so black and white trade places and the
  // stored bytes must differ. The file has no TITLE line.
  answer = write("Negative.cube", inverse);
  EXPECT_TRUE(lookup->editAdjustmentLayer(id));
  EXPECT_EQ(model->undoLabel(), "Color Lookup Layer");
  EXPECT_NE(stored(id), first);
  EXPECT_EQ(model->divuzDocument()->layers.find(id)->name, "Warm Film") << "an update keeps the name";

  // No LUT, or no file at all: the Errors window says so and nothing changes.
  const std::int64_t before = model->undoCursor();
  answer = write("empty.cube", "");
  lookup->newAdjustmentLayer("adj-color-lookup");
  // This path is never written, so the read itself fails, while empty.cube above can be read but
  // holds nothing. The two cases have different sentences.
  answer = dir / "missing.cube";
  lookup->newAdjustmentLayer("adj-color-lookup");
  EXPECT_EQ(model->undoCursor(), before);
  const std::vector<std::string> expected = {"The LUT file is empty.", "Could not read the LUT file."};
  // The whole list is compared, so it also shows that the cancelled panel, the new layer and the
  // replaced table reported no error.
  EXPECT_EQ(errors, expected);

  // Outside RGB the panel never opens.
  messages.clear();
  openDocument(1);
  // Messages were cleared just before, so an empty list means the mode is turned down before the
  // panel is asked, not after a file is chosen.
  lookup->newAdjustmentLayer("adj-color-lookup");
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace brenlow
