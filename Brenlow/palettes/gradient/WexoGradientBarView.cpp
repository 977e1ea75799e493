/*
 * Draws the gradient ramp and its stop markers and passes pointer positions to the gesture object.
 * The stops live twice: stops_ holds what is painted, and the gesture holds ids and offsets for
 * hit testing; setStops() writes both together. A drag does not alter stops_, so a moved stop
 * appears at its new place once the host hands the new list to setStops(). The gesture's geometry
 * places the bar and markers, and it relies on resizeEvent() for the current width.
 */
#include "Brenlow/palettes/gradient/WexoGradientBarView.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "Brenlow/palettes/gradient/WexoAlphaChecker.h"

namespace brenlow {

WexoGradientBarView::WexoGradientBarView(QWidget* parent) : QWidget(parent) {
  setObjectName("wexo.gradient.bar");
  // Without tracking, moves arrive only while a button is held, and neither the hover ring nor the
  // cursor would follow the pointer.
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setFixedHeight(38);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setToolTip(tr("Drag a stop to move it \u00B7 double-click a stop to pick its color \u00B7 double-click the bar to "
                "add one \u00B7 drag a stop down to remove it"));
}

void WexoGradientBarView::setStops(std::vector<Stop> stops, std::optional<std::string> selected) {
  // A change of either the stops or the selection passes this test and rebuilds the gesture's copy
  // as well.
  if (stops == stops_ && selected == selected_) return;
  stops_ = std::move(stops);
  selected_ = std::move(selected);
  gesture_.stops.clear();
  for (const auto& s : stops_) gesture_.stops.push_back({s.id, s.offset});
  update();
}

void WexoGradientBarView::resizeEvent(QResizeEvent* event) {
  gesture_.geometry.viewWidth = width();
  QWidget::resizeEvent(event);
}

void WexoGradientBarView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto& g = gesture_.geometry;
  const QRectF bar(g.barLeft(), 0, g.barWidth(), WexoGradientBarGeometry::kBarHeight);
  QPainterPath outline;
  outline.addRoundedRect(bar, 3, 3);
  painter.save();
  painter.setClipPath(outline);
  paintWexoAlphaChecker(painter, bar);
  // With fewer than two stops there is no ramp, and the bar shows the bare checkerboard.
  if (stops_.size() >= 2) {
    // Sorts a copy, so stops_ keeps the host's order; the stable sort keeps that order among equal
    // offsets too.
    auto sorted = stops_;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Stop& a, const Stop& b) { return a.offset < b.offset; });
    QLinearGradient ramp(bar.left(), bar.center().y(), bar.right(), bar.center().y());
    double location = 0;
    for (const auto& s : sorted) {
      // Keeps positions within 0 to 1 and never falling: offsets -0.2, 0.5 and 1.3 become 0, 0.5
      // and 1.
      location = std::max(location, std::min(s.offset, 1.0));
      QColor c = s.color.isValid() ? s.color : QColor(Qt::black);
      c.setAlphaF(std::clamp(s.opacity, 0.0, 1.0));
      ramp.setColorAt(std::clamp(location, 0.0, 1.0), c);
    }
    ramp.setSpread(QGradient::PadSpread);
    painter.fillRect(bar, ramp);
  }
  painter.restore();
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.drawPath(outline);
  // Two passes put the selected marker on top of any it overlaps. With no selection, the first
  // pass paints them all.
  for (const auto& s : stops_) {
    if (s.id != selected_) paintMarker(painter, s);
  }
  for (const auto& s : stops_) {
    if (s.id == selected_) paintMarker(painter, s);
  }
}

// Centres the marker on the bar's lower edge. A stop about to be removed is drawn at 0.3 opacity
// as a whole.
void WexoGradientBarView::paintMarker(QPainter& painter, const Stop& stop) const {
  const double x = gesture_.geometry.markerX(stop.offset);
  const double y = WexoGradientBarGeometry::kBarHeight;
  painter.save();
  if (gesture_.pendingDelete() == stop.id) painter.setOpacity(0.3);
  const QRectF disc(x - 6.5, y - 6.5, 13, 13);
  QPainterPath circle;
  circle.addEllipse(disc);
  painter.save();
  painter.setClipPath(circle);
  // The white base keeps the ramp from showing through a translucent colour. At opacity 0.25 the
  // left half is the solid colour and the right half the same colour at a quarter strength over
  // white.
  painter.fillRect(disc, Qt::white);
  QColor solid = stop.color;
  solid.setAlphaF(1);
  if (stop.opacity >= 1) {
    painter.fillRect(disc, solid);
  } else {
    painter.fillRect(QRectF(disc.left(), disc.top(), disc.width() / 2, disc.height()), solid);
    QColor clear = stop.color;
    clear.setAlphaF(std::clamp(stop.opacity, 0.0, 1.0));
    painter.fillRect(QRectF(disc.center().x(), disc.top(), disc.width() / 2, disc.height()), clear);
  }
  painter.restore();
  QColor ring(Qt::white);
  ring.setAlphaF(0.9);
  painter.setPen(QPen(ring, 1.5));
  painter.drawEllipse(QRectF(x - 7.5, y - 7.5, 15, 15));
  const QColor accent = palette().color(QPalette::Highlight);
  // Selection takes precedence over hover when a marker is both.
  if (stop.id == selected_) {
    painter.setPen(QPen(accent, 2));
  } else if (stop.id == gesture_.hovered()) {
    QColor hover = accent;
    hover.setAlphaF(0.7);
    painter.setPen(QPen(hover, 1.5));
  } else {
    painter.setPen(QPen(QColor(0, 0, 0, 140), 1));
  }
  painter.drawEllipse(disc);
  painter.restore();
}

void WexoGradientBarView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  gesture_.press(event->position().x(), false);
  update();
}

// Qt sends press, release, double click, release, so the gesture has already seen a plain press
// and its release when this one arrives with true.
void WexoGradientBarView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  gesture_.press(event->position().x(), true);
  update();
}

void WexoGradientBarView::mouseMoveEvent(QMouseEvent* event) {
  const double x = event->position().x();
  if (event->buttons() & Qt::LeftButton) {
    const auto before = gesture_.pendingDelete();
    gesture_.drag(x, event->position().y());
    // During a drag, only a change of the stop pending removal alters what is painted here.
    if (before != gesture_.pendingDelete()) update();
    return;
  }
  if (gesture_.hover(x)) update();
  updateCursor(x);
}

void WexoGradientBarView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  gesture_.release();
  update();
}

// No position means no marker is hovered, so a highlight left by the last move goes away.
void WexoGradientBarView::leaveEvent(QEvent* event) {
  if (gesture_.hover(std::nullopt)) update();
  QWidget::leaveEvent(event);
}

void WexoGradientBarView::updateCursor(double x) {
  setCursor(gesture_.hitTest(x) ? Qt::OpenHandCursor : Qt::CrossCursor);
}

}  // namespace brenlow
