#include "Brenlow/controls/control_size.h"

#include <QApplication>
#include <QWidget>

void apply_control_size(QWidget* control, WexoControlSize size, double point_size) {
  QFont font = QApplication::font(control);
  if (point_size <= 0) {
    const double base = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    switch (size) {
      case WexoControlSize::mini: point_size = base - 2; break;
      case WexoControlSize::small: point_size = base - 1; break;
      case WexoControlSize::regular: point_size = base; break;
      case WexoControlSize::large: point_size = base + 2; break;
    }
  }
  font.setPointSizeF(point_size);
  control->setFont(font);
}
