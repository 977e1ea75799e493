/*
 * Paints a radio choice from its own selected_ flag instead of the button's checked state. A click
 * only runs the action; the circle changes when the owner calls setSelected, which updates the
 * accessible description and asks for a repaint. The owner must therefore also clear the row that
 * was selected before.
 */
#include "Brenlow/dialogs/kit/WexoStdRadioRow.h"

#include <QAccessible>
#include <QPainter>

namespace brenlow {

namespace {
constexpr int kCircle = 14;
constexpr int kGap = 6;
}  // namespace

WexoStdRadioRow::WexoStdRadioRow(const std::string& title, bool selected, bool enabled, std::function<void()> action,
                                 QWidget* parent)
    : QAbstractButton(parent), selected_(selected) {
  setText(QString::fromStdString(title));
  setEnabled(enabled);
  setCheckable(false);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
  // Carries the state to assistive tools, since the button's own checked state is not used.
  setAccessibleDescription(selected_ ? "selected" : "");
}

void WexoStdRadioRow::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  setAccessibleDescription(selected_ ? "selected" : "");
  update();
}

QSize WexoStdRadioRow::sizeHint() const {
  // A title 80 wide in a font 17 high gives 14 + 6 + 80 + 2 = 102 by 17 + 2 = 19.
  return {kCircle + kGap + fontMetrics().horizontalAdvance(text()) + 2, std::max(kCircle, fontMetrics().height()) + 2};
}

void WexoStdRadioRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor secondary = palette().color(QPalette::Disabled, QPalette::WindowText);
  QColor tint = selected_ && isEnabled() ? palette().color(QPalette::Highlight) : secondary;
  // The circle spans x from 1 to 13; half of the 1.5 pen widens that to 0.25 and 13.75, still
  // inside the 14 reserved.
  QRectF circle(1, (height() - kCircle) / 2.0, kCircle - 2, kCircle - 2);
  painter.setPen(QPen(tint, 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(circle);
  if (selected_) {
    painter.setBrush(tint);
    // Without this the outline pen would widen the dot beyond its radius of 3.5.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(circle.center(), 3.5, 3.5);
  }
  painter.setPen(isEnabled() ? palette().color(QPalette::WindowText) : secondary);
  painter.drawText(QRect(kCircle + kGap, 0, width() - kCircle - kGap, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace brenlow
