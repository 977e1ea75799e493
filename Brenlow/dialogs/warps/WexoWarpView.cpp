/*
 * Turns mouse, wheel, pinch and key input into zoom and pan on a shared session, and passes what
 * is left to the derived view. User changes to the view go through moved(), which ends the pending
 * fit and repaints. Until then each resize fits the picture again. A press decides whether a drag
 * pans or belongs to the derived view, and that holds until release.
 */
#include "Brenlow/dialogs/warps/WexoWarpView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>

#include "Brenlow/models/warps/WexoWarpViewSession.h"
#include "platform/main_queue.h"

namespace brenlow {

// With WA_OpaquePaintEvent Qt does not clear the background, so a derived paintEvent() must fill
// the whole exposed area.
WexoWarpView::WexoWarpView(WexoWarpViewSession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(480, 420);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Undoes the painter's translate and scale: with pan 100 and zoom 2, view x 300 is picture x (300
// - 100) / 2 = 100. The zoom must not be zero.
QPointF WexoWarpView::toPicture(const QPointF& v) const {
  const auto& x = session_.view();
  return {(v.x() - x.panX) / x.zoom, (v.y() - x.panY) / x.zoom};
}

void WexoWarpView::moved() {
  fitPending_ = false;
  update();
}

void WexoWarpView::zoomBy(double factor, const QPointF& at) {
  if (!session_.hasPicture()) return;
  session_.zoomBy(factor, at.x(), at.y());
  moved();
}

// The two factors are reciprocal (1.25 x 0.8 = 1), so one step in and one step out cancel, barring
// any limit the session sets.
void WexoWarpView::zoomIn() { zoomBy(1.25, QPointF(width() / 2.0, height() / 2.0)); }
void WexoWarpView::zoomOut() { zoomBy(0.8, QPointF(width() / 2.0, height() / 2.0)); }

// Without a picture or a usable size it returns before moved(), so the fit stays pending for a
// later resize.
void WexoWarpView::zoomToFit() {
  if (!session_.hasPicture() || width() < 10 || height() < 10) return;
  session_.zoomToFit(width(), height());
  moved();
}

bool WexoWarpView::event(QEvent* event) {
  // The touchpad pinch: its value is the magnification step.
  if (event->type() == QEvent::NativeGesture) {
    const auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // The gesture reports a relative step, so 0.1 means a factor of 1.1 about the fingers'
      // position.
      zoomBy(1 + gesture->value(), gesture->position());
      event->accept();
      return true;
    }
  }
  return QWidget::event(event);
}

void WexoWarpView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  last_ = event->position();
  const auto mods = event->modifiers();
  // Any mouse button can start a pan, whereas the derived view gets left presses only, and only
  // with a picture.
  if (space_ || ((mods & Qt::AltModifier) && (mods & Qt::ControlModifier))) {
    panning_ = true;
    return;
  }
  if (session_.hasPicture() && event->button() == Qt::LeftButton) pointerPressed(event);
}

void WexoWarpView::mouseMoveEvent(QMouseEvent* event) {
  if (panning_) {
    const QPointF d = event->position() - last_;
    session_.panBy(d.x(), d.y());
    last_ = event->position();
    moved();
    return;
  }
  pointerMoved(event);
  last_ = event->position();
}

void WexoWarpView::mouseReleaseEvent(QMouseEvent* event) {
  if (panning_) {
    panning_ = false;
    return;
  }
  pointerReleased(event);
}

void WexoWarpView::wheelEvent(QWheelEvent* event) {
  if (!session_.hasPicture()) return;
  // angleDelta() counts eighths of a degree, so a usual notch of 120 gives 15: a pan of 15, or
  // with Ctrl a zoom of exp(0.15), about 1.16. The exponential makes opposite notches cancel.
  const QPointF delta = event->angleDelta() / 8.0;
  if (event->modifiers() & Qt::ControlModifier)
    session_.zoomBy(std::exp(0.01 * delta.y()), event->position().x(), event->position().y());
  else
    session_.panBy(delta.x(), delta.y());
  moved();
}

void WexoWarpView::keyPressEvent(QKeyEvent* event) {
  if (viewKeyPressed(event)) return;
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    space_ = true;
    return;
  }
  // The comparison is exact, so Ctrl together with Shift is no zoom key and goes on to QWidget.
  if (event->modifiers() == Qt::ControlModifier) {
    switch (event->key()) {
      case Qt::Key_0:
        zoomToFit();
        return;
      case Qt::Key_Equal:
      case Qt::Key_Plus:
        zoomIn();
        return;
      case Qt::Key_Minus:
        zoomOut();
        return;
      default:
        break;
    }
  }
  QWidget::keyPressEvent(event);
}

void WexoWarpView::keyReleaseEvent(QKeyEvent* event) {
  // Auto-repeat sends releases while Space is still held; ignoring them keeps the pan mode on.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) space_ = false;
  QWidget::keyReleaseEvent(event);
}

void WexoWarpView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Calls the session directly, since the view's own zoomToFit() would clear `fitPending_` and
  // later resizes would no longer fit.
  if (fitPending_ && width() > 10 && height() > 10) session_.zoomToFit(width(), height());
  update();
}

void warp_view_focus_later(WexoWarpView* view) {
  // The view may be destroyed before the posted task runs; the QPointer then reads null and the
  // task does nothing.
  QPointer<WexoWarpView> guard(view);
  platform::main_queue_post([guard] {
    if (!guard) return;
    if (guard->window()) guard->setFocus(Qt::OtherFocusReason);
    guard->zoomToFit();
  });
}

}  // namespace brenlow
