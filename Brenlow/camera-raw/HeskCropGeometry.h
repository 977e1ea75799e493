#pragma once

// The crop frame's geometry in crop mode, on edges as fractions of the
// straightened picture (left, top, right, bottom) and aspects as width over
// height in pixels (0 free). Pure functions; the view keeps the state.

#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <array>
#include <optional>

namespace brenlow {

using HeskCropEdges = std::array<float, 4>;

// The handle under a point, 12 points of tolerance: 0 top-left, 1 top
// middle, 2 top-right, 3 right middle, 4 bottom-right, 5 bottom middle,
// 6 bottom-left, 7 left middle, 8 inside (move), 9 outside (rotate).
int HeskCropHandleAt(QPointF p, const QRectF& rect);

// A drag of `handle` (0..8) from the edges `start`, the pointer at (px, py)
// in frame fractions and moved (dx, dy) since the press. With an aspect and
// a known frame size a corner keeps the opposite corner and an edge keeps
// its centre line, the aspect held; free edges stop 0.05 short of their
// opposite.
HeskCropEdges HeskCropDrag(int handle, const HeskCropEdges& start, double px, double py, double dx, double dy,
                           double aspect, double frameW, double frameH);

// The edges fitted to an aspect about their centre, inside themselves.
HeskCropEdges HeskCropFit(const HeskCropEdges& edges, double aspect, double frameW, double frameH);

// The aspect of preset 0..8 for these edges: 0 the camera's (the frame's
// when 0), 1 the frame's, 2 free, then 1:1, 4:5, 5:7, 2:3, 4:3, 16:9,
// turned to the edges' orientation.
double HeskCropPresetAspect(int preset, const HeskCropEdges& edges, double cameraAspect, double frameW,
                            double frameH);

// The edges turned between landscape and portrait about their centre,
// scaled down to fit and fitted to the inverted aspect (free: the
// exchanged ratio); none when the result is under 0.05 either way.
std::optional<HeskCropEdges> HeskCropSwap(const HeskCropEdges& edges, double aspect, double frameW, double frameH);

// The crop turn being dragged as the preview shows it over the picture's
// rectangle: a turn of `deltaDeg` about its centre, scaled about the centre
// so that the turned picture (already turned by `startDeg`) still covers the
// whole frame. None for a turn under a hundredth of a degree, or a rectangle
// not wider and taller than one point.
std::optional<QTransform> HeskCropRotationPreview(const QRectF& picture, float startDeg, float deltaDeg);

}  // namespace brenlow
