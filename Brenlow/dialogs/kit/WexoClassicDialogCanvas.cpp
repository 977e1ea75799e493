/*
 * Provides a fixed-size surface without a layout, on which callers position children by hand.
 */
#include "Brenlow/dialogs/kit/WexoClassicDialogCanvas.h"

#include <cmath>

namespace brenlow {

WexoClassicDialogCanvas::WexoClassicDialogCanvas(double width, double height, QWidget* parent) : QWidget(parent) {
  // Rounded up so that a fractional edge is not cut: 300.2 gives 301.
  setFixedSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
  setAttribute(Qt::WA_NoSystemBackground);
}

void WexoClassicDialogCanvas::place(QWidget* child, double x, double y) {
  child->setParent(this);
  child->move(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  // setParent() hides a widget, even one that was visible, so it has to be shown again.
  child->show();
}

}  // namespace brenlow
