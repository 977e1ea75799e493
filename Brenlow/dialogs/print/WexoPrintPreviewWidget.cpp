/*
 * Draws a scaled sheet of paper with its printable area, image and print marks, and turns
 * left-button drags into distances on the page. Painting and dragging use the same drawingScale,
 * so a pointer distance divided by it is a distance in page units. The widget never moves the
 * image itself: it reports the offset through onDrag, and the drawing changes when setPage
 * supplies a new page.
 */
#include "Brenlow/dialogs/print/WexoPrintPreviewWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include <algorithm>

namespace brenlow {

namespace {

constexpr double kFrameWidth = 360;
constexpr double kFrameHeight = 440;

// Sides are raised to at least 1, so an empty or negative size still gives a drawable rectangle.
QRectF rect_of(const WexoPrintRect& r) { return QRectF(r.x, r.y, std::max(r.width, 1.0), std::max(r.height, 1.0)); }

}  // namespace

WexoPrintPreviewWidget::WexoPrintPreviewWidget(QWidget* parent) : QWidget(parent) {
  setFixedSize(static_cast<int>(kFrameWidth), static_cast<int>(kFrameHeight));
  setCursor(Qt::OpenHandCursor);
}

void WexoPrintPreviewWidget::setPage(const Page& page) {
  page_ = page;
  update();
}

void WexoPrintPreviewWidget::setImage(QImage image) {
  image_ = std::move(image);
  update();
}

double WexoPrintPreviewWidget::drawingScale() const {
  const double pw = std::max(page_.paper[0], 1.0), ph = std::max(page_.paper[1], 1.0);
  // The smaller ratio makes the whole sheet fit with at least 4 pixels free on each side. Paper of
  // 612 by 792 gives 432 / 792 = 0.545 for the height and 352 / 612 = 0.575 for the width, so
  // 0.545 is used.
  return std::min((kFrameHeight - 8) / ph, (kFrameWidth - 8) / pw);
}

QPointF WexoPrintPreviewWidget::sheetOrigin() const {
  const double s = drawingScale();
  const double pw = std::max(page_.paper[0], 1.0), ph = std::max(page_.paper[1], 1.0);
  // Centres the sheet: 612 by 792 paper is drawn about 334 by 432, so its corner is near (13, 4).
  return {(kFrameWidth - s * pw) / 2, (kFrameHeight - s * ph) / 2};
}

void WexoPrintPreviewWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath under;
  under.addRoundedRect(QRectF(0, 0, kFrameWidth, kFrameHeight), 6, 6);
  p.fillPath(under, palette().color(QPalette::Mid));
  const double s = drawingScale();
  const QPointF origin = sheetOrigin();
  const double pw = std::max(page_.paper[0], 1.0), ph = std::max(page_.paper[1], 1.0);
  const QRectF sheet(origin.x(), origin.y(), s * pw, s * ph);
  p.fillRect(sheet.translated(0, 2).adjusted(-1, -1, 1, 1), QColor(0, 0, 0, 64));
  p.fillRect(sheet, Qt::white);
  p.setPen(QPen(palette().color(QPalette::Mid).darker(120), 1));
  p.drawRect(sheet);

  p.save();
  // From here on coordinates are page units measured from the sheet's corner, so a pen of 1 / s
  // comes out one pixel wide.
  p.translate(origin);
  p.scale(s, s);
  // The printable area.
  QPen dashed(QColor(128, 128, 128, 153), 1 / s);
  // Dash lengths count in pen widths, so they stay 3 pixels at any scale.
  dashed.setDashPattern({3, 3});
  p.setPen(dashed);
  // Inset by half a pixel so that the stroke falls inside the box.
  p.drawRect(rect_of(page_.box).adjusted(0.5 / s, 0.5 / s, -0.5 / s, -0.5 / s));
  // The image, clipped to the sheet.
  p.save();
  p.setClipRect(QRectF(0, 0, pw, ph));
  const QRectF image = rect_of(page_.image);
  if (!image_.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(image, image_);
  } else {
    // Until an image is set, a faint grey fill shows where it will go.
    p.fillRect(image, QColor(128, 128, 128, 51));
  }
  QColor accent = palette().color(QPalette::Highlight);
  accent.setAlphaF(0.9);
  p.setPen(QPen(accent, 1 / s));
  p.drawRect(image);
  p.restore();
  // The marks, clipped to the printable area.
  if (page_.marks.any()) {
    p.save();
    p.setClipRect(rect_of(page_.box));
    // One pixel wide, but no thinner than half a page unit: a scale of 0.5 gives 2 units, while a
    // scale of 4 gives 0.5 rather than 0.25. The first branch keeps the division away from a scale
    // near zero.
    const double width = s <= 0.0001 ? 10000 : std::max(1 / s, 0.5);
    p.setPen(QPen(Qt::black, width));
    p.setBrush(Qt::NoBrush);
    // The last argument asks for a label only when there is text to draw.
    const WexoPrintMarkShapes shapes = printMarkShapes(page_.image, page_.marks, !page_.labelText.empty());
    for (const auto& seg : shapes.cropSegments) p.drawLine(QPointF(seg.x0, seg.y0), QPointF(seg.x1, seg.y1));
    for (const auto& c : shapes.registrationCentres) {
      p.drawEllipse(QPointF(c[0], c[1]), kRegistrationRadius, kRegistrationRadius);
      p.drawLine(QPointF(c[0] - kRegistrationArm, c[1]), QPointF(c[0] + kRegistrationArm, c[1]));
      p.drawLine(QPointF(c[0], c[1] - kRegistrationArm), QPointF(c[0], c[1] + kRegistrationArm));
    }
    for (const auto& patch : shapes.colourBars)
      p.fillRect(rect_of(patch.rect), QColor::fromRgbF(patch.red, patch.green, patch.blue));
    if (!shapes.colourBars.empty()) p.drawRect(rect_of(shapes.colourBarsOutline));
    if (shapes.label) {
      QFont font = p.font();
      font.setPointSizeF(kPrintLabelSize);
      p.setFont(font);
      p.drawText(QPointF(shapes.labelX, shapes.labelBaselineY), QString::fromStdString(page_.labelText));
    }
    p.restore();
  }
  p.restore();
}

void WexoPrintPreviewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  press_ = event->position().toPoint();
  pressed_ = true;
  dragging_ = false;
}

void WexoPrintPreviewWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPointF delta = event->position() - QPointF(press_);
  // A drag starts once the pointer is a full pixel from the press on either axis. After that even
  // a return to the start is reported.
  if (!dragging_ && std::max(std::abs(delta.x()), std::abs(delta.y())) < 1) return;
  if (!dragging_) setCursor(Qt::ClosedHandCursor);
  dragging_ = true;
  const double s = std::max(drawingScale(), 0.0001);
  // The offset is measured from the press, not from the previous move, so a receiver must apply it
  // to the position held when the drag began. At a scale of 0.5, 10 pixels are reported as 20
  // units.
  if (onDrag) onDrag(delta.x() / s, delta.y() / s, false);
}

void WexoPrintPreviewWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_) return;
  pressed_ = false;
  // A click that never became a drag reports nothing.
  if (!dragging_) return;
  dragging_ = false;
  setCursor(Qt::OpenHandCursor);
  const QPointF delta = event->position() - QPointF(press_);
  const double s = std::max(drawingScale(), 0.0001);
  // Sends the whole offset once more, with true to mark the end of the drag.
  if (onDrag) onDrag(delta.x() / s, delta.y() / s, true);
}

}  // namespace brenlow
