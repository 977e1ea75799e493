// The Levels dialog's rules (fields, handle limits, presets, Preview,
// Reset) and the Levels command over a real facade: OK as one recorded
// step that writes what the last preview showed, every band at once in
// every mode, identities and unavailable documents.
#include "Brenlow/models/dialogs/WexoLevelsDialog.h"

#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "packages/utilities/tests/log_capture.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/adjustments/tone_tables.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Drives the Levels dialog through the calls its controls make and checks what leaves it. The
// plain tests build it with make_dialog, whose closures write into a Heard. The fixture tests let
// WexoAdjustCommands build it: the presentLevels hook hands the dialog to the test, and confirm()
// or cancelOrReset() then acts on a real document. There the bands are copied before OK and turned
// into lookup tables, which predict the pixels to compare.
struct Heard {
  std::vector<WexoLevelsValues> previews;
  int resets = 0;
  std::vector<WexoLevelsValues> applied;
  int cancels = 0;
};

// The closures keep a reference to heard, so it must be declared before the dialog and outlive it.
// Without a configuration the dialog gets the four RGB bands: the composite, Red, Green and Blue.
WexoLevelsDialog make_dialog(Heard& heard, WexoLevelsConfiguration configuration = channelBandsRGB()) {
  WexoLevelsDialog::Closures c;
  c.onPreview = [&heard](const WexoLevelsValues& v) { heard.previews.push_back(v); };
  c.onResetPreview = [&heard] { ++heard.resets; };
  c.onApply = [&heard](const WexoLevelsValues& v) { heard.applied.push_back(v); };
  c.onCancel = [&heard] { ++heard.cancels; };
  WexoAdjHistogramSet histograms;
  // One flat 256-entry histogram for each band. The band count has to be read here, before the
  // return statement moves the configuration away.
  histograms.bands.assign(configuration.bands.size(), std::vector<std::uint32_t>(256, 1));
  return WexoLevelsDialog(std::move(configuration), std::move(histograms), std::move(c));
}

TEST(LevelsDialog, fields_type_gamma_and_values_and_out_of_range_numbers_are_reported) {
  Heard heard;
  WexoLevelsDialog d = make_dialog(heard);
  EXPECT_EQ(d.fieldText(1), "1.00");
  // Typing a gamma moves the gray point: the 0.25 below is 0.5 to the power of 2. The band stores
  // the gamma in hundredths, 200, while the preview carries it as 2.0.
  d.commitField(1, "2");
  EXPECT_EQ(d.bands()[0].grayLevel, 64) << "255 x 0.25 = 63.75";
  EXPECT_EQ(d.fieldText(1), "2.00");
  ASSERT_EQ(heard.previews.size(), 1u);
  // The preview's channel is the band index less one, so the composite band 0 reads -1 and Green,
  // band 2, reads 1.
  EXPECT_EQ(heard.previews[0].channel, -1);
  EXPECT_DOUBLE_EQ(heard.previews[0].gamma, 2.0);

  // 300 is stored as typed; validation holds the preview and OK back.
  d.commitField(2, "300");
  EXPECT_EQ(d.bands()[0].whiteLevel, 300);
  EXPECT_EQ(d.validationMessage(),
            "Input must satisfy Black 0-253, Gray between Black and White, White 2-255, Output 0-255, and Gamma "
            "10-9999.");
  EXPECT_EQ(heard.previews.size(), 1u);
  // OK runs the same validation as the preview, so nothing reaches onApply while White stands at
  // 300.
  d.confirm();
  EXPECT_TRUE(heard.applied.empty());
  // A valid White clears the message by itself and sends the preview that 300 held back.
  d.commitField(2, "250");
  EXPECT_FALSE(d.validationMessage());
  EXPECT_EQ(heard.previews.size(), 2u);

  // Refused text changes nothing; an emptied Black reads 0.
  d.commitField(0, "40");
  d.commitField(0, "abc");
  d.commitField(1, "0.05");
  // Both gamma texts are numbers but lie outside 0.10 to 99.99, so the 200 typed earlier must
  // survive them.
  d.commitField(1, "100");
  EXPECT_EQ(d.bands()[0].blackLevel, 40);
  EXPECT_EQ(d.bands()[0].gamma, 200);
  d.commitField(0, "");
  EXPECT_EQ(d.bands()[0].blackLevel, 0);
  d.confirm();
  ASSERT_EQ(heard.applied.size(), 1u);
  EXPECT_EQ(heard.applied[0].bands, d.bands());
  EXPECT_EQ(heard.applied[0], heard.previews.back()) << "OK hands over what the last preview showed";
}

TEST(LevelsDialog, gamma_text_reads_from_a_tenth_to_99_99) {
  struct Case {
    const char* text;
    // In hundredths, as the bands store it; empty where the text is refused.
    std::optional<std::int32_t> gamma;
  };
  // Spaces around the number are dropped, but a decimal comma is refused, unlike in the number
  // fields of the mode dialogs. Both ends of the range are included: 0.1 gives 10 and 99.99 gives
  // 9999.
  for (const Case& c : {Case{"1", 100}, Case{"0.1", 10}, Case{"99.99", 9999}, Case{" 1.5 ", 150}, Case{"0.05", {}},
                        Case{"100", {}}, Case{"", {}}, Case{"1,5", {}}, Case{"nan", {}}})
    EXPECT_EQ(levelsGammaHundredths(c.text), c.gamma) << c.text;
}

TEST(LevelsDialog, dragged_handles_keep_their_order_and_the_gamma) {
  Heard heard;
  WexoLevelsDialog d = make_dialog(heard);
  d.commitField(1, "0.5");
  // Read before the drag to show that one drag step counts as one edit, even though it moves the
  // gray point along with Black.
  const std::int64_t edits = d.externalEdit();
  // With White at 255, Black stops at 253, which leaves 254 as the only place for the gray point.
  // Its gamma must stay at 50 and not be worked out again from that squeezed position.
  d.stripDidChange(LevelsControlField::black, 254);
  EXPECT_EQ(d.bands()[0].blackLevel, 253) << "2 below white";
  EXPECT_EQ(d.bands()[0].gamma, 50);
  EXPECT_EQ(d.bands()[0].grayLevel, 254);
  EXPECT_EQ(d.externalEdit(), edits + 1);
  d.stripDidChange(LevelsControlField::black, 0);
  // Dragging gray works the other way round and sets the gamma. 128 is the neutral place between 0
  // and 255, since 127.5 rounds up to it, so the gamma returns to 100.
  d.stripDidChange(LevelsControlField::gray, 128);
  EXPECT_EQ(d.bands()[0].gamma, 100);
  EXPECT_EQ(d.fieldText(1), "1.00");
  // Gray must stay above Black, so with Black at 0 it stops at 1.
  d.stripDidChange(LevelsControlField::gray, 0);
  EXPECT_EQ(d.bands()[0].grayLevel, 1);
  // White keeps the same distance of 2 from Black, here 0 + 2.
  d.stripDidChange(LevelsControlField::white, 1);
  EXPECT_EQ(d.bands()[0].whiteLevel, 2);
  d.stripDidChange(LevelsControlField::white, 255);
  // Low and high may meet, never pass.
  d.stripDidChange(LevelsControlField::high, 128);
  // Low stops at High's 128; below, High is dragged to 3 and stops at Low's 128 in turn.
  d.stripDidChange(LevelsControlField::low, 200);
  EXPECT_EQ(d.bands()[0].lowLevel, 128);
  d.stripDidChange(LevelsControlField::high, 3);
  EXPECT_EQ(d.bands()[0].highLevel, 128);
}

TEST(LevelsDialog, alt_dragging_black_or_white_shows_the_clipped_pixels_until_alt_or_the_drag_ends) {
  Heard heard;
  WexoLevelsDialog d = make_dialog(heard);
  d.setPreviewEnabled(true);
  std::vector<std::array<std::int64_t, 3>> clips;
  // Receives the two thresholds and the band index. Returning true tells the dialog that the
  // clipping is on screen, which clipPreviewShown() then reports.
  d.onClipPreview = [&clips](std::int32_t black, std::int32_t white, std::int64_t band) {
    clips.push_back({black, white, band});
    return true;
  };
  d.selectBand(2);
  // The last argument is the state of the Alt key during this drag step.
  d.stripDidChange(LevelsControlField::white, 200, true);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips.back(), (std::array<std::int64_t, 3>{0, 200, 2})) << "the thresholds of the band being edited";
  EXPECT_TRUE(d.clipPreviewShown());
  d.stripDidChange(LevelsControlField::gray, 150, true);
  EXPECT_FALSE(d.clipPreviewShown()) << "the gray point shows no clipping";
  // Counted before the two Black drags. The check further down wants more than one new preview
  // from them, so a single one would not do.
  const std::size_t previews = heard.previews.size();
  d.stripDidChange(LevelsControlField::black, 30, true);
  EXPECT_TRUE(d.clipPreviewShown());
  d.stripDidChange(LevelsControlField::black, 40, false);
  EXPECT_FALSE(d.clipPreviewShown()) << "Alt let go";
  EXPECT_GT(heard.previews.size(), previews + 1) << "the result shows again";
  d.stripDidChange(LevelsControlField::black, 50, true);
  d.stripDragEnded();
  EXPECT_FALSE(d.clipPreviewShown());
  // White at 200 and Black at 30 and 50 each asked for clipping. The gray drag and the drag
  // without Alt did not.
  EXPECT_EQ(clips.size(), 3u);
}

TEST(LevelsDialog, preview_switch_reset_presets_and_band_choice) {
  Heard heard;
  WexoLevelsDialog d = make_dialog(heard);
  d.selectBand(2);
  EXPECT_EQ(d.selectedBand().title, "Green");
  EXPECT_TRUE(heard.previews.empty()) << "choosing a band previews nothing";
  // There are only four bands, so index 9 is ignored and Green stays selected.
  d.selectBand(9);
  EXPECT_EQ(d.selectedBand().index, 2);
  // Switching the preview off takes the shown one away through onResetPreview. Edits made
  // meanwhile are kept but not sent, and switching it on again sends the current bands once.
  d.setPreviewEnabled(false);
  EXPECT_EQ(heard.resets, 1);
  d.commitField(0, "30");
  EXPECT_TRUE(heard.previews.empty());
  d.setPreviewEnabled(true);
  ASSERT_EQ(heard.previews.size(), 1u);
  EXPECT_EQ(heard.previews[0].channel, 1);
  EXPECT_EQ(heard.previews[0].inputLow, 30);

  // Alt's Reset restores the opening bands and stays open.
  d.setOptionHeld(true);
  d.cancelOrReset();
  EXPECT_EQ(d.bands(), channelBandsRGB().bands);
  // The first reset came from the preview switch, the second from Reset. Since the restored bands
  // change nothing, clearing the preview is enough.
  EXPECT_EQ(heard.resets, 2);
  EXPECT_EQ(heard.cancels, 0);
  EXPECT_EQ(heard.previews.size(), 1u) << "identity bands send no preview";

  // A preset without b0.gamma keeps band 0's gamma; bands it does not name stay.
  d.commitField(1, "1.5");
  d.selectBand(0);
  d.commitField(1, "3");
  // Numbers may come as doubles or as text, and fractions are rounded: "240" gives 240 and 4.4
  // gives 4.
  WexoPresetValues preset{{"b0.black", 10.0}, {"b0.gray", 100.0}, {"b0.white", "240"}, {"b0.low", 4.4}};
  d.applyPreset(preset);
  // The order is black, gray, white, low, high, gamma. High stays at 255 because the preset does
  // not name it, and 300 is the gamma typed just before.
  EXPECT_EQ(d.bands()[0], (WexoAdjLevelsBandValue{10, 100, 240, 4, 255, 300}));
  EXPECT_EQ(d.bands()[2].gamma, 150);
  const WexoPresetValues round = WexoLevelsDialog::presetValues(d.bands());
  EXPECT_EQ(round.at("b2.gamma"), WexoPresetValue(150.0));
  // Four bands with six values each; presetValues writes all of them, including the unedited ones.
  EXPECT_EQ(round.size(), 24u);

  d.setOptionHeld(false);
  // With Alt released the same button cancels. It clears the preview once more and then reports
  // the cancel.
  d.cancelOrReset();
  EXPECT_EQ(heard.cancels, 1);
  EXPECT_EQ(heard.resets, 3);
}

TEST(LevelsDialog, a_stored_default_previews_on_appear_and_one_band_has_no_pop_up) {
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  // Saved under the reserved name "__default__", which appear() looks up for the "levels" dialog.
  ASSERT_TRUE(storePresetValues({{"b0.black", 20.0}, {"b0.gray", 60.0}, {"b0.white", 200.0}}, "levels", "__default__",
                                defaults));
  Heard heard;
  WexoLevelsDialog d = make_dialog(heard, channelBandsGray());
  EXPECT_FALSE(d.configuration().showsColorBands);
  // The stored default differs from the identity, so opening alone must send a preview, without
  // any field being touched. The single gray band reports channel -1, as the composite does.
  d.appear(defaults);
  ASSERT_EQ(heard.previews.size(), 1u);
  EXPECT_EQ(heard.previews[0].channel, -1);
  EXPECT_EQ(heard.previews[0].inputLow, 20);
  EXPECT_EQ(d.fieldText(0), "20");
}

// ---- The command ----

class LevelsCommandTest : public ::testing::Test {
 protected:
  // The model has to exist before newDocument() fills it. The hooks capture this and read the
  // members when called, so they see whatever document is current.
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    newDocument(3);
    WexoAdjustCommands::Hooks hooks;
    hooks.frame.model = [this] { return model; };
    // With recording reported as on, an applied adjustment reaches recordStep, where its arguments
    // and label are kept for the tests.
    hooks.frame.isRecording = [] { return true; };
    hooks.frame.isPlaying = [] { return false; };
    hooks.frame.recordStep = [this](const std::string&, const nlohmann::json& args, const std::string& label, bool) {
      recorded.push_back({{"args", args}, {"label", label}});
    };
    hooks.frame.reportError = [this](const std::string& text) { errors.push_back(text); };
    // Refuses a second dialog while one is open. The flag is cleared by closeDialog, or by
    // newDocument() when a test starts over.
    hooks.presentLevels = [this](std::shared_ptr<WexoLevelsDialog> d, auto) {
      if (open) return false;
      open = true;
      dialog = std::move(d);
      return true;
    };
    hooks.closeDialog = [this] { open = false; };
    // Called both when a preview appears and when it goes, so the counter covers both and
    // processing holds the latest state.
    hooks.previewShown = [this](bool shown) {
      processing = shown;
      ++previews;
    };
    hooks.defaults = [this]() -> platform::UserDefaults& { return defaults; };
    commands = std::make_shared<WexoAdjustCommands>(std::move(hooks));
  }
  // Whatever is still queued runs here, while the members captured by the hooks are alive.
  void TearDown() override { platform::drain_main_queue(); }

  // Makes a 16 by 8 document whose samples tell column and plane apart: x * 16 + p * 3. Column 5
  // of plane 2 holds 80 + 6 = 86. The largest value, 240 + p * 3, fits in a byte up to plane 5.
  void newDocument(int mode) {
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(16, 8, 72, mode, 1, 0x406080, &error)) << error;
    photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
    for (std::size_t p = 0; p < layer.planes.size(); ++p)
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) layer.planes[p].row(y)[x] = static_cast<std::uint8_t>(x * 16 + p * 3);
    // Dropping the old dialog makes the next ASSERT_TRUE(dialog) prove that a new one was
    // presented.
    dialog.reset();
    open = false;
  }
  // Copies plane after plane, taking only cols bytes from each row, so row padding cannot make two
  // equal images differ.
  std::vector<std::uint8_t> bytes() const {
    std::vector<std::uint8_t> out;
    for (const photodoc::Plane8& plane : model->divuzDocument()->background_layer()->planes)
      for (int y = 0; y < plane.rows; ++y) out.insert(out.end(), plane.row(y), plane.row(y) + plane.cols);
    return out;
  }
  // Uses the engine's own table builder. The pixel checks therefore test which band acts on which
  // plane and in what order, not the shape of the curve.
  static std::vector<std::uint8_t> table(const WexoAdjLevelsBandValue& b) {
    std::vector<std::uint8_t> t(256);
    EXPECT_TRUE(photodoc::levels_table_u8({b.blackLevel, b.grayLevel, b.whiteLevel, b.lowLevel, b.highLevel, b.gamma},
                                          t.data()));
    return t;
  }

  // Must stay above defaults, whose initializer takes its path from here.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::shared_ptr<WexoAdjustCommands> commands;
  std::shared_ptr<WexoLevelsDialog> dialog;
  std::vector<nlohmann::json> recorded;
  std::vector<std::string> errors;
  bool open = false;
  bool processing = false;
  int previews = 0;
};

TEST_F(LevelsCommandTest, rgb_ok_applies_all_four_bands_as_one_recorded_step) {
  commands->dispatch("levels");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->configuration().channelTitles, (std::vector<std::string>{"RGB", "Red", "Green", "Blue"}));
  const std::vector<std::uint8_t> before = bytes();
  const std::int64_t cursor = model->undoCursor();
  dialog->commitField(0, "20");
  EXPECT_EQ(bytes(), before) << "a preview leaves the pixels";
  dialog->selectBand(3);
  // Field 4 is the high output level; fields 0 to 3 are Black, gamma, White and low output.
  dialog->commitField(4, "200");
  // Copied before OK, since the expected tables are built from it after the dialog is done.
  const std::vector<WexoAdjLevelsBandValue> bands = dialog->bands();
  dialog->confirm();
  EXPECT_FALSE(open);
  EXPECT_FALSE(processing);
  EXPECT_EQ(model->undoCursor(), cursor + 1);
  EXPECT_EQ(model->undoLabel(), "Levels");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["args"]["op"], "levels");
  EXPECT_EQ(recorded[0]["args"]["bands"].size(), 24u);
  const photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
  const std::vector<std::uint8_t> master = table(bands[0]), blue = table(bands[3]);
  EXPECT_EQ(layer.planes[0].row(2)[5], master[80]);
  // The composite acts first and the band's own table on its result: 86 goes through master, then
  // blue. Red is untouched, so plane 0 shows master alone.
  EXPECT_EQ(layer.planes[2].row(2)[5], blue[master[86]]);
}

TEST_F(LevelsCommandTest, outside_rgb_every_edited_band_applies_in_one_step) {
  struct Case {
    int mode;
    std::vector<std::string> titles;
    // True where band 0 acts on every plane and the planes' own bands start at index 1.
    bool composite;
  };
  for (const Case& c : {Case{4, {"CMYK", "Cyan", "Magenta", "Yellow", "Black"}, true},
                        Case{5, {"Lightness", "a", "b"}, false}, Case{1, {"Gray"}, false}}) {
    SCOPED_TRACE(c.mode);
    newDocument(c.mode);
    commands->showLevels();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->configuration().channelTitles, c.titles);
    const std::int64_t cursor = model->undoCursor();
    dialog->commitField(1, "2");
    const std::size_t last = c.titles.size() - 1;
    // With a single Gray band this selects band 0 again, so both edits land in one table.
    dialog->selectBand(static_cast<std::int64_t>(last));
    dialog->commitField(3, "40");
    const std::vector<WexoAdjLevelsBandValue> bands = dialog->bands();
    dialog->confirm();
    EXPECT_EQ(model->undoCursor(), cursor + 1) << "one step";
    ASSERT_FALSE(recorded.empty());
    // CMYK records five entries and Gray one, the same as their titles. Lab has no composite title
    // but still records one entry more than its three bands.
    EXPECT_EQ(recorded.back()["args"]["plane_bands"].size(), c.composite || c.titles.size() == 1 ? c.titles.size()
                                                                                                  : c.titles.size() + 1);
    const photodoc::PixelLayer& layer = *model->divuzDocument()->background_layer();
    const std::vector<std::uint8_t> first = table(bands[0]), lastTable = table(bands[last]);
    // The composite has no plane of its own, so CMYK's band 4 is plane 3. Lab's band 2 is plane 2.
    const std::size_t lastPlane = c.composite ? last - 1 : last;
    // The first band acts on plane 0 (as the composite or its own band),
    // the edited last band on its plane: both at once.
    const std::uint8_t v0 = static_cast<std::uint8_t>(5 * 16), vl = static_cast<std::uint8_t>(5 * 16 + lastPlane * 3);
    EXPECT_EQ(layer.planes[0].row(1)[5], first[v0]);
    if (c.titles.size() > 1) {
      // CMYK's black sample 80 + 9 = 89 passes through the composite and then its own table. Lab's
      // b sample, 86, passes through its own table only.
      EXPECT_EQ(layer.planes[lastPlane].row(1)[5], c.composite ? lastTable[first[vl]] : lastTable[vl]);
    }
  }
}

TEST_F(LevelsCommandTest, cancel_leaves_the_document_and_identity_ok_adds_no_step) {
  commands->showLevels();
  ASSERT_TRUE(dialog);
  const std::vector<std::uint8_t> before = bytes();
  const std::int64_t cursor = model->undoCursor();
  dialog->commitField(2, "180");
  dialog->cancelOrReset();
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(model->undoCursor(), cursor);
  EXPECT_FALSE(model->tonal().previewArmed());
  EXPECT_FALSE(open);

  commands->showLevels();
  ASSERT_TRUE(dialog);
  dialog->commitField(2, "180");
  // Back at 255 the band is the identity again, although it was edited and previewed on the way.
  // OK then closes like a cancel: no undo step, no recording and no error.
  dialog->commitField(2, "255");
  dialog->confirm();
  EXPECT_EQ(model->undoCursor(), cursor);
  EXPECT_TRUE(recorded.empty());
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(open);
  EXPECT_FALSE(model->tonal().previewArmed());
}

// The focused field commits once more as the window closes: after OK or
// Cancel that commit must not lay the preview over the canvas again.
TEST_F(LevelsCommandTest, a_field_committed_as_the_window_closes_previews_nothing) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    commands->showLevels();
    ASSERT_TRUE(dialog);
    const int before = previews;
    dialog->commitField(0, "60");
    ASSERT_GT(previews, before) << "the edit is previewed";
    // Only Cancel has to leave the pixels as they were. The copy may be taken after the edit
    // because a preview does not write to them.
    const std::vector<std::uint8_t> expected = ok ? std::vector<std::uint8_t>{} : bytes();
    if (ok) {
      dialog->confirm();
    } else {
      dialog->cancelOrReset();
    }
    EXPECT_FALSE(open);
    const std::int64_t cursor = model->undoCursor();
    // Read after closing, so the call that takes the preview away is not counted against the late
    // commit.
    const int closing = previews;
    // The test still holds the dialog, as a closing window does, and commits the neutral gamma
    // into it.
    dialog->commitField(1, "1.00");
    EXPECT_EQ(previews, closing);
    EXPECT_FALSE(model->tonal().previewArmed());
    EXPECT_EQ(model->undoCursor(), cursor);
    if (!ok) EXPECT_EQ(bytes(), expected);
    dialog.reset();
  }
}

TEST_F(LevelsCommandTest, indexed_documents_and_groups_write_the_warning_and_open_nothing) {
  std::string error;
  // The new group becomes the active layer, so the RGB document is refused for its layer kind and
  // not for its mode.
  ASSERT_NE(model->layers().newGroup("Group", &error), 0u) << error;
  korvi::testing::LogCapture log;
  std::vector<bool> heard;
  commands->showLevels([&](bool applied) { heard.push_back(applied); });
  EXPECT_FALSE(dialog);
  // The callback must come exactly once, with false, even though no dialog was opened.
  EXPECT_EQ(heard, std::vector<bool>{false});
  const std::vector<std::string> lines = log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("Levels: not available for this document (RGB, layer kind 2)") != std::string::npos;
  })) << (lines.empty() ? "" : lines.back());
  // Modes 2 and 0 offer no bands at all. Mode 6 takes its band titles from the channel count given
  // as the second argument.
  EXPECT_FALSE(WexoAdjustCommands::levelsConfiguration(2, 1));
  EXPECT_FALSE(WexoAdjustCommands::levelsConfiguration(0, 1));
  EXPECT_EQ(WexoAdjustCommands::levelsConfiguration(6, 3)->channelTitles,
            (std::vector<std::string>{"Channel 1", "Channel 2", "Channel 3"}));
}

}  // namespace
}  // namespace brenlow
