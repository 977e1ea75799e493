/*
 * Paints a grey ramp with two stops and forwards pointer and size events to a shared
 * WexoBlendIfSliderView, which supplies the values and their positions. The model asks for
 * repaints through its redraw callback, set in the constructor and cleared in the destructor.
 */
#include "Brenlow/controls/WexoBlendIfSliderWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace brenlow {

WexoBlendIfSliderWidget::WexoBlendIfSliderWidget(std::shared_ptr<WexoBlendIfSliderView> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
  setFixedHeight(26);
  setMinimumWidth(60);
  setFocusPolicy(Qt::ClickFocus);
  model_->setWidth(width());
  // The callback is a single slot, so a second widget on the same model would take the repaints
  // over.
  model_->redraw = [this] { update(); };
}

// The model is shared and can outlive the widget; a callback left in place would then call a
// destroyed object.
WexoBlendIfSliderWidget::~WexoBlendIfSliderWidget() { model_->redraw = nullptr; }

void WexoBlendIfSliderWidget::resizeEvent(QResizeEvent*) { model_->setWidth(width()); }

void WexoBlendIfSliderWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const WexoBlendIfSliderView& m = *model_;
  const double x0 = WexoBlendIfSliderView::barX0(), w = m.barW();
  // The ramp: segments filled with the grey of their middle.
  const int n = std::max(static_cast<int>(std::ceil(w)), 32);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int i = 0; i < n; ++i) {
    const double a = x0 + i * w / n, b = x0 + (i + 1) * w / n;
    // Segment 0 of 32 has its middle at 1/64, which gives 3.98 and so grey 4.
    const int grey = static_cast<int>(std::round((static_cast<double>(i) / n + static_cast<double>(i + 1) / n) / 2 * 255));
    p.fillRect(QRectF(a, 0, b - a, 12), QColor(grey, grey, grey));
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(128, 128, 128, 140), 1));
  p.setBrush(Qt::NoBrush);
  // The half-point offsets centre the 1 wide pen on whole points, which keeps the outline sharp.
  p.drawRect(QRectF(7.5, 0.5, w - 1, 11));
  // Each half is a right triangle with its upright side on its value, a's reaching 6 to the left
  // and b's 6 to the right. When both values are equal the halves meet and read as one triangle 12
  // wide.
  const auto stop = [&](std::int64_t a, std::int64_t b, QColor fill, QColor stroke) {
    const double xa = m.xForValue(static_cast<double>(a)), xb = m.xForValue(static_cast<double>(b));
    QPainterPath path;
    path.moveTo(xa, 15);
    path.lineTo(xa, 25);
    path.lineTo(xa - 6, 25);
    path.closeSubpath();
    path.moveTo(xb, 15);
    path.lineTo(xb + 6, 25);
    path.lineTo(xb, 25);
    path.closeSubpath();
    p.fillPath(path, fill);
    p.strokePath(path, QPen(stroke, 1));
  };
  stop(m.lowA(), m.lowB(), QColor(30, 30, 30), QColor(210, 210, 210, 220));
  stop(m.highA(), m.highB(), QColor(245, 245, 245), QColor(20, 20, 20, 220));
}

void WexoBlendIfSliderWidget::mousePressEvent(QMouseEvent* event) {
  model_->mouseDown(event->position().x(), event->modifiers() & Qt::AltModifier);
}

void WexoBlendIfSliderWidget::mouseMoveEvent(QMouseEvent* event) {
  // Alt is read again on each move, so pressing or releasing it during a drag reaches the model.
  model_->mouseDragged(event->position().x(), event->modifiers() & Qt::AltModifier);
}

void WexoBlendIfSliderWidget::mouseReleaseEvent(QMouseEvent*) { model_->mouseUp(); }

}  // namespace brenlow
