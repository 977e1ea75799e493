/*
 * Paints a gradient's stops as a small rounded chip of fixed size, using a model built from a
 * source and a JSON text. reconfigure() replaces the whole model, then sets the tooltip again
 * because Qt holds its own copy, and requests a repaint because the stops are read only while
 * painting.
 */
#include "Brenlow/controls/WexoGradientRampChipWidget.h"

#include <QLinearGradient>
#include <QPainter>

#include "Brenlow/controls/a11y_tag.h"

namespace brenlow {

WexoGradientRampChipWidget::WexoGradientRampChipWidget(WexoGradientSource source, std::string stopsJSON,
                                                       QWidget* parent)
    : QWidget(parent), model_(source, std::move(stopsJSON)) {
  setFixedSize(static_cast<int>(WexoGradientRampChip::kWidth), static_cast<int>(WexoGradientRampChip::kHeight));
  apply_a11y_tag(this, {WexoGradientRampChip::kAccessibilityID, WexoGradientRampChip::kAccessibilityLabel, ""});
  setToolTip(QString::fromUtf8(model_.helpTip().data(), static_cast<int>(model_.helpTip().size())));
}

void WexoGradientRampChipWidget::reconfigure(WexoGradientSource source, std::string stopsJSON) {
  model_ = WexoGradientRampChip(source, std::move(stopsJSON));
  setToolTip(QString::fromUtf8(model_.helpTip().data(), static_cast<int>(model_.helpTip().size())));
  update();
}

void WexoGradientRampChipWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(rect());
  // The ramp runs left to right, so on a chip 72 wide a stop at 0.25 lands at x = 18.
  QLinearGradient ramp(r.topLeft(), r.topRight());
  for (const WexoRampStop& stop : model_.stops()) {
    QColor colour = QColor::fromRgbF(float(stop.colour.r), float(stop.colour.g), float(stop.colour.b),
                                     float(stop.opacity));
    ramp.setColorAt(stop.location, colour);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(ramp);
  p.drawRoundedRect(r, 3, 3);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(palette().color(QPalette::Mid), 1));
  // The outline is drawn after the fill and inset by half its width, so it stays inside the
  // widget.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

}  // namespace brenlow
