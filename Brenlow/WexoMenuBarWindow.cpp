/*
 * Shows a greyed hint in the middle of a small window and, once a close has been accepted, calls
 * the on_close hook if one is set.
 */
#include "Brenlow/WexoMenuBarWindow.h"

#include <QCloseEvent>
#include <QLabel>

namespace brenlow {

WexoMenuBarWindow::WexoMenuBarWindow() {
  setWindowTitle("Korvi");
  auto* hint = new QLabel("Open an image with File ▸ Open…, or make one with File ▸ New…", this);
  hint->setAlignment(Qt::AlignCenter);
  hint->setEnabled(false);
  setCentralWidget(hint);
  resize(480, 280);
}

void WexoMenuBarWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (on_close) on_close();
}

}  // namespace brenlow
