/*
 * Keeps a step count that typing can only replace with a valid one, and limits it again at OK, so
 * the callback gets 1 to 256.
 */
#include "Brenlow/models/dialogs/WexoBlendOptionsDialog.h"

#include <algorithm>

namespace brenlow {

bool WexoBlendOptionsDialog::typeSteps(std::int64_t steps) {
  if (steps < kMinSteps || steps > kMaxSteps) return false;
  steps_ = steps;
  return true;
}

void WexoBlendOptionsDialog::stepBy(int delta) {
  // The inner clamp first brings in an out-of-range start value: from 1000, one step down gives
  // 256 − 1 = 255 rather than 256.
  steps_ = std::clamp<std::int64_t>(std::clamp(steps_, kMinSteps, kMaxSteps) + delta, kMinSteps, kMaxSteps);
}

std::string WexoBlendOptionsDialog::description() const {
  return applies_to_selection_ ? "The selected blend is rebuilt with this many steps between each pair of objects."
                               : "New blends will use this many steps between each pair of objects.";
}

void WexoBlendOptionsDialog::ok() const {
  if (on_ok_) on_ok_(std::clamp(steps_, kMinSteps, kMaxSteps));
}

void WexoBlendOptionsDialog::cancel() const {
  if (on_cancel_) on_cancel_();
}

}  // namespace brenlow
