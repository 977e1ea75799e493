// The Effect Corners dialog on screen (offscreen): eight fields in corner
// order that type into the model, and OK refusing what is not a number.
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "Brenlow/dialogs/image/WexoEffectCornersDialogWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {

namespace {

// Edits a corner field of the widget, presses OK and checks what reaches the model and onApply.
// The start rectangle is x 10, y 20, 100 wide and 50 high, so the second corner's x is 10 + 100 =
// 110 and the third's y is 20 + 50 = 70. A refused OK leaves applied empty, and the same widget
// then accepts the corrected value.
TEST(EffectCornersWidget, fields_follow_the_corners_and_ok_refuses_what_is_not_a_number) {
  ensure_qt_test_application();
  std::vector<std::vector<double>> applied;
  WexoEffectCornersDialog::Callbacks callbacks;
  callbacks.onApply = [&](const WexoEffectCornersValues& v) { applied.push_back(v.corners); };
  auto model = WexoEffectCornersDialog::create("Distort", {10, 20, 100, 50}, callbacks);
  WexoEffectCornersDialogWidget widget(model);
  std::vector<QLineEdit*> xs, ys;
  for (QLineEdit* edit : widget.findChildren<QLineEdit*>()) {
    if (edit->accessibleName() == "x") xs.push_back(edit);
    if (edit->accessibleName() == "y") ys.push_back(edit);
  }
  ASSERT_EQ(xs.size(), 4u);
  ASSERT_EQ(ys.size(), 4u);
  EXPECT_EQ(xs[1]->text(), "110");
  EXPECT_EQ(ys[2]->text(), "70");
  ys[3]->setText("x");
  // QLineEdit emits textEdited for a user's typing but not for setText, so the signal is sent by
  // hand.
  emit ys[3]->textEdited("x");
  widget.footer()->okButton()->click();
  EXPECT_TRUE(applied.empty());
  EXPECT_EQ(model->validationMessage(), std::string(WexoEffectCornersDialog::kNotNumbers));
  ys[3]->setText("75");
  emit ys[3]->textEdited("75");
  widget.footer()->okButton()->click();
  ASSERT_EQ(applied.size(), 1u);
  // The values go out as y, x pairs, clockwise from the top left. Just the last corner's y differs
  // from the start, 75 instead of 70.
  EXPECT_EQ(applied[0], (std::vector<double>{20, 10, 20, 110, 70, 110, 75, 10}));
}

}  // namespace

}  // namespace brenlow
