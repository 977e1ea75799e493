// The path-effect dialogs on screen: fields in the user's locale that keep
// the full value, Return and Escape, the seed button, the Punk & Bloat
// slider that follows its field, and Free Distort's Reset.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/dialogs/vector/WexoPathEffectDialogWidgets.h"
#include "Brenlow/dialogs/vector/WexoSheetBox.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

using namespace std::chrono_literals;

// Drives the path-effect dialogs through their real windows, finding fields and buttons by object
// name. A test builds a model with callbacks that record what is sent, makes the widget for it and
// hands that to present(), which opens it in a new sheet box, waits for events to quiet down and
// returns the window. Text then reaches the model through editingFinished or through confirm(),
// and the test compares the fields, the model and the recorded values. TearDown closes what is
// still open.
class PathEffectDialogWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    ensure_qt_test_application();
    saved_locale_ = QLocale();
  }
  // The box is null if a test ended before present(). Closing comes first and the events run after
  // it, so deferred work of the close is finished before the next test. The default locale is
  // process-wide and has to be put back, or the German one would leak into later tests.
  void TearDown() override {
    if (box_) box_->closeDialog();
    run_events_for(20ms);
    QLocale::setDefault(saved_locale_);
  }

  WexoAuxDialogWindow* present(WexoPathEffectDialogWidget* view, const char* title) {
    box_ = std::make_shared<WexoSheetBox>();
    presentVectorDialog(box_, view, title);
    drain_events_until_quiet();
    return box_->dialog->window();
  }

  std::shared_ptr<WexoSheetBox> box_;
  QLocale saved_locale_;
};

TEST_F(PathEffectDialogWidgets, roughen_reads_the_locale_keeps_the_full_value_and_ends_by_return_or_escape) {
  // Set before the widget is made, so its fields are built with a comma as the decimal sign.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  struct Sent {
    double segLength, deviation;
    std::uint32_t seed;
  };
  std::vector<Sent> sent;
  int cancels = 0;
  auto model = std::make_shared<WexoRoughenDialog>([&] { ++cancels; },
                                                   [&](double s, double d, std::uint32_t seed) {
                                                     sent.push_back({s, d, seed});
                                                   },
                                                   utilities::WexoSetupUnits::millimeters);
  WexoPathEffectDialogWidget* view = makeRoughenDialogWidget(model);
  WexoAuxDialogWindow* window = present(view, "Roughen");
  auto* detail = window->findChild<QLineEdit*>("wexo.roughen.detail");
  auto* seed = window->findChild<QLineEdit*>("wexo.roughen.seed");
  ASSERT_TRUE(detail && seed);
  EXPECT_EQ(detail->text(), "10");
  EXPECT_EQ(view->firstField(), detail);
  // With NoFocus, a click on either button does not take the keyboard focus out of the field being
  // edited.
  for (const char* button : {"wexo.vector.ok", "wexo.vector.cancel"})
    EXPECT_EQ(window->findChild<QPushButton*>(button)->focusPolicy(), Qt::NoFocus) << button;
  // The unit's abbreviation stands beside Detail and Size, as it is.
  int units = 0;
  for (QLabel* label : window->findChildren<QLabel*>()) units += label->text() == "mm";
  EXPECT_EQ(units, 2);

  detail->setText("1,23456");
  // setText() does not emit editingFinished, so the test emits it to stand for leaving the field.
  emit detail->editingFinished();
  EXPECT_EQ(detail->text(), "1,235") << "three fraction digits shown";
  EXPECT_DOUBLE_EQ(model->detail, 1.23456);
  detail->setText("abc");
  emit detail->editingFinished();
  EXPECT_DOUBLE_EQ(model->detail, 1.23456) << "unreadable text keeps the value";
  EXPECT_EQ(detail->text(), "1,235");

  window->findChild<QPushButton*>("wexo.roughen.randomize")->click();
  const double drawn = model->seed;
  EXPECT_GE(drawn, 1);
  // The field shows the seed as a whole number, so the model's double is converted before the
  // texts are compared.
  EXPECT_EQ(seed->text().toStdString(), std::to_string(static_cast<long long>(drawn)));

  window->confirm();
  run_events_for(20ms);
  ASSERT_EQ(sent.size(), 1u);
  // Millimetres become points by 72 / 25.4, so 1.23456 mm is sent as about 3.4995. The rounded
  // text 1,235 would give about 3.5008, which shows that the full value is kept behind the
  // display.
  EXPECT_DOUBLE_EQ(sent[0].segLength, 1.23456 * 72 / 25.4);
  EXPECT_EQ(sent[0].seed, static_cast<std::uint32_t>(drawn));
  EXPECT_TRUE(window->isVisible()) << "OK leaves closing to the command";

  window->findChild<QPushButton*>("wexo.vector.cancel")->click();
  // Counted before cancel_operation() runs, so the click alone accounts for this one call.
  EXPECT_EQ(cancels, 1);
  // Escape ends the window without OK.
  window->cancel_operation();
  run_events_for(20ms);
  EXPECT_FALSE(box_->dialog);
  // Still the one entry from confirm(): leaving by Escape sends nothing.
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(PathEffectDialogWidgets, roughen_shows_its_refusal_and_stays_open) {
  bool sent = false;
  auto model = std::make_shared<WexoRoughenDialog>([] {}, [&](double, double, std::uint32_t) { sent = true; },
                                                   utilities::WexoSetupUnits::points);
  WexoAuxDialogWindow* window = present(makeRoughenDialogWidget(model), "Roughen");
  auto* size = window->findChild<QLineEdit*>("wexo.roughen.size");
  auto* refusal = window->findChild<QLabel*>("wexo.effect.refusal");
  ASSERT_TRUE(size && refusal);
  EXPECT_TRUE(refusal->isHidden());
  size->setText("0.001");  // typed, committed by OK
  window->confirm();
  run_events_for(20ms);
  // A size of 0.001 is under the 0.01 pt minimum, so confirm() shows the refusal instead of
  // calling the callback.
  EXPECT_FALSE(sent);
  EXPECT_FALSE(refusal->isHidden());
  EXPECT_EQ(refusal->text(), "Roughen: Detail and Size must each be at least 0.01 pt.");
  size->setText("2");
  window->confirm();
  // No events run between confirm() and this check, so the callback has to be called within
  // confirm() itself. The same call hides the earlier refusal.
  EXPECT_TRUE(sent);
  EXPECT_TRUE(refusal->isHidden());
}

TEST_F(PathEffectDialogWidgets, punk_bloat_slider_and_field_follow_each_other) {
  std::optional<double> sent;
  auto model = std::make_shared<WexoOneValueEffectDialog>(
      WexoOneValueEffectDialog::kPunkBloat, [] {}, [&](double v) { sent = v; });
  WexoAuxDialogWindow* window = present(makePunkBloatDialogWidget(model), "Punk & Bloat");
  auto* slider = window->findChild<QSlider*>("wexo.punkbloat.slider");
  auto* amount = window->findChild<QLineEdit*>("wexo.punkbloat.amount");
  ASSERT_TRUE(slider && amount);
  EXPECT_EQ(slider->value(), 0);
  // The slider counts in tenths of the field's value: -1255 stands for -125.5.
  slider->setValue(-1255);
  // This test sets no locale, so the expected text takes its decimal sign from whichever one is in
  // force.
  EXPECT_EQ(amount->text().toStdString(), QString("-125.5").replace('.', QLocale().decimalPoint()).toStdString());
  amount->setText("500");
  emit amount->editingFinished();
  EXPECT_EQ(slider->value(), slider->maximum()) << "the slider stays in its range";
  EXPECT_EQ(amount->text(), "500") << "the field keeps what was typed until OK";
  window->confirm();
  // OK limits the typed 500 to 200 before sending. An empty optional does not equal 200, so this
  // also fails if the callback never ran.
  EXPECT_EQ(sent, 200);
}

TEST_F(PathEffectDialogWidgets, free_distort_reset_clears_every_offset_and_keeps_the_dialog) {
  std::vector<std::vector<double>> sent;
  int cancels = 0;
  auto model = std::make_shared<WexoFreeDistortDialog>([&] { ++cancels; },
                                                       [&](std::vector<double> o) { sent.push_back(std::move(o)); });
  WexoAuxDialogWindow* window = present(makeFreeDistortDialogWidget(model), "Free Distort");
  auto* trx = window->findChild<QLineEdit*>("wexo.freedistort.trx");
  auto* bly = window->findChild<QLineEdit*>("wexo.freedistort.bly");
  ASSERT_TRUE(trx && bly);
  EXPECT_EQ(trx->width(), 64);
  trx->setText("50");
  emit trx->editingFinished();
  bly->setText("-300");
  emit bly->editingFinished();
  window->findChild<QPushButton*>("wexo.vector.extra")->click();
  EXPECT_EQ(trx->text(), "0");
  EXPECT_EQ(bly->text(), "0");
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(cancels, 0);
  // No editingFinished this time: confirm() must commit the pending text by itself.
  trx->setText("50");
  window->confirm();
  ASSERT_EQ(sent.size(), 1u);
  // The third number is the top right x offset, sent as a fraction: 50 becomes 0.5. The last ones
  // are 0 because Reset also cleared the -300 in the model, not just in the field.
  EXPECT_EQ(sent[0], (std::vector<double>{0, 0, 0.5, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace brenlow
