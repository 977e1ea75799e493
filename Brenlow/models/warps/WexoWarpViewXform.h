#pragma once

// The view transform of the warp windows: picture point q shows at
// q * zoom + pan (view points, y down). Zoom stays within 0.02 ... 64.

namespace brenlow {

struct WexoWarpViewXform {
  double zoom = 1, panX = 0, panY = 0;

  // The picture centred with a 24-point margin; nothing for a picture or
  // view smaller than that makes sense of.
  void fit(int cols, int rows, double width, double height);
  // The picture point under (atX, atY) stays put.
  void zoomBy(double factor, double atX, double atY);
  void panBy(double dx, double dy) {
    panX += dx;
    panY += dy;
  }
};

}  // namespace brenlow
