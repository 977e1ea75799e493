// Raster print settings: how each stored key reads, the page the print run
// lays out, the marks around the image, and the Print Settings dialog's
// derived values, edits and presets.

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>

#include "Brenlow/models/dialogs/WexoPrintSettingsDialog.h"
#include "Brenlow/models/geometry/print_page_layout.h"
#include "Brenlow/models/settings/WexoPrintPreset.h"
#include "Brenlow/models/settings/print_settings.h"
#include "Brenlow/models/settings/separation_settings.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Each test gets its own directory and defaults file, so a test starts with no stored keys and
// sees the fallbacks.
class PrintSettingsTest : public ::testing::Test {
 protected:
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
};

TEST_F(PrintSettingsTest, stored_keys_read_with_their_fallbacks) {
  WexoStoredPrintSettings fresh = readStoredPrintSettings(defaults);
  EXPECT_EQ(fresh.copies, 1);
  EXPECT_TRUE(fresh.centered);
  EXPECT_FALSE(fresh.scaleToFit);
  EXPECT_EQ(fresh.unit, WexoPrintUnit::inches);
  EXPECT_FALSE(anyPrintMarks(defaults));

  struct Case {
    const char* key;
    nlohmann::json value;
    // Each row names the one property its key should change, so a single loop can cover keys of
    // different types.
    std::function<bool(const WexoStoredPrintSettings&)> check;
  } cases[] = {
      {kPrintCopiesKey, 0, [](const auto& s) { return s.copies == 1; }},
      {kPrintCopiesKey, -3, [](const auto& s) { return s.copies == 1; }},
      {kPrintCopiesKey, 4, [](const auto& s) { return s.copies == 4; }},
      {kPrintCenterKey, false, [](const auto& s) { return !s.centered; }},
      {kPrintUnitKey, 7, [](const auto& s) { return s.unit == WexoPrintUnit::inches; }},
      {kPrintUnitKey, -1, [](const auto& s) { return s.unit == WexoPrintUnit::inches; }},
      {kPrintUnitKey, 3, [](const auto& s) { return s.unit == WexoPrintUnit::points; }},
      {kPrintFitKey, true, [](const auto& s) { return s.scaleToFit; }},
  };
  for (const Case& c : cases) {
    defaults.set(c.key, c.value);
    EXPECT_TRUE(c.check(readStoredPrintSettings(defaults))) << c.key << " = " << c.value.dump();
    // Removing the key puts the defaults back to empty, so no row can pass thanks to a value left
    // by an earlier one.
    defaults.remove(c.key);
  }
  defaults.set(kPrintMarkBarsKey, true);
  EXPECT_TRUE(anyPrintMarks(defaults)) << "colour bars alone count as marks";
  // Two functions answer the same question about marks and have to agree on it.
  EXPECT_TRUE(anyMarkEnabled(defaults));
}

TEST_F(PrintSettingsTest, print_separation_options_follow_separation_setup) {
  skiabridge::WexoDivuzConvertOptions fresh = printSeparationOptions(defaults);
  EXPECT_EQ(fresh.sepInkPercent, (std::array<std::int32_t, 7>{80, 80, 100, 100, 80, 100, 50}));
  EXPECT_EQ(fresh.sepGammaX100, 140);
  EXPECT_EQ(fresh.sepInkMaximum, 300);
  EXPECT_EQ(fresh.sepUCAPercent, 0);
  // Too large for a 32-bit integer, yet it must come out as the upper limit of 400.
  defaults.set(kSeparationInkMaxKey, 5000000000LL);
  defaults.set(kSeparationUCAKey, 40);
  const skiabridge::WexoDivuzConvertOptions read = printSeparationOptions(defaults);
  EXPECT_EQ(read.sepInkMaximum, 400) << "clamped on read, as Mode ▸ CMYK reads it";
  EXPECT_EQ(read.sepUCAPercent, 40);
  // Setting two separation keys leaves the other options at their defaults.
  EXPECT_EQ(read.screenFrequency, fresh.screenFrequency);
}

// The box is left, top, width and height in points. The paper keeps its default size, which is US
// Letter, 612 by 792.
WexoPrintInfo letter_with_box(double x, double y, double w, double h) {
  WexoPrintInfo info;
  info.imageable = {x, y, w, h};
  return info;
}

TEST_F(PrintSettingsTest, page_placement_table) {
  struct Case {
    const char* what;
    WexoPrintInfo info;
    std::int64_t cols, rows;
    double dpi;
    WexoStoredPrintSettings settings;
    // Expected values are in points, with left and top measured from the corner of the printable
    // box and not of the paper.
    double scale, width, height, left, top;
  };
  // The variants below are copies of this one with one or two changes. By default the image is
  // centred at 100 %.
  WexoStoredPrintSettings plain;
  WexoStoredPrintSettings half = plain;
  half.scalePercent = 50;
  WexoStoredPrintSettings tiny = plain;
  tiny.scalePercent = 0.5;
  WexoStoredPrintSettings fit = plain;
  fit.scaleToFit = true;
  WexoStoredPrintSettings fit_marks = fit;
  fit_marks.marks.crop = true;
  WexoStoredPrintSettings placed = plain;
  placed.centered = false;
  placed.topInches = 1;
  placed.leftInches = -0.5;
  // A 540 × 720 point printable area on US Letter.
  const WexoPrintInfo box = letter_with_box(36, 36, 540, 720);
  // Size in points is pixels / dpi * 72, so 3000 pixels at 300 dpi give 720. Centring in a 540
  // point box then puts left at (540 - 720) / 2 = -90, and the negative value is kept. Fitting
  // takes the tighter axis: 540 / 720 = 0.75. Marks take 26 points from each side first, which
  // leaves 488 of the 540.
  const Case cases[] = {
      {"300 dpi at 100 %", box, 3000, 2000, 300, plain, 1, 720, 480, (540 - 720) / 2.0, (720 - 480) / 2.0},
      {"0 dpi is 72", box, 3000, 2000, 0, plain, 1, 3000, 2000, (540 - 3000) / 2.0, (720 - 2000) / 2.0},
      {"scale 50", box, 3000, 2000, 300, half, 0.5, 360, 240, 90, 240},
      {"scale 0.5 floors at 1 %", box, 3000, 2000, 300, tiny, 0.01, 7.2, 4.8, (540 - 7.2) / 2, (720 - 4.8) / 2},
      {"fit", box, 3000, 2000, 300, fit, 540.0 / 720, 540, 360, 0, 180},
      {"fit with marks", box, 3000, 2000, 300, fit_marks, 488.0 / 720, 488, 488.0 / 720 * 480, 26,
       (720 - 488.0 / 720 * 480) / 2},
      {"placed", box, 3000, 2000, 300, placed, 1, 720, 480, -36, 72},
      {"imageable outside the paper", letter_with_box(700, 900, 100, 100), 72, 72, 72, plain, 1, 72, 72,
       (612 - 72) / 2.0, (792 - 72) / 2.0},
  };
  for (const Case& c : cases) {
    const WexoPrintPagePlacement p = printPagePlacement(c.info, c.cols, c.rows, c.dpi, c.settings);
    EXPECT_NEAR(p.scale, c.scale, 1e-9) << c.what;
    EXPECT_NEAR(p.printedWidth, c.width, 1e-9) << c.what;
    EXPECT_NEAR(p.printedHeight, c.height, 1e-9) << c.what;
    EXPECT_NEAR(p.left, c.left, 1e-9) << c.what;
    EXPECT_NEAR(p.top, c.top, 1e-9) << c.what;
  }
  // This box starts beyond the right and bottom edges of the sheet. The whole sheet then stands in
  // for it, with margins of zero.
  const WexoPrintPagePlacement outside =
      printPagePlacement(letter_with_box(700, 900, 100, 100), 72, 72, 72, plain);
  EXPECT_EQ(outside.printable, (WexoPrintRect{0, 0, 612, 792}));
  EXPECT_EQ(outside.marginLeft + outside.marginRight + outside.marginTop + outside.marginBottom, 0);

  WexoPrintInfo turned = box;
  // The box is described for the upright sheet and has to turn along with the paper, so its width
  // and height change places.
  turned.landscape = true;
  const WexoPrintPagePlacement landscape = printPagePlacement(turned, 72, 72, 72, plain);
  EXPECT_EQ(landscape.paper, (std::array<double, 2>{792, 612}));
  EXPECT_EQ(landscape.printable, (WexoPrintRect{36, 36, 720, 540}));
}

// The user's margins are raised to the printer's limits side by side and
// never lowered; the box between them is what a fitted page fills.
TEST(PrintMargins, clamp_to_the_printable_part_side_by_side) {
  // Margins are listed as left, top, right, bottom. In the second row the right limit is 612 - 18
  // - 570 = 24 and the bottom limit is 792 - 24 - 750 = 18. Landscape swaps the axes instead of
  // rotating: left takes the old top limit, top the old left, right the old bottom and bottom the
  // old right. Thus 18, 24, 24, 18 becomes 24, 18, 18, 24.
  struct Case {
    const char* what;
    WexoPrintRect imageable;
    bool landscape;
    WexoPrintMargins chosen, clamped;
    WexoPrintRect box;
  };
  const Case cases[] = {
      {"wider margins stay", {18, 18, 576, 756}, false, {36, 36, 36, 36}, {36, 36, 36, 36}, {36, 36, 540, 720}},
      {"none chosen", {18, 24, 570, 750}, false, {}, {18, 24, 24, 18}, {18, 24, 570, 750}},
      {"one side raised", {18, 18, 576, 756}, false, {10, 40, 20, 5}, {18, 40, 20, 18}, {18, 40, 574, 734}},
      {"landscape turns the limits", {18, 24, 570, 750}, true, {}, {24, 18, 18, 24}, {24, 18, 750, 570}},
      {"no printable part: unchanged", {0, 0, 0, 0}, false, {5, 5, 5, 5}, {5, 5, 5, 5}, {5, 5, 602, 782}},
  };
  for (const Case& c : cases) {
    WexoPrintInfo info;
    info.imageable = c.imageable;
    info.landscape = c.landscape;
    info.margins = c.chosen;
    // Clamping changes the info in place and must run before marginBox, which works from the
    // margins it finds there.
    clamp_margins_to_imageable(info);
    EXPECT_EQ(info.margins, c.clamped) << c.what;
    EXPECT_EQ(marginBox(info), c.box) << c.what;
  }
  WexoPrintInfo crowded;
  // Left and right together take 800 points from a sheet 612 wide; the result is an empty box, not
  // one of negative width.
  crowded.margins = {400, 0, 400, 0};
  EXPECT_EQ(marginBox(crowded), WexoPrintRect{}) << "margins that leave no room";
  WexoPrintInfo sheetless;
  // Without a paper width there are no limits to work out, so the chosen margins stay.
  sheetless.paperWidth = 0;
  sheetless.margins = {1, 2, 3, 4};
  clamp_margins_to_imageable(sheetless);
  EXPECT_EQ(sheetless.margins, (WexoPrintMargins{1, 2, 3, 4}));
}

TEST_F(PrintSettingsTest, marks_sit_around_the_image) {
  const WexoPrintRect image{100, 200, 100, 50};
  // With no mark switched on, nothing is drawn even though a label text exists.
  const WexoPrintMarkShapes none = printMarkShapes(image, {}, true);
  EXPECT_TRUE(none.cropSegments.empty() && none.registrationCentres.empty() && none.colourBars.empty() && !none.label);

  const WexoPrintMarkShapes all = printMarkShapes(image, {true, true, true, true}, true);
  ASSERT_EQ(all.cropSegments.size(), 8u);
  // Eight crop segments make two for each corner. The first starts 6 points left of the image edge
  // at 100 and runs 16 further out, from 94 to 78; the second ends the same 22 points above the
  // top edge, at 200 - 22 = 178.
  EXPECT_DOUBLE_EQ(all.cropSegments[0].x0, 94);
  EXPECT_DOUBLE_EQ(all.cropSegments[0].x1, 78);
  EXPECT_DOUBLE_EQ(all.cropSegments[1].y1, 178);
  ASSERT_EQ(all.registrationCentres.size(), 4u);
  // Registration marks are centred on the sides, 13 points out: above the top edge at 200 - 13 =
  // 187, and right of the edge at 200 + 13 = 213.
  EXPECT_EQ(all.registrationCentres[0], (std::array<double, 2>{150, 187}));
  EXPECT_EQ(all.registrationCentres[3], (std::array<double, 2>{213, 225}));
  ASSERT_EQ(all.colourBars.size(), 8u);
  // Eight bars share the image width, 100 / 8 = 12.5 each, and start 8 points below the bottom
  // edge at 250.
  EXPECT_DOUBLE_EQ(all.colourBars[1].rect.width, 12.5);
  EXPECT_DOUBLE_EQ(all.colourBars[1].rect.y, 258);
  EXPECT_DOUBLE_EQ(all.colourBars[1].green, 1);
  EXPECT_DOUBLE_EQ(all.colourBarsOutline.width, 100);
  EXPECT_TRUE(all.label);
  EXPECT_DOUBLE_EQ(all.labelBaselineY, 191);
  EXPECT_FALSE(printMarkShapes(image, {false, false, false, true}, false).label) << "an empty label draws nothing";
  // An even split of 200 would make bars 25 wide. The row stops at 112 instead, 14 for each of the
  // eight, so bars don't grow with the image without end.
  EXPECT_DOUBLE_EQ(printMarkShapes({0, 0, 200, 10}, {false, false, true, false}, false).colourBarsOutline.width, 112);
}

class PrintDialogTest : public PrintSettingsTest {
 protected:
  void SetUp() override {
    UErrorCode status = U_ZERO_ERROR;
    // Preset names in the dialog are sorted by collation, so the locale is fixed here too.
    icu::Locale::setDefault(icu::Locale("en_US"), status);
  }
  // Counters for the callbacks; the tests read them to see what the dialog asked for and how
  // often.
  int edited = 0, printed = 0, closed = 0, previews = 0;
  std::vector<std::string> errors;
  // The reply to the preset name question; nullopt stands for a cancelled one.
  std::optional<std::string> answer;

  std::unique_ptr<WexoPrintSettingsDialog> open(std::int64_t cols, std::int64_t rows, double dpi,
                                                WexoPrintInfo info = letter_with_box(36, 36, 540, 720)) {
    WexoPrintSettingsDialog::Inputs inputs;
    inputs.cols = cols;
    inputs.rows = rows;
    inputs.dpi = dpi;
    inputs.docName = "photo";
    WexoPrintSettingsDialog::Hooks hooks;
    // The hooks hold a pointer to the fixture and write to its counters, so a dialog must not
    // outlive the test that opened it.
    hooks.onInfoEdited = [this] { ++edited; };
    hooks.onPrint = [this] { ++printed; };
    hooks.onClose = [this] { ++closed; };
    hooks.printerNames = [] { return std::vector<std::string>{"KorviPDF", "Office"}; };
    hooks.printerExists = [](const std::string& name) { return name == "KorviPDF" || name == "Office"; };
    hooks.previewImage = [this](bool, std::int64_t, std::string*) -> std::shared_ptr<const skiabridge::WexoPrintImage> {
      // Only the request is counted. Returning no image keeps rendering out of these tests, and
      // the dialog has to cope with that.
      ++previews;
      return nullptr;
    };
    hooks.askPresetName = [this](const std::string&) { return answer; };
    hooks.reportError = [this](const std::string& e) { errors.push_back(e); };
    return std::make_unique<WexoPrintSettingsDialog>(defaults, inputs, std::move(info), std::move(hooks));
  }
};

TEST_F(PrintDialogTest, derived_values_follow_the_settings) {
  auto d = open(720, 360, 0);
  // A dpi of 0 counts as 72, so 720 pixels are 10 inches.
  EXPECT_EQ(d->sizeLabel(), "10.00 in \u00d7 5.00 in");
  EXPECT_EQ(d->resolutionCaption(), "Print Resolution: 72 PPI");

  auto fit = open(1080, 720, 72);
  fit->setScaleToFit(true);
  // The image measures 1080 by 720 points and the box is 540 wide, so the width decides: 540 /
  // 1080. Turning on a mark narrows the box to 488.
  EXPECT_NEAR(fit->effectiveScale(), 0.5, 1e-12);
  fit->setRegistration(true);
  EXPECT_NEAR(fit->effectiveScale(), 488.0 / 1080, 1e-12);

  auto scaled = open(3000, 2000, 300);
  scaled->enterScale(5000);
  // The scale is held between 1 and 1000 percent, so the entries 5000 and 0.2 end at the two
  // limits.
  EXPECT_EQ(scaled->settings().scalePercent, 1000);
  scaled->enterScale(0.2);
  EXPECT_EQ(scaled->settings().scalePercent, 1);
  scaled->enterScale(50);
  // Halving the size packs the same pixels twice as densely: 300 / 0.5 = 600.
  EXPECT_EQ(scaled->resolutionCaption(), "Print Resolution: 600 PPI");
  scaled->setUnit(WexoPrintUnit::centimeters);
  // Widths are entered in the current unit. The full width is 3000 / 300 = 10 inches, so 5 inches,
  // given as 12.7 cm, means 50 %.
  scaled->enterWidth(2.54 * 5);
  EXPECT_NEAR(scaled->settings().scalePercent, 50, 1e-9);
  EXPECT_NEAR(scaled->heightField(), 2.54 * 2000.0 / 300 * 0.5, 1e-9) << "both axes share the scale";

  auto wide = open(720, 72, 72);
  EXPECT_LT(wide->imageOffset()[0], 0) << "a 10-inch image centred on 7.5 inches";
  EXPECT_TRUE(wide->imageIsClipped());
  EXPECT_FALSE(wide->convert16To8Enabled());
}

TEST_F(PrintDialogTest, centre_off_keeps_the_image_and_a_drag_turns_centre_off) {
  auto d = open(144, 144, 72);
  const std::array<double, 2> centred = d->imageOffset();
  d->setCentered(false);
  // Turning centring off takes over the offsets the image has at that moment, (540 - 144) / 2 =
  // 198 and (720 - 144) / 2 = 288, so the image doesn't jump.
  EXPECT_EQ(d->imageOffset(), centred);
  EXPECT_TRUE(d->positionEditable());

  d->setCentered(true);
  // The first argument tells whether the drag ends. The distances count from its start, not from
  // the last call, so the image ends 20 and 30 points from where it began and not 30 and 26.
  d->dragImage(false, 10, -4);
  EXPECT_FALSE(d->settings().centered);
  d->dragImage(true, 20, 30);
  EXPECT_NEAR(d->imageOffset()[0], centred[0] + 20, 1e-9);
  EXPECT_NEAR(d->imageOffset()[1], centred[1] + 30, 1e-9);
  EXPECT_FALSE(d->dragging());
}

TEST_F(PrintDialogTest, landscape_turns_the_paper_and_the_printable_box) {
  auto d = open(72, 72, 72, letter_with_box(18, 36, 576, 720));
  d->setLandscape(true);
  EXPECT_EQ(d->paperPoints(), (std::array<double, 2>{792, 612}));
  // The box swaps its axes with the paper: left 18 and top 36 become 36 and 18, and 576 by 720
  // becomes 720 by 576.
  EXPECT_EQ(d->imageableRect(), (WexoPrintRect{36, 18, 720, 576}));
  EXPECT_TRUE(d->printInfo().landscape);
  // One switch must tell the host once, not once for each value that follows from it.
  EXPECT_EQ(edited, 1);
}

TEST_F(PrintDialogTest, buttons_store_or_leave_the_settings) {
  auto d = open(72, 72, 72);
  d->enterCopies(0);
  d->cancel();
  // Edits live in the dialog until a button stores them, so after cancel the key is still absent,
  // not set to a default.
  EXPECT_FALSE(defaults.contains(kPrintCopiesKey));
  EXPECT_EQ(closed, 1);
  d->enterCopies(2.5);
  d->setCornerCrop(true);
  d->done();
  // Copies are whole numbers, and the entered 2.5 rounds up to 3.
  EXPECT_EQ(defaults.get_int(kPrintCopiesKey, 0), 3);
  EXPECT_TRUE(defaults.get_bool(kPrintMarkCropKey, false));
  // Done stores the settings without starting a print.
  EXPECT_EQ(printed, 0);
  d->print();
  EXPECT_EQ(printed, 1);
}

TEST_F(PrintDialogTest, plates_and_cmyk_refresh_the_preview) {
  auto d = open(72, 72, 72);
  d->refreshPreview();
  // Taken as a starting count, so refreshes made before this point don't enter the totals below.
  const int before = previews;
  d->setConvertToCMYK(true);
  d->togglePreviewPlate(2);
  EXPECT_EQ(d->previewPlate(), 2);
  // Choosing the plate already shown switches back to the full picture, for which the plate is -1.
  d->togglePreviewPlate(2);
  EXPECT_EQ(d->previewPlate(), -1);
  d->togglePreviewPlate(1);
  d->setConvertToCMYK(false);
  EXPECT_EQ(d->previewPlate(), -1);
  // Two CMYK switches and three plate toggles give five requests. Dropping the plate when CMYK
  // goes off shares the refresh of that switch and adds none of its own.
  EXPECT_EQ(previews - before, 5);
  d->setConvert16To8(true);
  EXPECT_EQ(previews - before, 5) << "16-to-8 does not change the preview";
}

TEST_F(PrintDialogTest, presets_save_apply_turn_custom_and_delete) {
  auto d = open(72, 72, 72);
  d->enterCopies(2);
  // Blanks and line ends around the typed name are cut off before it is stored.
  answer = "  Proof \n";
  d->choosePreset("save");
  // The p: prefix keeps preset names apart from words such as save, delete and custom, so a preset
  // could itself be called delete.
  EXPECT_EQ(d->presetSelection(), "p:Proof");
  EXPECT_EQ(defaults.get_string(kPrintPresetSelectedKey, ""), "Proof");
  d->setPrinterName("Office");
  EXPECT_EQ(d->presetSelection(), "p:Proof") << "the printer is no part of a preset's settings";
  d->setUnit(WexoPrintUnit::points);
  EXPECT_EQ(d->presetSelection(), "custom");
  // Leaving a preset also empties the stored selection, which is why the dialog opened later
  // starts on custom.
  EXPECT_EQ(defaults.get_string(kPrintPresetSelectedKey, "?"), "");

  // Saved straight through the store, so these values skip the limits the dialog puts on typed
  // entries. Applying the preset has to bring them into range: 0 copies become 1, unit 9 becomes
  // inches and 5000 percent becomes 1000.
  WexoPrintPreset odd;
  odd.name = "Odd";
  odd.copies = 0;
  odd.unitIndex = 9;
  odd.scalePercent = 5000;
  odd.centered = false;
  odd.posTopInches = 1.5;
  ASSERT_TRUE(WexoPrintPresetStore::upsert(defaults, odd));
  auto again = open(72, 72, 72);
  EXPECT_EQ(again->presetNames(), (std::vector<std::string>{"Odd", "Proof"}));
  EXPECT_EQ(again->presetSelection(), "custom");
  again->choosePreset("p:Odd");
  EXPECT_EQ(again->settings().copies, 1);
  EXPECT_EQ(again->settings().unit, WexoPrintUnit::inches);
  EXPECT_EQ(again->settings().scalePercent, 1000);
  EXPECT_FALSE(again->settings().centered);
  // Switching centring off normally takes over the current offsets, as the drag test shows, so the
  // preset's own offsets have to win over that step.
  EXPECT_EQ(again->settings().topInches, 1.5) << "the preset's offsets, not the centred ones";
  again->choosePreset("delete");
  EXPECT_EQ(again->presetSelection(), "custom");
  // Deleting acts on the selected preset, here Odd, and leaves the others.
  EXPECT_EQ(again->presetNames(), std::vector<std::string>{"Proof"});

  answer = std::nullopt;
  again->choosePreset("p:Proof");
  again->choosePreset("save");
  EXPECT_EQ(again->presetSelection(), "p:Proof") << "a cancelled save keeps the selection";
  // Neither the cancelled question nor the out-of-range preset counts as an error to report.
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace brenlow
