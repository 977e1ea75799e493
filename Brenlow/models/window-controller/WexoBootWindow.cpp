/*
 * Positions reported through advance() only raise the baseline until begin_settling() starts the
 * timer; after that, whichever comes first, a higher position or the timeout, sets ended_ for
 * good.
 */
#include "Brenlow/models/window-controller/WexoBootWindow.h"

#include <algorithm>

namespace brenlow {

bool WexoBootWindow::advance(std::int64_t position) {
  if (ended_) return false;
  if (!settling_) {
    undo_baseline_ = std::max(undo_baseline_, position);
    return false;
  }
  // With a baseline of 3, position 3 keeps settling and 4 ends it.
  if (position <= undo_baseline_) return false;
  ended_ = true;
  settling_ = false;
  settle_timer_.cancel();
  return true;
}

void WexoBootWindow::begin_settling(std::function<void()> quiet_end) {
  if (ended_ || settling_) return;
  settling_ = true;
  settle_timer_ = platform::Timer::once(kSettlingPeriod, [this, quiet_end = std::move(quiet_end)] {
    if (ended_) return;
    ended_ = true;
    settling_ = false;
    if (quiet_end) quiet_end();
  });
}

}  // namespace brenlow
