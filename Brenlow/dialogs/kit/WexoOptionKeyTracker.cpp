/*
 * Reports the state of Alt through a callback while a dialog is shown. One object serves as two
 * event filters: the one on the dialog turns Show and Hide into start and stop, and the one on the
 * application, present only between those, reads key events.
 */
#include "Brenlow/dialogs/kit/WexoOptionKeyTracker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace brenlow {

WexoOptionKeyTracker::WexoOptionKeyTracker(QWidget* dialog, std::function<void(bool)> optionHeld)
    : QObject(dialog), dialog_(dialog), option_held_(std::move(optionHeld)) {
  dialog_->installEventFilter(this);
  // A dialog already on screen has had its Show event, so monitoring begins here.
  if (dialog_->isVisible()) start();
}

void WexoOptionKeyTracker::start() {
  // Comes before the monitoring check, so a repeated Show still gives a fresh reading without
  // installing the filter twice.
  if (option_held_) option_held_(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
  if (monitoring_) return;
  qApp->installEventFilter(this);
  monitoring_ = true;
}

void WexoOptionKeyTracker::stop() {
  if (!monitoring_) return;
  qApp->removeEventFilter(this);
  monitoring_ = false;
}

bool WexoOptionKeyTracker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == dialog_) {
    if (event->type() == QEvent::Show) start();
    if (event->type() == QEvent::Hide) stop();
    return false;
  }
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool held = key->modifiers().testFlag(Qt::AltModifier);
    // The modifiers of a press or release of Alt itself are those before it.
    if (key->key() == Qt::Key_Alt) held = event->type() == QEvent::KeyPress;
    if (option_held_) option_held_(held);
  }
  return false;
}

}  // namespace brenlow
