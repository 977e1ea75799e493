/*
 * Turns a left press and a release inside the overlay into one call of onClick, with tracking_
 * linking the two. An event filter on the button keeps the overlay's size and tool tip matched to
 * it.
 */
#include "Brenlow/palettes/gradient/WexoGradientKindFirstMouseView.h"

#include <QEvent>
#include <QMouseEvent>

namespace brenlow {

WexoGradientKindFirstMouseView::WexoGradientKindFirstMouseView(QWidget* button) : QWidget(button) {
  setFocusPolicy(Qt::NoFocus);
  // Stops ignored mouse events, such as a right press, from travelling on to the button and its
  // window.
  setAttribute(Qt::WA_NoMousePropagation);
  // Tool tips and the accessible name stay the button's.
  setToolTip(button->toolTip());
  setGeometry(button->rect());
  button->installEventFilter(this);
}

// Watches without consuming, so the button still handles its own events.
bool WexoGradientKindFirstMouseView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget()) {
    if (event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    if (event->type() == QEvent::ToolTipChange) setToolTip(parentWidget()->toolTip());
  }
  return QWidget::eventFilter(watched, event);
}

void WexoGradientKindFirstMouseView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  tracking_ = true;
  event->accept();
}

void WexoGradientKindFirstMouseView::mouseMoveEvent(QMouseEvent* event) { event->accept(); }

void WexoGradientKindFirstMouseView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !tracking_) {
    event->ignore();
    return;
  }
  tracking_ = false;
  event->accept();
  // A release outside the overlay cancels the click, and an empty callback is allowed.
  if (rect().contains(event->position().toPoint()) && onClick) onClick();
}

}  // namespace brenlow
