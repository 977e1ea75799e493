#pragma once

// The hold that makes a drag live: a press kept within four view points of
// where it went down for half a second arms it, and the dragged objects
// themselves then follow the pointer instead of a ghost. Main thread only.

#include <functional>

#include "SkiaBridge/values/WexoPoint.h"
#include "platform/timer.h"

namespace skiabridge {

class LiveHold {
 public:
  // Waits for the hold of a press at `down` (view points), disarmed;
  // `timeUp` runs when the half second has passed.
  void start(WexoPoint down, std::function<void()> timeUp);
  // The half second is up with the pointer at `pointer` (view points): arms
  // when the press still holds and the pointer stayed near it.
  void timeUp(WexoPoint pointer, bool pressHolds);
  // The pointer moved off: the hold can no longer come.
  void stopWaiting() { timer_.cancel(); }
  void cancel();
  bool armed() const { return armed_; }
  WexoPoint down() const { return down_; }

 private:
  platform::Timer timer_;
  bool armed_ = false;
  WexoPoint down_;
};

}  // namespace skiabridge
