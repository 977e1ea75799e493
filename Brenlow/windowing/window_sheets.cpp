/*
 * Ties a modal dialog to the visibility of its window. An event filter owned by the dialog shows
 * and hides it along with the window until the dialog reports that it finished. Without a separate
 * window to hold, the dialog is shown at once, modal to the whole application.
 */
#include "Brenlow/windowing/window_sheets.h"

#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace brenlow {

namespace {

void bring_up(QDialog* dialog) {
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

// Keeps the dialog on screen with its window. Lives as the dialog's child.
class SheetFollower : public QObject {
 public:
  SheetFollower(QDialog* dialog, QWidget* window) : QObject(dialog), dialog_(dialog), window_(window) {
    window->installEventFilter(this);
  }
  ~SheetFollower() override {
    if (window_) window_->removeEventFilter(this);
  }

  void show_when_possible() {
    if (dialog_ && window_ && window_->isVisible()) raise_now_and_after();
  }
  // The dialog was answered: its window's later showings leave it closed.
  void answered() { answered_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && dialog_ && !answered_) {
      if (event->type() == QEvent::Show) {
        raise_now_and_after();
      } else if (event->type() == QEvent::Hide) {
        // Hiding does not finish the dialog, so it is neither marked answered nor deleted and can
        // come back with its window.
        dialog_->hide();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  // Once now, and once after the turn in which the window itself is raised.
  void raise_now_and_after() {
    bring_up(dialog_);
    QPointer<QDialog> dialog = dialog_;
    QPointer<QWidget> window = window_;
    // The dialog as context cancels the call if it is deleted first. Visibility is checked again
    // because either widget may have been hidden in the meantime.
    QTimer::singleShot(0, dialog_, [dialog, window] {
      if (dialog && dialog->isVisible() && window && window->isVisible()) {
        dialog->raise();
        dialog->activateWindow();
      }
    });
  }

  QPointer<QDialog> dialog_;
  QPointer<QWidget> window_;
  bool answered_ = false;
};

}  // namespace

void present_sheet(QDialog* dialog, QWidget* over) {
  if (!dialog) return;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QWidget* window = over ? over->window() : nullptr;
  if (!window || window == dialog) {
    dialog->setWindowModality(Qt::ApplicationModal);
    bring_up(dialog);
    return;
  }
  // Passing the flags keeps the dialog a window of its own; setParent without them would embed it
  // in the parent.
  if (dialog->parentWidget() != window) dialog->setParent(window, dialog->windowFlags() | Qt::Dialog);
  // Modality has to be set before the dialog is shown, as a change on a visible window waits for
  // its next showing.
  dialog->setWindowModality(Qt::WindowModal);
  auto* follower = new SheetFollower(dialog, window);
  QObject::connect(dialog, &QDialog::finished, follower, [follower] { follower->answered(); });
  follower->show_when_possible();
}

}  // namespace brenlow
