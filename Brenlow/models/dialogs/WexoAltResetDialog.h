#pragma once

// What a dialog whose Cancel reads Reset while Alt is held keeps besides its
// values: whether Alt is held, the sentence a failed check left, and the
// owner's redraw, told of each change. Main thread only.

#include <functional>
#include <optional>
#include <string>

namespace brenlow {

class WexoAltResetDialog {
 public:
  bool optionHeld() const { return optionHeld_; }
  void setOptionHeld(bool held) {
    if (optionHeld_ == held) return;
    optionHeld_ = held;
    notify();
  }
  const std::optional<std::string>& validationMessage() const { return validationMessage_; }

  std::function<void()> changed;

 protected:
  void notify() {
    if (changed) changed();
  }

  bool optionHeld_ = false;
  std::optional<std::string> validationMessage_;
};

}  // namespace brenlow
