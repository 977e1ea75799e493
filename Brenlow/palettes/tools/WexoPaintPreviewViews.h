#pragma once

// The paint previews drawn with a painter: the red no-paint diagonal and a
// gradient or pattern paint filling an area, as `paintPreviewPlan` says.

#include <QRectF>

#include "Brenlow/models/selection/WexoPaintPreview.h"

class QPainter;

namespace brenlow {

// The caller frames and clips.
void drawNoneStripe(QPainter& painter, const QRectF& area, double lineWidth, double inset);
void drawPaintPreview(QPainter& painter, const QRectF& area, const WexoPaintPreview& paint);

}  // namespace brenlow
