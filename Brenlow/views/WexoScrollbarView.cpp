/*
 * Paints one scrollbar and turns mouse input into pans of the canvas. The thumb is worked out
 * afresh from the model's scroll record whenever it is painted or hit-tested, so a change to the
 * record reaches the screen through the observer, a queued model_changed and a repaint. Arrow
 * presses pan through the canvas host alone, while a thumb drag also writes the record. The press,
 * its moves and the release share pressed_on_thumb_, press_along_ and drag_origin_.
 */
#include "Brenlow/views/WexoScrollbarView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/views/canvas_view_host.h"
#include "Brenlow/models/window-state/status_bar_model.h"
#include "Brenlow/views/window_chrome_colours.h"

namespace brenlow {

namespace {

// Painting, hit testing and the track all measure the arrow cells with this, so the three stay in
// step.
constexpr int kArrowLength = 18;
constexpr double kMinDragDistance = 10;

// Null once the window controller is gone, or when it is not a canvas host; callers must test it.
// The returned pointer keeps the host alive during the call.
std::shared_ptr<WexoCanvasViewHost> scrollbar_controller(const SVGBottomPanelVM& model) {
  return std::dynamic_pointer_cast<WexoCanvasViewHost>(model.svg_gui_delegatex.lock());
}

// The window controller refreshes the record on the next turn, if it lives.
void refresh_later(const SVGBottomPanelVM& model) {
  // The timer takes its own weak pointer, because the model behind the reference may be gone when
  // it fires.
  std::weak_ptr<WexoDocManagerProtocol> weak = model.svg_gui_delegatex;
  QTimer::singleShot(0, [weak] {
    if (auto controller = weak.lock()) controller->refresh_workarea_scroll();
  });
}

}  // namespace

// model_ is bound to *held_, not to the moved-from parameter, so held_ must stay declared before
// model_.
WexoScrollbarView::WexoScrollbarView(std::shared_ptr<SVGBottomPanelVM> model, bool vertical, QWidget* parent)
    : QWidget(parent), held_(std::move(model)), model_(*held_), vertical_(vertical) {
  setObjectName(vertical ? "verticalScrollbar" : "horizontalScrollbar");
  if (vertical) {
    setFixedWidth(16);
  } else {
    setFixedHeight(16);
  }
  // Qt no longer clears the background with this set, so paintEvent has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  observer_ = model_.add_observer([this] { schedule_refresh(); });
}

// The observer captures a bare this and the model can outlive the view, so it must be removed
// here.
WexoScrollbarView::~WexoScrollbarView() { model_.remove_observer(observer_); }

// Folds a burst of model changes into one repaint; model_changed must clear the flag or no later
// change would be seen.
void WexoScrollbarView::schedule_refresh() {
  if (update_pending_) return;
  update_pending_ = true;
  // Observers hear before the value changes: read it on the next turn.
  QPointer<WexoScrollbarView> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->model_changed();
  });
}

void WexoScrollbarView::model_changed() {
  update_pending_ = false;
  update();
}

void WexoScrollbarView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh_later(model_);
}

// A horizontal bar 200 wide gives a track from 18 with length 164; one shorter than both arrows
// gives length 0, not a negative one.
QRect WexoScrollbarView::trackRect() const {
  if (vertical_) return QRect(0, kArrowLength, width(), std::max(0, height() - 2 * kArrowLength));
  return QRect(kArrowLength, 0, std::max(0, width() - 2 * kArrowLength), height());
}

double WexoScrollbarView::track_length() const {
  const QRect track = trackRect();
  return vertical_ ? track.height() : track.width();
}

double WexoScrollbarView::along(const QPointF& point) const { return vertical_ ? point.y() : point.x(); }

QRectF WexoScrollbarView::thumbRect() const {
  const QRect track = trackRect();
  const WexoScrollThumb thumb = scroll_thumb(track_length(), scroll_axis(model_.svg_workarea_scroll(), vertical_));
  // Across the axis the thumb is 8 points narrower than the track.
  if (vertical_) {
    // On the fixed 16 point bar this gives a thumb 8 wide, starting 4 in from the edge.
    const double across = std::max(0, track.width() - 8);
    return QRectF(track.left() + (track.width() - across) / 2, track.top() + thumb.offset, across, thumb.length);
  }
  const double across = std::max(0, track.height() - 8);
  return QRectF(track.left() + thumb.offset, track.top() + (track.height() - across) / 2, thumb.length, across);
}

// Aims at the current frame position plus the step on this bar's axis only, and does nothing
// without a host or a page frame.
void WexoScrollbarView::step(int direction) {
  std::shared_ptr<WexoCanvasViewHost> controller = scrollbar_controller(model_);
  if (!controller) return;
  std::optional<WexoCanvasViewHost::PageFrame> frame = controller->canvas_page_frame();
  if (!frame) return;
  const double delta = direction * kScrollArrowStep;
  controller->pan_by_view_delta(*frame, frame->x + (vertical_ ? 0 : delta), frame->y + (vertical_ ? delta : 0));
}

void WexoScrollbarView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), chrome_background());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(chrome_arrow());
  // Arrow triangles, about 7 points across, centred in their cells.
  auto triangle = [&painter](QPointF centre, int dx, int dy) {
    QPainterPath path;
    const double s = 3.5;
    if (dy != 0) {
      // For the top arrow of a vertical bar the centre is (8, 9) and dy is -1, so the tip lies at
      // y 5.5 and the base at y 12.5.
      path.moveTo(centre + QPointF(0, dy * s));
      path.lineTo(centre + QPointF(-s, -dy * s));
      path.lineTo(centre + QPointF(s, -dy * s));
    } else {
      path.moveTo(centre + QPointF(dx * s, 0));
      path.lineTo(centre + QPointF(-dx * s, -s));
      path.lineTo(centre + QPointF(-dx * s, s));
    }
    path.closeSubpath();
    painter.drawPath(path);
  };
  if (vertical_) {
    triangle(QPointF(width() / 2.0, kArrowLength / 2.0), 0, -1);
    triangle(QPointF(width() / 2.0, height() - kArrowLength / 2.0), 0, 1);
  } else {
    triangle(QPointF(kArrowLength / 2.0, height() / 2.0), -1, 0);
    triangle(QPointF(width() - kArrowLength / 2.0, height() / 2.0), 1, 0);
  }
  const QRectF thumb = thumbRect();
  if (thumb.width() > 0 && thumb.height() > 0) {
    painter.setBrush(chrome_thumb());
    const double radius = std::min(thumb.width(), thumb.height()) / 2;
    painter.drawRoundedRect(thumb, radius, radius);
  }
}

// On a bar 200 long, positions below 18 step back and those above 182 step forward. A press on the
// bare track is accepted but moves nothing.
void WexoScrollbarView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const double at = along(event->position());
  const double length = vertical_ ? height() : width();
  if (at < kArrowLength) {
    step(-1);
  } else if (at > length - kArrowLength) {
    step(1);
  } else if (thumbRect().contains(event->position())) {
    pressed_on_thumb_ = true;
    press_along_ = at;
    drag_origin_.reset();
  }
  event->accept();
}

void WexoScrollbarView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_on_thumb_) return;
  const double translation = along(event->position()) - press_along_;
  // Small movements are ignored until the drag has begun; after that even a move back within 10
  // points counts.
  if (!drag_origin_ && std::fabs(translation) < kMinDragDistance) return;
  const std::optional<WexoWorkareaScroll> record = model_.svg_workarea_scroll();
  const std::optional<WexoScrollAxis> axis = scroll_axis(record, vertical_);
  if (!drag_origin_) {
    if (!axis) return;
    // The scroll value is frozen once, when the drag begins. Each later move adds the whole
    // distance from the press to it, so rounding does not build up and the record written below is
    // not counted twice.
    drag_origin_ = axis->scroll;
  }
  const std::optional<double> position = thumb_drag_position(track_length(), axis, *drag_origin_, translation);
  if (!position) return;
  // Copying the record leaves the other axis as it was.
  WexoWorkareaScroll moved = *record;
  (vertical_ ? moved.scroll_y : moved.scroll_x) = *position;
  model_.svg_workarea_scroll.set(moved);
  if (std::shared_ptr<WexoCanvasViewHost> controller = scrollbar_controller(model_)) {
    if (std::optional<WexoCanvasViewHost::PageFrame> frame = controller->canvas_page_frame()) {
      controller->pan_by_view_delta(*frame, vertical_ ? frame->x : *position, vertical_ ? *position : frame->y);
    }
  }
}

// The origin is set only once a drag has really started, so a plain click on the thumb asks for no
// refresh of the record.
void WexoScrollbarView::mouseReleaseEvent(QMouseEvent* event) {
  const bool dragged = drag_origin_.has_value();
  pressed_on_thumb_ = false;
  drag_origin_.reset();
  if (dragged) refresh_later(model_);
  event->accept();
}

}  // namespace brenlow
