/*
 * Turns mouse input on the curve into edits of the shared WexoHSLCurvesVM and paints the result.
 * The points live in the model with x and y from 0 to 1 and y growing upwards, so each method
 * converts from and to widget pixels. A press starts a drag, moves edit the point, and the release
 * commits the layer; double and right clicks edit and commit in one step. Between events only
 * dragging_ is kept here.
 */
#include "Brenlow/palettes/WexoHSLCurveBody.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Brenlow/doc-manager/WexoHSLCurvesVM.h"
#include "Brenlow/views/WexoHSLCurvesSkiaRenderer.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

// All three are distances in widget pixels: the reach for hitting a point, the movement before a
// drag starts, and how far outside the body a dragged point is removed.
constexpr double kHitRadius = 12, kEngage = 8, kRemoveMargin = 28;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

WexoHSLCurveBody::WexoHSLCurveBody(QWidget* parent) : QWidget(parent) {
  setAccessibleName("HSL curve");
  setObjectName("wexo.hslcurves.body");
  setFixedHeight(170);
}

// At least 1, because the mouse methods divide by the width and height.
double WexoHSLCurveBody::w() const { return std::max(1.0, static_cast<double>(width())); }
double WexoHSLCurveBody::h() const { return std::max(1.0, static_cast<double>(height())); }

// Finds the nearest point strictly closer than 12 pixels; on a tie the earlier one wins. With a
// height of 170, a point at y 0.75 lies at pixel 42.5.
std::optional<std::size_t> WexoHSLCurveBody::hitTest(double x, double y) const {
  const std::vector<WexoHSLCurvePoint>& points = WexoHSLCurvesVM::shared().currentCurve();
  std::optional<std::size_t> best;
  double bestDistance = kHitRadius;
  for (std::size_t k = 0; k < points.size(); ++k) {
    const double d = std::hypot(w() * points[k].x - x, h() * (1 - points[k].y) - y);
    if (d < bestDistance) {
      bestDistance = d;
      best = k;
    }
  }
  return best;
}

void WexoHSLCurveBody::pressAt(double x, double y) {
  WexoHSLCurvesVM& vm = WexoHSLCurvesVM::shared();
  std::optional<std::size_t> k = hitTest(x, y);
  // A press away from the points adds one there, and the same drag then moves it.
  if (!k) k = vm.addPoint(clamp01(x / w()), clamp01(1 - y / h()));
  // The start position is read back from the model, so the drag begins where the point really is.
  const WexoHSLCurvePoint p = vm.currentCurve()[*k];
  dragging_ = Drag{*k, p.x, p.y, x, y, false};
  vm.select(*k);
}

void WexoHSLCurveBody::dragTo(double x, double y) {
  if (!dragging_) return;
  WexoHSLCurvesVM& vm = WexoHSLCurvesVM::shared();
  // Leaving by more than 28 pixels deletes the point and ends the drag, so later moves of the same
  // press do nothing.
  if (x < -kRemoveMargin || x > w() + kRemoveMargin || y < -kRemoveMargin || y > h() + kRemoveMargin) {
    const std::size_t i = dragging_->i;
    dragging_.reset();
    vm.deletePoint(i);
    return;
  }
  if (!dragging_->engaged) {
    // Up to 8 pixels the point stays put, so a slightly shaky click does not shift it.
    if (std::hypot(x - dragging_->fromX, y - dragging_->fromY) <= kEngage) return;
    // The origin moves to where the drag engages; otherwise the point would jump by the distance
    // already covered.
    dragging_->fromX = x;
    dragging_->fromY = y;
    dragging_->engaged = true;
  }
  // Offsets count from the start position: with a width of 340, moving 34 pixels right adds 0.1 to
  // x. The y difference is reversed because pixels grow downwards.
  vm.movePoint(dragging_->i, clamp01(dragging_->sx + (x - dragging_->fromX) / w()),
               clamp01(dragging_->sy + (dragging_->fromY - y) / h()));
}

void WexoHSLCurveBody::release() {
  dragging_.reset();
  WexoHSLCurvesVM::shared().commitLayer();
}

void WexoHSLCurveBody::doubleClickAt(double x, double y) {
  // Ends the drag so that the release that follows a double click does not commit again.
  dragging_.reset();
  WexoHSLCurvesVM& vm = WexoHSLCurvesVM::shared();
  if (std::optional<std::size_t> k = hitTest(x, y)) vm.deletePoint(*k);
  vm.commitLayer();
}

void WexoHSLCurveBody::rightClickAt(double x, double y) {
  std::optional<std::size_t> k = hitTest(x, y);
  if (!k) return;
  dragging_.reset();
  WexoHSLCurvesVM& vm = WexoHSLCurvesVM::shared();
  vm.select(*k);
  // Puts the point back to mid-height and keeps its x.
  vm.movePoint(*k, vm.currentCurve()[*k].x, 0.5);
  vm.commitLayer();
}

void WexoHSLCurveBody::mousePressEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  if (event->button() == Qt::RightButton) rightClickAt(p.x(), p.y());
  else if (event->button() == Qt::LeftButton) pressAt(p.x(), p.y());
}

void WexoHSLCurveBody::mouseMoveEvent(QMouseEvent* event) {
  // A move event carries no single button, so the held ones are tested.
  if (event->buttons() & Qt::LeftButton) dragTo(event->position().x(), event->position().y());
}

void WexoHSLCurveBody::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && dragging_) release();
}

void WexoHSLCurveBody::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) doubleClickAt(event->position().x(), event->position().y());
}

void WexoHSLCurveBody::paintEvent(QPaintEvent*) {
  WexoHSLCurvesVM& vm = WexoHSLCurvesVM::shared();
  const auto m = static_cast<std::size_t>(vm.mode());
  const int histogram = hslCurveModeInfo(vm.mode()).histogram;
  std::vector<double> xs, ys;
  for (const WexoHSLCurvePoint& p : vm.curves()[m]) {
    xs.push_back(p.x);
    ys.push_back(p.y);
  }
  auto surface = WexoHSLCurvesSkiaRenderer::curveWithMode(
      static_cast<std::int64_t>(m), vm.histogramsBefore()[static_cast<std::size_t>(histogram)],
      vm.hasLivePreview() ? vm.histograms()[static_cast<std::size_t>(histogram)] : std::vector<std::uint32_t>{},
      vm.samples(vm.mode()), xs, ys, vm.selected() ? static_cast<std::int64_t>(*vm.selected()) : -1, w(), h(),
      widget_backing_scale(*this));
  // Without a surface nothing is painted in this pass.
  if (!surface) return;
  QPainter painter(this);
  present_panel_surface(painter, *surface, QRectF(0, 0, w(), h()));
}

}  // namespace brenlow
