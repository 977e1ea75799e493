// The Color Balance, Selective Color and Threshold dialogs on screen bound
// to their models (sliders, fields, Tab through the ink fields, the
// histogram marker), and the Levels dialog's Auto, its Auto Range Options
// window run modally, and its eyedroppers. With KORVI_ADJUST_SHOTS set to a
// folder the dialogs are written there as PNG.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <string>
#include <vector>

#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "Brenlow/dialogs/adjust/WexoAdjustDialogWidgets.h"
#include "Brenlow/dialogs/kit/WexoClassicColumnButton.h"
#include "Brenlow/dialogs/kit/WexoClassicNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoClassicSegmentedControlWidget.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/kit/WexoStdSliderWidget.h"
#include "Brenlow/tests/qt_test_app.h"
#include "platform/user_defaults.h"

namespace brenlow {
namespace {

void shoot(QWidget& widget, const char* name) {
  const char* folder = std::getenv("KORVI_ADJUST_SHOTS");
  if (!folder) return;
  widget.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

// sendEvent delivers at once and straight to the target, whichever widget has the focus.
void press_key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &event);
}

// Only the press is sent, with no release, so the controls clicked this way must act on the press
// itself.
void click_at(QWidget* target, double x, double y) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), target->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

TEST(ColorDialogWidgets, color_balance_fields_sliders_and_bands_reach_the_model) {
  ensure_qt_test_application();
  std::vector<WexoColorBalanceValues> previews;
  WexoColorBalanceConfiguration configuration;
  // The outer index is the band and the inner one the slider, so levels[1][0] below is the first
  // slider of Midtones.
  configuration.levels = std::vector<std::vector<std::int64_t>>(3, {0, 0, 0});
  configuration.preserveLuminosity = false;
  auto model = std::make_shared<WexoColorBalanceDialog>(
      configuration, WexoColorBalanceDialog::Closures{[&](const WexoColorBalanceValues& v) { previews.push_back(v); },
                                                      nullptr, nullptr, nullptr});
  WexoColorBalanceDialogWidget widget(model);
  widget.show();
  EXPECT_EQ(widget.levelField(0)->text().toStdString(), "0");
  widget.levelField(0)->setText("+25");
  Q_EMIT widget.levelField(0)->textEdited("+25");
  // Exactly one preview: setText by itself sends none, and the "+" is accepted as part of the
  // number.
  ASSERT_EQ(previews.size(), 1u);
  EXPECT_EQ(previews.back().levels[1][0], 25) << "Midtones shows first";
  widget.slider(2)->stdModel().set(-60);
  EXPECT_EQ(model->level(2), -60);
  widget.bandRow(0)->click();
  EXPECT_EQ(model->selectedBand(), ColorBalanceAdjustmentBand::shadows);
  // The 25 was typed into Midtones, so a field that failed to follow the band would still show it.
  EXPECT_EQ(widget.levelField(0)->text().toStdString(), "0") << "the fields show the chosen band";
  widget.preserveBox()->click();
  EXPECT_TRUE(model->preserveLuminosity());
  EXPECT_TRUE(previews.back().preserveLuminosity);
  widget.bandRow(1)->click();
  shoot(widget, "color-balance");
}

TEST(ColorDialogWidgets, selective_color_fields_preview_as_typed_and_tab_stays_among_the_inks) {
  ensure_qt_test_application();
  std::vector<WexoSelectiveColorValues> previews;
  auto model = std::make_shared<WexoSelectiveColorDialog>(WexoSelectiveColorDialog::Closures{
      [&](const WexoSelectiveColorValues& v) { previews.push_back(v); }, nullptr, nullptr, nullptr});
  WexoSelectiveColorDialogWidget widget(model);
  widget.show();
  // Focus can only move within an active window, so this comes before setFocus.
  QApplication::setActiveWindow(&widget);
  EXPECT_EQ(widget.familyPopup()->count(), 9);
  QLineEdit* cyan = widget.inkField(0);
  cyan->setFocus();
  cyan->setText("1");
  Q_EMIT cyan->textEdited("1");
  cyan->setText("12");
  Q_EMIT cyan->textEdited("12");
  ASSERT_EQ(previews.size(), 2u) << "keystroke by keystroke";
  EXPECT_EQ(previews.back().adjust[0][0], 12);
  // Shift makes the arrow step 10: 12 becomes 22, and the field writes positive values with a
  // sign.
  press_key(cyan, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(model->cell(0), 22);
  EXPECT_EQ(cyan->text().toStdString(), "+22");
  press_key(widget.inkField(3), Qt::Key_Tab);
  // Where the platform activates no window there is no focus widget at all, and the second half
  // lets the check pass there.
  EXPECT_TRUE(widget.inkField(0)->hasFocus() || QApplication::focusWidget() == nullptr)
      << "Tab in Black comes back to Cyan";
  click_at(widget.inkSlider(3), 200, 10);
  EXPECT_EQ(model->cell(3), 100) << "a click at the right end";
  widget.familyPopup()->setCurrentIndex(4);
  Q_EMIT widget.familyPopup()->activated(4);
  EXPECT_EQ(model->family(), 4);
  widget.methodRow(false)->click();
  EXPECT_FALSE(model->relative());
  model->setCell(1, -35);
  model->setCell(2, 15);
  // The two cells were set on the model directly, so the widget is brought up to date before its
  // picture is taken.
  widget.refresh();
  shoot(widget, "selective-color");
}

TEST(ColorDialogWidgets, threshold_field_and_histogram_move_the_level) {
  ensure_qt_test_application();
  std::vector<std::int64_t> previews;
  std::vector<std::uint32_t> bins(256, 0);
  // Gives uneven bars that tend to rise to the right; bin 100, for example, holds 3700 % 90 + 33 =
  // 43.
  for (int i = 0; i < 256; ++i) bins[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>((i * 37) % 90 + i / 3);
  auto model = std::make_shared<WexoThresholdDialog>(
      WexoThresholdConfiguration{bins, 128, "Threshold"},
      WexoThresholdDialog::Closures{[&](const WexoThresholdValues& v) { previews.push_back(v.level); }, nullptr,
                                    nullptr, nullptr});
  WexoThresholdDialogWidget widget(model);
  widget.show();
  widget.levelField()->setText("90");
  Q_EMIT widget.levelField()->textEdited("90");
  EXPECT_EQ(model->thresholdLevel(), 90);
  click_at(widget.histogram(), 178, 40);
  EXPECT_EQ(model->thresholdLevel(), 128);
  EXPECT_EQ(widget.levelField()->text().toStdString(), "128");
  // The click also rewrites the field to 128, but that must not come back as an edit, or a third
  // preview would be listed.
  EXPECT_EQ(previews, (std::vector<std::int64_t>{90, 128}));
  shoot(widget, "threshold");
}

TEST(ColorDialogWidgets, levels_auto_options_run_modally_and_ok_runs_auto) {
  ensure_qt_test_application();
  // Clips stored earlier would replace the default 0.10 that the options window is expected to
  // show.
  platform::UserDefaults::shared().remove(WexoLevelsAutoOptions::kBlackKey);
  platform::UserDefaults::shared().remove(WexoLevelsAutoOptions::kWhiteKey);
  WexoAdjHistogramSet histograms;
  // Band 0 is the composite, 1 to 3 are red, green and blue. Each has 160 full levels from 40 to
  // 199 and one lone pixel at either end. A clip of 0.10 percent is about 160 of the 160002 pixels
  // and would pass over the lone ones, so landing on them shows that the clip of 0 was used.
  for (int b = 0; b < 4; ++b) {
    std::vector<std::uint32_t> bins(256, 0);
    bins[static_cast<std::size_t>(30 + b)] = 1;
    for (int v = 40; v < 200; ++v) bins[static_cast<std::size_t>(v)] = 1000;
    bins[250] = 1;
    histograms.bands.push_back(bins);
  }
  std::vector<WexoLevelsValues> previews;
  std::function<void(std::int64_t, std::int64_t)> armed;
  WexoLevelsCanvasPicker picker;
  // Keeps whatever handler the dialog passes; an empty one means disarmed, which the end of the
  // test looks for.
  picker.arm = [&](std::function<void(std::int64_t, std::int64_t)> h) { armed = std::move(h); };
  // Returns the same pixel for every position: red 40, green 60, blue 80.
  picker.sample = [](std::int64_t, std::int64_t) {
    skiabridge::WexoDivuzSample s;
    s.valid = 1;
    s.channelCount = 3;
    s.channels[0] = 40;
    s.channels[1] = 60;
    s.channels[2] = 80;
    return std::optional<skiabridge::WexoDivuzSample>(s);
  };
  picker.hasMasterRow = true;
  auto model = std::make_shared<WexoLevelsDialog>(
      channelBandsRGB(), histograms,
      WexoLevelsDialog::Closures{[&](const WexoLevelsValues& v) { previews.push_back(v); }, nullptr, nullptr, nullptr},
      picker);
  WexoLevelsDialogWidget widget(model);
  widget.show();
  ASSERT_TRUE(widget.autoButton()->isEnabled());
  EXPECT_TRUE(widget.eyedroppers()->model().enabled()) << "a picker enables the eyedroppers";

  // The options window: its fields show the stored 0.10, OK with 0 and 0 stores them and runs Auto.
  std::string shown;
  // Must be set before showAutoOptions, which does not return until the options window closes. The
  // timer fires inside that modal loop, and the click on OK there is what ends it.
  WexoModalDialogSession::on_shown_for_testing() = [&](WexoAuxDialogWindow* window, WexoModalDialogSession*) {
    QTimer::singleShot(30, [&, window] {
      auto* found = window->findChild<QWidget*>("WexoLevelsAutoOptionsSheet");
      ASSERT_TRUE(found);
      auto* sheet = static_cast<WexoLevelsAutoOptionsSheet*>(found);
      auto fields = sheet->findChildren<WexoStdNumberFieldWidget*>();
      ASSERT_EQ(fields.size(), 2);
      // Read before the fields are overwritten, and kept outside the lambda so it can be checked
      // once the modal call is over.
      shown = fields[0]->text().toStdString() + " " + fields[1]->text().toStdString();
      shoot(*window, "levels-auto-options");
      for (auto* field : fields) {
        field->setFocus();
        field->setText("0");
        Q_EMIT field->textEdited("0");
        Q_EMIT field->returnPressed();
      }
      sheet->okButton()->click();
    });
  };
  widget.showAutoOptions();
  // The hook is shared by all sessions and refers to this test's locals, so it must not outlive
  // them.
  WexoModalDialogSession::on_shown_for_testing() = nullptr;
  EXPECT_EQ(shown, "0.10 0.10");
  EXPECT_DOUBLE_EQ(WexoLevelsAutoOptions::load(platform::UserDefaults::shared()).blackClipPercent, 0);
  // Band 1 has its lowest pixel at 30 + 1 = 31.
  EXPECT_EQ(model->bands()[1].blackLevel, 31) << "clip 0: the first level holding pixels";
  EXPECT_EQ(model->bands()[1].whiteLevel, 250);
  EXPECT_EQ(model->bands()[0], WexoAdjLevelsBandValue{}) << "the composite keeps its values";

  // An eyedropper: its segment arms the picker, a canvas click sets the black points.
  widget.eyedroppers()->segment(0)->click();
  EXPECT_EQ(model->armedEyedropper(), LevelsEyedropper::black);
  ASSERT_TRUE(armed);
  // Plays the canvas click. The position does not matter, as the picker ignores it; each channel's
  // black point takes its own part of the pixel, blue's 80 in band 3.
  armed(5, 5);
  EXPECT_EQ(model->bands()[3].blackLevel, 80);
  widget.channelPopup()->setCurrentIndex(1);
  Q_EMIT widget.channelPopup()->activated(1);
  EXPECT_EQ(widget.field(0)->text().toStdString(), "40") << "red took the pixel's red";
  shoot(widget, "levels-eyedropper-pick");
  // Hiding has to reach the picker too: the dialog arms it with an empty handler, so a later
  // canvas click has nothing to call.
  widget.hide();
  EXPECT_FALSE(model->armedEyedropper()) << "hiding the dialog disarms";
  EXPECT_FALSE(armed);
  // OK stored zeros; removing them keeps later users of these defaults from starting with a clip
  // of 0.
  platform::UserDefaults::shared().remove(WexoLevelsAutoOptions::kBlackKey);
  platform::UserDefaults::shared().remove(WexoLevelsAutoOptions::kWhiteKey);
}

}  // namespace
}  // namespace brenlow
