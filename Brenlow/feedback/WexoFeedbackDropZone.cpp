/*
 * Takes drags onto a widget: entering sets a flag that paintEvent() turns into an outline, leaving
 * or dropping clears it, and the dropped items go to onDrop.
 */
#include "Brenlow/feedback/WexoFeedbackDropZone.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

#include "Brenlow/feedback/feedback_qt_bridge.h"

namespace brenlow {

WexoFeedbackDropZone::WexoFeedbackDropZone(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

void WexoFeedbackDropZone::dragEnterEvent(QDragEnterEvent* event) {
  if (!feedback_drop_acceptable(*event->mimeData())) return;
  drop_targeted_ = true;
  update();
  event->acceptProposedAction();
}

void WexoFeedbackDropZone::dragLeaveEvent(QDragLeaveEvent*) {
  drop_targeted_ = false;
  update();
}

void WexoFeedbackDropZone::dropEvent(QDropEvent* event) {
  drop_targeted_ = false;
  update();
  // Without a handler, or when it answers false, the drop is not accepted.
  if (onDrop && onDrop(feedback_drop_items(*event->mimeData()))) event->acceptProposedAction();
}

void WexoFeedbackDropZone::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!drop_targeted_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(feedback_accent(1.0), 2));
  // The inset of 1 keeps the outer half of the 2-wide pen inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

}  // namespace brenlow
