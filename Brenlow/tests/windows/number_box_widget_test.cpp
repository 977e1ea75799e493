// The numeric field on screen: keys and focus reach its model, and it shows
// the model's text, unit and stepper.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "Brenlow/controls/WexoNumberBoxWidget.h"
#include "Brenlow/controls/WexoNumericFieldEditing+Monitors.h"
#include "Brenlow/tests/controls_sandbox.h"

namespace brenlow {

namespace {

// A window with a number box and a plain field to move the focus to. The box reads and writes
// value through closures over this, and window is declared after value and commits, so the widgets
// are destroyed before the data they refer to.
struct Form : ControlsSandbox {
  double value = 10;
  std::vector<double> commits;
  QWidget window;
  WexoNumberBoxWidget* box = nullptr;
  QLineEdit* other = nullptr;

  explicit Form(WexoNumberBox::Config config = {}) {
    WexoNumericFieldEditing::installMonitors();
    // The caller's value and onCommit are replaced here; the rest of its config is kept.
    config.value = {[this] { return value; }, [this](double v) { value = v; }};
    config.onCommit = [this](double v) { commits.push_back(v); };
    auto* column = new QVBoxLayout(&window);
    box = new WexoNumberBoxWidget(config, pref, &window);
    other = new QLineEdit(&window);
    column->addWidget(box);
    column->addWidget(other);
    window.show();
    window.activateWindow();
    // Focus moves between fields take effect in an active window, so the tests have to wait for
    // it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    // Activation focuses the first field, whose focus loss commits its value
    // once; start from the other one.
    other->setFocus(Qt::OtherFocusReason);
    commits.clear();
  }
  QLineEdit* field() const { return box->textField(); }
  // Selects the old text itself, so the typed text replaces it and no deferred select-all has to
  // be awaited.
  void type(const char* text) {
    field()->setFocus(Qt::OtherFocusReason);
    field()->selectAll();
    QTest::keyClicks(field(), text);
  }
};

TEST(NumberBoxWidget, return_commits_the_typed_expression_once) {
  Form form;
  form.type("12*3");
  QTest::keyClick(form.field(), Qt::Key_Return);
  // Gives a second commit, from the focus loss that follows Return, the chance to show up in the
  // list.
  run_events_for(std::chrono::milliseconds(10));
  EXPECT_EQ(form.commits, std::vector<double>{36});
  EXPECT_FALSE(form.field()->hasFocus());
  EXPECT_EQ(form.field()->text(), "36");
}

TEST(NumberBoxWidget, escape_reverts_and_tab_commits) {
  Form form;
  form.type("99");
  QTest::keyClick(form.field(), Qt::Key_Escape);
  EXPECT_EQ(form.field()->text(), "10");
  EXPECT_TRUE(form.commits.empty());
  form.type("4,5");
  // No events run between this and the check, so the focus change has to commit at once. The comma
  // in "4,5" is read as a decimal point.
  form.other->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(form.commits, std::vector<double>{4.5});
  EXPECT_EQ(form.field()->text(), "4.5");
}

TEST(NumberBoxWidget, arrow_keys_and_stepper_buttons_step_the_value) {
  WexoNumberBox::Config config;
  config.showsStepper = true;
  config.unit = "%";
  Form form(config);
  form.field()->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(form.field(), Qt::Key_Up);
  QTest::keyClick(form.field(), Qt::Key_Up, Qt::ShiftModifier);
  QTest::keyClick(form.field(), Qt::Key_Down, Qt::AltModifier);
  // Up adds 1, Shift+Up adds 10 and Alt+Down takes away 0.1: 10, 11, 21, 20.9.
  EXPECT_DOUBLE_EQ(form.value, 20.9);
  EXPECT_EQ(form.field()->text(), "20.9");
  auto buttons = form.box->findChildren<QToolButton*>();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_TRUE(buttons[0]->isVisible());
  EXPECT_EQ(buttons[0]->toolTip(), "Increase");
  QTest::mouseClick(buttons[0], Qt::LeftButton, Qt::NoModifier);
  EXPECT_DOUBLE_EQ(form.value, 21.9);
  // Three keys and one click: each step commits for itself.
  EXPECT_EQ(form.commits.size(), 4u);
  auto labels = form.box->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "%");
}

TEST(NumberBoxWidget, lengths_show_the_document_unit_and_take_suffixes) {
  WexoNumberBox::Config config;
  config.isLength = true;
  config.axID = "wexo.xywh.x";
  Form form(config);
  form.set_units("mm");
  form.value = 72;
  // value was changed behind the box's back, so the model has to be told to read it again. It is
  // kept in points: 72 of them are one inch, 25.4 mm.
  form.box->model().refresh();
  EXPECT_EQ(form.field()->text(), "25.4");
  EXPECT_EQ(form.box->findChildren<QLabel*>()[0]->text(), "mm");
  form.type("+1cm");
  QTest::keyClick(form.field(), Qt::Key_Return);
  // A leading plus adds to the current value even though the typed text replaced the old one. 1 cm
  // is 72 / 2.54 ≈ 28.35 points.
  EXPECT_NEAR(form.value, 72 + 28.346456692913385, 1e-9);
  EXPECT_EQ(form.box->objectName(), "wexo.xywh.x");
  EXPECT_EQ(form.box->accessibleName(), "wexo.xywh.x");
}

TEST(NumberBoxWidget, it_paints_a_rounded_box_in_the_base_colour) {
  Form form;
  QImage picture = form.box->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  // Three pixels in from the right edge at half height lies inside the box; the corner pixel below
  // lies outside its rounding and must show another colour.
  const QColor inside = picture.pixelColor(picture.width() - 3, picture.height() / 2);
  EXPECT_EQ(inside, form.box->palette().color(QPalette::Base));
  const QColor corner = picture.pixelColor(0, 0);
  EXPECT_NE(corner, form.box->palette().color(QPalette::Base));
}

}  // namespace

}  // namespace brenlow
