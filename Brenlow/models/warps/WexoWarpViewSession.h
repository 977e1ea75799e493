#pragma once

// What the warp windows' sessions share with their views: a picture of
// cols x rows pixels and the view transform over it. Zooming needs a
// picture; panning does not. Main thread only.

#include <cstdint>

#include "Brenlow/models/warps/WexoWarpViewXform.h"

namespace brenlow {

class WexoWarpViewSession {
 public:
  virtual ~WexoWarpViewSession() = default;

  virtual bool hasPicture() const = 0;
  virtual std::int32_t cols() const = 0;
  virtual std::int32_t rows() const = 0;

  // The transform over a view of `width` x `height` points.
  const WexoWarpViewXform& view() const { return view_; }
  void zoomToFit(double width, double height) {
    if (hasPicture()) view_.fit(cols(), rows(), width, height);
  }
  void zoomBy(double factor, double atX, double atY) {
    if (hasPicture()) view_.zoomBy(factor, atX, atY);
  }
  void panBy(double dx, double dy) { view_.panBy(dx, dy); }

 protected:
  WexoWarpViewXform view_;
};

}  // namespace brenlow
