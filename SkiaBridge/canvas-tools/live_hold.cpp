/*
 * Decides whether a press becomes a live drag: start() disarms and sets the timer, and timeUp()
 * arms from where the pointer is by then.
 */
#include "SkiaBridge/canvas-tools/live_hold.h"

#include <chrono>
#include <cmath>

namespace skiabridge {

namespace {

constexpr std::chrono::milliseconds kHold{500};
constexpr double kTolerance = 4;

}  // namespace

void LiveHold::start(WexoPoint down, std::function<void()> timeUp) {
  timer_.cancel();
  armed_ = false;
  down_ = down;
  timer_ = platform::Timer::once(kHold, std::move(timeUp));
}

void LiveHold::timeUp(WexoPoint pointer, bool pressHolds) {
  timer_.cancel();
  if (!pressHolds) return;
  // Straight-line distance, limit included: (4, 0) arms, (3, 3) at about 4.24 does not.
  if (std::hypot(pointer.x - down_.x, pointer.y - down_.y) <= kTolerance) armed_ = true;
}

void LiveHold::cancel() {
  timer_.cancel();
  armed_ = false;
}

}  // namespace skiabridge
