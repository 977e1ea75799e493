#pragma once

// The zoom keys and the wheel of the warp views, shared by Liquify and Pin
// Warp: Ctrl+0 fits, Ctrl+= or Ctrl++ zooms in and Ctrl+- out about the
// view's centre; the wheel pans, or with Ctrl zooms about the pointer.
// `Session` offers zoomToFit, zoomBy and panBy in view points.

#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace brenlow {

// True when the key was a zoom key (and was applied).
template <typename Session>
bool warp_view_zoom_key(const QKeyEvent& event, Session& session, const QWidget& view) {
  if (event.modifiers() != Qt::ControlModifier) return false;
  switch (event.key()) {
    case Qt::Key_0:
      session.zoomToFit(view.width(), view.height());
      return true;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      session.zoomBy(1.25, view.width() / 2.0, view.height() / 2.0);
      return true;
    case Qt::Key_Minus:
      session.zoomBy(0.8, view.width() / 2.0, view.height() / 2.0);
      return true;
    default:
      return false;
  }
}

template <typename Session>
void warp_view_wheel(const QWheelEvent& event, Session& session) {
  const QPointF delta = event.angleDelta() / 8.0;
  if (event.modifiers() & Qt::ControlModifier)
    session.zoomBy(std::exp(0.01 * delta.y()), event.position().x(), event.position().y());
  else
    session.panBy(delta.x(), delta.y());
}

}  // namespace brenlow
