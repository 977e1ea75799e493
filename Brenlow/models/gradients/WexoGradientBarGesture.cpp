/*
 * Turns presses, drags and releases on a gradient's stop bar into callbacks about one held stop. A
 * press picks or adds a stop and keeps its id; drags report offsets for that id and mark it for
 * removal; release clears the state, then reports the end. The stop list is only read here, so the
 * host applies the moves and removals.
 */
#include "Brenlow/models/gradients/WexoGradientBarGesture.h"

#include <algorithm>
#include <cmath>

namespace brenlow {

// A NaN would pass through the clamp, so non-finite offsets become 0 first. With a view 214 wide
// the bar starts at 7 and is 200 wide, so offset 0.5 sits at 107.
double WexoGradientBarGeometry::markerX(double offset) const {
  return barLeft() + std::clamp(std::isfinite(offset) ? offset : 0.0, 0.0, 1.0) * barWidth();
}

double WexoGradientBarGeometry::offsetAt(double x) const {
  double t = (x - barLeft()) / barWidth();
  if (!std::isfinite(t)) t = 0;
  if (t < kEndSnap) t = 0;
  if (t > 1 - kEndSnap) t = 1;
  return std::clamp(t, 0.0, 1.0);
}

std::optional<std::string> WexoGradientBarGesture::hitTest(double x) const {
  const WexoGradientBarStop* best = nullptr;
  double bestDistance = 0;
  for (const auto& stop : stops) {
    const double d = std::fabs(geometry.markerX(stop.offset) - x);
    if (!best || d < bestDistance) {
      best = &stop;
      bestDistance = d;
    }
  }
  if (!best || bestDistance > WexoGradientBarGeometry::kHitRadius) return std::nullopt;
  return best->id;
}

const WexoGradientBarStop* WexoGradientBarGesture::find(const std::string& id) const {
  for (const auto& stop : stops) {
    if (stop.id == id) return &stop;
  }
  return nullptr;
}

void WexoGradientBarGesture::press(double x, bool doubleClick) {
  // Ends a stop still held, so its onPress gets a matching onEnd before another begins.
  if (held_) release();
  moved_ = false;
  pendingDelete_.reset();
  doubleClicked_.reset();
  if (auto hit = hitTest(x)) {
    held_ = *hit;
    const WexoGradientBarStop* stop = find(*hit);
    pressOffset_ = stop ? stop->offset : 0;
    if (doubleClick) doubleClicked_ = *hit;
    if (callbacks.onPress) callbacks.onPress(*hit);
    return;
  }
  if (!doubleClick || !callbacks.onAdd) return;
  const double t = geometry.offsetAt(x);
  if (auto added = callbacks.onAdd(t)) {
    held_ = *added;
    pressOffset_ = t;
    if (callbacks.onPress) callbacks.onPress(*added);
  }
}

void WexoGradientBarGesture::drag(double x, double y) {
  if (!held_) return;
  const double t = geometry.offsetAt(x);
  if (t != pressOffset_) moved_ = true;
  const std::string id = *held_;
  if (callbacks.onMove) callbacks.onMove(id, t);
  // Marks only below y 48 (26 + 22), and not when two or fewer stops are left; moving back up
  // unmarks.
  const bool removal = stops.size() > 2 && y - WexoGradientBarGeometry::kBarHeight > WexoGradientBarGeometry::kRemovalDepth;
  if (removal) {
    pendingDelete_ = id;
  } else {
    pendingDelete_.reset();
  }
}

void WexoGradientBarGesture::release() {
  const auto doubleClicked = std::move(doubleClicked_);
  doubleClicked_.reset();
  if (!held_) return;
  const std::string id = *held_;
  // Counts again, because the list may have changed since the last drag.
  const bool removed = pendingDelete_ == id && stops.size() > 2;
  const bool moved = moved_;
  held_.reset();
  pendingDelete_.reset();
  moved_ = false;
  if (callbacks.onEnd) callbacks.onEnd(id, moved, removed);
  if (doubleClicked == id && !moved && !removed && callbacks.onEditColor) callbacks.onEditColor(id);
}

bool WexoGradientBarGesture::hover(std::optional<double> x) {
  auto now = x ? hitTest(*x) : std::nullopt;
  if (now == hovered_) return false;
  hovered_ = std::move(now);
  return true;
}

}  // namespace brenlow
