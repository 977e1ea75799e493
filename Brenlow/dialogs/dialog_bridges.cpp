/*
 * Lets a dialog's content configure a window it may not have been placed in yet. Each call with
 * non-null content creates an event filter that is a child of the content, so it is deleted along
 * with it. At every show the filter looks up the content's current window and passes it to the
 * stored callback. Repeated calls add filters and replace none.
 */
#include "Brenlow/dialogs/dialog_bridges.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/dialogs/WexoVibrantDialogHost.h"
#include "Brenlow/windowing/panel_backdrop.h"

namespace brenlow {

namespace {

// Runs `apply` whenever the content is shown, so it reaches the window the
// content was put in.
class OnShow : public QObject {
 public:
  OnShow(QWidget* content, std::function<void(QWidget*)> apply) : QObject(content), apply_(std::move(apply)) {
    content->installEventFilter(this);
    // Content already on screen gets no Show event until it is hidden and shown again, so apply
    // now.
    if (content->isVisible()) apply_(content->window());
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) apply_(static_cast<QWidget*>(watched)->window());
    return false;
  }

 private:
  std::function<void(QWidget*)> apply_;
};

bool on_vibrant_backdrop(QWidget* window) {
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (dynamic_cast<WexoVibrantDialogHost*>(child)) return true;
  }
  return false;
}

}  // namespace

void onDialogConfirm(QWidget* content, std::function<void()> action) {
  if (!content) return;
  new OnShow(content, [action](QWidget* window) {
    if (auto* dialog = dynamic_cast<WexoAuxDialogWindow*>(window)) dialog->set_on_confirm(action);
  });
}

void setDialogWindowSurface(QWidget* content, QColor color, bool dark) {
  if (!content) return;
  new OnShow(content, [color, dark](QWidget* window) {
    if (dark || on_vibrant_backdrop(window)) force_dark_appearance(window);
    if (on_vibrant_backdrop(window)) return;
    QPalette palette = window->palette();
    // Skips setPalette() when the colour already matches, since this runs again at every show.
    if (palette.color(QPalette::Window) != color) {
      palette.setColor(QPalette::Window, color);
      window->setPalette(palette);
    }
    window->setAutoFillBackground(true);
  });
}

}  // namespace brenlow
