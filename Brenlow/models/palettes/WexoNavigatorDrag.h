#pragma once

// The Navigator's press-and-drag gesture over its thumbnail area. With a
// live camera every step centres the canvas on the document point under
// the pointer; without one the steps pan the canvas by the pointer's
// movement, the press jumping the visible part's centre under the pointer.
// The point is clamped into the drawn page, so a pointer beside or outside
// the area keeps acting on the page's edge. The gesture keeps its own state
// (the last point a pan step handled); a press that two event roads report
// is handled once. Main thread only.

#include <functional>
#include <optional>

#include "Brenlow/models/palettes/WexoNavigatorGeometry.h"

namespace brenlow {

class WexoNavigatorDrag {
 public:
  struct Targets {
    // The canvas camera at the moment of asking; empty or none: no camera.
    std::function<std::optional<WexoNavigatorCamera>()> liveCamera;
    // A point in document units.
    std::function<void(skiabridge::WexoPoint)> onCentre;
    // A delta in view points; never (0, 0).
    std::function<void(skiabridge::WexoPoint)> onPan;
  };

  explicit WexoNavigatorDrag(Targets targets) : targets_(std::move(targets)) {}

  // The geometry as last drawn (the fallback without a live camera).
  void set_geometry(std::optional<WexoNavigatorGeometry> geometry) { geometry_ = std::move(geometry); }
  // The geometry a step uses for an area of `size`: the live camera's, or
  // the stored one, and only when it shows a real visible part.
  std::optional<WexoNavigatorGeometry> effective(WexoSize size) const;

  // Points are in area coordinates.
  void press(skiabridge::WexoPoint p, WexoSize size);
  void drag(skiabridge::WexoPoint p, WexoSize size);
  void release();
  bool active() const { return active_; }

 private:
  void step(skiabridge::WexoPoint p, WexoSize size, bool starting);

  Targets targets_;
  std::optional<WexoNavigatorGeometry> geometry_;
  std::optional<skiabridge::WexoPoint> centre_;
  bool active_ = false;
};

}  // namespace brenlow
