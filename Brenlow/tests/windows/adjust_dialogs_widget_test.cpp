// The adjustment dialogs on screen: the Curves dialog's grid, fields and
// buttons bound to its model (a typed Input moves the knot in one undo step,
// Alt turns Cancel into Reset), and the Brightness/Contrast and
// Hue/Saturation sliders reaching their models' previews. With
// KORVI_ADJUST_SHOTS set to a folder the dialogs are written there as PNG.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Brenlow/dialogs/adjust/WexoAdjustDialogWidgets.h"
#include "Brenlow/dialogs/kit/WexoClassicColumnButton.h"
#include "Brenlow/dialogs/kit/WexoClassicNumberFieldWidget.h"
#include "Brenlow/dialogs/kit/WexoStdField.h"
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"
#include "Brenlow/dialogs/kit/WexoStdSliderRow.h"
#include "Brenlow/dialogs/kit/WexoStdNumberFieldWidget.h"
#include "Brenlow/models/window-controller/WexoAdjustCommands.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

// Puts each adjustment dialog's widget on a model whose closures record what reaches them, then
// compares input on one side with state on the other. Typing is imitated in two steps: setText()
// fills the field, and the signal is then emitted by hand, because Qt does not send textEdited or
// editingFinished for a text set from code. Changes made straight on the model need
// widget.refresh() before the widget is read. The helper here saves a picture of a widget, and
// does nothing when the environment variable is not set.
void shoot(QWidget& widget, const char* name) {
  const char* folder = std::getenv("KORVI_ADJUST_SHOTS");
  if (!folder) return;
  widget.grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
}

TEST(AdjustDialogWidgets, curves_fields_commit_on_return_and_alt_reads_reset) {
  ensure_qt_test_application();
  WexoCurvesConfiguration config = *WexoAdjustCommands::curvesConfiguration(3, 3);
  // Four histograms of 256 counts, all zero at first; the next line gives the first one an uneven
  // but repeatable shape, for example v = 6 gives 222 % 200 = 22.
  config.histograms.bands.assign(4, std::vector<std::uint32_t>(256, 0));
  for (int v = 0; v < 256; ++v) config.histograms.bands[0][static_cast<std::size_t>(v)] = static_cast<std::uint32_t>((v * 37) % 200);
  std::vector<WexoCurvesValues> previews;
  auto model = std::make_shared<WexoCurvesDialog>(
      config, WexoCurvesDialog::Closures{[&](const WexoCurvesValues& v) { previews.push_back(v); }, nullptr, nullptr,
                                         nullptr});
  WexoCurvesDialogWidget widget(model);
  widget.show();
  EXPECT_FALSE(widget.inputField()->isEnabled()) << "no knot, no field";
  // Undo steps are opened by the caller: this one covers the new knot, so that the later undo can
  // be told apart from it.
  model->pushUndo();
  model->addKnot(100, 140);
  widget.refresh();
  ASSERT_TRUE(widget.inputField()->isEnabled());
  EXPECT_EQ(widget.inputField()->text().toStdString(), "100");
  widget.inputField()->setFocus();
  widget.inputField()->setText("150");
  // Stands for Return or leaving the field; until then the 150 is only text.
  emit widget.inputField()->editingFinished();
  // Only the input half of the knot changes; the output of 140 stays.
  EXPECT_EQ(model->currentKnots()[1], (WexoCurvePoint{150, 140}));
  ASSERT_FALSE(previews.empty());
  EXPECT_EQ(previews.back().bands[0], model->currentKnots());
  widget.refresh();
  shoot(widget, "curves");
  // One undo brings the knot back to 100 and does not remove it, so the typed number had opened a
  // step of its own on top of the one pushed before addKnot().
  model->undo();
  EXPECT_EQ(model->currentKnots()[1], (WexoCurvePoint{100, 140})) << "the typed number was one step";
  model->setOptionHeld(true);
  widget.refresh();
  const auto buttons = widget.findChildren<WexoClassicColumnButton*>();
  // The button is found by its text among all column buttons, so the check does not depend on
  // their order.
  EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](auto* b) { return b->text() == "Reset"; }));
}

// Closed while its Input field is being typed in: the field ends its
// editing before the widget goes, so the typed number reaches the knot.
TEST(AdjustDialogWidgets, curves_field_being_typed_in_ends_before_the_dialog_is_destroyed) {
  ensure_qt_test_application();
  WexoCurvesConfiguration config = *WexoAdjustCommands::curvesConfiguration(3, 3);
  config.histograms.bands.assign(4, std::vector<std::uint32_t>(256, 0));
  // The test holds the model itself and no closure is set, so the knot can still be read after the
  // widget is destroyed.
  auto model = std::make_shared<WexoCurvesDialog>(config, WexoCurvesDialog::Closures{});
  {
    WexoCurvesDialogWidget widget(model);
    widget.show();
    // A field can only take the focus in an active window, so the activation is requested and its
    // events are run before setFocus().
    widget.activateWindow();
    QCoreApplication::processEvents();
    model->pushUndo();
    model->addKnot(100, 140);
    widget.refresh();
    widget.inputField()->setFocus();
    widget.inputField()->setText("150");
    // Only textEdited is sent, never editingFinished, so the commit has to come from the end of
    // this block, where the widget is destroyed.
    emit widget.inputField()->textEdited("150");
  }
  EXPECT_EQ(model->currentKnots()[1], (WexoCurvePoint{150, 140}));
}

TEST(AdjustDialogWidgets, sliders_reach_the_previews) {
  ensure_qt_test_application();
  std::vector<std::int64_t> brightness;
  auto bc = std::make_shared<WexoBrightnessContrastDialog>(
      WexoBrightnessContrastConfiguration{},
      WexoBrightnessContrastDialog::Closures{[&](const WexoBrightnessContrastValues& v) { brightness.push_back(v.brightness); },
                                             nullptr, nullptr, nullptr});
  // The model is handed over as a shared pointer, and the closure writes to a vector declared
  // before both, so the vector outlives them.
  WexoBrightnessContrastDialogWidget bcWidget(bc);
  bcWidget.show();
  bcWidget.brightnessRow()->field()->setText("25");
  // textEdited alone is enough here: the preview follows each edit, without waiting for Return.
  Q_EMIT bcWidget.brightnessRow()->field()->textEdited("25");
  ASSERT_FALSE(brightness.empty());
  EXPECT_EQ(brightness.back(), 25);
  shoot(bcWidget, "brightness-contrast");

  std::vector<WexoHueSaturationValues> seen;
  auto hs = std::make_shared<WexoHueSaturationDialog>(
      WexoHueSaturationConfiguration{},
      WexoHueSaturationDialog::Closures{[&](const WexoHueSaturationValues& v) { seen.push_back(v); }, nullptr, nullptr,
                                        nullptr});
  WexoHueSaturationDialogWidget hsWidget(hs);
  hsWidget.show();
  hsWidget.colorizeBox()->click();
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.back().colorize);
  // Nobody typed this value; ticking the box is the only thing done so far.
  EXPECT_EQ(seen.back().saturation, 100);
  hsWidget.row(0)->field()->setText("40");
  // Row 0 is the hue, and the new value arrives in the same set of values that colorize is part
  // of.
  Q_EMIT hsWidget.row(0)->field()->textEdited("40");
  EXPECT_EQ(seen.back().hue, 40);
  shoot(hsWidget, "hue-saturation");
}

TEST(AdjustDialogWidgets, posterize_field_and_slider_reach_the_preview_and_an_invalid_text_shows_why) {
  ensure_qt_test_application();
  std::vector<std::int64_t> previews;
  auto model = std::make_shared<WexoPosterizeDialog>(
      WexoPosterizeConfiguration{4, "Posterize"},
      WexoPosterizeDialog::Closures{[&](const WexoPosterizeValues& v) { previews.push_back(v.levels); }, nullptr,
                                    nullptr, nullptr});
  WexoPosterizeDialogWidget widget(model);
  widget.show();
  EXPECT_EQ(widget.levelsField()->text().toStdString(), "4");
  widget.levelsField()->setText("9");
  Q_EMIT widget.levelsField()->textEdited("9");
  ASSERT_FALSE(previews.empty());
  EXPECT_EQ(previews.back(), 9);
  EXPECT_EQ(model->levels(), 9);
  // 300 is above the upper limit of 255. The text stays in the field, but the model keeps the last
  // good number, 9.
  widget.levelsField()->setText("300");
  Q_EMIT widget.levelsField()->textEdited("300");
  EXPECT_EQ(model->levels(), 9) << "out of range: the slider stays";
  // OK checks the typed text and not the kept 9, so it ends in a message although levels() is
  // still valid.
  model->ok();
  EXPECT_EQ(model->validationMessage(), "Levels must be a whole number from 2 to 255.");
  shoot(widget, "posterize");
}

TEST(AdjustDialogWidgets, equalize_radio_rows_hold_one_choice_and_ok_hands_it_over) {
  ensure_qt_test_application();
  std::vector<bool> applied;
  int cancelled = 0;
  // This dialog has no preview closure: the first one receives the choice on OK, the second is
  // called on cancel.
  auto model = std::make_shared<WexoEqualizeDialog>(
      WexoEqualizeConfiguration{false, "Equalize"},
      WexoEqualizeDialog::Closures{[&](const WexoEqualizeValues& v) { applied.push_back(v.applyWholeImage); },
                                   [&] { ++cancelled; }});
  WexoEqualizeDialogWidget widget(model);
  widget.show();
  EXPECT_TRUE(widget.areaOnlyRow()->selected());
  EXPECT_FALSE(widget.wholeImageRow()->selected());
  // Clicking one row must also clear the other, since false in the configuration had started the
  // dialog on the area-only row.
  widget.wholeImageRow()->click();
  EXPECT_TRUE(widget.wholeImageRow()->selected());
  EXPECT_FALSE(widget.areaOnlyRow()->selected()) << "exactly one row is selected";
  shoot(widget, "equalize");
  model->ok();
  // Comparing the whole vector also shows that OK reported exactly once.
  EXPECT_EQ(applied, std::vector<bool>{true});
  EXPECT_EQ(cancelled, 0);
}

}  // namespace
}  // namespace brenlow
