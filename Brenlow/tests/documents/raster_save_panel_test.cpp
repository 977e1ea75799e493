// The raster save panel's option view, its preview plate and the TIFF
// Options dialog, driven headless: controls are set as a user would and the
// stored options and shown rows are read back.
#include "Brenlow/doc-manager/WexoDivuzQualityAccessory.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/dialogs/WexoTIFFOptionsDialog.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/models/settings/WexoTIFFOptions.h"
#include "Brenlow/doc-manager/WexoSaveRoadUI.h"
#include "Brenlow/tests/qt_test_app.h"
#include "Brenlow/views/WexoDivuzSavePreviewView.h"
#include "Brenlow/windowing/WexoTextPredictions.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/WexoDivuzSaveFormat.h"
#include "SkiaBridge/WexoDivuzSaveWarning.h"
#include "SkiaBridge/divuz_save_options.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

using namespace std::chrono_literals;
using skiabridge::WexoDivuzSaveFormat;

// Settings live in one process-wide store that the panel code reads too, so a value set by one
// test would be seen by the next unless it is cleared.
platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

// Clears by prefix, not by a list of keys, so a new option is covered as long as its key starts
// with one of these two words. A key under another prefix would leak between tests.
void forget_save_options() {
  for (const std::string& prefix : {"WexoDivuz", "WexoTiff"}) {
    for (const std::string& key : defaults().keys_with_prefix(prefix)) defaults().remove(key);
  }
}

// Uses EXPECT because ASSERT needs a function returning void. A failed creation is therefore
// reported with its error text, but the model is still returned and the calling test runs on.
std::shared_ptr<skiabridge::WexoDivuzModel> model_of(int width, int height) {
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  EXPECT_TRUE(model->files().newDocumentWithWidth(width, height, 72, 3, 1, 0x336699, &error)) << error;
  return model;
}

// Gives -1 when no row carries the identifier. Passing that to setCurrentIndex clears the
// selection, so a missing format shows up later as a wrong or absent current format.
int index_of(const QComboBox* popup, const std::string& uti) {
  return popup->findData(QString::fromStdString(uti));
}

// Moves the pop-up and then runs the handler by hand, since a selection made in code does not send
// the signals Qt reserves for a user's pick. Leaving out the second step would leave the rows on
// the previous format.
void choose(WexoDivuzQualityAccessory& accessory, const std::string& uti) {
  accessory.formatPopup->setCurrentIndex(index_of(accessory.formatPopup, uti));
  accessory.format_changed();
}

// Wipes the stored options on both sides of each test: before, so leftovers from an interrupted
// run cannot alter the defaults, and after, so nothing leaks into other tests.
class RasterSavePanel : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before any widget is made, because Qt widgets cannot be built without an
    // application object.
    ensure_qt_test_application();
    forget_save_options();
  }
  void TearDown() override { forget_save_options(); }
};

// Which option rows each format shows, and what they hold.
TEST_F(RasterSavePanel, each_format_shows_its_own_options) {
  auto model = model_of(40, 30);
  WexoDivuzQualityAccessory accessory(WexoDivuzSaveFormat::available(), std::string("public.png"), model, {}, nullptr);
  // One row per format, with a flag for each option row that should be showing.
  struct Case {
    const char* uti;
    bool quality, lossless, gainMap, depth, log;
  };
  const Case cases[] = {
      {"public.png", false, false, false, false, false},
      {"public.jpeg", true, false, true, false, false},
      {"org.webmproject.webp", true, true, false, false, false},
      {"public.tiff", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // A format this build cannot write has no row to look up, so it is passed over and does not
    // fail the test.
    if (!WexoDivuzSaveFormat::lookup(c.uti)) continue;
    choose(accessory, c.uti);
    ASSERT_TRUE(accessory.currentFormat()) << c.uti;
    EXPECT_EQ(accessory.currentFormat()->uti, c.uti);
    // Asks isHidden, not isVisible: the accessory's view is never put on screen here, so isVisible
    // would be false for every row, whatever the format.
    EXPECT_EQ(!accessory.qualityRow->isHidden(), c.quality) << c.uti;
    EXPECT_EQ(!accessory.losslessRow->isHidden(), c.lossless) << c.uti;
    EXPECT_EQ(!accessory.gainMapRow->isHidden(), c.gainMap) << c.uti;
    EXPECT_EQ(!accessory.depthRow->isHidden(), c.depth) << c.uti;
    EXPECT_EQ(!accessory.logRow->isHidden(), c.log) << c.uti;
    // Without a Color Proof the bake row never shows.
    EXPECT_TRUE(accessory.bakeRow->isHidden()) << c.uti;
  }
  // A document without headroom: the gain-map box is off and disabled with
  // the SDR note, whatever the stored choice.
  defaults().set("WexoDivuzGainMap.jpg", true);
  // The key was set after the accessory was built, so JPEG is chosen again to make the panel
  // refresh with the stored true in place. The document's lack of headroom has to win over it.
  choose(accessory, "public.jpeg");
  EXPECT_FALSE(accessory.gainMapCheck->isEnabled());
  EXPECT_FALSE(accessory.gainMapCheck->isChecked());
  EXPECT_EQ(accessory.gainMapNote->text().toStdString(),
            "This document has no HDR headroom \u2014 its brightest pixel is SDR white.");
}

// Rec. 2020 primaries with PQ's EOTF as the tone curves.
std::vector<std::uint8_t> pq_profile() {
  // With 4096 samples the index is divided by 4095, so the table runs from exactly 0 to exactly 1.
  std::vector<cmsFloat32Number> samples(4096);
  // The PQ constants satisfy c1 = c3 - c2 + 1 (18.6875 - 18.8515625 + 1 = 0.8359375). That makes
  // the last sample exactly 1: with p = 1 the quotient is 0.1640625 / 0.1640625.
  const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128, c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32,
               c3 = 2392.0 / 4096 * 32;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double p = std::pow(i / 4095.0, 1 / m2);
    // The floor at 0 matters for the first sample, where p is 0 and p - c1 is negative; a
    // fractional power of a negative number is NaN. At i = 1, p is already about 0.90, above c1.
    samples[i] = static_cast<float>(std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1));
  }
  cmsToneCurve* curve = cmsBuildTabulatedToneCurveFloat(nullptr, 4096, samples.data());
  const cmsCIExyY white{0.3127, 0.3290, 1};
  // Chromaticities are given as x, y and a luminance of 1, in the order red, green, blue.
  const cmsCIExyYTRIPLE primaries{{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}};
  // The three channels share one curve object, so it is freed once below. Little CMS copies the
  // curves into the profile, which lets the free come before the profile is saved.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  // Saving takes two passes: with no buffer the call just reports the byte count, then the second
  // call fills a vector of that size.
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// A 16-bit RGB document with a PQ profile has headroom; no encoder here
// writes a gain map, so the box stays off and both the note and the save's
// warning say the image goes out without one. At 8 bits it has none.
TEST_F(RasterSavePanel, a_pq_document_is_told_it_is_saved_without_a_gain_map) {
  auto model = model_of(40, 30);
  std::string error;
  // Both steps are needed for headroom: this test expects it with 16 bits and the PQ profile
  // together, and expects it gone after the later drop to 8 bits.
  ASSERT_TRUE(model->modes().convertToBitDepth(16, &error)) << error;
  ASSERT_TRUE(model->modes().assignICCProfile(pq_profile(), "PQ test", &error)) << error;
  ASSERT_TRUE(model->hasHDRHeadroom());
  // Stored as on before the accessory is built, so the unchecked box below shows that the stored
  // choice is overruled and not merely missing.
  defaults().set("WexoDivuzGainMap.jpg", true);
  WexoDivuzQualityAccessory accessory(WexoDivuzSaveFormat::available(), std::string("public.jpeg"), model, {}, nullptr);
  choose(accessory, "public.jpeg");
  EXPECT_FALSE(accessory.gainMapCheck->isEnabled());
  EXPECT_FALSE(accessory.gainMapCheck->isChecked());
  EXPECT_EQ(accessory.gainMapNote->text().toStdString(),
            "This document has HDR headroom, but no gain-map encoder is available: it is saved without a gain map.");
  const WexoDivuzSaveFormat* jpeg = WexoDivuzSaveFormat::lookup("public.jpeg");
  const WexoDivuzSaveFormat* png = WexoDivuzSaveFormat::lookup("public.png");
  ASSERT_TRUE(jpeg && png);
  // The search compares whole strings, so any change to the warning's wording has to be repeated
  // here.
  const std::string line = "No HDR gain map will be written: no gain-map encoder is available.";
  const std::vector<std::string> losses = skiabridge::divuz_save_losses(*model, *jpeg).losses;
  EXPECT_NE(std::find(losses.begin(), losses.end(), line), losses.end());
  // PNG is the control: the same document must not draw the warning for a format whose gain-map
  // row is hidden.
  const std::vector<std::string> pngLosses = skiabridge::divuz_save_losses(*model, *png).losses;
  EXPECT_EQ(std::find(pngLosses.begin(), pngLosses.end(), line), pngLosses.end());
  // No profile is assigned between the two checks, so the change of depth is what removes the
  // headroom.
  ASSERT_TRUE(model->modes().convertToBitDepth(8, &error)) << error;
  EXPECT_FALSE(model->hasHDRHeadroom());
  defaults().remove("WexoDivuzGainMap.jpg");
}

TEST_F(RasterSavePanel, dpx_offers_its_depths_with_ten_chosen_and_stores_a_new_one) {
  const WexoDivuzSaveFormat* dpx = nullptr;
  for (const WexoDivuzSaveFormat& row : WexoDivuzSaveFormat::available()) {
    // Found by its title, and its identifier is then taken from the row, so the test does not fix
    // what that identifier is.
    if (row.title == "DPX") dpx = &row;
  }
  if (!dpx) GTEST_SKIP() << "no DPX writer in this build";
  auto model = model_of(8, 8);
  WexoDivuzQualityAccessory accessory(WexoDivuzSaveFormat::available(), dpx->uti, model, {}, nullptr);
  EXPECT_FALSE(accessory.depthRow->isHidden());
  EXPECT_FALSE(accessory.logRow->isHidden());
  EXPECT_TRUE(accessory.qualityRow->isHidden());
  // Fatal on purpose: the loop below reads four items by index.
  ASSERT_EQ(accessory.depthPopup->count(), 4);
  std::vector<std::string> titles;
  for (int i = 0; i < 4; ++i) titles.push_back(accessory.depthPopup->itemText(i).toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"8 bits per channel", "10 bits per channel", "12 bits per channel",
                                              "16 bits per channel"}));
  // The store was cleared in SetUp, so 10 is the default. The item's data holds the depth as a
  // number, separate from its position: 10 sits at index 1.
  EXPECT_EQ(accessory.depthPopup->currentData().toInt(), 10);
  // Index 2 is the 12-bit item. As with the format pop-up, the handler is run by hand, and the
  // depth is then read back through the function that takes a format row, not from the widget.
  accessory.depthPopup->setCurrentIndex(2);
  accessory.depth_changed();
  EXPECT_EQ(skiabridge::divuz_bit_depth(*dpx), 12);
  accessory.logCheck->setChecked(true);
  accessory.log_changed();
  EXPECT_TRUE(skiabridge::divuz_log_transfer(*dpx));
}

TEST_F(RasterSavePanel, lossless_webp_disables_the_quality_slider_until_turned_off) {
  const WexoDivuzSaveFormat* webp = WexoDivuzSaveFormat::lookup("org.webmproject.webp");
  if (!webp) GTEST_SKIP() << "no WebP writer";
  // Set before the accessory is built, because its opening state is what the first checks look at.
  // The key ends in the file extension.
  defaults().set("WexoDivuzLossless.webp", true);
  // The identifier's odd capitals are deliberate: the starting format is matched without regard to
  // case, and currentFormat returns the row with its usual spelling.
  WexoDivuzQualityAccessory accessory(WexoDivuzSaveFormat::available(), std::string("ORG.webmproject.WEBP"), nullptr,
                                      {}, nullptr);
  ASSERT_TRUE(accessory.currentFormat());
  EXPECT_EQ(accessory.currentFormat()->uti, webp->uti);
  EXPECT_TRUE(accessory.losslessCheck->isChecked());
  EXPECT_FALSE(accessory.slider->isEnabled());
  EXPECT_FALSE(accessory.readout->isEnabled());
  // Unticking has to do two things: store false for WebP and give the slider back. The stored
  // value is checked first, then the widget.
  accessory.losslessCheck->setChecked(false);
  accessory.lossless_changed();
  EXPECT_FALSE(skiabridge::divuz_lossless(*webp));
  EXPECT_TRUE(accessory.slider->isEnabled());
  // No model: no plate and no information text.
  EXPECT_EQ(accessory.previewPlate, nullptr);
  EXPECT_EQ(accessory.infoLabel, nullptr);
}

TEST_F(RasterSavePanel, quality_levels_round_trip_through_the_stored_quality) {
  struct Case {
    double stored;
    int level;
    const char* readout;
  };
  // Stored qualities are fractions while the slider counts levels. The cases pin the lowest level,
  // one in the middle, one high and level 10, which 0.85 already reaches.
  const Case cases[] = {{0.1, 1, "1 \u2014 Low"}, {0.85, 10, "10 \u2014 Maximum"}, {0.5, 6, "6 \u2014 Medium"},
                        {0.7, 8, "8 \u2014 High"}};
  for (const Case& c : cases) {
    defaults().set("WexoDivuzJPEGQuality", c.stored);
    // Built anew for each case, since the slider takes its position from the stored quality at
    // construction.
    WexoDivuzQualityAccessory accessory(WexoDivuzSaveFormat::available(), std::string("public.jpeg"), nullptr, {},
                                        nullptr);
    EXPECT_EQ(accessory.slider->value(), c.level) << c.stored;
    EXPECT_EQ(accessory.readout->text().toStdString(), c.readout) << c.stored;
  }
  WexoDivuzQualityAccessory accessory(WexoDivuzSaveFormat::available(), std::string("public.jpeg"), nullptr, {},
                                      nullptr);
  // Starts at level 8 from the last case's 0.7. Setting 0 lands on level 1 and stores 0.1, so zero
  // quality cannot be reached from here. No handler call is needed: setValue makes the slider
  // announce its own change.
  accessory.slider->setValue(0);
  EXPECT_DOUBLE_EQ(skiabridge::divuz_jpeg_quality(), 0.1);
  EXPECT_EQ(accessory.readout->text().toStdString(), "1 \u2014 Low");
}

TEST_F(RasterSavePanel, psd_of_a_document_too_large_for_psd_becomes_psb) {
  // PSD allows at most 30,000 pixels on a side, so 30,001 is the smallest width that is too large.
  // A height of 2 keeps the document to 60,002 pixels.
  auto model = model_of(30001, 2);
  WexoDivuzQualityAccessory accessory(WexoDivuzSaveFormat::available(), std::string("public.png"), model, {}, nullptr);
  choose(accessory, "com.adobe.photoshop-image");
  ASSERT_TRUE(accessory.currentFormat());
  EXPECT_EQ(accessory.currentFormat()->uti, "com.adobe.photoshop-large-image");
  // The pop-up must move along with the format; otherwise the panel would name PSD while saving
  // PSB.
  EXPECT_EQ(accessory.formatPopup->currentData().toString().toStdString(), "com.adobe.photoshop-large-image");
  // The counterpart: a document within the limit keeps PSD when PSD is chosen.
  auto small = model_of(20, 20);
  WexoDivuzQualityAccessory fits(WexoDivuzSaveFormat::available(), std::string("public.png"), small, {}, nullptr);
  choose(fits, "com.adobe.photoshop-image");
  EXPECT_EQ(fits.currentFormat()->uti, "com.adobe.photoshop-image");
}

TEST_F(RasterSavePanel, format_changes_reach_the_callback_and_the_plate_background) {
  auto model = model_of(40, 30);
  // Declared before the accessory because the callback holds a reference to it and must not
  // outlive it.
  std::vector<std::string> seen;
  WexoDivuzQualityAccessory accessory(WexoDivuzSaveFormat::available(), std::string("public.png"), model, {},
                                      [&seen](const WexoDivuzSaveFormat& row) { seen.push_back(row.uti); });
  ASSERT_NE(accessory.previewPlate, nullptr);
  EXPECT_TRUE(accessory.previewPlate->showsCheckerboard);
  choose(accessory, "public.jpeg");
  EXPECT_FALSE(accessory.previewPlate->showsCheckerboard);
  // Building the accessory already reports the starting format, so two entries are expected after
  // one choice. The exact list also catches a change that is reported twice.
  EXPECT_EQ(seen, (std::vector<std::string>{"public.png", "public.jpeg"}));
  // Looks just for the width's digits, which leaves the wording of the information text free to
  // change.
  EXPECT_NE(accessory.infoLabel->text().toStdString().find("40"), std::string::npos);
}

// The panel's own "Files of type" list and the format pop-up name one format:
// a type chosen in the list is the one saved, with its options and extension.
TEST_F(RasterSavePanel, a_type_chosen_in_the_panels_list_is_the_format_the_popup_shows) {
  auto model = model_of(40, 30);
  const std::vector<WexoDivuzSaveFormat> formats = WexoDivuzSaveFormat::available();
  // Made first, so the accessory (which owns its view) goes first.
  QFileDialog dialog;
  WexoDivuzQualityAccessory accessory(formats, std::string("public.png"), model, {}, nullptr);
  // A native dialog has no Qt child widgets, so the findChild calls below would come back empty.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  QStringList filters;
  // Filters are added in the order of the formats, so a position in the dialog's type list is also
  // a position in the formats vector. The index computed below relies on this.
  for (const WexoDivuzSaveFormat& row : formats)
    filters << QString::fromStdString(row.title) + " (*." + QString::fromStdString(row.ext) + ")";
  dialog.setNameFilters(filters);
  dialog.selectFile("picture.png");
  installSavePanelAccessory(accessory.view(), &dialog);
  dialog.show();
  // Waits for the accessory to be really on screen, giving up after two seconds.
  ASSERT_TRUE(run_events_until([&] { return accessory.view()->isVisible(); }, 2s));
  // These object names belong to Qt's own dialog and are not part of its public interface, so a Qt
  // upgrade could change them.
  auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(types, nullptr);
  const auto jpeg = std::find_if(formats.begin(), formats.end(),
                                 [](const WexoDivuzSaveFormat& row) { return row.uti == "public.jpeg"; });
  ASSERT_NE(jpeg, formats.end());
  const int index = static_cast<int>(jpeg - formats.begin());
  // Selecting in code does not send the activated signals, which Qt keeps for a user's pick, so
  // both are emitted by hand to imitate a click in the list.
  types->setCurrentIndex(index);
  emit types->activated(index);
  emit types->textActivated(types->itemText(index));
  ASSERT_TRUE(accessory.currentFormat());
  EXPECT_EQ(accessory.currentFormat()->uti, "public.jpeg");
  EXPECT_EQ(accessory.formatPopup->currentData().toString().toStdString(), "public.jpeg");
  EXPECT_TRUE(accessory.qualityRow->isVisibleTo(accessory.view()));
  // The typed name keeps its stem and swaps its extension, from picture.png to the JPEG row's own.
  // A dialog without this field skips the check.
  if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit"))
    EXPECT_EQ(name->text().toStdString(), "picture." + jpeg->ext);
}

// ---- The plate ----

TEST_F(RasterSavePanel, plate_fits_the_picture_inside_its_margins) {
  struct Case {
    double width, height;
    QRectF drawn;
  };
  // The sizes come out rounded down and the origins with halves rounded up. For 400 × 100 the
  // scale is 187 / 400, giving a height of 46.75, so 46; then x = 13 / 2 = 6.5, so 7, and y = (150
  // - 46) / 2 = 52.
  const Case cases[] = {
      // 400 × 100 into 187 × 137: 187 × 46, centred vertically.
      {400, 100, QRectF(7, 52, 187, 46)},
      // A sliver still gets a point of width.
      {1, 10000, QRectF(100, 7, 1, 137)},
      {100, 100, QRectF(32, 7, 137, 137)},
  };
  for (const Case& c : cases) {
    const QRectF drawn = WexoDivuzSavePreviewView::fitted_rect(QSizeF(200, 150), c.width, c.height);
    EXPECT_EQ(drawn, c.drawn) << c.width << " x " << c.height;
  }
  // A picture with no width has no scale to fit by, and an empty rectangle is the answer.
  EXPECT_TRUE(WexoDivuzSavePreviewView::fitted_rect(QSizeF(200, 150), 0, 10).isEmpty());
}

TEST_F(RasterSavePanel, plate_fills_from_the_composite_after_the_panel_is_up) {
  auto model = model_of(4000, 1000);
  QWidget accessory;
  // The parent owns the plate, hence the bare new. It also matters to isHidden: Qt counts a
  // parentless widget as hidden until it is shown, but not the child of a parent that is itself
  // not yet shown.
  WexoDivuzSavePreviewView& plate = *new WexoDivuzSavePreviewView(&accessory);
  plate.load_preview(model);
  EXPECT_TRUE(plate.image.isNull());  // not while the panel is built
  // The wait's result is ignored because the check that follows stops the test if the image never
  // came.
  run_events_until([&] { return !plate.image.isNull(); }, 20s);
  ASSERT_FALSE(plate.image.isNull());
  // The longer side comes down to 400 and the other by the same factor: 4000 × 1000 is divided by
  // 10.
  EXPECT_EQ(plate.image.width(), 400);
  EXPECT_EQ(plate.image.height(), 100);
  EXPECT_FALSE(plate.isHidden());
  // A plate closed before its composite arrives is left alone.
  auto early = std::make_unique<WexoDivuzSavePreviewView>();
  early->load_preview(model);
  // Destroyed before the event loop runs again; the short run after it gives any late delivery the
  // chance to reach the dead plate and crash the test.
  early.reset();
  run_events_for(50ms);
  // A model without a document hides the plate.
  WexoDivuzSavePreviewView& empty = *new WexoDivuzSavePreviewView(&accessory);
  // Checked before loading, so the hidden state at the end is known to come from the load and not
  // from construction.
  EXPECT_FALSE(empty.isHidden());
  empty.load_preview(skiabridge::WexoDivuzModel::create());
  run_events_for(50ms);
  EXPECT_TRUE(empty.isHidden());
}

// The save-loss alert's picture: a plate on the format's background over
// the information text, filling itself after the alert is up.
TEST_F(RasterSavePanel, the_loss_alert_stack_holds_a_plate_over_the_save_information) {
  auto model = model_of(300, 200);
  // Both backgrounds are tried, each with its own alert. The alert is the stack's parent, so
  // leaving the loop body frees the stack and its plate.
  for (const bool transparent : {false, true}) {
    QWidget alert;
    QWidget* stack = divuz_save_preview_stack(model, transparent, "shot.jpg", &alert);
    ASSERT_EQ(stack->parent(), &alert);
    auto* plate = stack->findChild<WexoDivuzSavePreviewView*>();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->showsCheckerboard, transparent);
    auto* label = stack->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), skiabridge::divuz_save_info(*model, "shot.jpg"));
    EXPECT_TRUE(plate->image.isNull());
    run_events_until([&] { return !plate->image.isNull(); }, 20s);
    // At 300 × 200 the picture keeps its size; small documents are not enlarged to the 400 the
    // larger one was reduced to.
    EXPECT_EQ(plate->image.width(), 300);
    EXPECT_EQ(plate->image.height(), 200);
    const QMargins margins = stack->layout()->contentsMargins();
    EXPECT_EQ(margins, QMargins(16, 10, 16, 12));
    EXPECT_EQ(stack->layout()->spacing(), 8);
  }
}

TEST_F(RasterSavePanel, the_loss_alert_shows_the_picture_between_its_message_and_its_buttons) {
  auto model = model_of(300, 200);
  std::unique_ptr<QMessageBox> alert =
      make_save_loss_alert(nullptr, "Saving as JPEG will change this document.", "Why.", model, true, {});
  auto* preview = alert->findChild<QWidget*>("saveLossPreview");
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->findChild<WexoDivuzSavePreviewView*>()->showsCheckerboard);
  // QMessageBox arranges its parts in a grid, which is a detail of Qt's implementation. The
  // preview is placed by its row there, so this check fails first if Qt changes it.
  auto* grid = qobject_cast<QGridLayout*>(alert->layout());
  ASSERT_NE(grid, nullptr);
  // The rows start at -1 because getItemPosition leaves them alone for an item that is not in the
  // grid, which makes the comparisons below fail.
  int preview_row = -1, buttons_row = -1, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(grid->indexOf(preview), &preview_row, &column, &rows, &columns);
  grid->getItemPosition(grid->indexOf(alert->findChild<QDialogButtonBox*>()), &buttons_row, &column, &rows, &columns);
  EXPECT_GT(preview_row, 0);
  // The buttons have to sit directly under the preview, with no row shared or left between them.
  EXPECT_EQ(buttons_row, preview_row + 1);
  EXPECT_EQ(alert->defaultButton(), alert->findChild<QPushButton*>("save"));
  EXPECT_EQ(alert->escapeButton()->text(), "Cancel");
  ASSERT_NE(alert->findChild<QPushButton*>("saveACopy"), nullptr);
  // Without a model the alert is the message and the buttons alone.
  EXPECT_EQ(make_save_loss_alert(nullptr, "t", "m", nullptr, false, {})->findChild<QWidget*>("saveLossPreview"),
            nullptr);
}

TEST_F(RasterSavePanel, preview_image_needs_enough_bytes) {
  // Four bytes a pixel make 16 for 2 × 2, so 15 is one short. The next case has bytes enough but
  // no width.
  EXPECT_TRUE(divuz_preview_image(std::vector<std::uint8_t>(15), 2, 2).isNull());
  EXPECT_TRUE(divuz_preview_image(std::vector<std::uint8_t>(16), 0, 2).isNull());
  // Bytes run red, green, blue, alpha. The first pixel is half transparent and must read back as
  // full red, its colour not scaled by its alpha.
  const QImage image = divuz_preview_image({255, 0, 0, 128, 0, 0, 255, 255}, 2, 1);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0, 128));
  EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 0, 255, 255));
}

TEST_F(RasterSavePanel, checkerboard_starts_white_at_the_bottom_left) {
  // With squares 8 pixels wide this canvas holds three columns and two rows. The black fill makes
  // a square that was never painted fail against both white and gray.
  QImage canvas(24, 16, QImage::Format_ARGB32);
  canvas.fill(Qt::black);
  {
    // The painter lives in its own block so that painting has ended before pixels are read.
    QPainter painter(&canvas);
    paint_save_checkerboard(painter, QRectF(0, 0, 24, 16));
  }
  const QColor gray = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
  // Image rows count down from the top while the board's count up from the bottom, so y = 15 falls
  // in board row 0 and y = 7 in row 1.
  EXPECT_EQ(canvas.pixelColor(1, 15), QColor(Qt::white));  // row 0, column 0
  EXPECT_EQ(canvas.pixelColor(9, 15).rgb(), gray.rgb());   // row 0, column 1
  EXPECT_EQ(canvas.pixelColor(1, 7).rgb(), gray.rgb());    // row 1, column 0
  EXPECT_EQ(canvas.pixelColor(9, 7), QColor(Qt::white));
}

// ---- TIFF options ----

TEST_F(RasterSavePanel, tiff_options_read_defaults_and_repair_stored_values) {
  const WexoTIFFOptions fresh = WexoTIFFOptions::load();
  EXPECT_EQ(fresh, WexoTIFFOptions{});
  EXPECT_EQ(fresh.compression, WexoTIFFOptions::Compression::lzw);
  EXPECT_EQ(fresh.jpegQuality, 10);
  EXPECT_EQ(fresh.byteOrder, WexoTIFFOptions::ByteOrder::macintosh);
  EXPECT_TRUE(fresh.saveTransparency);
  struct Case {
    const char* key;
    int stored;
  };
  // Each value is out of range, and there are two kinds of repair: the choices fall back to a
  // fixed option, while the quality is pulled to the nearest end, 40 to 12 and, further down, -3
  // to 0.
  const Case cases[] = {{"WexoTiffCompression", 7}, {"WexoTiffLayerCompression", 5}, {"WexoTiffJPEGQuality", 40},
                        {"WexoTiffPixelOrder", 4}, {"WexoTiffByteOrder", 9}};
  for (const Case& c : cases) defaults().set(c.key, c.stored);
  const WexoTIFFOptions repaired = WexoTIFFOptions::load();
  EXPECT_EQ(repaired.compression, WexoTIFFOptions::Compression::lzw);
  EXPECT_EQ(repaired.layerCompression, WexoTIFFOptions::LayerCompression::rle);
  EXPECT_EQ(repaired.jpegQuality, 12);
  EXPECT_EQ(repaired.pixelOrder, WexoTIFFOptions::PixelOrder::interleaved);
  EXPECT_EQ(repaired.byteOrder, WexoTIFFOptions::ByteOrder::macintosh);
  defaults().set("WexoTiffJPEGQuality", -3);
  EXPECT_EQ(WexoTIFFOptions::load().jpegQuality, 0);
}

TEST_F(RasterSavePanel, tiff_dialog_clamps_quality_and_enables_what_applies) {
  // With an empty store the compression is LZW, so the JPEG quality block starts disabled. The two
  // false flags are what disable the layer card and the transparency toggle; the second dialog
  // passes true for both.
  WexoTIFFOptionsDialog dialog(false, false, WexoTIFFOptions::load(), nullptr, nullptr);
  EXPECT_FALSE(dialog.qualityBlock()->isEnabled());
  EXPECT_FALSE(dialog.layerCard()->isEnabled());
  EXPECT_FALSE(dialog.transparencyToggle()->isEnabled());
  // Button ids stand for the compression choices, and 3 is JPEG. click behaves like a user's
  // press, so no handler has to be called.
  dialog.compressionGroup()->button(3)->click();
  EXPECT_EQ(dialog.options().compression, WexoTIFFOptions::Compression::jpeg);
  EXPECT_TRUE(dialog.qualityBlock()->isEnabled());
  struct Case {
    int typed;
    int kept;
    const char* name;
  };
  const Case cases[] = {{99, 12, "Maximum"}, {-4, 0, "Low"}, {6, 6, "Medium"}, {9, 9, "High"}};
  // One typed value has to reach four places: the options, the field itself, the slider and the
  // name. Out-of-range entries are corrected in the field as well, so 99 shows as 12.
  for (const Case& c : cases) {
    dialog.qualityField()->setValue(c.typed);
    EXPECT_EQ(dialog.options().jpegQuality, c.kept) << c.typed;
    EXPECT_EQ(dialog.qualityField()->value(), c.kept) << c.typed;
    EXPECT_EQ(dialog.qualitySlider()->value(), c.kept) << c.typed;
    EXPECT_EQ(dialog.qualityName()->text().toStdString(), c.name) << c.typed;
  }
  WexoTIFFOptionsDialog layered(true, true, WexoTIFFOptions::load(), nullptr, nullptr);
  EXPECT_TRUE(layered.layerCard()->isEnabled());
  EXPECT_TRUE(layered.transparencyToggle()->isEnabled());
}

TEST_F(RasterSavePanel, tiff_dialog_cancel_keeps_the_keys_and_ok_writes_all_seven) {
  // A known starting value, so that a cancelled dialog which wrote its choice anyway would be
  // noticed.
  defaults().set("WexoTiffCompression", 2);
  int cancels = 0;
  // Stays empty unless the accept callback runs, which tells a cancel from an OK.
  std::optional<WexoTIFFOptions> handed;
  {
    WexoTIFFOptionsDialog dialog(
        true, true, WexoTIFFOptions::load(), [&] { ++cancels; }, [&](const WexoTIFFOptions& o) { handed = o; });
    dialog.compressionGroup()->button(0)->click();
    dialog.pyramidToggle()->click();
    // The footer's second button is the cancel here: it runs the first callback once and leaves
    // the second alone.
    dialog.footer()->secondButton()->click();
  }
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(handed);
  // The fallback of -1 sets a lost key apart from one that was kept.
  EXPECT_EQ(defaults().get_int("WexoTiffCompression", -1), 2);
  // The pyramid toggle was clicked before cancelling, yet its key must be absent, not merely
  // false.
  EXPECT_FALSE(defaults().contains("WexoTiffImagePyramid"));
  {
    WexoTIFFOptionsDialog dialog(
        true, true, WexoTIFFOptions::load(), [&] { ++cancels; }, [&](const WexoTIFFOptions& o) { handed = o; });
    // The picks differ from the defaults where this test can tell, such as byte order 0 for ibmPC
    // against macintosh, so a value that was never written would show up after reloading.
    dialog.compressionGroup()->button(3)->click();
    dialog.setJpegQuality(7);
    dialog.pixelOrderGroup()->button(1)->click();
    dialog.byteOrderGroup()->button(0)->click();
    dialog.pyramidToggle()->click();
    dialog.layerGroup()->button(2)->click();
    dialog.footer()->okButton()->click();
  }
  ASSERT_TRUE(handed);
  EXPECT_TRUE(handed->discardsLayers());
  // Loads afresh from the store and compares with what the callback received, so the two cannot
  // drift apart.
  const WexoTIFFOptions stored = WexoTIFFOptions::load();
  EXPECT_EQ(stored, *handed);
  EXPECT_EQ(stored.compression, WexoTIFFOptions::Compression::jpeg);
  EXPECT_EQ(stored.jpegQuality, 7);
  EXPECT_EQ(stored.pixelOrder, WexoTIFFOptions::PixelOrder::perChannel);
  EXPECT_EQ(stored.byteOrder, WexoTIFFOptions::ByteOrder::ibmPC);
  EXPECT_TRUE(stored.imagePyramid);
  // Transparency was never touched in the dialog, yet its key must exist: OK writes the complete
  // set, not just the changes.
  for (const char* key : {"WexoTiffCompression", "WexoTiffJPEGQuality", "WexoTiffPixelOrder", "WexoTiffByteOrder",
                          "WexoTiffImagePyramid", "WexoTiffSaveTransparency", "WexoTiffLayerCompression"})
    EXPECT_TRUE(defaults().contains(key)) << key;
}

}  // namespace

}  // namespace brenlow
