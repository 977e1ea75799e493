/*
 * Fills the rectangle white, then lays grey squares over it row by row, trimming those that would
 * cross an edge.
 */
#include "Brenlow/palettes/gradient/WexoAlphaChecker.h"

#include <QPainter>

#include <algorithm>

namespace brenlow {

void paintWexoAlphaChecker(QPainter& painter, const QRectF& rect) {
  painter.fillRect(rect, Qt::white);
  const QColor grey = QColor::fromRgbF(0.8, 0.8, 0.8);
  int row = 0;
  for (double y = rect.top(); y < rect.bottom(); y += 5, ++row) {
    // In a rectangle 12 high, rows start 0, 5 and 10 below the top, and the last is 2 high.
    const double h = std::min(5.0, rect.bottom() - y);
    for (double x = rect.left() + (row % 2 ? 5 : 0); x < rect.right(); x += 10) {
      painter.fillRect(QRectF(x, y, std::min(5.0, rect.right() - x), h), grey);
    }
  }
}

}  // namespace brenlow
