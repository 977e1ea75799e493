/*
 * Translates Qt's input events into calls on the view's helpers: keys_ for the keyboard, pointer_
 * for mouse, wheel and pinch, and onXMPFileDropped for dropped files. Presses, drags and releases
 * must reach pointer_ as matching sequences, so the handlers test the same button and pan state
 * throughout. Events that are not taken go on to QWidget, except refused drops, which are ignored.
 */
#include "Brenlow/camera-raw/HeskZoriVedEditView.h"

// The develop view's pointer, wheel, pinch and drops: which tool or panel
// element a press goes to, the panel's own drags, the pixel probe, and the
// Qt events handed on to them and to the key bindings.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Brenlow/camera-raw/HeskDevelopValues.h"
#include "Brenlow/camera-raw/HeskSliderValues.h"
#include "raw/raw_engine.h"

namespace brenlow {

namespace raw = korvi::raw;

// An unclaimed key goes to the base class, whose default ignores the event so that a parent widget
// can have it.
void HeskZoriVedEditView::keyPressEvent(QKeyEvent* event) {
  if (!keys_.press(*event)) QWidget::keyPressEvent(event);
}

void HeskZoriVedEditView::keyReleaseEvent(QKeyEvent* event) {
  if (!keys_.release(*event)) QWidget::keyReleaseEvent(event);
}

// Once focus is gone, the key releases are delivered elsewhere. Without this reset, z or space
// would still count as held, and the pan or zoom mode they began would stay on.
void HeskZoriVedEditView::focusOutEvent(QFocusEvent* event) {
  modes_.heldKeys().z = false;
  modes_.heldKeys().space = false;
  pointer_.handPan().cancel();
  modes_.disarmZoomMode();
  QWidget::focusOutEvent(event);
}

// The left button goes to pointer_ wherever it lands; the middle one only inside the preview.
void HeskZoriVedEditView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton) {
    pointer_.press(event->position(), 1, event->modifiers());
  } else if (event->button() == Qt::MiddleButton && HeskRectContains(currentLayout().previewRect, event->position())) {
    pointer_.middlePress(event->position());
  } else {
    QWidget::mousePressEvent(event);
  }
}

// Qt sends this in place of the second press, so the click count of 2 is passed on here.
void HeskZoriVedEditView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
  pointer_.press(event->position(), 2, event->modifiers());
  // A double-click on the preview fits, as its release with two clicks does.
  if (camera_.scrubActive()) {
    if (camera_.endScrub(event->position(), 2, false, session_->rasterWidth(), previewFrame(currentLayout()))) setNeedsRender();
  }
}

// A held left button wins over a middle pan in progress. The hover branch is reached without a
// button because the constructor turns mouse tracking on.
void HeskZoriVedEditView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    pointer_.drag(event->position());
  } else if (pointer_.middlePan().active()) {
    pointer_.middleDrag(event->position());
  } else {
    pointer_.hover(event->position());
  }
}

void HeskZoriVedEditView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pointer_.release(event->position(), event->modifiers());
  } else if (event->button() == Qt::MiddleButton && pointer_.middlePan().active()) {
    pointer_.middleRelease();
  } else {
    QWidget::mouseReleaseEvent(event);
  }
}

// Returns the first local file whose last suffix is xmp or acr in either case, or an empty path.
// From a web link, photo.dng and Look.XMP it picks Look.XMP; a.xmp.jpg does not match.
std::filesystem::path HeskZoriVedEditView::droppedDevelopFile(const QList<QUrl>& urls) {
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    if (suffix == "xmp" || suffix == "acr") return url.toLocalFile().toStdString();
  }
  return {};
}

// Qt delivers the drop only if the drag was accepted here, so the test matches the one in
// dropEvent.
void HeskZoriVedEditView::dragEnterEvent(QDragEnterEvent* event) {
  if (onXMPFileDropped && event->mimeData()->hasUrls() && !droppedDevelopFile(event->mimeData()->urls()).empty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void HeskZoriVedEditView::dropEvent(QDropEvent* event) {
  const std::filesystem::path file =
      event->mimeData()->hasUrls() ? droppedDevelopFile(event->mimeData()->urls()) : std::filesystem::path();
  if (!onXMPFileDropped || file.empty()) return event->ignore();
  event->acceptProposedAction();
  onXMPFileDropped(file);
}

// Takes back what hovering left behind, the highlighted profile row and the pixel probe, and
// repaints only if one of them reports a change.
void HeskZoriVedEditView::leaveEvent(QEvent* event) {
  if (profiles_.open() && profiles_.setHover(-1)) setNeedsRender();
  if (pointer_.clearProbe()) setNeedsRender();
  QWidget::leaveEvent(event);
}

void HeskZoriVedEditView::wheelEvent(QWheelEvent* event) {
  pointer_.wheel(event->position(), QPointF(event->pixelDelta()), QPointF(event->angleDelta()), event->modifiers());
  // Accepted whatever pointer_ did with it, so that a scrolling parent does not move as well.
  event->accept();
}

// Pinches have no handler of their own in QWidget and are caught here. Other native gestures carry
// on to the base class.
bool HeskZoriVedEditView::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      pointer_.pinch(gesture->position(), gesture->value());
      return true;
    }
  }
  return QWidget::event(event);
}

}  // namespace brenlow
