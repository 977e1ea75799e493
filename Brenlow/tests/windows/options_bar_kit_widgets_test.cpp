// The options bar control kit on screen, bound to the tool options.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

#include "Brenlow/controls/WexoGradientRampChipWidget.h"
#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoOptCheck.h"
#include "Brenlow/controls/WexoOptNumber.h"
#include "Brenlow/controls/WexoOptPopup.h"
#include "Brenlow/controls/WexoOptSliderWidget.h"
#include "Brenlow/controls/WexoSliderWidget.h"
#include "Brenlow/models/controls/options_bar_rows.h"
#include "Brenlow/models/palettes/active_document.h"
#include "Brenlow/models/tool-options/WexoToolOptionsModel.h"
#include "Brenlow/tests/controls_sandbox.h"

namespace brenlow {

namespace {

// Works the options bar's controls with clicks, keys and signals, and checks that each value
// reaches the tool options. A control holds a binding, a getter and a setter, through which it
// reads and writes the model; the model keeps its values in the sandbox's defaults, where some
// tests read them back by key. The bindings capture this struct by reference, so it is declared
// before the widgets and outlives them. The ramp chip is the exception: it is given its stops
// directly and judged by its pixels.
struct Options : ControlsSandbox {
  // The base class is constructed before this member, so the defaults passed here already exist.
  WexoToolOptionsModel opts{defaults, nullptr};
};

TEST(OptionsBarKitWidgets, a_check_box_toggles_its_flag_and_announces_it) {
  Options o;
  // The braces hold the getter first, then the setter. The flag is on in a fresh sandbox, so one
  // click must turn it off in the model and in the accessible description.
  WexoOptCheck check("Contiguous", {[&] { return o.opts.wandContiguous(); }, [&](bool v) { o.opts.set_wandContiguous(v); }},
                     "wexo.opt.wand.contiguous");
  EXPECT_TRUE(check.isChecked());
  EXPECT_EQ(check.accessibleDescription(), "on");
  check.click();
  EXPECT_FALSE(o.opts.wandContiguous());
  EXPECT_EQ(check.accessibleDescription(), "off");
  EXPECT_EQ(check.objectName(), "wexo.opt.wand.contiguous");
  EXPECT_EQ(check.accessibleName(), "Contiguous");
}

TEST(OptionsBarKitWidgets, a_number_row_and_a_pop_up_write_their_options) {
  Options o;
  QWidget window;
  // The window is the parent and deletes this control, as it does the pop-up below, so neither is
  // deleted by hand.
  auto* number = new WexoOptNumber("Tolerance:", {[&] { return o.opts.wandTolerance(); },
                                                  [&](double v) { o.opts.set_wandTolerance(v); }},
                                   "", 0, 255, 40, "wexo.opt.wand.tolerance", o.pref, &window);
  auto popup = std::make_shared<WexoOptPopup<WexoCropRatio>>(
      WexoBinding<WexoCropRatio>{[&] { return o.opts.cropRatio(); }, [&](WexoCropRatio r) { o.opts.set_cropRatio(r); }},
      std::vector<std::pair<WexoCropRatio, std::string>>{{WexoCropRatio::free, "Free"}, {WexoCropRatio::r16x9, "16:9"}});
  auto* menu = new WexoOptPopupWidget("", 90, "wexo.opt.crop.ratio", popup, &window);
  window.show();
  QLineEdit* field = number->box()->textField();
  field->setFocus(Qt::OtherFocusReason);
  // Selects the present text so that the typed keys replace it instead of adding to it.
  field->selectAll();
  QTest::keyClicks(field, "254.5");
  QTest::keyClick(field, Qt::Key_Return);
  // 254.5 is stored rounded, as 255, which is also the top of the row's range.
  EXPECT_EQ(o.defaults.get_double("bq.tool.wand.tolerance", 0), 255);
  EXPECT_EQ(number->box()->objectName(), "wexo.opt.wand.tolerance");
  EXPECT_EQ(menu->button()->count(), 2);
  EXPECT_EQ(menu->button()->width(), 90);
  // Emitted by hand because setCurrentIndex does not send activated, the signal for a user's
  // choice. Emitting it does not move the index either, so the index checked below has to be set
  // by the control itself in answer.
  emit menu->button()->activated(1);
  EXPECT_EQ(o.defaults.get_string("bq.tool.crop.ratio", ""), "16:9");
  EXPECT_EQ(menu->button()->currentIndex(), 1);
}

TEST(OptionsBarKitWidgets, a_pop_up_grows_past_its_row_width_to_show_its_longest_title) {
  Options o;
  // Takes the real gradient row, so the titles and width tested are those the bar works with and
  // not copies that could drift.
  const std::vector<WexoOptionsControl> row =
      options_row_controls(WexoOptionsBarRow::gradient, wexo_tool::tool_gradient, o.opts);
  const auto source = std::find_if(row.begin(), row.end(), [](const WexoOptionsControl& c) {
    return c.option == WexoToolOption::gradientSource;
  });
  // Must stop the test here, since source is dereferenced from now on.
  ASSERT_NE(source, row.end());
  auto popup = std::make_shared<WexoOptPopup<std::string>>(
      WexoBinding<std::string>{[&] { return o.opts.text(WexoToolOption::gradientSource); },
                               [&](std::string v) { o.opts.set_text(WexoToolOption::gradientSource, v); }},
      source->items);
  QWidget window;
  auto* menu = new WexoOptPopupWidget(source->label, source->width, source->axID, popup, &window);
  window.show();
  QComboBox* box = menu->button();
  ASSERT_EQ(box->count(), static_cast<int>(source->items.size()));
  // Every title is made current in turn, so the width is checked against each one, not just the
  // title shown first.
  for (int i = 0; i < box->count(); ++i) {
    box->setCurrentIndex(i);
    // The whole title fits beside the arrow: the box is no narrower than what it asks for.
    EXPECT_GE(box->width(), box->sizeHint().width()) << box->itemText(i).toStdString();
    EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->itemText(i))) << box->itemText(i).toStdString();
  }
  // The row's width acts as a minimum: the box may grow past it but not shrink below it.
  EXPECT_GE(box->width(), static_cast<int>(source->width));
}

TEST(OptionsBarKitWidgets, a_slider_row_keeps_the_option_until_the_release) {
  Options o;
  QWidget window;
  auto* row = new WexoOptSliderWidget("Opacity:", {[&] { return o.opts.brushOpacity(); },
                                                   [&](double v) { o.opts.set_brushOpacity(v); }},
                                      "%", 0, 100, "wexo.opt.brush.opacity", o.pref, &window);
  window.show();
  WexoSliderWidget* slider = row->slider();
  EXPECT_EQ(slider->width(), 110);
  EXPECT_EQ(slider->objectName(), "wexo.opt.brush.opacity.slider");
  // The positions fit a track of 100 pixels inset by 5 at each end of the 110, so one pixel is one
  // percent: x = 30 stands for 25 and x = 45 for 40.
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(5 + 25, 8));
  QTest::mouseMove(slider, QPoint(5 + 40, 8));
  // During the drag the number box already shows 40 while the option still holds 100; only the
  // release writes it, so a drag makes one change and not one for each move.
  EXPECT_EQ(o.opts.brushOpacity(), 100);
  EXPECT_EQ(row->box()->textField()->text(), "40");
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(5 + 40, 8));
  EXPECT_EQ(o.opts.brushOpacity(), 40);
  EXPECT_EQ(row->box()->textField()->text(), "40");
}

TEST(OptionsBarKitWidgets, the_ramp_chip_paints_its_stops_left_to_right) {
  ensure_qt_test_application();
  // Clears the application-wide document source, so a document set by an earlier test cannot
  // affect the chip.
  set_active_document_source(nullptr);
  WexoGradientRampChipWidget chip(WexoGradientSource::palette,
                                  R"([{"offset":0,"color":"#ff0000"},{"offset":1,"color":"#0000ff"}])");
  EXPECT_EQ(chip.size(), QSize(72, 16));
  EXPECT_EQ(chip.objectName(), "wexo.opt.gradient.preview");
  // grab renders the widget without showing it, so no window is needed.
  QImage picture = chip.grab().toImage();
  // The picture is in device pixels, so the inset of 4 is scaled by the pixel ratio. Sampling a
  // little way in keeps clear of the chip's edges while staying close to the end colours.
  const QColor left = picture.pixelColor(int(4 * picture.devicePixelRatio()), picture.height() / 2);
  const QColor right = picture.pixelColor(picture.width() - int(4 * picture.devicePixelRatio()), picture.height() / 2);
  EXPECT_GT(left.red(), 200);
  EXPECT_GT(right.blue(), 200);
  // Reusing the same chip checks that a change of source replaces the earlier red and blue stops:
  // the ends must now be dark on the left and light on the right.
  chip.reconfigure(WexoGradientSource::fgbg, "");
  picture = chip.grab().toImage();
  EXPECT_LT(picture.pixelColor(4, 8).lightness(), 40);
  EXPECT_GT(picture.pixelColor(picture.width() - 5, 8).lightness(), 215);
}

}  // namespace

}  // namespace brenlow
