// The White Balance dialog's widgets: the wheel's drag and double click,
// the Hue and Saturation rows moving the same puck, the scope drawn from
// the sampled composite, and OK handing the values.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include <memory>
#include <optional>

#include "Brenlow/dialogs/adjust/WexoWhiteBalanceDialogWidget.h"
#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/models/dialogs/WexoWhiteBalanceDialog.h"
#include "Brenlow/tests/qt_test_app.h"

namespace brenlow {
namespace {

// Drives one dialog widget through synthetic mouse events, slider changes and button clicks,
// checking along the way that the model, the wheel and the two rows agree. The helper sends its
// event straight to the widget, so it has been handled when the call returns. The test is one
// running sequence: later steps start from the puck position earlier ones left, so reordering them
// changes the expected numbers.
void mouse(QWidget* w, QEvent::Type type, QPointF at) {
  QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}

TEST(WhiteBalanceDialogWidget, WheelAndRowsMoveOnePuckAndOKHandsIt) {
  ensure_qt_test_application();
  int previews = 0;
  std::optional<WexoWhiteBalanceValues> applied;
  WexoWhiteBalanceDialog::Closures closures;
  closures.sampleComposite = [] {
    WexoWhiteBalanceDialog::Composite c;
    c.width = 8;
    c.height = 8;
    for (int i = 0; i < 64; ++i) c.rgba.insert(c.rgba.end(), {200, 120, 60, 255});
    return std::optional<WexoWhiteBalanceDialog::Composite>(c);
  };
  closures.onPreview = [&](const WexoWhiteBalanceValues&) { ++previews; };
  closures.onApply = [&](const WexoWhiteBalanceValues& v) { applied = v; };
  bool cancelled = false;
  closures.onCancel = [&] { cancelled = true; };
  auto model = std::make_shared<WexoWhiteBalanceDialog>(WexoWhiteBalanceValues{}, closures);
  WexoWhiteBalanceDialogWidget widget(model);
  EXPECT_TRUE(widget.wheel()->hasScope());

  WexoWhiteBalanceWheelView* wheel = widget.wheel();
  mouse(wheel, QEvent::MouseButtonPress, {175, 175});
  mouse(wheel, QEvent::MouseMove, {175, 95});  // half the radius upwards
  mouse(wheel, QEvent::MouseButtonRelease, {175, 95});
  // The drag ends 80 pixels above the centre, half the radius, so the puck is at (0, 0.5). The
  // strength row shows that length times 100, and straight up is hue 0.
  EXPECT_EQ(model->values().globalY, 0.5);
  EXPECT_EQ(widget.strengthSlider()->value(), 50);
  EXPECT_EQ(widget.hueSlider()->value(), 0);
  // Hue turns the puck counter-clockwise at unchanged strength: a quarter turn takes (0, 0.5) to
  // (-0.5, 0).
  widget.hueSlider()->setValue(90);
  EXPECT_EQ(model->values().globalX, -0.5);
  EXPECT_EQ(wheel->puckX(), -0.5);
  EXPECT_GE(previews, 2);
  mouse(wheel, QEvent::MouseButtonDblClick, {175, 175});
  EXPECT_EQ(model->values().globalX, 0);
  // The double click left the puck at the centre, where a position has no angle. Strength 30 still
  // moves it along hue 90, to (-0.3, 0), so the hue must be kept apart from the coordinates.
  widget.strengthSlider()->setValue(30);
  widget.findChild<QPushButton*>("wexo.whitebalance.ok")->click();
  ASSERT_TRUE(applied.has_value());
  EXPECT_EQ(applied->globalX, -0.3) << "the remembered hue";

  // Alt held: the second button reads Reset and brings the puck and rows
  // back to the opening values without closing.
  model->setPuck(0.2, 0.4);
  QPushButton* second = widget.footer()->secondButton();
  EXPECT_EQ(second->text(), "Cancel");
  widget.show();
  QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QCoreApplication::sendEvent(wheel, &alt);
  EXPECT_EQ(second->text(), "Reset");
  second->click();
  EXPECT_EQ(model->values().globalX, 0);
  EXPECT_EQ(wheel->puckX(), 0);
  EXPECT_EQ(widget.strengthSlider()->value(), 0);
  EXPECT_FALSE(cancelled);
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QCoreApplication::sendEvent(wheel, &up);
  EXPECT_EQ(second->text(), "Cancel");
  // The same button reset the values while Alt was held; with Alt released it cancels.
  second->click();
  EXPECT_TRUE(cancelled);
}

}  // namespace
}  // namespace brenlow
