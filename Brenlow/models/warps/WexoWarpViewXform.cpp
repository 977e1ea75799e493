/*
 * Fits and zooms the view by changing zoom and pan together.
 */
#include "Brenlow/models/warps/WexoWarpViewXform.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

void WexoWarpViewXform::fit(int cols, int rows, double width, double height) {
  if (cols <= 0 || rows <= 0 || width < 10 || height < 10) return;
  zoom = std::max(std::min((width - 48) / cols, (height - 48) / rows), 0.01);
  panX = (width - cols * zoom) / 2;
  panY = (height - rows * zoom) / 2;
}

void WexoWarpViewXform::zoomBy(double factor, double atX, double atY) {
  if (!std::isfinite(factor)) return;
  const double next = std::clamp(zoom * factor, 0.02, 64.0);
  // Uses the clamped ratio, so the anchor also holds at the zoom limits: pan 10, anchor 110 and
  // zoom 1 to 2 give -90.
  panX = atX + (panX - atX) * next / zoom;
  panY = atY + (panY - atY) * next / zoom;
  zoom = next;
}

}  // namespace brenlow
