#pragma once

// The transparency checkerboard under gradient previews: white with 5-point
// grey (0.8) squares every 10 points, odd rows shifted by 5, cut at the
// rectangle's right and bottom edges.

#include <QRectF>

class QPainter;

namespace brenlow {

void paintWexoAlphaChecker(QPainter& painter, const QRectF& rect);

}  // namespace brenlow
