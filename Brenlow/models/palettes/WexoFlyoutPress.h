#pragma once

// The long-press tracker of a flyout slot: a press held still for 0.35 s,
// moved more than 6 points, made on the cell's bottom-right corner, with
// Control, or a right click opens the flyout; a press released before that,
// within 6 points of the cell, is a click. A press that opened the flyout
// never also clicks. The timer runs on the platform's main-queue timers, so
// a test drives it with a ManualTimerClock. Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/timer.h"

namespace brenlow {

struct WexoFlyoutPoint {
  double x = 0;
  double y = 0;
};

class WexoFlyoutPress {
 public:
  static constexpr std::chrono::milliseconds kLongPress{350};
  // The corner square that opens at once.
  static constexpr double kCornerSide = 12;
  // A drag beyond this opens; a release within it of the cell still clicks.
  static constexpr double kSlop = 6;

  using Action = std::function<void()>;

  WexoFlyoutPress() = default;
  WexoFlyoutPress(const WexoFlyoutPress&) = delete;
  WexoFlyoutPress& operator=(const WexoFlyoutPress&) = delete;

  // A left press at `point` (top-down, origin at the cell's top-left) in a
  // cell of side `cell`; `open` is called when the flyout is to open.
  void down(WexoFlyoutPoint point, double cell, bool control, Action open);
  void drag(WexoFlyoutPoint point);
  // True when the release is a click the slot performs.
  bool up(WexoFlyoutPoint point, double cell);
  void double_click();
  void right_click(Action open);

  bool armed() const { return armed_; }
  bool opened() const { return opened_; }
  bool waiting() const { return timer_.active(); }

 private:
  void open();
  void stop_timer();

  platform::Timer timer_;
  // Tells a stale timer's firing from the current one's.
  std::uint64_t generation_ = 0;
  WexoFlyoutPoint origin_;
  bool armed_ = false;
  bool opened_ = false;
  Action on_open_;
};

}  // namespace brenlow
