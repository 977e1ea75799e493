#include "Brenlow/camera-raw/HeskCurveNanoVGView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "raw/raw_engine.h"

namespace brenlow {

namespace {
constexpr int kMaxPoints = 16;
constexpr double kHitRadius = 7;
}  // namespace

HeskCurveNanoVGView::HeskCurveNanoVGView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(false);
  setAccessibleName("Tone curve");
}

void HeskCurveNanoVGView::setPoints(const std::vector<float>& xy) {
  if (xy.size() < 4 || xy.size() % 2) return;
  points_ = xy;
  update();
}

void HeskCurveNanoVGView::updateHistogramBefore(const std::vector<float>& before, const std::vector<float>& after) {
  before_ = before;
  after_ = after;
  update();
}

QRectF HeskCurveNanoVGView::plot() const { return QRectF(rect()).adjusted(8, 8, -8, -8); }

int HeskCurveNanoVGView::hit(const QPointF& at) const {
  const QRectF p = plot();
  for (std::size_t i = 0; i < points_.size() / 2; ++i) {
    const QPointF q(p.left() + points_[i * 2] * p.width(), p.bottom() - points_[i * 2 + 1] * p.height());
    if (std::hypot(q.x() - at.x(), q.y() - at.y()) <= kHitRadius) return int(i);
  }
  return -1;
}

void HeskCurveNanoVGView::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.setRenderHint(QPainter::Antialiasing);
  g.fillRect(rect(), QColor(24, 24, 24));
  const QRectF p = plot();
  auto draw_histogram = [&](const std::vector<float>& bins, QColor colour) {
    if (bins.empty()) return;
    const float top = *std::max_element(bins.begin(), bins.end());
    if (!(top > 0)) return;
    QPainterPath area(QPointF(p.left(), p.bottom()));
    for (std::size_t i = 0; i < bins.size(); ++i)
      area.lineTo(p.left() + p.width() * (double(i) + 0.5) / double(bins.size()),
                  p.bottom() - p.height() * 0.9 * std::sqrt(bins[i] / top));
    area.lineTo(p.right(), p.bottom());
    g.fillPath(area, colour);
  };
  draw_histogram(before_, QColor(90, 90, 90, 110));
  draw_histogram(after_, QColor(150, 150, 150, 110));
  g.setPen(QPen(QColor(60, 60, 60), 1));
  for (int i = 1; i < 4; ++i) {
    g.drawLine(QPointF(p.left() + p.width() * i / 4, p.top()), QPointF(p.left() + p.width() * i / 4, p.bottom()));
    g.drawLine(QPointF(p.left(), p.top() + p.height() * i / 4), QPointF(p.right(), p.top() + p.height() * i / 4));
  }
  g.drawRect(p);
  std::vector<float> xs, ys;
  for (std::size_t i = 0; i < points_.size() / 2; ++i) {
    xs.push_back(points_[i * 2]);
    ys.push_back(points_[i * 2 + 1]);
  }
  QPainterPath curve;
  for (int i = 0; i <= 128; ++i) {
    const float x = float(i) / 128.0f;
    const float y = std::clamp(korvi::raw::HeskEvalToneCurve(xs.data(), ys.data(), int(xs.size()), x), 0.0f, 1.0f);
    const QPointF q(p.left() + x * p.width(), p.bottom() - y * p.height());
    if (i == 0) curve.moveTo(q); else curve.lineTo(q);
  }
  g.setPen(QPen(QColor(230, 230, 230), 1.5));
  g.drawPath(curve);
  g.setBrush(QColor(230, 230, 230));
  for (std::size_t i = 0; i < xs.size(); ++i)
    g.drawEllipse(QPointF(p.left() + xs[i] * p.width(), p.bottom() - ys[i] * p.height()), 3.5, 3.5);
}

void HeskCurveNanoVGView::mousePressEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  dragging_ = hit(at);
  removing_ = false;
  if (dragging_ < 0 && int(points_.size() / 2) < kMaxPoints) {
    const QRectF p = plot();
    const float x = float(std::clamp((at.x() - p.left()) / p.width(), 0.0, 1.0));
    std::size_t i = 0;
    while (i < points_.size() / 2 && points_[i * 2] < x) ++i;
    if (i == 0 || i == points_.size() / 2) return;  // the ends stay the ends
    points_.insert(points_.begin() + std::ptrdiff_t(i * 2), {x, 0.0f});
    dragging_ = int(i);
    drag_to(at);
  }
}

void HeskCurveNanoVGView::drag_to(const QPointF& at) {
  const QRectF p = plot();
  const std::size_t n = points_.size() / 2, i = std::size_t(dragging_);
  const bool end = i == 0 || i + 1 == n;
  // An inner point dragged well off the square goes away on release.
  removing_ = !end && !p.adjusted(-24, -24, 24, 24).contains(at);
  float x = float(std::clamp((at.x() - p.left()) / p.width(), 0.0, 1.0));
  const float y = float(std::clamp((p.bottom() - at.y()) / p.height(), 0.0, 1.0));
  if (i == 0) x = std::min(x, points_[2] - 0.01f);
  else if (i + 1 == n) x = std::max(x, points_[(n - 2) * 2] + 0.01f);
  else x = std::clamp(x, points_[(i - 1) * 2] + 0.01f, points_[(i + 1) * 2] - 0.01f);
  points_[i * 2] = x;
  points_[i * 2 + 1] = y;
  update();
  if (onChange) onChange(points_, false);
}

void HeskCurveNanoVGView::mouseMoveEvent(QMouseEvent* event) {
  if (dragging_ >= 0) drag_to(event->position());
}

void HeskCurveNanoVGView::mouseReleaseEvent(QMouseEvent*) {
  if (dragging_ < 0) return;
  if (removing_) points_.erase(points_.begin() + dragging_ * 2, points_.begin() + dragging_ * 2 + 2);
  dragging_ = -1;
  removing_ = false;
  update();
  if (onChange) onChange(points_, true);
}

}  // namespace brenlow
