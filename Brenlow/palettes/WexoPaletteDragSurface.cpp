/*
 * Turns mouse events into the surface's callbacks by two routes. Presses on the surface itself
 * come through its event handlers; presses on other widgets of the same window come through a
 * filter on the application and count when they fall inside the surface's bounds. Each route has
 * its own driving flag, set by a press and cleared by the release, and drags are reported only
 * while it is set. Two helpers for scroll views and icons follow.
 */
#include "Brenlow/palettes/WexoPaletteDragSurface.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "Brenlow/palettes/palette_bar_metrics.h"

namespace brenlow {

WexoPaletteDragSurface::WexoPaletteDragSurface(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  begin_watching();
}

WexoPaletteDragSurface::~WexoPaletteDragSurface() { stop_watching(); }

void WexoPaletteDragSurface::begin_watching() {
  // Does nothing without an application object, or when the filter is already in place.
  if (watching_ || !qApp) return;
  watching_ = true;
  qApp->installEventFilter(this);
}

void WexoPaletteDragSurface::stop_watching() {
  if (!watching_ || !qApp) return;
  watching_ = false;
  qApp->removeEventFilter(this);
}

bool WexoPaletteDragSurface::eventFilter(QObject* watched, QEvent* event) {
  // Only presses on widgets above the surface, in its window, are the
  // watcher's; the surface's own presses come through its handlers.
  if (!enabled || watched == this || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget->window() != window() || !isVisible()) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease) {
    return false;
  }
  // A mouse event that a widget ignores is offered again, as a copy, to each
  // widget up its parent chain: the watcher takes it once.
  auto* mouse = static_cast<QMouseEvent*>(event);
  // Two events with equal type, timestamp and global position are taken for the same one.
  const Seen seen{type, mouse->timestamp(), mouse->globalPosition()};
  if (seen == last_seen_) return false;
  last_seen_ = seen;
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() != Qt::LeftButton) break;
      const QPointF at = mapFromGlobal(press->globalPosition());
      // Only the press must fall inside the bounds; later moves and the release are reported
      // wherever the mouse is.
      if (!rect().contains(at.toPoint())) break;
      // Without a double-click handler the second press starts a drag like the first.
      if (event->type() == QEvent::MouseButtonDblClick && onDoubleClick) {
        onDoubleClick(at);
        break;
      }
      if (onDown) onDown(at);
      monitor_driving_ = true;
      break;
    }
    case QEvent::MouseMove:
      if (monitor_driving_ && onDrag) onDrag(mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition()));
      break;
    case QEvent::MouseButtonRelease:
      if (monitor_driving_) {
        monitor_driving_ = false;
        if (onUp) onUp(mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition()));
      }
      break;
    default:
      break;
  }
  // The filter only listens: the widget under the mouse still gets its event.
  return false;
}

void WexoPaletteDragSurface::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    if (enabled && onRightClick) {
      onRightClick(event->position());
      return;
    }
    // An unused right click goes to the base class, which ignores it, so a parent can still answer
    // it.
    QWidget::mousePressEvent(event);
    return;
  }
  if (!enabled || event->button() != Qt::LeftButton) return;
  if (onDown) onDown(event->position());
  responder_driving_ = true;
}

void WexoPaletteDragSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!enabled || event->button() != Qt::LeftButton) return;
  if (onDoubleClick) {
    // No drag is under way after a double click, so the release that follows it calls no onUp.
    responder_driving_ = false;
    onDoubleClick(event->position());
    return;
  }
  mousePressEvent(event);
}

void WexoPaletteDragSurface::mouseMoveEvent(QMouseEvent* event) {
  if (responder_driving_ && onDrag) onDrag(event->position());
}

void WexoPaletteDragSurface::mouseReleaseEvent(QMouseEvent* event) {
  if (!responder_driving_) return;
  responder_driving_ = false;
  if (onUp) onUp(event->position());
}

QScrollArea* makePaletteScrollView(QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  // The content is resized with the viewport; as the horizontal bar is off, anything wider than
  // that could not be scrolled to.
  scroll->setWidgetResizable(true);
  scroll->setContentsMargins(0, 0, 0, 0);
  scroll->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  // The last selector reaches the content widget, whose background QScrollArea::setWidget() would
  // otherwise have filled.
  scroll->setStyleSheet("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }");
  return scroll;
}

QIcon paletteIconWithDisabledOpacity(const QIcon& icon, int size) {
  QIcon result;
  const QPixmap normal = icon.pixmap(size, size);
  result.addPixmap(normal, QIcon::Normal);
  QPixmap faded(normal.size());
  // The size above is in device pixels, so the ratio must be set before painting: at ratio 2 a
  // 32-pixel copy is drawn over 16 units and matches the original.
  faded.setDevicePixelRatio(normal.devicePixelRatio());
  faded.fill(Qt::transparent);
  QPainter painter(&faded);
  painter.setOpacity(paletteDisabledOpacity);
  painter.drawPixmap(0, 0, normal);
  // The painter must let go of the pixmap before the icon takes it.
  painter.end();
  result.addPixmap(faded, QIcon::Disabled);
  return result;
}

}  // namespace brenlow
