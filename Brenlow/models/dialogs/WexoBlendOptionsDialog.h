#pragma once

// The Blend Options dialog: the number of steps between each pair of
// blended objects, for the selected blend or for blends made later. A typed
// count outside 1 to 256 is refused (the field keeps the previous one); a
// caller's start value is shown as given and clamped to 1 to 256 at OK.
// WexoBlendOptionsDialogWidget shows it. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

namespace brenlow {

class WexoBlendOptionsDialog {
 public:
  static constexpr std::int64_t kMinSteps = 1, kMaxSteps = 256;

  WexoBlendOptionsDialog(bool appliesToSelection, std::int64_t initialSteps, std::function<void()> onCancel,
                         std::function<void(std::int64_t)> onOK)
      : applies_to_selection_(appliesToSelection),
        steps_(initialSteps),
        on_cancel_(std::move(onCancel)),
        on_ok_(std::move(onOK)) {}

  bool appliesToSelection() const { return applies_to_selection_; }
  std::int64_t steps() const { return steps_; }
  // A typed count; false (nothing changes) outside 1 to 256.
  bool typeSteps(std::int64_t steps);
  // The stepper: one up or down, stopping at 1 and 256.
  void stepBy(int delta);
  std::string description() const;

  void ok() const;
  void cancel() const;

 private:
  bool applies_to_selection_;
  std::int64_t steps_;
  std::function<void()> on_cancel_;
  std::function<void(std::int64_t)> on_ok_;
};

}  // namespace brenlow
