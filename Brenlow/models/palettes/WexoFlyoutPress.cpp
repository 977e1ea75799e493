/*
 * Sorts a press into a click or a flyout opening. After `down`, the corner, Control, the hold
 * timer or a drag may call `open`, which disarms the press so that `up` reports no click.
 */
#include "Brenlow/models/palettes/WexoFlyoutPress.h"

#include <cmath>
#include <utility>

namespace brenlow {

void WexoFlyoutPress::stop_timer() {
  timer_.cancel();
  // A callback of the cancelled timer that still runs finds another generation and does nothing.
  ++generation_;
}

void WexoFlyoutPress::down(WexoFlyoutPoint point, double cell, bool control, Action open_action) {
  stop_timer();
  armed_ = false;
  opened_ = false;
  on_open_ = std::move(open_action);
  // In a cell of side 40 the corner covers 28 to 40 on both axes, edges included.
  const bool in_corner = point.x >= cell - kCornerSide && point.x <= cell && point.y >= cell - kCornerSide &&
                         point.y <= cell;
  if (in_corner || control) {
    open();
    return;
  }
  armed_ = true;
  origin_ = point;
  const std::uint64_t generation = generation_;
  timer_ = platform::Timer::once(kLongPress, [this, generation] {
    if (generation != generation_) return;
    ++generation_;
    if (armed_) open();
  });
}

void WexoFlyoutPress::drag(WexoFlyoutPoint point) {
  if (!armed_ || !timer_.active()) return;
  if (std::hypot(point.x - origin_.x, point.y - origin_.y) > kSlop) open();
}

bool WexoFlyoutPress::up(WexoFlyoutPoint point, double cell) {
  const bool click = armed_ && !opened_;
  stop_timer();
  armed_ = false;
  return click && point.x >= -kSlop && point.x <= cell + kSlop && point.y >= -kSlop && point.y <= cell + kSlop;
}

void WexoFlyoutPress::double_click() {
  stop_timer();
  // Disarmed, so the release that follows is not a click.
  armed_ = false;
}

void WexoFlyoutPress::right_click(Action open_action) {
  on_open_ = std::move(open_action);
  open();
}

void WexoFlyoutPress::open() {
  stop_timer();
  armed_ = false;
  opened_ = true;
  // The action may rebuild the slot that owns this press.
  const Action action = on_open_;
  if (action) action();
}

}  // namespace brenlow
