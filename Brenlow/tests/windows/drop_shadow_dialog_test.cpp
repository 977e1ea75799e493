// The Drop Shadow dialog on screen: what a new dialog shows, sliders that
// store unrounded values, a typed value past a slider's end, a colour set
// elsewhere, and the keys and buttons that run its callbacks.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "Brenlow/dialogs/vector/WexoDropShadowDialogView.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

using Field = WexoDropShadowModel::Field;

// Sets up a Drop Shadow view over a model of its own, with four callbacks that just append a name
// to calls. The tests drive the view's widgets and read the model, or change the model and read
// the widgets. view is declared last because its initialiser reads model, and its callbacks
// capture this, so a Dialog has to stay where it was built.
struct Dialog {
  std::shared_ptr<WexoDropShadowModel> model = std::make_shared<WexoDropShadowModel>();
  std::vector<std::string> calls;
  WexoDropShadowDialogView view{model, [this] { calls.push_back("pick"); }, [this] { calls.push_back("cancel"); },
                                [this] { calls.push_back("remove"); }, [this] { calls.push_back("ok"); }};
};

TEST(DropShadowDialog, shows_the_model_and_sliders_store_unrounded_values) {
  ensure_qt_test_application();
  Dialog d;
  d.view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.view));
  const char* shown[] = {"3", "3", "3", "50"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(d.view.field(i)->text().toStdString(), shown[i]);
  EXPECT_EQ(d.view.hexLabel()->text().toStdString(), "#000000");
  EXPECT_EQ(d.view.slider(0)->focusPolicy(), Qt::NoFocus);

  d.view.slider(2)->setValue(d.view.slider(2)->maximum());
  EXPECT_EQ(d.model->value(Field::blur), 50);
  // The slider counts in hundredths: 1234 stores an opacity of 12.34, while the field shows it
  // rounded as 12.
  d.view.slider(3)->setValue(1234);
  EXPECT_DOUBLE_EQ(d.model->value(Field::opacity), 12.34);
  QTest::qWait(10);
  EXPECT_EQ(d.view.field(3)->text().toStdString(), "12");

  QLineEdit* blur = d.view.field(2);
  blur->setFocus();
  // With the old text selected, the typed 80 replaces it instead of joining it. 80 lies past the
  // slider's end of 50, so the model keeps 80 while the knob stays at its maximum.
  blur->selectAll();
  QTest::keyClicks(blur, "80");
  blur->clearFocus();
  QTest::qWait(10);
  EXPECT_EQ(d.model->value(Field::blur), 80);
  EXPECT_EQ(d.view.slider(2)->value(), d.view.slider(2)->maximum()) << "the knob rests at its end";

  d.model->setColorHex("#336699");
  QTest::qWait(10);
  EXPECT_EQ(d.view.hexLabel()->text().toStdString(), "#336699");
}

TEST(DropShadowDialog, keys_and_buttons_run_the_callbacks) {
  ensure_qt_test_application();
  Dialog d;
  d.view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d.view));
  QTest::keyClick(&d.view, Qt::Key_Escape);
  QTest::keyClick(&d.view, Qt::Key_Return);
  d.view.swatch()->click();
  d.view.removeButton()->click();
  d.view.cancelButton()->click();
  d.view.okButton()->click();
  // Comparing the whole list also catches a callback that runs twice or out of turn. Escape gave
  // the first cancel, Return the first ok.
  EXPECT_EQ(d.calls, (std::vector<std::string>{"cancel", "ok", "pick", "remove", "cancel", "ok"}));
}

}  // namespace
}  // namespace brenlow
