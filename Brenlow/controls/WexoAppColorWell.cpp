/*
 * Shows a colour as a swatch button and edits it through a picker in a popup. openPicker keeps the
 * current colour as hex, and the picker's callbacks go through write, which updates the swatch and
 * then reports the colour. setColor is the silent way in, for changes that come from outside.
 */
#include "Brenlow/controls/WexoAppColorWell.h"

#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Brenlow/controls/WexoColorPickerWidget.h"
#include "Brenlow/models/controls/paint_hex.h"

namespace brenlow {

namespace {

// NaN and infinities become 0 first, since std::clamp would let a NaN through.
double unit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

WexoColorValue colour_of(const std::string& hex) {
  const WexoRgb rgb = rgbFromHex(hex);
  return {rgb.r, rgb.g, rgb.b};
}

}  // namespace

WexoAppColorWell::WexoAppColorWell(const QString& title, const QString& accessibilityId, QWidget* parent)
    : QAbstractButton(parent) {
  setObjectName(accessibilityId);
  setAccessibleName(title);
  setWindowTitle(title);
  setToolTip(QStringLiteral("Choose a color with the app's color picker"));
  setFixedSize(44, 18);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, [this] { openPicker(); });
  setColor({0, 0, 0});
}

void WexoAppColorWell::setColor(const WexoColorValue& colour) {
  color_ = {unit(colour.r), unit(colour.g), unit(colour.b)};
  setAccessibleDescription(QString::fromStdString(hexText()));
  update();
}

std::string WexoAppColorWell::hexText() const { return hexRGB(color_.r, color_.g, color_.b); }

void WexoAppColorWell::write(const std::string& hex) {
  setColor(colour_of(hex));
  // Passes color_ and not the parsed value, so the listener gets the clamped components.
  if (onColorChanged) onColorChanged(color_);
}

void WexoAppColorWell::openPicker() {
  // A popup still open is closed first, so the pointers below refer to one picker at a time.
  closePopover();
  seed_hex_ = hexText();
  auto* popup = new QWidget(this, Qt::Popup);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->setObjectName(QStringLiteral("wexo.colorwell.popover"));
  auto* layout = new QVBoxLayout(popup);
  layout->setContentsMargins(0, 0, 0, 0);
  WexoPickerCallbacks callbacks;
  // A guarded pointer turns a callback that arrives after the button's destruction into a no-op.
  QPointer<WexoAppColorWell> self(this);
  callbacks.onChange = [self](const std::string& hex) {
    if (self) self->write(hex);
  };
  callbacks.onOK = [self](const std::string& hex) {
    if (!self) return;
    self->write(hex);
    self->closePopover();
  };
  callbacks.onCancel = [self] {
    if (!self) return;
    // Restoring takes the same path as a pick, so the listener hears of the old colour too.
    self->write(self->seed_hex_);
    self->closePopover();
  };
  const std::string start = seed_hex_.empty() || seed_hex_ == "none" ? "#000000" : seed_hex_;
  auto* picker = new WexoColorPickerWidget(windowTitle(), true, colour_of(start), std::move(callbacks), popup);
  picker->model().pinCMYK(std::nullopt);
  layout->addWidget(picker);
  popover_ = popup;
  picker_ = picker;
  popup->adjustSize();
  // Under the swatch, its arrow edge on the swatch's bottom; kept on screen.
  QPoint at = mapToGlobal(QPoint(width() / 2 - popup->width() / 2, height()));
  if (QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    // std::clamp needs an upper bound no lower than the lower one; the inner max ensures that when
    // the popup is wider than the screen area and pins it to the left edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
    // A popup that would cross the bottom edge goes above the button, but no higher than the
    // area's top.
    if (at.y() + popup->height() > area.bottom()) at.setY(std::max(area.top(), mapToGlobal(QPoint(0, 0)).y() - popup->height()));
  }
  popup->move(at);
  popup->show();
}

void WexoAppColorWell::closePopover() {
  // WA_DeleteOnClose destroys the popup later, so the pointers are cleared here to make picker()
  // and popover() report it closed at once.
  if (popover_) popover_->close();
  popover_ = nullptr;
  picker_ = nullptr;
}

void WexoAppColorWell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by half the 0.5 pen width, so the widget's edge does not cut the outline.
  const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
  QPainterPath swatch;
  swatch.addRoundedRect(box, 3, 3);
  p.fillPath(swatch, QColor::fromRgbF(float(color_.r), float(color_.g), float(color_.b)));
  QColor edge = palette().color(QPalette::WindowText);
  edge.setAlphaF(0.35f);
  p.setPen(QPen(edge, 0.5));
  p.setBrush(Qt::NoBrush);
  p.drawPath(swatch);
}

}  // namespace brenlow
