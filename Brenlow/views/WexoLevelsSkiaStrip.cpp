/*
 * Turns pointer positions into level reports and paints through the renderer. A press or move goes
 * to dragChanged, which latches the nearest handle's field on first contact and then reports
 * levels for it until dragEnded clears it. The drag itself never changes the stored handles: they
 * move on screen once setHandles is called with new values.
 */
#include "Brenlow/views/WexoLevelsSkiaStrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

#include "Brenlow/views/WexoLevelsSkiaRenderer.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

WexoLevelsSkiaStrip::WexoLevelsSkiaStrip(bool gradient, double boxHeight, double handleWidth, double handleHeight,
                                         QWidget* parent)
    : QWidget(parent),
      gradient_(gradient),
      boxHeight_(boxHeight),
      handleWidth_(handleWidth),
      handleHeight_(handleHeight) {
  setAccessibleName(gradient ? "Output levels gradient" : "Levels histogram");
}

void WexoLevelsSkiaStrip::setValues(std::vector<std::uint32_t> values) {
  values_ = std::move(values);
  // Qualified because the std::function member named update hides QWidget::update.
  QWidget::update();
}

void WexoLevelsSkiaStrip::setHandles(std::vector<LevelsHandleValue> handles) {
  handles_ = std::move(handles);
  QWidget::update();
}

// Uses the renderer's mapping: at width 267 with 12-point handles the margin is 6 and the track
// 255, so level 128 sits at x 134.
std::optional<LevelsHandleValue> WexoLevelsSkiaStrip::nearestHandle(double x, double width) const {
  if (handles_.empty()) return std::nullopt;
  const double w = std::max(width, 1.0);
  const double m = std::min(w / 2, handleWidth_ / 2);
  double t = w - 2 * m;
  if (t <= 1) t = 1;
  std::optional<LevelsHandleValue> best;
  double bestDistance = 0;
  for (const LevelsHandleValue& h : handles_) {
    const double position = m + t * std::clamp(h.value, 0, 255) / 255.0;
    const double distance = std::abs(position - x);
    // Strictly nearer only: on a tie the earlier handle stays.
    if (!best || distance < bestDistance) {
      best = h;
      bestDistance = distance;
    }
  }
  return best;
}

// The inverse of that mapping, with x held to the track: at width 267 and 12-point handles, x 134
// gives 128, x 2 gives 0 and x 300 gives 255.
std::int32_t WexoLevelsSkiaStrip::levelValue(double x, double width) const {
  if (width <= 0) return 0;
  const double m = std::min(width / 2, handleWidth_ / 2);
  const double d = width - 2 * m;
  double level = 0;
  // A strip no wider than its handle has no real track, so one point stands for the full range and
  // nothing divides by zero.
  if (d <= 1) {
    level = (std::clamp(x, m, m + 1) - m) * 255;
  } else {
    level = (std::clamp(x, m, m + d) - m) / d * 255;
  }
  return static_cast<std::int32_t>(std::round(level));
}

// The field stays latched, so dragging across another handle does not switch to it. With no
// handles nothing is reported.
void WexoLevelsSkiaStrip::dragChanged(double x, double width) {
  if (!activeField_) {
    if (auto handle = nearestHandle(x, width)) activeField_ = handle->field;
  }
  if (activeField_ && update) update(*activeField_, levelValue(x, width));
}

void WexoLevelsSkiaStrip::dragEnded() {
  const bool had = activeField_.has_value();
  // Cleared before the callback, so onEnded already sees no active field; a release without a
  // latched handle reports nothing.
  activeField_.reset();
  if (had && onEnded) onEnded();
}

void WexoLevelsSkiaStrip::paintEvent(QPaintEvent*) {
  std::vector<std::int64_t> levels;
  std::vector<double> white, alpha;
  for (const LevelsHandleValue& h : handles_) {
    levels.push_back(h.value);
    const bool light = h.field == LevelsControlField::gray || h.field == LevelsControlField::white ||
                       h.field == LevelsControlField::high;
    white.push_back(light ? 1 : 0);
    alpha.push_back(h.field == LevelsControlField::gray ? 0.78 : 1);
  }
  const double w = std::max(1, width());
  // The 4 is the gap the renderer leaves between box and handles; a smaller height would cut the
  // triangles.
  const double h = boxHeight_ + 4 + handleHeight_;
  auto surface = WexoLevelsSkiaRenderer::stripWithHistogram(gradient_ ? std::vector<std::uint32_t>{} : values_,
                                                            gradient_, w, h, boxHeight_, levels, white, alpha,
                                                            handleWidth_, handleHeight_, widget_backing_scale(*this));
  if (!surface) return;
  QPainter painter(this);
  present_panel_surface(painter, *surface, QRectF(0, 0, w, h));
}

void WexoLevelsSkiaStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragChanged(event->position().x(), width());
}

void WexoLevelsSkiaStrip::mouseMoveEvent(QMouseEvent* event) {
  // Move events carry no single button, so the held buttons are tested instead.
  if (event->buttons() & Qt::LeftButton) dragChanged(event->position().x(), width());
}

void WexoLevelsSkiaStrip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragEnded();
}

}  // namespace brenlow
