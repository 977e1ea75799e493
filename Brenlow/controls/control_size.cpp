/*
 * Sets widget fonts in whole pixels, either relative to the application's font for a size class or
 * to a given size. Sizes are rounded to the nearest pixel, so 11.5 becomes 12.
 */
#include "Brenlow/controls/control_size.h"

#include <QApplication>
#include <QFontInfo>
#include <QWidget>

namespace brenlow {

void apply_control_size(QWidget* control, WexoControlSize size, double point_size) {
  QFont font = QApplication::font(control);
  if (point_size <= 0) {
    // The application's font is the regular size.
    const double base = QFontInfo(font).pixelSize();
    // From a base of 13 pixels, mini gives 11, small 12 and large 15; regular returns early with
    // the application's font untouched.
    switch (size) {
      case WexoControlSize::mini: point_size = base - 2; break;
      case WexoControlSize::small: point_size = base - 1; break;
      case WexoControlSize::regular:
        control->setFont(font);
        return;
      case WexoControlSize::large: point_size = base + 2; break;
    }
  }
  font.setPixelSize(static_cast<int>(point_size + 0.5));
  control->setFont(font);
}

void set_design_font_size(QWidget* widget, double points) {
  QFont font = widget->font();
  font.setPixelSize(static_cast<int>(points + 0.5));
  widget->setFont(font);
}

}  // namespace brenlow
