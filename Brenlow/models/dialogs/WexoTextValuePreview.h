#pragma once

// The live preview of one text value dialog (Tracking, Leading, Spacing).
// A value shows on the document 200 ms after the last change, outside the
// undo history; the dialog's end takes the preview back, and OK then
// applies the final value once (one undo step) when it differs from the
// start value. Edits made to the document while the dialog is open are
// left as they are. Main thread only; make it with std::make_shared.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/timer.h"

namespace brenlow {

class WexoTextValuePreview : public std::enable_shared_from_this<WexoTextValuePreview> {
 public:
  struct Operations {
    // Shows a value on the document without an undo step, replacing the
    // one shown before.
    std::function<void(double)> preview;
    // Takes the shown value back.
    std::function<void()> clear;
    // Sets the value for good: one undo step.
    std::function<void(double)> apply;
  };

  static constexpr std::chrono::milliseconds kDelay{200};

  WexoTextValuePreview(Operations operations, double original);

  // Schedules a preview of `value`, dropping any that waits.
  void update(double value);
  // Ends the preview and applies `value` once when it is not the start value.
  void commit(double value);
  // Ends the preview without a value: the dialog was cancelled or closed.
  void revert();

  double original() const { return original_; }
  double lastApplied() const { return last_applied_; }
  // Previews shown since the dialog opened or since the last one was taken back.
  std::int64_t steps() const { return steps_; }
  bool finished() const { return finished_; }

 private:
  void preview_step(double value);
  void finish(std::optional<double> value);

  Operations operations_;
  double original_;
  double last_applied_;
  std::int64_t steps_ = 0;
  bool finished_ = false;
  platform::Timer debounce_;
};

}  // namespace brenlow
