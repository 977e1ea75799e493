/*
 * Edits a tone curve held as two parallel arrays, x and y from 0 to 1 with y upwards. Mouse events
 * become presses, drags and releases that change the arrays, repaint and report through onChanged,
 * with false while a point is held and true once an edit is finished. Both arrays must change
 * together, and drag_ is the index of the held point, or -1. The edits keep x ascending, whereas
 * setCurvePoints takes points in the order given.
 */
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
// Widget distances: the grab radius is measured straight to the point, the column reach only
// sideways, at whatever height.
constexpr double kGrabRadius = 12;
constexpr double kColumnReach = 14;
const QColor kAccent(255, 204, 0);

// std::clamp passes NaN through, so values that aren't finite become 0 first.
float unit(float v) { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }

}  // namespace

HeskCurveNanoVGView::HeskCurveNanoVGView(QWidget* parent) : QWidget(parent) {
  // Qt then doesn't clear the background, which is why paintEvent fills the whole widget before it
  // can return early.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAccessibleName("Tone curve");
}

// Loads a curve without calling onChanged, so a caller that sets points gets no report back. Fewer
// than two points leave the current curve as it is; an odd last value and points past the limit
// are dropped.
void HeskCurveNanoVGView::setCurvePoints(const std::vector<float>& xy) {
  const std::size_t count = std::min<std::size_t>(xy.size() / 2, kMaxPoints);
  if (count < 2) {
    update();
    return;
  }
  xs_.assign(count, 0);
  ys_.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    xs_[i] = unit(xy[i * 2]);
    ys_[i] = unit(xy[i * 2 + 1]);
  }
  // The ends must lie at least 0.02 apart. Otherwise they are spread to 0 and 1, their heights
  // kept: ends at 0.5 and 0.51 become 0 and 1.
  if (xs_.back() < xs_.front() + 0.02f) {
    xs_.front() = 0;
    xs_.back() = 1;
  }
  update();
}

std::vector<float> HeskCurveNanoVGView::curvePoints() const {
  std::vector<float> xy;
  for (std::size_t i = 0; i < xs_.size(); ++i) xy.insert(xy.end(), {xs_[i], ys_[i]});
  return xy;
}

void HeskCurveNanoVGView::updateHistogramBefore(const std::vector<float>& before, const std::vector<float>& after) {
  // The drawing reads exactly 64 bins, so a histogram of another size is replaced by an empty one.
  before_ = before.size() == 64 ? before : std::vector<float>();
  after_ = after.size() == 64 ? after : std::vector<float>();
  update();
}

void HeskCurveNanoVGView::emitChanged(bool final) {
  if (onChanged) onChanged(curvePoints(), final);
}

void HeskCurveNanoVGView::reset() {
  xs_ = {0.0f, 0.5f, 1.0f};
  ys_ = {0.0f, 0.5f, 1.0f};
  drag_ = -1;
  update();
  emitChanged(true);
}

// Tries the choices in a fixed order: reset, delete, grab a near point, grab a point in the same
// column, add a point. A press that grabs a point moves it to the pointer at once.
void HeskCurveNanoVGView::pressAt(QPointF p, int clicks, bool alt) {
  const double w = width(), h = height();
  if (w < 8 || h < 8) return;
  const int n = int(xs_.size());
  int nearest = 0;
  double best = 0;
  for (int i = 0; i < n; ++i) {
    const double d = std::hypot(xs_[std::size_t(i)] * w - p.x(), (1 - ys_[std::size_t(i)]) * h - p.y());
    if (i == 0 || d < best) best = d, nearest = i;
  }
  if (clicks == 2 && alt) return reset();
  // The end points can't be deleted, so two points remain at least. A double click on one goes on
  // to grab it.
  if (clicks == 2 && best < kGrabRadius && nearest > 0 && nearest < n - 1) {
    xs_.erase(xs_.begin() + nearest);
    ys_.erase(ys_.begin() + nearest);
    drag_ = -1;
    update();
    return emitChanged(true);
  }
  if (best < kGrabRadius) {
    drag_ = nearest;
    return dragTo(p);
  }
  int column = -1;
  double reach = 0;
  for (int i = 0; i < n; ++i) {
    const double d = std::abs(xs_[std::size_t(i)] * w - p.x());
    if (column < 0 || d < reach) reach = d, column = i;
  }
  if (column >= 0 && reach < kColumnReach) {
    drag_ = column;
    return dragTo(p);
  }
  if (n >= kMaxPoints) return;
  const float x = float(p.x() / w), y = float(1 - p.y() / h);
  int j = 1;
  while (j < n && xs_[std::size_t(j)] < x) ++j;
  // Keeps j between 1 and n - 1, so a new point lands between two others and never becomes an end.
  j = std::min(j, n - 1);
  const float lo = xs_[std::size_t(j - 1)] + 0.01f, hi = xs_[std::size_t(j)] - 0.01f;
  // No room for a gap of 0.01 on both sides: between 0.5 and 0.515 the bounds would be 0.51 and
  // 0.505, so nothing is added.
  if (hi < lo) return;
  xs_.insert(xs_.begin() + j, std::clamp(x, lo, hi));
  ys_.insert(ys_.begin() + j, unit(y));
  // The new point is held from here on, so the same press can drag it, and release() sends the
  // final report.
  drag_ = j;
  update();
  emitChanged(false);
}

void HeskCurveNanoVGView::rightPressAt(QPointF p) {
  const double w = width(), h = height();
  const int n = int(xs_.size());
  if (n < 3 || w < 8 || h < 8) return;
  int column = -1;
  double reach = 0;
  // The ends are left out of the search, so a right click near one can still remove the closest
  // inner point in reach.
  for (int i = 1; i < n - 1; ++i) {
    const double d = std::abs(xs_[std::size_t(i)] * w - p.x());
    if (column < 0 || d < reach) reach = d, column = i;
  }
  if (column < 0 || reach >= kColumnReach) return;
  xs_.erase(xs_.begin() + column);
  ys_.erase(ys_.begin() + column);
  drag_ = -1;
  update();
  emitChanged(true);
}

void HeskCurveNanoVGView::dragTo(QPointF p) {
  const double w = width(), h = height();
  if (h < 8 || drag_ < 0 || drag_ >= int(xs_.size())) return;
  std::size_t i = std::size_t(drag_);
  xs_[i] = unit(float(p.x() / w));
  ys_[i] = unit(float(1 - p.y() / h));
  // A point dragged past its neighbour changes places with it, which keeps x ascending, and i
  // follows the held point.
  while (i > 0 && xs_[i] < xs_[i - 1]) {
    std::swap(xs_[i], xs_[i - 1]);
    std::swap(ys_[i], ys_[i - 1]);
    --i;
  }
  while (i + 1 < xs_.size() && xs_[i] > xs_[i + 1]) {
    std::swap(xs_[i], xs_[i + 1]);
    std::swap(ys_[i], ys_[i + 1]);
    ++i;
  }
  // Points that meet are kept 0.002 apart: with a neighbour at 0.5 on the left, the held point
  // goes no lower than 0.502.
  if (i > 0 && xs_[i] - xs_[i - 1] < 0.002f) xs_[i] = std::min(xs_[i - 1] + 0.002f, 1.0f);
  if (i + 1 < xs_.size() && xs_[i + 1] - xs_[i] < 0.002f) xs_[i] = std::max(xs_[i + 1] - 0.002f, 0.0f);
  // Without this the next move would drag the neighbour that was passed.
  drag_ = int(i);
  update();
  emitChanged(false);
}

void HeskCurveNanoVGView::release() {
  // A delete or reset has already sent its final report and set drag_ to -1, so letting the button
  // go doesn't send another.
  if (drag_ < 0) return;
  drag_ = -1;
  update();
  emitChanged(true);
}

void HeskCurveNanoVGView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return rightPressAt(event->position());
  if (event->button() == Qt::LeftButton) pressAt(event->position(), 1, event->modifiers() & Qt::AltModifier);
}

void HeskCurveNanoVGView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt sends this in place of the second press, so the first click has already run as a single
  // one.
  if (event->button() == Qt::LeftButton) pressAt(event->position(), 2, event->modifiers() & Qt::AltModifier);
}

void HeskCurveNanoVGView::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ >= 0) dragTo(event->position());
}

void HeskCurveNanoVGView::mouseReleaseEvent(QMouseEvent*) { release(); }

void HeskCurveNanoVGView::paintEvent(QPaintEvent*) {
  QPainter g(this);
  g.setRenderHint(QPainter::Antialiasing);
  const double w = width(), h = height();
  g.fillRect(rect(), QColor(22, 22, 22));
  if (w < 4 || h < 4) return;
  QPainterPath grid;
  for (int k = 1; k < 8; ++k) {
    grid.moveTo(w * k / 8, 0);
    grid.lineTo(w * k / 8, h);
    grid.moveTo(0, h * k / 8);
    grid.lineTo(w, h * k / 8);
  }
  g.setPen(QPen(QColor(58, 58, 58), 1));
  g.drawPath(grid);
  if (!before_.empty()) {
    QPainterPath area(QPointF(0, h));
    // Each bin is drawn at the middle of its slot: at a width of 640, the first at 5 and the last
    // at 635.
    for (int k = 0; k < 64; ++k) area.lineTo((k + 0.5) * w / 64, (1 - std::clamp(before_[std::size_t(k)], 0.0f, 1.0f)) * h);
    area.lineTo(w, h);
    area.closeSubpath();
    g.fillPath(area, QColor(140, 140, 140, 110));
  }
  QPainterPath curve;
  for (int i = 0; i <= 160; ++i) {
    const float x = float(i) / 160.0f;
    // Uses the raw engine's own evaluator, so the line shows what that function gives for these
    // points, here at 161 positions.
    const float y = std::clamp(korvi::raw::HeskEvalToneCurve(xs_.data(), ys_.data(), int(xs_.size()), x), 0.0f, 1.0f);
    const QPointF q(x * w, (1 - y) * h);
    if (i == 0) curve.moveTo(q); else curve.lineTo(q);
  }
  g.setPen(QPen(QColor(240, 240, 240), 2));
  g.drawPath(curve);
  if (drag_ >= 0 && drag_ < int(xs_.size())) {
    QColor cross = kAccent;
    cross.setAlpha(110);
    g.setPen(QPen(cross, 1));
    const double px = xs_[std::size_t(drag_)] * w, py = (1 - ys_[std::size_t(drag_)]) * h;
    g.drawLine(QPointF(px, 0), QPointF(px, h));
    g.drawLine(QPointF(0, py), QPointF(w, py));
  }
  for (std::size_t i = 0; i < xs_.size(); ++i) {
    // Keeps the 10 unit box inside the widget: at a width of 300, a point at x = 1 is drawn from
    // 289, not 295. The inner max keeps the bounds in order on a tiny widget, as std::clamp
    // requires.
    const double left = std::clamp(xs_[i] * w - 5, 1.0, std::max(1.0, w - 11));
    const double top = std::clamp((1 - ys_[i]) * h - 5, 1.0, std::max(1.0, h - 11));
    g.setBrush(int(i) == drag_ ? kAccent : QColor(22, 22, 22));
    g.setPen(QPen(QColor(240, 240, 240), 1.4));
    g.drawRect(QRectF(left, top, 10, 10));
  }
}

}  // namespace brenlow
