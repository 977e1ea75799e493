#pragma once

// The boot window of a document: the short time after opening in which the
// loading and seeding of the document must not count as an edit. Positions
// reported while collecting only raise the baseline; once settling, a
// position above the baseline ends it as an edit; a quiet settling period
// ends it without one. Ended is final. Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/timer.h"

namespace brenlow {

class WexoBootWindow {
 public:
  static constexpr std::chrono::milliseconds kSettlingPeriod{2000};

  WexoBootWindow() = default;
  // The settling timer refers to this object.
  WexoBootWindow(const WexoBootWindow&) = delete;
  WexoBootWindow& operator=(const WexoBootWindow&) = delete;

  std::int64_t undo_baseline() const { return undo_baseline_; }
  bool settling() const { return settling_; }
  bool ended() const { return ended_; }

  // Takes an undo position; true when it ended the boot window by an edit.
  bool advance(std::int64_t position);
  // Starts the settling period unless it runs or the window ended;
  // `quiet_end` runs when the period passes without an edit.
  void begin_settling(std::function<void()> quiet_end);
  // Drops a pending settling period without ending the boot window.
  void cancel() { settle_timer_.cancel(); }

 private:
  std::int64_t undo_baseline_ = 0;
  bool settling_ = false;
  bool ended_ = false;
  platform::Timer settle_timer_;
};

}  // namespace brenlow
