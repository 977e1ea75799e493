#pragma once

// The live measurements of a drag (where what is moved, resized or drawn
// lies, its size and its angle) as the window's info box shows them.
// Repeats are skipped and values go out at most 60 times a second; one held
// back goes out when its interval ends. Main thread only.

#include <functional>

#include "platform/timer.h"
#include "vector-engine/geometry/mat3.h"

namespace skiabridge {

class LiveInfoBox {
 public:
  // (active, x, y, width, height, angle, hasAngle) in world units and
  // degrees; inactive ends the box.
  using Sink = std::function<void(bool, double, double, double, double, double, bool)>;

  // `sink` is read at each send and outlives the box; while it is empty
  // nothing is published.
  explicit LiveInfoBox(const Sink* sink) : sink_(sink) {}
  LiveInfoBox(const LiveInfoBox&) = delete;
  LiveInfoBox& operator=(const LiveInfoBox&) = delete;

  void publish(const svgscene::Rect& box, double angle, bool hasAngle);
  void end();
  bool active() const { return active_; }

 private:
  const Sink* sink_;
  bool active_ = false;
  // The last value sent and when.
  double lastSent_ = 0;
  double x_ = 0, y_ = 0, w_ = 0, h_ = 0, angle_ = 0;
  bool hasAngle_ = false;
  // A value the throttle held back, sent when its interval ends.
  bool pending_ = false;
  svgscene::Rect pendingBox_;
  double pendingAngle_ = 0;
  bool pendingHasAngle_ = false;
  platform::Timer flushTimer_;
};

}  // namespace skiabridge
