/*
 * Draws three slider rows from the values in val_ and turns mouse drags on them into onChange
 * calls. A press picks the row and starts a draft value, moves update the draft, and the release
 * reports a last value and ends the grab. While a row is grabbed it is painted from the draft, so
 * val_ stays as setValues left it. Painting and hit testing share the geometry of
 * WexoBrushSlidersGeometry.
 */
#include "Brenlow/palettes/brush/WexoDivuzBrushSlidersView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Brenlow/models/brushes/brush_palette_faces.h"

namespace brenlow {

using G = WexoBrushSlidersGeometry;

WexoDivuzBrushSlidersView::WexoDivuzBrushSlidersView(QWidget* parent) : QWidget(parent) {
  setFixedHeight(static_cast<int>(G::kContentHeight));
}

void WexoDivuzBrushSlidersView::setValues(double diameter, double hardness, double spacing) {
  val_ = {diameter, hardness, spacing};
  update();
}

void WexoDivuzBrushSlidersView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = width();
  const QColor label = palette().color(QPalette::WindowText);
  const QColor accent = palette().color(QPalette::Highlight);
  QColor secondary(0x80, 0x80, 0x80);
  QFont title_font = font();
  title_font.setPointSizeF(10);
  QFont value_font = font();
  value_font.setPointSizeF(9);
  const QFontMetricsF m(title_font);
  const double x0 = G::kTrackX0, x1 = G::trackX1(w);
  for (std::int64_t row = 0; row < 3; ++row) {
    const double c = G::rowMidY(row);
    const double v = row == grab_row_ ? draft_ : val_[static_cast<std::size_t>(row)];
    const double xv = G::xForValue(v, row, w);
    // Centres the text on the row's middle line: with ascent 8 and descent 2 the baseline lands 3
    // below c, and the text spans c - 5 to c + 5.
    const double baseline = c - (m.ascent() + m.descent()) / 2 + m.ascent();
    p.setFont(title_font);
    p.setPen(label);
    p.drawText(QPointF(8, baseline), tr(G::kRows[row].title));
    QColor track = secondary;
    track.setAlpha(0x5A);
    QPainterPath track_path;
    track_path.addRoundedRect(QRectF(x0, c - 1.5, x1 - x0, 3), 1.5, 1.5);
    p.fillPath(track_path, track);
    QColor fill = accent;
    fill.setAlpha(0xC8);
    QPainterPath filled;
    // The width is held at zero when the knob's x lies left of the track start, since a negative
    // width would give an inverted rectangle.
    filled.addRoundedRect(QRectF(x0, c - 1.5, std::max(xv - x0, 0.0), 3), 1.5, 1.5);
    p.fillPath(filled, fill);
    QColor ring = secondary;
    ring.setAlpha(0xA0);
    p.setPen(QPen(ring, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(xv, c), 7, 7);
    p.setBrush(Qt::NoBrush);
    const QString text = QString::fromStdString(G::valueText(v, row));
    p.setFont(value_font);
    p.setPen(label);
    p.drawText(QPointF(w - 8 - QFontMetricsF(value_font).horizontalAdvance(text), baseline), text);
  }
}

void WexoDivuzBrushSlidersView::mousePressEvent(QMouseEvent* event) {
  grab_row_ = G::rowAtPoint(event->position().x(), event->position().y(), width());
  // A press off the rows leaves grab_row_ negative, and the move and release events that follow
  // then do nothing.
  if (grab_row_ < 0) return;
  draft_ = G::valueForX(event->position().x(), grab_row_, width());
  update();
  if (onChange) onChange(grab_row_, draft_, false);
}

void WexoDivuzBrushSlidersView::mouseMoveEvent(QMouseEvent* event) {
  if (grab_row_ < 0) return;
  draft_ = G::valueForX(event->position().x(), grab_row_, width());
  update();
  if (onChange) onChange(grab_row_, draft_, false);
}

void WexoDivuzBrushSlidersView::mouseReleaseEvent(QMouseEvent* event) {
  if (grab_row_ < 0) return;
  const std::int64_t row = grab_row_;
  const double value = G::valueForX(event->position().x(), row, width());
  // The grab ends before the callback runs, so a repaint it leads to already finds the row back on
  // val_.
  grab_row_ = -1;
  if (onChange) onChange(row, value, true);
  update();
}

}  // namespace brenlow
