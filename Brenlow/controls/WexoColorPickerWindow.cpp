/*
 * Wraps a colour picker in a tool window, places it and reports its closing. The constructor only
 * builds; present() sizes the window, centres it over the parent window or the screen, and moves
 * it before showing it. closeEvent() hands over to onClose, which the opener sets.
 */
#include "Brenlow/controls/WexoColorPickerWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/controls/WexoColorPickerWidget.h"

namespace brenlow {

WexoColorPickerWindow::WexoColorPickerWindow(const QString& title, WexoColorValue initial,
                                             WexoPickerCallbacks callbacks, QWidget* parent)
    : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("wexo.colorpicker.window"));
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  picker_ = new WexoColorPickerWidget(title, false, initial, std::move(callbacks), this);
  layout->addWidget(picker_);
  resize(530, 420);
}

void WexoColorPickerWindow::present() {
  adjustSize();
  const QSize fitting = sizeHint();
  // A layout without a valid hint reports negative sizes; the size from adjustSize() then stays.
  if (fitting.width() > 0 && fitting.height() > 0) resize(fitting);
  QWidget* anchor = parentWidget() ? parentWidget()->window() : nullptr;
  QScreen* screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
  const QRect area = anchor && anchor->isVisible() ? anchor->frameGeometry()
                                                   : (screen ? screen->availableGeometry() : QRect());
  if (area.isValid()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(area.center());
    if (screen) {
      const QRect visible = screen->availableGeometry();
      // With a screen from 0 to 1439 and a width of 530, the left edge ends between 0 and 909. The
      // outer max makes the left and top edges win when the window is larger than the screen.
      frame.moveLeft(std::max(visible.left(), std::min(frame.left(), visible.right() - frame.width())));
      frame.moveTop(std::max(visible.top(), std::min(frame.top(), visible.bottom() - frame.height())));
    }
    move(frame.topLeft());
  }
  show();
  raise();
  activateWindow();
}

void WexoColorPickerWindow::closeEvent(QCloseEvent* event) {
  // Taken out first, so the handling runs once however often it closes.
  if (std::function<void()> closing = std::move(onClose)) {
    // A moved-from std::function has no specified content, so it is emptied before closing() runs
    // and possibly closes the window again.
    onClose = nullptr;
    closing();
  }
  QWidget::closeEvent(event);
}

}  // namespace brenlow
