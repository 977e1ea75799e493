// The colour picker on screen: typed fields, Return and focus changes
// commit through the model; presses in the field and on the slider pick; the
// new swatch, the field and the slider are drawn in the picked colours.
#include "Brenlow/controls/WexoColorPickerWidget.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

// Records the callbacks as text in one list, so a test can check their order as well as their
// values. The callbacks hold a pointer to this log: it must outlive the picker and stay where it
// is, which is why the tests declare it first.
struct PickerLog {
  std::vector<std::string> lines;
  WexoPickerCallbacks callbacks() {
    WexoPickerCallbacks c;
    c.onCancel = [this] { lines.push_back("cancel"); };
    c.onChange = [this](const std::string& hex) { lines.push_back("change " + hex); };
    c.onOK = [this](const std::string& hex) { lines.push_back("ok " + hex); };
    return c;
  }
};

QColor pixel(QWidget& widget, QPoint at) {
  const QImage image = widget.grab().toImage();
  // A grab is in device pixels while the tests speak in widget coordinates: at a ratio of 2, the
  // point (28, 15) reads image pixel (56, 30).
  return image.pixelColor((QPointF(at) * image.devicePixelRatio()).toPoint());
}

QPushButton* button(QWidget& w, const QString& text) {
  for (QPushButton* b : w.findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

TEST(ColorPickerWidget, typed_fields_commit_on_return_and_draw_the_new_colour) {
  ensure_qt_test_application();
  PickerLog log;
  WexoColorPickerWidget picker("Fill", false, {0, 0, 0}, log.callbacks());
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  QLineEdit* red = picker.fieldBox(WexoColorTabField::r);
  EXPECT_EQ(red->text(), "0");
  red->setFocus();
  // With the old "0" selected, the typed digits replace it instead of joining it.
  red->selectAll();
  QTest::keyClicks(red, "255");
  EXPECT_TRUE(log.lines.empty()) << "nothing commits while typing";
  QTest::keyClick(red, Qt::Key_Return);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0], "change #FF0000");
  EXPECT_EQ(picker.fieldBox(WexoColorTabField::hex)->text(), "FF0000");
  // One commit refreshes the other fields as well, not just the one typed into.
  EXPECT_EQ(picker.fieldBox(WexoColorTabField::m)->text(), "100");

  // Tab moves on in the picker's own order, wrapping from hex to H.
  QLineEdit* hex = picker.fieldBox(WexoColorTabField::hex);
  hex->setFocus();
  QTest::keyClick(hex, Qt::Key_Tab);
  EXPECT_EQ(picker.model().tabFocus(), WexoColorTabField::h);

  // The new swatch (top) is red, the current one (bottom) black.
  const QList<QWidget*> children = picker.findChildren<QWidget*>();
  QWidget* swatches = nullptr;
  for (QWidget* w : children)
    if (w->toolTip() == "new (top) / current (bottom)") swatches = w;
  ASSERT_NE(swatches, nullptr);
  EXPECT_EQ(pixel(*swatches, {28, 15}), QColor(255, 0, 0));
  EXPECT_EQ(pixel(*swatches, {28, 45}), QColor(0, 0, 0));
}

TEST(ColorPickerWidget, field_and_slider_presses_pick_and_ok_flushes_typed_text) {
  ensure_qt_test_application();
  PickerLog log;
  // The grey start has no saturation, so the saturation checked below can come only from the click
  // in the field.
  WexoColorPickerWidget picker("Fill", true, {0.5, 0.5, 0.5}, log.callbacks());
  picker.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
  // The hue field: top right is full saturation and brightness of hue 0.
  QWidget* field = nullptr;
  QWidget* slider = nullptr;
  for (QWidget* w : picker.findChildren<QWidget*>()) {
    // The two areas are recognised by their exact sizes, so a change to either size in the picker
    // has to be made here too.
    if (w->size() == QSize(256, 256)) field = w;
    if (w->size() == QSize(20, 256)) slider = w;
  }
  ASSERT_TRUE(field && slider);
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(10, 85));  // about hue 120
  QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(255, 0));
  ASSERT_EQ(log.lines.size(), 2u);
  // Row 85 of 256 gives 85 / 256 * 360 = 119.53 degrees. The saturation tolerance of 0.005 accepts
  // column 255 whether it is divided by 255 (1.0) or by 256 (0.996).
  EXPECT_NEAR(picker.model().hue(), 85.0 / 256 * 360, 1e-6);
  EXPECT_NEAR(picker.model().saturation(), 1.0, 0.005);
  const QColor drawn = pixel(*field, {250, 5});
  // Near the top right corner, brightness is about 251 / 256, so green is near 250 and red close
  // to 0.
  EXPECT_LT(drawn.red(), 120);
  EXPECT_GT(drawn.green(), 240);

  QLineEdit* blue = picker.fieldBox(WexoColorTabField::bBlue);
  blue->setFocus();
  blue->selectAll();
  QTest::keyClicks(blue, "200");
  // A click made by code moves no focus, so the typed blue has to be committed by OK itself.
  button(picker, "OK")->click();
  ASSERT_GE(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[log.lines.size() - 2].substr(0, 7), "change ") << "the typed blue commits first";
  EXPECT_EQ(log.lines.back(), "ok " + picker.model().currentHex());
  // In "#RRGGBB" the blue digits start at index 5, and 200 is C8 in hex (12 * 16 + 8).
  EXPECT_EQ(picker.model().currentHex().substr(5, 2), "C8");

  // Emptied before the typing, so a commit caused by the keys would also show up beside the
  // cancel.
  log.lines.clear();
  QLineEdit* green = picker.fieldBox(WexoColorTabField::g);
  green->setFocus();
  green->selectAll();
  QTest::keyClicks(green, "3");
  const std::string before = picker.model().currentHex();
  button(picker, "Cancel")->click();
  EXPECT_EQ(log.lines, std::vector<std::string>{"cancel"}) << "a Cancel commits no half-typed field";
  EXPECT_EQ(picker.model().currentHex(), before);
}

}  // namespace
}  // namespace brenlow
