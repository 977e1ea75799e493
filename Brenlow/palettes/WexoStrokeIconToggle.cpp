/*
 * Draws the Stroke palette's choice buttons and the cap, join and alignment pictures inside them.
 * The three icon types are small values with the same draw signature, so any of them can be
 * wrapped in the toggle's Icon function, which paintEvent calls between the button's fill and its
 * border. Colours come from the palette at each paint. A click leaves the highlight alone; it
 * moves only when the owner calls setSelected.
 */
#include "Brenlow/palettes/WexoStrokeIconToggle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brenlow {

namespace {

QPen icon_pen(const QColor& colour, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
  QPen pen(colour, width, Qt::SolidLine, cap, join);
  pen.setMiterLimit(10);
  return pen;
}

}  // namespace

void WexoCapIconView::draw(QPainter& painter, QSizeF size, const QPalette& palette) const {
  const double w = size.width(), h = size.height();
  const double end = 0.55 * w;
  painter.setPen(icon_pen(palette.color(QPalette::PlaceholderText), 8, cap, Qt::MiterJoin));
  // The bar starts at -2 so that its left cap is off the icon. On a 20 wide icon it ends at 11,
  // and round or square caps carry it to 15.
  painter.drawLine(QPointF(-2, h / 2), QPointF(end, h / 2));
  // Where the path ends: a butt cap stops the bar here, the others run 4 past.
  painter.setPen(icon_pen(palette.color(QPalette::WindowText), 1, Qt::FlatCap, Qt::MiterJoin));
  painter.drawLine(QPointF(end, 1), QPointF(end, h - 1));
}

void WexoJoinIconView::draw(QPainter& painter, QSizeF size, const QPalette& palette) const {
  const double w = size.width(), h = size.height();
  // Both open ends lie 6 outside the icon, where the toggle's clip cuts them off, so only the
  // corner at (7, 7) shows the join.
  QPainterPath path(QPointF(7, h + 6));
  path.lineTo(7, 7);
  path.lineTo(w + 6, 7);
  painter.setPen(icon_pen(palette.color(QPalette::PlaceholderText), 7, Qt::FlatCap, join));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

void WexoStrokeAlignIconView::draw(QPainter& painter, QSizeF size, const QPalette& palette) const {
  const double w = size.width(), h = size.height();
  // The 4 wide band is centred on its rectangle while the thin outline sits at 4: an inset of 6
  // covers 4 to 8, inside the outline, 2 covers 0 to 4, outside it, and 4 covers 2 to 6, astride
  // it.
  const double inset = mode == "inside" ? 6 : mode == "outside" ? 2 : 4;
  QColor band = palette.color(QPalette::PlaceholderText);
  band.setAlphaF(band.alphaF() * 0.55);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(icon_pen(band, 4, Qt::FlatCap, Qt::MiterJoin));
  painter.drawRect(QRectF(inset, inset, std::max(w - 2 * inset, 0.0), std::max(h - 2 * inset, 0.0)));
  painter.setPen(icon_pen(palette.color(QPalette::WindowText), 1, Qt::FlatCap, Qt::MiterJoin));
  painter.drawRect(QRectF(4, 4, std::max(w - 8, 0.0), std::max(h - 8, 0.0)));
}

WexoStrokeIconToggle::WexoStrokeIconToggle(bool selected, const std::string& help, Icon icon, QWidget* parent)
    : QAbstractButton(parent), selected_(selected), icon_(std::move(icon)) {
  setFixedSize(20, 16);
  setFocusPolicy(Qt::NoFocus);
  setToolTip(QString::fromStdString(help));
  setAccessibleName(QString::fromStdString(help));
}

void WexoStrokeIconToggle::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

void WexoStrokeIconToggle::paintEvent(QPaintEvent*) {
  frame_.paint(*this, {selected_ ? 1.0 : 0.0}, [this](QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the 1 pixel border on whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor accent = palette().color(QPalette::Highlight);
    QColor fill = accent;
    fill.setAlphaF(0.3);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected_ ? fill : palette().color(QPalette::Button));
    painter.drawRoundedRect(box, 3, 3);
    painter.save();
    painter.setClipRect(rect());
    if (icon_) icon_(painter, QSizeF(size()), palette());
    painter.restore();
    // restore() brought back the fill brush, which would otherwise paint over the icon here.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(selected_ ? accent : palette().color(QPalette::Mid), 1));
    painter.drawRoundedRect(box, 3, 3);
  });
}

}  // namespace brenlow
