/*
 * Supplies the greys of panels and paints their backdrop: a rounded shape filled with a vertical
 * gradient, slightly lighter at the top, then outlined.
 */
#include "Brenlow/windowing/panel_backdrop.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "Brenlow/windowing/app_appearance.h"

namespace brenlow {

namespace {

QColor grey(double white, double alpha = 1) { return QColor::fromRgbF(white, white, white, alpha); }

}  // namespace

QColor wexo_flat_panel_color() { return grey(0.13); }

QColor wexo_dialog_scrim_color(bool opaque_panels) { return opaque_panels ? grey(0.13) : grey(0, 0.3); }

QColor wexo_dark_backing_color() { return grey(0.118); }

void paint_backdrop(QPainter& painter, const QRectF& rect, WexoBackdropMaterial material, double corner_radius) {
  QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
  if (material == WexoBackdropMaterial::hud) {
    fill.setColorAt(0, grey(0.19));
    fill.setColorAt(1, grey(0.155));
  } else {
    fill.setColorAt(0, grey(0.25));
    fill.setColorAt(1, grey(0.22));
  }
  // Saved so that the caller gets its own pen and render hints back after the antialiased fill and
  // the rim.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(rect, corner_radius, corner_radius);
  painter.fillPath(shape, fill);
  // A faint light rim, where the real material catches the light.
  painter.setPen(QPen(grey(1, 0.08), 1));
  // The one-unit pen is centred on the path, so half of the rim falls outside the rect.
  painter.drawPath(shape);
  painter.restore();
}

void force_dark_appearance(QWidget* window) {
  if (!window) return;
  // Child widgets inherit this palette, except for the roles they have set themselves.
  window->setPalette(wexo_dark_palette());
  window->setAutoFillBackground(false);
}

}  // namespace brenlow
