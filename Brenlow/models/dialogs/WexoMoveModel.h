#pragma once

// The Move dialog's offset in both forms: `horizontal` and `vertical` in
// points (y down), and `distance` (points) with `angle` (degrees,
// counter-clockwise from +x, so 90 moves up). Each commit recomputes the
// pair that was not typed; full doubles are kept. Main thread only.

namespace brenlow {

struct WexoMoveModel {
  double horizontal = 0;
  double vertical = 0;
  double distance = 0;
  double angle = 0;

  // A leftward move gives −180: the vertical 0 negates to −0.
  void updatePolarFromXY();
  void updateXYFromPolar();
};

}  // namespace brenlow
